/*
 * A combo box whose items come from a one-column TDataSetModel over a dataset, while key_
 * remembers the id of the row shown. A user pick moves the dataset to that row and emits
 * KeyChanged when the id differs. SetKeyValue finds an id in the dataset and shows its row. When
 * the model resets, the reset handler looks the remembered id up again among the new rows.
 * syncing_ is set around each index change made in code.
 */
#include "gui/app/TLookupCombo.h"

#include "core/data/TDataSet.h"
#include "gui/app/TDataSetModel.h"

TLookupCombo::TLookupCombo(QWidget* parent) : QComboBox(parent) {
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(18);
  // activated fires for user picks only, not for setCurrentIndex, so changes made in code never
  // reach Picked.
  connect(this, &QComboBox::activated, this, &TLookupCombo::Picked);
}

void TLookupCombo::SetDataSet(TDataSet* dataset, const QString& displayField) {
  dataset_ = dataset;
  // Replacing the dataset deletes the old model, which also ends its reset connection.
  delete model_;
  model_ = new TDataSetModel(dataset, {displayField}, this);
  setModel(model_);
  setModelColumn(0);
  setCurrentIndex(-1);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // Rows were re-read: show the key again, if it is still there.
    const int key = key_;
    key_ = 0;
    syncing_ = true;
    setCurrentIndex(-1);
    // Every row is scanned and the last match wins. If no row holds the id, key_ stays 0, nothing
    // is shown and KeyChanged is not emitted.
    if (key != 0 && dataset_->Active()) {
      for (int r = 0; r < dataset_->RecordCount(); ++r)
        if (dataset_->RowValue(r, dataset_->FieldIndex(QStringLiteral("id"))).toInt() == key) {
          setCurrentIndex(r);
          key_ = key;
        }
    }
    syncing_ = false;
  });
}

void TLookupCombo::Picked(int row) {
  if (!dataset_ || row < 0) return;
  // Makes the picked row the dataset's current record, so AsInteger reads that row's id.
  dataset_->MoveTo(row);
  const int id = dataset_->AsInteger(QStringLiteral("id"));
  if (id == key_) return;
  key_ = id;
  emit KeyChanged(id);
}

void TLookupCombo::SetKeyValue(int id) {
  // An id that is not (or no longer) in the list shows nothing, never the
  // previous pick.
  if (!dataset_ || !dataset_->Active() || id == 0 || !dataset_->Locate(QStringLiteral("id"), id)) {
    ClearSelection();
    return;
  }
  syncing_ = true;
  // The row shown is the dataset's record number as Locate left it.
  setCurrentIndex(dataset_->RecNo());
  syncing_ = false;
  if (id == key_) return;
  key_ = id;
  emit KeyChanged(id);
}

void TLookupCombo::ClearSelection() {
  syncing_ = true;
  setCurrentIndex(-1);
  syncing_ = false;
  // key_ is cleared without a signal, so listeners keep the last id they were given.
  key_ = 0;
}

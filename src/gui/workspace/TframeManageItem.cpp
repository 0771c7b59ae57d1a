/*
 * Manages one item list: a lookup over a dataset, a read-only description box, and New, Edit,
 * Delete and Refresh buttons that work through a shared edit dialog. Setup must run before use;
 * most actions return at once while the dataset is unset or inactive. Choosing an item fills the
 * description, loads the row into the matching topic of the manager's EditPRA (except for the PRA
 * list), then calls OnChange. After a dialog, a delete or a refresh, ShowCurrentRow reads the
 * dataset again and reselects its current row, which reruns that change handling.
 */
#include "gui/workspace/TframeManageItem.h"

#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/TTopicLoader.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/uUtils.h"
#include "gui/workspace/TfrmEditItem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TframeManageItem::TframeManageItem(QWidget* parent) : QGroupBox(parent) {
  auto* layout = new QGridLayout(this);
  layout->setVerticalSpacing(3);
  layout->setContentsMargins(6, 4, 6, 4);
  dbLkp = new TLookupCombo(this);
  dbLkp->setObjectName(QStringLiteral("dbLkp"));
  layout->addWidget(dbLkp, 0, 0, 1, 4);
  Label1 = new QLabel(QStringLiteral("Description:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(Label1, 1, 0, 1, 4);
  mmDescr = new QPlainTextEdit(this);
  mmDescr->setObjectName(QStringLiteral("mmDescr"));
  mmDescr->setReadOnly(true);
  mmDescr->setMaximumHeight(40);
  QPalette pal = mmDescr->palette();
  // The tooltip background sets the read-only description apart from editable fields.
  pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
  mmDescr->setPalette(pal);
  layout->addWidget(mmDescr, 2, 0, 1, 4);
  const auto button = [&](QPushButton*& b, const char* name, const QString& text, int column) {
    b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b, 3, column);
  };
  button(btnNew, "btnNew", QStringLiteral("New"), 0);
  button(btnEdit, "btnEdit", QStringLiteral("Edit"), 1);
  button(btnDelete, "btnDelete", QStringLiteral("Delete"), 2);
  button(btnRefresh, "btnRefresh", QStringLiteral("Refresh"), 3);
  connect(dbLkp, &TLookupCombo::KeyChanged, this, &TframeManageItem::dbLkpChange);
  connect(btnNew, &QPushButton::clicked, this, &TframeManageItem::btnNewClick);
  connect(btnEdit, &QPushButton::clicked, this, &TframeManageItem::btnEditClick);
  connect(btnDelete, &QPushButton::clicked, this, &TframeManageItem::btnDeleteClick);
  connect(btnRefresh, &QPushButton::clicked, this, &TframeManageItem::btnRefreshClick);
}

void TframeManageItem::Setup(TDataSet* itemQuery, int itemTopicType, TManager* manager, TfrmEditItem* dialog,
                             const QString& newCaption, const QString& editCaption, const QString& nameLabel,
                             const QString& descrLabel) {
  ItemQuery = itemQuery;
  ItemTopicType = itemTopicType;
  manager_ = manager;
  dialog_ = dialog;
  NewCaption = newCaption;
  EditCaption = editCaption;
  NameLabel = nameLabel;
  DescrLabel = descrLabel;
  dbLkp->SetDataSet(itemQuery);
}

void TframeManageItem::SelectFirst() {
  // An unset, inactive or empty list is left alone; otherwise the first row's id is selected,
  // which runs dbLkpChange.
  if (!ItemQuery || !ItemQuery->Active() || ItemQuery->IsEmpty()) return;
  ItemQuery->First();
  dbLkp->SetKeyValue(ItemQuery->AsInteger(QStringLiteral("id")));
}

bool TframeManageItem::ShowsCurrentRow() const {
  // The lookup key and the dataset cursor can differ: a key of 12 over a cursor on id 9 gives
  // false, as does key 0 or no current row.
  return ItemQuery && ItemQuery->Active() && ItemQuery->RecNo() >= 0 && dbLkp->KeyValue() != 0 &&
         ItemQuery->AsInteger(QStringLiteral("id")) == dbLkp->KeyValue();
}

bool TframeManageItem::IsReadOnlyItem() const {
  // No current row, no readonly field or a null value counts as editable; any non-zero number
  // counts as read-only.
  if (!ItemQuery || !ItemQuery->Active() || ItemQuery->RecNo() < 0 || !ItemQuery->HasField(QStringLiteral("readonly")))
    return false;
  return !ItemQuery->IsNull(QStringLiteral("readonly")) && ItemQuery->AsFloat(QStringLiteral("readonly")) != 0;
}

void TframeManageItem::SelectItemById(int id) {
  dbLkp->SetKeyValue(id);
}

void TframeManageItem::RequeryKeepPosition(TDataSet& dataset) {
  // A list that cannot be read again (a locked database) keeps the rows it has.
  try {
    if (dataset.Active()) dataset.Requery();
  } catch (const EDatabaseError& e) {
    ShowError(e.Message());
  }
}

void TframeManageItem::dbLkpChange() {
  if (!ItemQuery) return;
  // The box shows the description of the item on screen, empty when it has none.
  mmDescr->clear();
  if (ItemQuery->Active() && ItemQuery->RecNo() >= 0) {
    mmDescr->setPlainText(ItemQuery->AsString(QStringLiteral("descr")));
    if (ItemTopicType != 8 && manager_ && manager_->EditPRA)
      if (TTopic* topic = manager_->EditPRA->GetTopic(ItemTopicType)) TTopicLoader::LoadFromRow(*topic, *ItemQuery);
  }
  if (OnChange) OnChange();
}

void TframeManageItem::btnNewClick() {
  if (!ItemQuery || !ItemQuery->Active()) return;
  // BeforeNew runs before any question, so a refusal leaves the list and the dataset untouched.
  if (BeforeNew && !BeforeNew()) return;
  int answer = mbNo;
  // The copy question is asked only over an editable item the list really shows; otherwise the
  // answer stays mbNo and an empty new item is made.
  if (!IsReadOnlyItem() && ShowsCurrentRow())
    answer = AskConfirmation(QStringLiteral("Use the currently displayed data for the new item?"),
                             mbYes | mbNo | mbCancel, mbYes);
  if (answer == mbCancel) return;
  // Kept so that a failure can return the list to the item it showed.
  const int shownId = dbLkp->KeyValue();
  bool copied = false;
  try {
    if (answer == mbYes) {
      // The copy exists in the dataset before the dialog opens, so copied marks a row to delete if
      // a later step throws.
      CopyCurrentRecord(*ItemQuery, QStringLiteral("id"));
      copied = true;
      dialog_->Execute(TfrmEditItem::emCopy, ItemQuery, DescrLabel, NameLabel, NewCaption);
      ShowCurrentRow();
    } else {
      const int result = dialog_->Execute(TfrmEditItem::emNew, ItemQuery, DescrLabel, NameLabel, NewCaption);
      ShowCurrentRow();
      // A cancelled new item leaves the list on the first row rather than on none.
      if (result != QDialog::Accepted) SelectFirst();
    }
  } catch (const EDatabaseError& e) {
    // Nothing half made stays behind: no copy under the original's name, and
    // the list and the editors stay on the item they showed.
    ItemQuery->Cancel();
    if (copied) {
      // A failing delete of the copy is swallowed so that the first error is the one reported.
      try {
        ItemQuery->Delete();
      } catch (const EDatabaseError&) {
      }
    }
    ShowError(QStringLiteral("Cannot create the new item.\n\r") + e.Message());
    ItemQuery->Locate(QStringLiteral("id"), shownId);
    // Clearing first makes shownId a new key, so selecting it reruns the change handling and
    // restores the editors.
    dbLkp->ClearSelection();
    SelectItemById(shownId);
    return;
  }
  // Set whatever the dialog returned; only a database error skips it.
  if (manager_) manager_->DataChanged = true;
}

void TframeManageItem::btnEditClick() {
  if (!ShowsCurrentRow()) return;
  if (IsReadOnlyItem()) {
    ShowInformation(QStringLiteral("Cannot edit this item."));
    return;
  }
  try {
    dialog_->Execute(TfrmEditItem::emEdit, ItemQuery, DescrLabel, NameLabel, EditCaption);
  } catch (const EDatabaseError& e) {
    // Cancel drops the half-made edit; ShowCurrentRow then runs on both paths so the list shows
    // the stored row.
    ItemQuery->Cancel();
    ShowError(e.Message());
  }
  ShowCurrentRow();
}

void TframeManageItem::btnDeleteClick() {
  if (!ShowsCurrentRow()) return;
  if (IsReadOnlyItem()) {
    ShowInformation(QStringLiteral("Cannot edit this item."));
  } else if (AskConfirmation(QStringLiteral("Are you sure you want to delete \"%1\"?")
                                 .arg(ItemQuery->AsString(QStringLiteral("name"))),
                             mbOK | mbCancel, mbCancel) == mbOK) {
    try {
      ItemQuery->Delete();
    } catch (const EDatabaseError& e) {
      ShowError(e.Message());
    }
  }
  ShowCurrentRow();
  if (manager_) manager_->DataChanged = true;
}

void TframeManageItem::btnRefreshClick() {
  if (!ItemQuery || !ItemQuery->Active()) return;
  // A list that shows no item stays empty.
  if (dbLkp->KeyValue() == 0) {
    // Clearing after reading again keeps the list blank even when the dataset's cursor lands on a
    // row.
    RequeryKeepPosition(*ItemQuery);
    dbLkp->ClearSelection();
    return;
  }
  ShowCurrentRow();
}

void TframeManageItem::ShowCurrentRow() {
  if (!ItemQuery || !ItemQuery->Active()) return;
  RequeryKeepPosition(*ItemQuery);
  // Id 0 is used when reading again leaves no current row.
  const int id = ItemQuery->RecNo() >= 0 ? ItemQuery->AsInteger(QStringLiteral("id")) : 0;
  dbLkp->ClearSelection();
  SelectItemById(id); // a new key runs the change handling
  dbLkp->update();
}

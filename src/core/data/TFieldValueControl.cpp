/*
 * Ties a value editor to a dataset field: WriteField turns a number into Edit, SetValue and Post
 * on the current row.
 */
#include "core/data/TFieldValueControl.h"

#include "core/base/TDialogs.h"
#include "core/data/TDataSet.h"
#include "core/model/TTopicType.h"

bool TFieldValueControl::FieldIsNull() const {
  const TDataSet* ds = DataSet();
  const QString field = FieldName();
  return !ds || !ds->Active() || ds->RecNo() < 0 || !ds->HasField(field) || ds->IsNull(field);
}

void TFieldValueControl::WriteField(double value) {
  TDataSet* ds = DataSet();
  const QString field = FieldName();
  try {
    if (!ds) throw EDatabaseError(QStringLiteral("Value editor has no dataset"));
    if (value != UNDEFINED_VALUE) {
      // FieldIsNull is checked first, so AsFloat is never asked of a missing field; a field that
      // already holds the number starts no edit.
      if (FieldIsNull() || ds->AsFloat(field) != value) {
        ds->Edit();
        ds->SetValue(field, value);
        ds->Post();
      }
    } else {
      // An undefined value edits and posts even when the field is already NULL.
      ds->Edit();
      ds->SetValue(field, QVariant());
      ds->Post();
    }
  } catch (const EDatabaseError&) {
    if (ds) ds->Cancel();
  }
}

#pragma once

#include "core/model/TValueControl.h"

#include <QString>

class TDataSet;

// A value editor whose value lives in a field (FieldName) of the current row
// of a dataset (DataSet): storing the value edits and posts that row at once.
class TFieldValueControl : public TValueControl {
 public:
  virtual TDataSet* DataSet() const = 0;
  virtual QString FieldName() const = 0;

  // Also true without a dataset, an open one, a current row or the field.
  bool FieldIsNull() const override;
  // Posts the number when the field holds another (or none); an undefined
  // value posts NULL, never -9999. A database error cancels the edit.
  void WriteField(double value) override;
};

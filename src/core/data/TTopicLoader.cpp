/*
 * Fills a topic from a dataset's current row: its name, its description, and each variable's value
 * from the column of the same name. The columns are looked up through FieldIndexes, keyed on the
 * layout's generation, and the numeric form of every cell comes from NumberCells. Problems found
 * along the way are collected and become the topic's load messages.
 */
#include "core/data/TTopicLoader.h"

#include "core/data/TDataSet.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"
#include "core/report/uValueText.h"

namespace {

// Shortens a cell for a message: binary data is given by its size, and text is cut to 40
// characters followed by "...".
QString CellText(const QVariant& cell) {
  if (cell.typeId() == QMetaType::QByteArray)
    return QStringLiteral("<%1 bytes of binary data>").arg(cell.toByteArray().size());
  QString text = cell.toString();
  if (text.size() > 40) text = text.left(40) + QStringLiteral("...");
  return text;
}

void FillValues(TTopic& topic, const TDataSet& dataset) {
  QStringList problems;
  const auto item = [&] { return QStringLiteral("%1 \"%2\"").arg(TopicTypeToName(topic.TopicType), topic.Name); };
  const TTopicLayout& layout = *topic.Layout;
  const std::vector<const TVariable*>& variables = layout.Variables();
  const std::vector<int>& columns =
      dataset.FieldIndexes(layout.Generation(), layout.Count(), [&](int i) { return variables[i]->Name; });
  const double* numbers = nullptr;
  const TDataSet::TCellState* states = nullptr;
  dataset.NumberCells(numbers, states);
  for (int i = 0; i < topic.Count; ++i) {
    TVariableValue* v = &topic.Values[i];
    const TVariable* var = variables[i];
    const int column = columns[i];
    // A variable without a column in this row keeps whatever value the topic already held.
    if (column < 0) continue;
    const double number = numbers[column];
    const TDataSet::TCellState state = states[column];
    // Text in a number column is no value, not a zero.
    const bool isNumber = state == TDataSet::csNumber;
    if (state == TDataSet::csNotANumber)
      problems << QStringLiteral("%1: %2 holds \"%3\", which is not a number; it counts as undefined.")
                      .arg(item(), var->Name, CellText(dataset.Cell(column)));
    // A constant replaces a NULL, a text or a different number (a cell of 5 with constant 3 stores
    // 3); a cell equal to the constant takes the last branch, with its range check.
    if (var->HasConstant() && (!isNumber || number != var->Constant)) {
      topic.StoreValue(*v, var->Constant, *var);
    } else if (!isNumber) {
      topic.StoreValue(*v, var->HasDefault() ? var->Default : UNDEFINED_VALUE, *var);
    } else {
      // A number out of range is reported but still stored unchanged.
      if (number < var->RangeMin || number > var->RangeMax)
        problems << QStringLiteral("%1: %2 = %3 lies outside its range; it is used as stored.")
                        .arg(item(), var->Name, FormatGeneral(number, 15));
      topic.StoreValue(*v, number, *var);
    }
    // A bound value may have written its field, and a written row is read
    // anew: the numbers of the row are fetched again.
    if (v->HasControls()) dataset.NumberCells(numbers, states);
  }
  topic.SetLoadMessages(std::move(problems));
}

} // namespace

void TTopicLoader::LoadFromRow(TTopic& topic, const TDataSet& dataset) {
  topic.Name = dataset.AsString(QStringLiteral("name"));
  topic.Descr = dataset.AsString(QStringLiteral("descr"));
  FillValues(topic, dataset);
  if (IsAreaTopicType(topic.TopicType) && topic.PRA)
    topic.PRA->SetTopicId(topic.TopicType, dataset.AsInteger(QStringLiteral("id")));
}

bool TTopicLoader::LoadById(TTopic& topic, int id) const {
  TDataSet* ds = data_.LoadDataSet(topic.TopicType);
  if (!ds) return false;
  // Unlike LoadFromRow, this moves the dataset's current row to the id and does not record the id
  // in an area topic's PRA.
  if (!ds->Locate(QStringLiteral("id"), id)) return false;
  topic.Name = ds->AsString(QStringLiteral("name"));
  topic.Descr = ds->AsString(QStringLiteral("descr"));
  FillValues(topic, *ds);
  return true;
}

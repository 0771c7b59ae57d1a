#include "core/batch/uBatchValidation.h"

#include "core/data/TDataSet.h"
#include "core/data/TTopicLoader.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"
#include "core/report/TProgress.h"
#include "core/report/uValueText.h"

#include <climits>
#include <cmath>
#include <unordered_map>

std::optional<double> CaseNumber(const QVariant& cell) {
  if (cell.isNull()) return std::nullopt;
  double value;
  // Read as the types they are: a conversion through QVariant costs more
  // than the rest of checking a case.
  switch (cell.typeId()) {
  case QMetaType::Double:
    value = *static_cast<const double*>(cell.constData());
    break;
  case QMetaType::LongLong:
    value = static_cast<double>(*static_cast<const qlonglong*>(cell.constData()));
    break;
  case QMetaType::Float:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
    value = cell.toDouble();
    break;
  case QMetaType::QString: {
    // A number stored as text (a column typed TEXT, as a CSV import makes
    // it) is the number, read as a CSV source reads it: it starts like a
    // number and is one, with a decimal point. Other text is no number.
    const QString text = cell.toString().trimmed();
    const QChar first = text.isEmpty() ? QChar() : text.front();
    if (!first.isDigit() && first != QLatin1Char('-') && first != QLatin1Char('+') && first != QLatin1Char('.'))
      return std::nullopt;
    bool ok = false;
    value = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    break;
  }
  default:
    return std::nullopt;
  }
  // An infinite or undefined dose is no value a run could use: it counts as
  // missing, and is reported so.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

long long CaseWholeNumber(const std::optional<double>& value) {
  // nearbyint rounds a half to the even neighbour in the default rounding mode.
  return value ? static_cast<long long>(std::nearbyint(*value)) : 0;
}

bool CheckCaseRange(const TVariable& definition, double value, QString& message) {
  const bool hasMin = definition.RangeMin != -INFINITY, hasMax = definition.RangeMax != INFINITY;
  if ((!hasMin || value >= definition.RangeMin) && (!hasMax || value <= definition.RangeMax)) return true;
  const QString range =
      QStringLiteral("%1 - %2").arg(hasMin ? FormatGeneral(definition.RangeMin, 15, 0, -5) : QStringLiteral("-oo"),
                                    hasMax ? FormatGeneral(definition.RangeMax, 15, 0, -5) : QStringLiteral("+oo"));
  message = QStringLiteral("value outside valid range: %1").arg(range);
  return false;
}

namespace {

const char* const RequiredColumns[] = {"LOCATION", "FARM", "PLOT", "CROP", "pesticide_id", "MSTACKED", "M", "N", "DT"};

} // namespace

TBatchValidation ValidateBatchSource(Tdm& data, const TDataSet& source, const std::vector<int>& rows,
                                     TBatchSourceKind kind, const TVariableList& catalogue, TProgress* progress) {
  TBatchValidation result;
  if (rows.empty()) {
    result.Empty = true;
    return result;
  }
  const bool spreadsheet = kind == bkSpreadsheet;
  QStringList report;
  QStringList columns(std::begin(RequiredColumns), std::end(RequiredColumns));
  if (spreadsheet) columns << QStringLiteral("DRIFT") << QStringLiteral("DRIFTDITCH");
  // Without a pesticide column names cannot be checked, nor shown with the cases.
  columns << QStringLiteral("pesticide");
  for (const QString& name : columns)
    if (!source.HasField(name)) report << QStringLiteral("Field \"%1\" missing in input file").arg(name);

  if (report.isEmpty()) {
    const TTopicLoader loader(data);
    TPRA working(catalogue);
    TTopic& pesticide = working.PesticideTopic;
    const int idColumn = source.FieldIndex(QStringLiteral("pesticide_id"));
    const int nameColumn = source.FieldIndex(QStringLiteral("pesticide"));
    const auto column = [&](const char* name) { return source.FieldIndex(QLatin1String(name)); };
    const int mstacked = column("MSTACKED"), m = column("M"), n = column("N"), dt = column("DT");
    const int drift = column("DRIFT"), driftDitch = column("DRIFTDITCH");
    const int ownRow = source.FieldIndex(QLatin1String(SourceRowColumn));
    const auto definition = [&](const char* name) { return catalogue.FindByName(QLatin1String(name)); };
    const TVariable *defMStacked = definition("MSTACKED"), *defM = definition("M"), *defN = definition("N"),
                    *defDT = definition("DT"), *defDrift = definition("DRIFT"),
                    *defDriftDitch = definition("DRIFTDITCH");

    // Sources name few pesticides many times: each id is looked up once.
    std::unordered_map<long long, std::optional<QString>> names;
    const auto lookup = [&](long long peId) -> const std::optional<QString>& {
      auto known = names.find(peId);
      if (known == names.end()) {
        const bool found = peId >= INT_MIN && peId <= INT_MAX && loader.LoadById(pesticide, static_cast<int>(peId));
        known = names.emplace(peId, found ? std::optional<QString>(pesticide.Name.trimmed()) : std::nullopt).first;
      }
      return known->second;
    };
    if (progress) {
      progress->SetStep(QStringLiteral("Checking"));
      progress->SetMaximum(static_cast<int>(rows.size()));
    }
    int checked = 0;
    for (int row : rows) {
      if (progress && checked++ % 4096 == 0) progress->SetPosition(checked);
      QStringList problems;
      const auto number = [&](int c) { return CaseNumber(source.RowValue(row, c)); };
      // The pesticide: present, not zero, in the database, with the name it has there.
      const std::optional<double> id = number(idColumn);
      if (!id) {
        problems << QStringLiteral(" - Pesticide id: missing or not an integer");
      } else if (CaseWholeNumber(id) == 0) {
        problems << QStringLiteral(" - Pesticide id: zero");
      } else if (const auto& found = lookup(CaseWholeNumber(id)); !found) {
        problems << QStringLiteral(" - Pesticide id: invalid (does not exist in AI database).");
      } else {
        const QString given = source.RowValue(row, nameColumn).toString().trimmed();
        const QString& known = *found;
        if (given != known && given.compare(known, Qt::CaseInsensitive) != 0)
          problems << QStringLiteral(
                          " - Pesticide name: Name as in input (\"%1\") does not match name as in AI db (\"%2\").")
                          .arg(given, known);
      }
      const auto checkDose = [&](const std::optional<double>& value, const TVariable* def, const char* caption) {
        QString message;
        if (!value)
          problems << QStringLiteral(" - %1: missing or not an integer").arg(QLatin1String(caption));
        else if (def && !CheckCaseRange(*def, *value, message))
          problems << QStringLiteral(" - %1: %2").arg(QLatin1String(caption), message);
      };
      const std::optional<double> nValue = number(n), dtValue = number(dt);
      checkDose(number(mstacked), defMStacked, "M Stacked");
      checkDose(number(m), defM, "M");
      checkDose(nValue, defN, "N");
      const double interval = dtValue.value_or(0);
      QString message;
      if (defDT && !CheckCaseRange(*defDT, interval, message)) problems << QStringLiteral(" - Dt: ") + message;
      if (CaseWholeNumber(nValue) == 1 && interval > 0) problems << QStringLiteral(" - N = 1: dT has to be zero!");
      if (nValue.value_or(0) > 1 && !spreadsheet && !dtValue)
        // The interval of a Tavex case comes from its dates: none means they could not be read.
        problems << QStringLiteral(" - Dt: the dates of the applications cannot be read; write them as "
                                   "YYYY-MM-DD (2024-05-31) in column DATE");
      else if (nValue.value_or(0) > 1 && CaseWholeNumber(dtValue) == 0)
        problems << QStringLiteral(" - N > 0: dT can not be zero!");
      if (spreadsheet) {
        const auto checkDrift = [&](int c, const TVariable* def, const char* caption) {
          const std::optional<double> value = c >= 0 ? number(c) : std::nullopt;
          QString text;
          if (value && *value >= 0 && def && !CheckCaseRange(*def, *value, text))
            problems << QStringLiteral(" - %1: %2").arg(QLatin1String(caption), text);
        };
        checkDrift(drift, defDrift, "Drift");
        checkDrift(driftDitch, defDriftDitch, "DriftDitch");
      }
      if (problems.isEmpty()) continue;
      // The file's own row number: blank rows before keep theirs.
      const int own = ownRow >= 0 ? source.RowValue(row, ownRow).toInt() : row + 2;
      report << (spreadsheet ? QStringLiteral("Row %1 (record %2):").arg(own).arg(row + 1)
                             : QStringLiteral("Record %1:").arg(row + 1));
      report << problems;
    }
  }
  if (!report.isEmpty())
    report = QStringList{QStringLiteral("* THE FOLLOWING PROBLEMS WERE FOUND IN THE APPLICATION SCENARIO BATCH FILE *"),
                         QStringLiteral(" The data can still be used but might lead to unreliable results"),
                         QString(76, QLatin1Char('-'))} +
             report;
  result.Report = report;
  return result;
}

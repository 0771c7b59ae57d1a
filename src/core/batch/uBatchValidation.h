#pragma once

#include "core/batch/TBatchSource.h"

#include <QStringList>
#include <optional>
#include <vector>

class TDataSet;
class Tdm;
class TProgress;
class TVariable;
class TVariableList;

// The outcome of checking a batch source: empty (no row to check), or the
// report, which is empty when no problem was found.
struct TBatchValidation {
  bool Empty = false;
  QStringList Report;
};

// The warning for a source without rows.
inline constexpr char EmptyBatchSourceWarning[] =
    "The selected Application Scenario Batch file does not contain any records.\r\nSelect another file.";

// A cell of a numeric column: the number (also when stored as text), or
// nothing when it is empty, not a number, or not finite.
std::optional<double> CaseNumber(const QVariant& cell);
// A number read as a whole number: rounded to the nearest, a half to the
// even neighbour; nothing reads as 0.
long long CaseWholeNumber(const std::optional<double>& value);

// Whether the value lies in the variable's range (bounds included); when not,
// `message` says "value outside valid range: <min> - <max>".
bool CheckCaseRange(const TVariable& definition, double value, QString& message);

// Checks the given rows of the source (indexes of its rows, in order): the
// columns a run needs, then, when none is missing, every row's pesticide,
// doses, number of applications, interval and (spreadsheets only) drift.
// Pesticides are looked up in the pesticide database of `data`.
TBatchValidation ValidateBatchSource(Tdm& data, const TDataSet& source, const std::vector<int>& rows,
                                     TBatchSourceKind kind, const TVariableList& catalogue,
                                     TProgress* progress = nullptr);

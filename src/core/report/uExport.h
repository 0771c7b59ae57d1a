#pragma once

#include "core/report/TProgress.h"
#include "core/report/TWorkbookWriter.h"
#include "core/report/TXlsWriter.h"

#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class TPRA;
class TVariableValue;

// A text grid as the results page and the comparison panels show it: rows of
// cells, from the top left.
using TTextGrid = std::vector<QStringList>;

enum class TExportOutcome { Written, NothingToExport, Cancelled };

// How many cases one sheet of the PRA-list workbook holds (an .xls; an .xlsx
// holds TXlsxWriter::CasesPerXlsxSheet), and its columns: labels, the cases,
// unit, description.
inline constexpr int CasesPerSheet = 250;
inline constexpr int UnitColumn = CasesPerSheet + 1;
inline constexpr int DescriptionColumn = CasesPerSheet + 2;

// The values one assessment of a PRA contributes to the PRA-list workbook, in
// block order: the scenario's outputs, the pesticide and application values
// the area needs, the scenario's inputs and intermediates; hidden values
// never. `Topic` is the topic type the value belongs to.
struct TBlockValue {
  int Topic;
  const TVariableValue* Value;
};
std::vector<TBlockValue> AssessmentBlock(const TPRA& pra, int area);

// A table for a sheet of its own: the column names in row 1, in bold,
// then every row; numbers stay numbers, nulls stay empty.
struct TSheetTable {
  QString Name;
  QStringList Columns;
  std::vector<QVariantList> Rows;
};

// Each export writes an .xlsx workbook when `path` ends in .xlsx (numbers
// as numbers, each with a number format showing its value text), an .xls
// otherwise.

// The PRAs side by side, one column each, in sheets of 250 cases (.xlsx:
// 16,000) named
// "<prefix> <k>, case <first> - <last>", with a "meta data" sheet when
// `metadata` is given and, after the case sheets, the `extra` table when
// given. An empty list says "No PRA data selected for export."
// and writes nothing. A failure throws EXlsError; a cancelled or failed
// export leaves no file and an existing file as it was.
TExportOutcome ExportPRAsToExcel(const std::vector<const TPRA*>& pras, const QStringList* metadata, const QString& path,
                                 TProgress* progress, const QString& prefix, const TSheetTable* extra = nullptr);
// The same for `count` PRAs that `praAt` gives one at a time, in order, each
// held only while it is written (a batch calculates its cases again).
using TPRAAt = std::function<std::shared_ptr<const TPRA>(int index)>;
TExportOutcome ExportPRAsToExcel(int count, const TPRAAt& praAt, const QStringList* metadata, const QString& path,
                                 TProgress* progress, const QString& prefix, const TSheetTable* extra = nullptr);

// Whether a table of `rows` rows and `columns` columns fits on a sheet of
// the workbook `path` names (.xls or .xlsx).
// The name of the case sheet `sheet` (1-based) holding cases firstCase to
// lastCase: "batch 2, case 251 - 500"; without "case" where that name would
// be longer than a sheet name may be.
QString CaseSheetName(const QString& prefix, int sheet, int firstCase, int lastCase);

bool FitsOnSheet(const QString& path, qsizetype rows, qsizetype columns);

// A table (a query's result) on one sheet: its column names in row 1, in
// bold, then every row; numbers stay numbers.
TExportOutcome ExportTableToExcel(const QStringList& columns, const std::vector<QVariantList>& rows,
                                  const QString& path, TProgress* progress);

// Each grid with at least one cell on a sheet of its own, row 1 as a header.
TExportOutcome ExportGridsToExcel(const std::vector<TTextGrid>& grids, const QString& path, TProgress* progress);

#pragma once

#include "core/base/TDialogs.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class TManager;
class TProgress;
class Tdm;

// The kinds of batch source, as the settings store them.
enum TBatchSourceKind : int { bkNone = -1, bkSpreadsheet = 0, bkTavex = 1 };

// A source's rows as read: column names as written, values as numbers, texts
// or null (an empty cell).
struct TSourceTable {
  QStringList Columns;
  std::vector<QVariantList> Rows;
  // The file's own number of each row (sheet row or line, from 1), for the
  // report: blank rows are no case but keep their numbers. Empty when the
  // rows follow the header without a gap.
  std::vector<int> RowNumbers;
};

// The column of a spreadsheet source's stored cases that holds each case's
// own row number in its file.
inline constexpr char SourceRowColumn[] = "source_row";

// The sheet of the batch template that holds the cases.
inline constexpr char TemplateSheet[] = "ApplicationScenarios";

// The error of a source that cannot be read: "Cannot read "<path>": <reason>".
EZelvanError SourceError(const QString& path, const QString& reason);

// The kind a file's extension names: .xls and .csv spreadsheets, .sqlite,
// .db and .mdb Tavex result databases; bkNone otherwise.
TBatchSourceKind BatchSourceKindOf(const QString& path);
// The kinds BatchSourceKindOf accepts, for messages.
inline constexpr char BatchSourceKinds[] =
    "an .xls, .xlsx, .ods or .csv spreadsheet or a .sqlite, .db or .mdb Tavex result database";

// Reads sheet ApplicationScenarios of an Excel 97-2003 workbook, row 1 the
// column names. Throws EZelvanError with a message that names the file.
TSourceTable ReadWorkbookSource(const QString& path);
// Reads a comma-, semicolon- or tab-separated file (the separator its first
// line holds most), the first line the column names; fields may be quoted
// ("a, b", "say ""x"""). UTF-8, UTF-16 with its byte order mark, else
// Windows-1252. Numbers (with a decimal point) become numbers. A row with
// more fields than the header is refused, naming its line. Throws
// EZelvanError with a message.
TSourceTable ReadCsvSource(const QString& path, TProgress* progress = nullptr);

// Opens a batch source as the data module's batch query (aqryAPSbatch): a
// spreadsheet becomes table ApplicationScenarios of an in-memory database on
// the Tavex connection; a Tavex database is opened on that connection and
// its applications aggregated into cases. Any source open before is closed.
// Returns an empty text on success, else the message; no source is open then.
QString OpenBatchSource(Tdm& data, TManager& manager, const QString& path, TBatchSourceKind kind,
                        TProgress* progress = nullptr);

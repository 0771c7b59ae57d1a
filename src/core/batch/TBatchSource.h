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
};

// The sheet of the batch template that holds the cases.
inline constexpr char TemplateSheet[] = "ApplicationScenarios";

// The error of a source that cannot be read: "Cannot read "<path>": <reason>".
EZelvanError SourceError(const QString& path, const QString& reason);

// The kind a file's extension names: .xls and .csv spreadsheets, .sqlite,
// .db and .mdb Tavex result databases; bkNone otherwise.
TBatchSourceKind BatchSourceKindOf(const QString& path);

// Reads sheet ApplicationScenarios of an Excel 97-2003 workbook, row 1 the
// column names. Throws EZelvanError with a message that names the file.
TSourceTable ReadWorkbookSource(const QString& path);
// Reads a comma-separated file, the first line the column names; fields may
// be quoted ("a, b", "say ""x"""). Numbers (with a decimal point) become
// numbers. Throws EZelvanError with a message.
TSourceTable ReadCsvSource(const QString& path, TProgress* progress = nullptr);

// Opens a batch source as the data module's batch query (aqryAPSbatch): a
// spreadsheet becomes table ApplicationScenarios of an in-memory database on
// the Tavex connection; a Tavex database is opened on that connection and
// its applications aggregated into cases. Any source open before is closed.
// Returns an empty text on success, else the message; no source is open then.
QString OpenBatchSource(Tdm& data, TManager& manager, const QString& path, TBatchSourceKind kind,
                        TProgress* progress = nullptr);

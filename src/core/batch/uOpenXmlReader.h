#pragma once

#include "core/batch/TBatchSource.h"

// Reads one sheet (by name, without regard to case) of a workbook of today's
// spreadsheet programs: an Excel 2007 or later workbook (.xlsx) or an
// OpenDocument spreadsheet (.ods), both zip containers of XML (libzip and
// QXmlStreamReader). As for .xls: row 1 the column names, then the rows;
// numbers, texts (shared or inline), truth values as 1 and 0, the last
// calculated results of formulas, dates as day numbers (1 = 1900-01-01, as
// Excel counts); error values and empty cells are null; wholly empty rows
// are no rows. Cells right of the last column name are not read (no name,
// nothing the run could read there). Memory follows the cells kept, never a
// number read from the file: a sheet or text table beyond the limits below
// is refused. Throws EZelvanError with a message that names the file.
TSourceTable ReadXlsxSheet(const QString& path, const QString& sheetName);
TSourceTable ReadOdsSheet(const QString& path, const QString& sheetName);

// The limits: cells kept with a value, characters of all texts, and bytes
// of XML unpacked from the container.
inline constexpr qint64 OpenXmlMaxCells = 20'000'000;
inline constexpr qint64 OpenXmlMaxTextChars = 256'000'000;
inline constexpr qint64 OpenXmlMaxUnpacked = qint64(4) << 30;
// Sets the unpacking limit (tests).
void SetOpenXmlUnpackLimit(qint64 bytes);

#pragma once

#include "core/batch/TBatchSource.h"

// Reads one sheet (by name, without regard to case) of an Excel 97-2003
// workbook: row 1 the column names, then the rows. Numbers, texts, truth
// values (as 0 and 1) and the last calculated results of formulas; error
// values and empty cells are null. Throws EZelvanError with a message that
// names the file: not a workbook, an older format, a password, no such
// sheet, a damaged file.
TSourceTable ReadBiffSheet(const QString& path, const QString& sheetName);

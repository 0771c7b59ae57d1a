#pragma once

#include "core/batch/uMdbReader.h"

#include <QString>
#include <vector>

// Converts an Access database (.mdb, .accdb) into a new SQLite database:
// every user table with its name and columns, Yes/No as -1/0, whole numbers
// as integers (an AutoNumber as the key SQLite numbers new rows by), Currency, Single, Double and Decimal as reals,
// dates as ISO text, texts and memos as text. The Access file is only read (in a process of its own, see uMdbReader).
// The SQLite file appears whole or not at all; an existing `to` is refused. Throws EZelvanError with a message naming
// the file.
void ConvertAccessDatabase(const QString& from, const QString& to);
// The writing half: `tables` as the Access reader gives them, into the new
// SQLite file `to` (`from` only names the source in messages).
void WriteConvertedDatabase(const std::vector<TMdbTable>& tables, const QString& from, const QString& to);

// True for a name ending in .mdb or .accdb.
bool IsAccessDatabaseName(const QString& path);

// Where a converted copy of `access` goes: beside it with the extension
// .sqlite, or in `fallbackFolder` when its folder is not writable.
QString ConvertedDatabaseName(const QString& access, const QString& fallbackFolder);

// For an Access file chosen as main or pesticide database: the SQLite copy
// to open instead. A copy converted before is reused (and said so);
// otherwise the user is asked, where it will go being named, and the file
// is converted. Empty when the user declines; throws EZelvanError when the
// conversion fails.
QString UseConvertedAccessDatabase(const QString& access, const QString& settingsFolder);

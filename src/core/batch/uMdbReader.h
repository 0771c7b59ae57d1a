#pragma once

#include "core/batch/TBatchSource.h"

#include <QList>
#include <vector>

// Reads tables of an Access database (.mdb, through mdbtools' libmdb) in a
// process of its own (zelvan-mdb-reader), so that a damaged file that makes
// libmdb crash or loop ends as a message and the program goes on. Numbers
// come as numbers, dates as ISO text ("2024-05-16 00:00:00", as the
// aggregation reads them), texts as texts.
// Throws EZelvanError with a message that names the file: not an Access
// database, no such table, a damaged file (also one on which the reading
// stops making progress for the stall limit, 20 s unless set).
TSourceTable ReadMdbTable(const QString& path, const QString& table);
void SetMdbStallLimit(int milliseconds);

// A whole table with the Jet type of each column (libmdb's MDB_* numbers).
struct TMdbTable {
  QString Name;
  QList<qint32> Types;
  QList<bool> AutoNumbers;
  TSourceTable Data;
};
// Every user table of the database, in the order of its catalogue.
std::vector<TMdbTable> ReadMdbTables(const QString& path);

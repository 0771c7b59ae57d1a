#pragma once

#include "core/batch/TBatchSource.h"

// Reads a table of an Access database (.mdb, through mdbtools' libmdb):
// its column names and rows, numbers as numbers, dates as ISO text
// ("2024-05-16 00:00:00", as the aggregation reads them), texts as texts.
// Throws EZelvanError with a message that names the file: not an Access
// database, no such table, a damaged file (also one on which the reading
// stops making progress for the stall limit, 20 s unless set).
TSourceTable ReadMdbTable(const QString& path, const QString& table);
void SetMdbStallLimit(int milliseconds);

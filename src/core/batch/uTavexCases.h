#pragma once

#include <cstdint>

class QSqlDatabase;
class TDataSet;

// The Tavex applications of an SQLite connection grouped into cases, cell for
// cell what Sql::TavexCases gives (the same rows in the same order, the same
// types, sums added in the same order, so the same numbers to the last bit),
// without the engine's sort of every application, which takes most of the
// opening of a large source. Fills `cases` and returns true; returns false,
// having changed nothing, where the applications hold what only the
// statement reads its own way (a quantity or date given otherwise than as a
// number or date text, keys of a column both whole and fractional, a
// collation other than the plain one, another text encoding, a view): the
// caller then runs the statement. Engine failures raise EDatabaseError.
// A file of `halvesFrom` applications or more is read in two halves at once,
// the second on a connection of its own.
bool AggregateTavexCases(const QSqlDatabase& db, TDataSet& cases, std::int64_t halvesFrom = 400000);

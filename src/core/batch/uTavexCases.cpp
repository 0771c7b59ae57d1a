#include "core/batch/uTavexCases.h"

#include "core/base/TDialogs.h"
#include "core/data/SqlTexts.h"
#include "core/data/TDataSet.h"
#include "core/data/Tdm.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// The applications' columns as read: the seven a case is grouped and ordered
// by, then the quantity, the application's id and its date.
constexpr int KeyCount = 7;
constexpr int AreaKey = 6;
enum { cQuantity = KeyCount, cApplication, cDate };
const QByteArray ScanSql = "SELECT LOC3NAME, AECODE, LA, CROP1, AIID, AINAME, AREAM2, AIQUANT, AEID, \"DATE\" FROM \"" +
                           QByteArray(TAVEX_TABLE) + '"';
// The first and last rowid, where the halves part.
const QByteArray BoundsSql = "SELECT min(rowid), max(rowid) FROM \"" + QByteArray(TAVEX_TABLE) + '"';
// The statement's field names.
const QStringList CaseFields = {QStringLiteral("location"),
                                QStringLiteral("farm"),
                                QStringLiteral("PLOT"),
                                QStringLiteral("CROP"),
                                QStringLiteral("pesticide_id"),
                                QStringLiteral("pesticide"),
                                QStringLiteral("MSTACKED"),
                                QStringLiteral("M"),
                                QStringLiteral("N"),
                                QStringLiteral("DT"),
                                QStringLiteral("year"),
                                QStringLiteral("area_ha")};

// A case's key is its seven cells one after the other: a type, then eight
// bytes of a number or a length and the bytes of a text or blob.
enum TTag : char { tNull, tWhole, tReal, tText, tBlob };

// The engine's order of cells of one column: NULL, numbers, texts by their
// bytes, blobs by theirs. A column never holds both whole and fractional
// numbers here (such a source is left to the statement).
int Rank(char tag) {
  return tag == tNull ? 0 : tag == tWhole || tag == tReal ? 1 : tag == tText ? 2 : 3;
}

template <typename T> T Read(const char*& p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  p += sizeof value;
  return value;
}

// What the statement's aggregates keep of a case's applications. The sum
// is the engine's: a sum of doubles in the order the applications are
// stored, and a whole-number sum while every quantity is whole.
struct TGroup {
  std::size_t Key = 0; // where its key starts in the key store
  std::uint32_t KeySize = 0;
  std::size_t Hash = 0; // of its key
  double RealSum = 0;
  std::int64_t WholeSum = 0;
  std::int64_t Quantities = 0;
  bool Fractional = false;
  std::int64_t Applications = 0;
  int FirstDate = -1, LastDate = -1;
};

struct TTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Steps over a cell of a key.
const char* CellEnd(const char* p) {
  const char tag = *p++;
  if (tag == tNull) return p;
  if (tag == tWhole || tag == tReal) return p + 8;
  const auto size = Read<std::uint32_t>(p);
  return p + size;
}

// Whether cell `p` sorts before cell `q` of the same column.
bool CellLess(const char* p, const char* q) {
  const char a = *p++, b = *q++;
  if (a != b) return Rank(a) < Rank(b);
  switch (a) {
  case tNull:
    return false;
  case tWhole:
    return Read<std::int64_t>(p) < Read<std::int64_t>(q);
  case tReal:
    return Read<double>(p) < Read<double>(q);
  default: {
    const auto n = Read<std::uint32_t>(p), m = Read<std::uint32_t>(q);
    return std::string_view(p, n) < std::string_view(q, m);
  }
  }
}

// The cases in the statement's order. Each key cell is replaced by its rank
// among the column's distinct cells (few: locations, crops, pesticides), so
// the sort compares small numbers instead of reaching into a million keys.
struct TOrder {
  struct TRanked {
    std::array<std::uint32_t, KeyCount> Ranks;
    std::uint32_t Group;
  };
  std::vector<TRanked> Cases;
  std::array<std::vector<const char*>, KeyCount> Cells; // each column's distinct cells, by rank
};
TOrder SortedCases(const std::string& keys, const std::vector<TGroup>& groups) {
  TOrder order;
  order.Cases.resize(groups.size());
  const auto rank = [&](int k) {
    std::unordered_map<std::string_view, std::uint32_t, TTextHash> distinct;
    std::vector<const char*> cells;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const char* cell = keys.data() + groups[i].Key;
      for (int skip = 0; skip < k; ++skip)
        cell = CellEnd(cell);
      const auto found =
          distinct.try_emplace(std::string_view(cell, CellEnd(cell) - cell), static_cast<std::uint32_t>(cells.size()));
      if (found.second) cells.push_back(cell);
      order.Cases[i].Ranks[k] = found.first->second;
    }
    std::vector<std::uint32_t> byRank(cells.size());
    std::iota(byRank.begin(), byRank.end(), 0u);
    std::sort(byRank.begin(), byRank.end(),
              [&](std::uint32_t a, std::uint32_t b) { return CellLess(cells[a], cells[b]); });
    std::vector<std::uint32_t> ranks(cells.size());
    for (std::uint32_t r = 0; r < byRank.size(); ++r) {
      ranks[byRank[r]] = r;
      order.Cells[k].push_back(cells[byRank[r]]);
    }
    for (TOrder::TRanked& c : order.Cases)
      c.Ranks[k] = ranks[c.Ranks[k]];
  };
  // The columns are ranked on two cores; each writes only its own ranks.
  {
    std::jthread other([&] {
      for (int k = 0; k < KeyCount; k += 2)
        rank(k);
    });
    for (int k = 1; k < KeyCount; k += 2)
      rank(k);
  }
  for (std::size_t i = 0; i < order.Cases.size(); ++i)
    order.Cases[i].Group = static_cast<std::uint32_t>(i);
  // Each half sorted on a core of its own, then the two merged.
  const auto less = [](const TOrder::TRanked& a, const TOrder::TRanked& b) { return a.Ranks < b.Ranks; };
  const auto middle = order.Cases.begin() + static_cast<std::ptrdiff_t>(order.Cases.size() / 2);
  {
    std::jthread other([&] { std::sort(order.Cases.begin(), middle, less); });
    std::sort(middle, order.Cases.end(), less);
  }
  std::inplace_merge(order.Cases.begin(), middle, order.Cases.end(), less);
  return order;
}

// A statement that is finalized however the reading ends.
struct TStatement {
  sqlite3_stmt* Handle = nullptr;
  ~TStatement() { sqlite3_finalize(Handle); }
};

// The engine's failure on `connection`, in the driver's words.
[[noreturn]] void EngineFailure(const QSqlDatabase& db, sqlite3* connection, const char* what, int code) {
  const QString engine = QString::fromUtf8(sqlite3_errmsg(connection));
  throw EDatabaseError(
      DatabaseFailure(db, QSqlError(QLatin1String(what), engine, QSqlError::StatementError, QString::number(code))));
}

// Whether every column read is a column of a table (not a view) compared
// with the plain byte-wise collation, as the cases are grouped and ordered
// here, and whether the engine reads the applications in the order they are
// stored (an index it reads them by would order a case's quantities
// otherwise).
bool PlainColumns(sqlite3* connection) {
  const QByteArray table(TAVEX_TABLE);
  for (const char* column : {"LOC3NAME", "AECODE", "LA", "CROP1", "AIID", "AINAME", "AREAM2", "DATE"}) {
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(connection, nullptr, table.constData(), column, nullptr, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
      return false;
    if (collation && sqlite3_stricmp(collation, "BINARY") != 0) return false;
  }
  TStatement plan;
  const QByteArray explain = "EXPLAIN QUERY PLAN " + QByteArray(Sql::TavexCases);
  if (sqlite3_prepare_v2(connection, explain.constData(), -1, &plan.Handle, nullptr) != SQLITE_OK) return false;
  int step;
  while ((step = sqlite3_step(plan.Handle)) == SQLITE_ROW) {
    const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan.Handle, 3));
    if (!detail || std::strstr(detail, "INDEX")) return false;
  }
  return step == SQLITE_DONE;
}

// The applications read so far, grouped into cases.
class TGrouping {
 public:
  enum TOutcome { oRead, oDeclined, oFailed };
  // Reads the applications `scan` gives (the columns of ScanSql). With
  // `later`, the quantities are also kept in their order: they follow those
  // of another grouping, which adds them to its own for a case both have
  // (Merge).
  // oDeclined where the applications are left to the statement, oFailed
  // (with the step's code) where the engine failed.
  TOutcome ReadRows(sqlite3_stmt* scan, bool later);
  int FailedStep = SQLITE_OK;
  // Takes over the cases of `later`, read after this grouping's; false
  // where the statement takes over.
  bool Merge(const TGrouping& later);
  // Whether a key column holds both whole and fractional numbers, which the
  // engine groups together (1 with 1.0) and shows either.
  bool MixedKeys() const {
    for (int k = 0; k < KeyCount; ++k)
      if (whole_[k] && fractional_[k]) return true;
    return false;
  }

  std::string Keys; // every case's key, one after the other
  std::vector<TGroup> Groups;
  std::vector<std::string_view> Dates; // by number; the texts live in dateNumbers_

 private:
  std::size_t FindOrAdd(std::string_view key, std::size_t hash);
  int DateNumber(std::string_view text);
  bool AddQuantity(TGroup& g, int type, std::int64_t whole, double fractional);
  std::vector<std::uint64_t> buckets_ = std::vector<std::uint64_t>(1 << 16); // the cases by their keys' hashes
  std::unordered_map<std::string, int, TTextHash, std::equal_to<>> dateNumbers_;
  bool whole_[KeyCount] = {}, fractional_[KeyCount] = {};
  // A later grouping's quantities, in the order read.
  struct TQuantity {
    std::uint32_t Group;
    int Type;
    std::int64_t Whole;
    double Fractional;
  };
  std::vector<TQuantity> quantities_;
};

std::size_t TGrouping::FindOrAdd(std::string_view key, std::size_t hash) {
  // A bucket holds the case's number + 1 and the top of its key's hash,
  // so that a look-up reads no case but the one it finds.
  const std::uint64_t top = hash & 0xffffffff00000000u;
  std::size_t mask = buckets_.size() - 1;
  std::size_t at = hash & mask;
  for (; buckets_[at] != 0; at = (at + 1) & mask) {
    if ((buckets_[at] & 0xffffffff00000000u) != top) continue;
    const TGroup& g = Groups[(buckets_[at] & 0xffffffffu) - 1];
    if (g.KeySize == key.size() && std::memcmp(Keys.data() + g.Key, key.data(), key.size()) == 0)
      return (buckets_[at] & 0xffffffffu) - 1;
  }
  TGroup g;
  g.Key = Keys.size();
  g.KeySize = static_cast<std::uint32_t>(key.size());
  g.Hash = hash;
  Keys += key;
  Groups.push_back(g);
  buckets_[at] = top | Groups.size();
  if (Groups.size() * 2 > buckets_.size()) {
    std::vector<std::uint64_t> more(buckets_.size() * 2);
    mask = more.size() - 1;
    for (const std::uint64_t bucket : buckets_) {
      if (bucket == 0) continue;
      std::size_t to = Groups[(bucket & 0xffffffffu) - 1].Hash & mask;
      while (more[to] != 0)
        to = (to + 1) & mask;
      more[to] = bucket;
    }
    buckets_.swap(more);
  }
  return Groups.size() - 1;
}

int TGrouping::DateNumber(std::string_view text) {
  auto known = dateNumbers_.find(text);
  if (known == dateNumbers_.end()) {
    known = dateNumbers_.emplace(std::string(text), static_cast<int>(Dates.size())).first;
    Dates.push_back(known->first);
  }
  return known->second;
}

bool TGrouping::AddQuantity(TGroup& g, int type, std::int64_t whole, double fractional) {
  ++g.Quantities;
  if (type == SQLITE_INTEGER) {
    g.RealSum += static_cast<double>(whole);
    // A whole-number sum that overflows is the statement's error to report.
    return g.Fractional || !__builtin_add_overflow(g.WholeSum, whole, &g.WholeSum);
  }
  g.RealSum += fractional;
  g.Fractional = true;
  return true;
}

TGrouping::TOutcome TGrouping::ReadRows(sqlite3_stmt* scan, bool later) {
  // An application as read, added to its case while the next is read: the
  // look-up of its case then waits for memory while the engine works.
  struct TRead {
    std::string Key;
    bool SameCase = false; // as the application before
    std::size_t Hash = 0;
    int Type = SQLITE_NULL; // of the quantity
    std::int64_t Whole = 0;
    double Fractional = 0;
    bool Application = false;
    int Date = -1;
  };
  TRead reads[2];
  bool waiting = false; // reads[1 - next] is still to be added
  int next = 0;
  std::size_t last = 0; // the case of the application added before
  const auto add = [&](const TRead& a) {
    if (!a.SameCase || last >= Groups.size()) last = FindOrAdd(a.Key, a.Hash);
    TGroup& g = Groups[last];
    if (a.Type != SQLITE_NULL) {
      if (later) quantities_.push_back({static_cast<std::uint32_t>(last), a.Type, a.Whole, a.Fractional});
      if (!AddQuantity(g, a.Type, a.Whole, a.Fractional)) return false;
    }
    if (a.Application) ++g.Applications;
    if (a.Date >= 0) {
      if (g.FirstDate < 0 || Dates[a.Date] < Dates[g.FirstDate]) g.FirstDate = a.Date;
      if (g.LastDate < 0 || Dates[g.LastDate] < Dates[a.Date]) g.LastDate = a.Date;
    }
    return true;
  };
  for (;;) {
    const int step = sqlite3_step(scan);
    if (step == SQLITE_DONE) return !waiting || add(reads[1 - next]) ? oRead : oDeclined;
    if (step != SQLITE_ROW) {
      FailedStep = step;
      return oFailed;
    }
    TRead& a = reads[next];
    std::string& key = a.Key;
    key.clear();
    for (int k = 0; k < KeyCount; ++k) {
      switch (sqlite3_column_type(scan, k)) {
      case SQLITE_NULL:
        key += tNull;
        break;
      case SQLITE_INTEGER: {
        const std::int64_t value = sqlite3_column_int64(scan, k);
        whole_[k] = true;
        key += tWhole;
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
        break;
      }
      case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(scan, k);
        // The engine groups -0 with 0; which of the two it shows is its own.
        if (value == 0 && std::signbit(value)) return oDeclined;
        fractional_[k] = true;
        key += tReal;
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
        break;
      }
      default: {
        // An area as text is a number to the engine's arithmetic.
        if (k == AreaKey) return oDeclined;
        const bool text = sqlite3_column_type(scan, k) == SQLITE_TEXT;
        const void* bytes =
            text ? static_cast<const void*>(sqlite3_column_text(scan, k)) : sqlite3_column_blob(scan, k);
        const auto size = static_cast<std::uint32_t>(sqlite3_column_bytes(scan, k));
        key += text ? tText : tBlob;
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        key.append(static_cast<const char*>(bytes), size);
      }
      }
    }
    a.Type = sqlite3_column_type(scan, cQuantity);
    a.Whole = a.Type == SQLITE_INTEGER ? sqlite3_column_int64(scan, cQuantity) : 0;
    a.Fractional = a.Type == SQLITE_FLOAT ? sqlite3_column_double(scan, cQuantity) : 0;
    // A quantity as text is checked and converted by the statement.
    if (a.Type == SQLITE_TEXT || a.Type == SQLITE_BLOB) return oDeclined;
    a.Application = sqlite3_column_type(scan, cApplication) != SQLITE_NULL;
    switch (sqlite3_column_type(scan, cDate)) {
    case SQLITE_NULL:
      a.Date = -1;
      break;
    case SQLITE_TEXT:
      a.Date = DateNumber(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(scan, cDate)),
                                           static_cast<std::size_t>(sqlite3_column_bytes(scan, cDate))));
      break;
    default:
      return oDeclined; // a date as a number means a day number to the engine
    }
    // Applications of a case stored one after another need no look-up.
    const TRead& before = reads[1 - next];
    a.SameCase = waiting && before.Key == key;
    if (!a.SameCase) {
      a.Hash = std::hash<std::string_view>()(key);
      __builtin_prefetch(&buckets_[a.Hash & (buckets_.size() - 1)]);
    }
    if (waiting && !add(before)) return oDeclined;
    waiting = true;
    next = 1 - next;
  }
}

bool TGrouping::Merge(const TGrouping& later) {
  for (int k = 0; k < KeyCount; ++k) {
    whole_[k] = whole_[k] || later.whole_[k];
    fractional_[k] = fractional_[k] || later.fractional_[k];
  }
  const std::size_t before = Groups.size();
  std::vector<std::uint32_t> into(later.Groups.size());
  std::vector<char> onBothSides(later.Groups.size());
  for (std::size_t i = 0; i < later.Groups.size(); ++i) {
    const TGroup& from = later.Groups[i];
    into[i] =
        static_cast<std::uint32_t>(FindOrAdd(std::string_view(later.Keys.data() + from.Key, from.KeySize), from.Hash));
    TGroup& g = Groups[into[i]];
    if (into[i] >= before) {
      // A case of the second half alone: its sums are whole.
      g.RealSum = from.RealSum;
      g.WholeSum = from.WholeSum;
      g.Quantities = from.Quantities;
      g.Fractional = from.Fractional;
    } else {
      onBothSides[i] = 1;
    }
    g.Applications += from.Applications;
    if (from.FirstDate >= 0) {
      const int first = DateNumber(later.Dates[from.FirstDate]), last = DateNumber(later.Dates[from.LastDate]);
      if (g.FirstDate < 0 || Dates[first] < Dates[g.FirstDate]) g.FirstDate = first;
      if (g.LastDate < 0 || Dates[g.LastDate] < Dates[last]) g.LastDate = last;
    }
  }
  // The sums of a case on both sides go on in the order the quantities are stored.
  for (const TQuantity& q : later.quantities_)
    if (onBothSides[q.Group] && !AddQuantity(Groups[into[q.Group]], q.Type, q.Whole, q.Fractional)) return false;
  return true;
}

// The applications of the Tavex table grouped into cases: the first half of
// a large file on this connection and the second half at once on a
// connection of its own, else the whole table here. False where the
// statement takes over; engine failures on this connection raise.
bool GroupApplications(const QSqlDatabase& db, sqlite3* connection, TGrouping& grouping, std::int64_t halvesFrom) {
  // Where the halves part: reading on two cores pays off from a few hundred
  // thousand applications, and only a file can be read by a second connection.
  std::optional<std::int64_t> middle;
  const char* file = sqlite3_db_filename(connection, "main");
  if (file && *file) {
    TStatement bounds;
    if (sqlite3_prepare_v2(connection, BoundsSql.constData(), -1, &bounds.Handle, nullptr) == SQLITE_OK &&
        sqlite3_step(bounds.Handle) == SQLITE_ROW && sqlite3_column_type(bounds.Handle, 0) == SQLITE_INTEGER) {
      const std::int64_t low = sqlite3_column_int64(bounds.Handle, 0), high = sqlite3_column_int64(bounds.Handle, 1);
      if (high - low >= halvesFrom) middle = low + (high - low) / 2;
    }
  }
  TStatement scan;
  const QByteArray first = ScanSql + (middle ? " WHERE rowid <= ?1" : "");
  if (sqlite3_prepare_v2(connection, first.constData(), -1, &scan.Handle, nullptr) != SQLITE_OK)
    return false; // the statement then says what is wrong
  if (!middle) {
    const TGrouping::TOutcome read = grouping.ReadRows(scan.Handle, false);
    if (read == TGrouping::oFailed) EngineFailure(db, connection, "Unable to fetch row", grouping.FailedStep);
    return read == TGrouping::oRead;
  }
  sqlite3_bind_int64(scan.Handle, 1, *middle);
  TGrouping later;
  bool laterRead = false;
  std::jthread second([&] {
    sqlite3* own = nullptr;
    {
      TStatement rest;
      const QByteArray sql = ScanSql + " WHERE rowid > ?1";
      if (sqlite3_open_v2(file, &own, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
          sqlite3_busy_timeout(own, 5000) == SQLITE_OK &&
          sqlite3_prepare_v2(own, sql.constData(), -1, &rest.Handle, nullptr) == SQLITE_OK &&
          sqlite3_bind_int64(rest.Handle, 1, *middle) == SQLITE_OK)
        laterRead = later.ReadRows(rest.Handle, true) == TGrouping::oRead;
    } // the statement is finalized before its connection closes
    sqlite3_close(own);
  });
  const TGrouping::TOutcome read = grouping.ReadRows(scan.Handle, false);
  second.join();
  if (read == TGrouping::oFailed) EngineFailure(db, connection, "Unable to fetch row", grouping.FailedStep);
  // A second half that could not be read is the statement's to read and report.
  return read == TGrouping::oRead && laterRead && grouping.Merge(later);
}

} // namespace

bool AggregateTavexCases(const QSqlDatabase& db, TDataSet& cases, std::int64_t halvesFrom) {
  sqlite3* connection = SqliteConnection(db);
  if (!connection || !StoredAsUtf8(connection) || !PlainColumns(connection)) return false;
  TGrouping grouping;
  if (!GroupApplications(db, connection, grouping, halvesFrom) || grouping.MixedKeys()) return false;
  const std::string& keys = grouping.Keys;
  const std::vector<TGroup>& groups = grouping.Groups;
  const std::vector<std::string_view>& dates = grouping.Dates;

  // Each date's day number and year, as the engine works them out.
  TStatement day;
  if (sqlite3_prepare_v2(connection, "SELECT julianday(?1), CAST(strftime('%Y', julianday(?1)) AS INTEGER)", -1,
                         &day.Handle, nullptr) != SQLITE_OK)
    EngineFailure(db, connection, "Unable to execute statement", sqlite3_errcode(connection));
  std::vector<std::optional<double>> dayNumbers(dates.size());
  std::vector<std::optional<std::int64_t>> years(dates.size());
  for (std::size_t i = 0; i < dates.size(); ++i) {
    sqlite3_reset(day.Handle);
    sqlite3_bind_text(day.Handle, 1, dates[i].data(), static_cast<int>(dates[i].size()), SQLITE_STATIC);
    if (const int step = sqlite3_step(day.Handle); step != SQLITE_ROW)
      EngineFailure(db, connection, "Unable to fetch row", step);
    if (sqlite3_column_type(day.Handle, 0) != SQLITE_NULL) dayNumbers[i] = sqlite3_column_double(day.Handle, 0);
    if (sqlite3_column_type(day.Handle, 1) != SQLITE_NULL) years[i] = sqlite3_column_int64(day.Handle, 1);
  }

  const TOrder order = SortedCases(keys, groups);

  std::vector<TCellColumn> columns(CaseFields.size());
  for (TCellColumn& column : columns)
    column.Reserve(groups.size());
  // Each key column's texts by rank: a text is converted once.
  std::array<std::vector<std::int64_t>, KeyCount> textAt;
  for (int k = 0; k < KeyCount; ++k)
    textAt[k].assign(order.Cells[k].size(), -1);
  // The engine's arithmetic: a division by zero or one that is no number is NULL.
  const auto divided = [](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
    if (!a || !b || *b == 0) return std::nullopt;
    const double q = *a / *b;
    if (std::isnan(q)) return std::nullopt;
    return q;
  };
  const auto add = [](TCellColumn& column, std::optional<double> value) {
    if (value)
      column.AddNumber(*value);
    else
      column.AddNull();
  };
  // The key fields of every case; false where a text is one the engine
  // converts its own way (not UTF-8).
  const auto keyFields = [&]() {
    for (const TOrder::TRanked& c : order.Cases)
      for (int k = 0; k < AreaKey; ++k) {
        TCellColumn& column = columns[k];
        const char* p = order.Cells[k][c.Ranks[k]];
        switch (*p++) {
        case tNull:
          column.AddNull();
          break;
        case tWhole:
          column.AddWhole(Read<std::int64_t>(p));
          break;
        case tReal:
          column.AddNumber(Read<double>(p));
          break;
        case tText: {
          std::int64_t& at = textAt[k][c.Ranks[k]];
          if (at >= 0) {
            column.AddTextAt(static_cast<std::uint32_t>(at));
            break;
          }
          const auto size = Read<std::uint32_t>(p);
          const QString text = QString::fromUtf8(p, static_cast<qsizetype>(size));
          if (text.toUtf8() != QByteArrayView(p, static_cast<qsizetype>(size))) return false;
          at = column.AddText(text);
          break;
        }
        default: {
          const auto size = Read<std::uint32_t>(p);
          column.Add(QByteArray(p, static_cast<qsizetype>(size)));
        }
        }
      }
    return true;
  };
  // The numbers of every case. The area is a key but no field: the fields
  // have the area in hectares.
  const auto numberFields = [&]() {
    for (const TOrder::TRanked& c : order.Cases) {
      const TGroup& g = groups[c.Group];
      std::optional<double> area;
      const char* p = order.Cells[AreaKey][c.Ranks[AreaKey]];
      if (*p == tWhole)
        area = static_cast<double>(Read<std::int64_t>(++p)) / 10000.0;
      else if (*p == tReal)
        area = Read<double>(++p) / 10000.0;
      std::optional<double> sum;
      if (g.Quantities > 0) sum = g.Fractional ? g.RealSum : static_cast<double>(g.WholeSum);
      const std::optional<double> stacked = divided(sum, area);
      add(columns[6], stacked);
      add(columns[7], divided(stacked, static_cast<double>(g.Applications)));
      columns[8].AddWhole(g.Applications);
      std::optional<double> interval;
      if (g.Applications > 1 && g.FirstDate >= 0 && dayNumbers[g.FirstDate] && dayNumbers[g.LastDate])
        interval = (*dayNumbers[g.LastDate] - *dayNumbers[g.FirstDate]) / static_cast<double>(g.Applications - 1);
      add(columns[9], interval);
      if (g.FirstDate >= 0 && years[g.FirstDate])
        columns[10].AddWhole(*years[g.FirstDate]);
      else
        columns[10].AddNull();
      add(columns[11], area);
    }
  };
  // Each on a core of its own: they fill different columns.
  bool keysRead = false;
  {
    std::jthread keyThread([&] { keysRead = keyFields(); });
    numberFields();
  }
  if (!keysRead) return false; // the engine converts such texts its own way
  cases.TakeColumns(CaseFields, std::move(columns));
  return true;
}

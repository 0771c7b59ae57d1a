#include "core/batch/uTavexCases.h"

#include "core/base/TDialogs.h"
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
#include <unordered_map>
#include <vector>

namespace {

// The applications' columns as read: the seven a case is grouped and ordered
// by, then the quantity, the application's id and its date.
constexpr int KeyCount = 7;
constexpr int AreaKey = 6;
enum { cQuantity = KeyCount, cApplication, cDate };
const QString ScanSql = QStringLiteral("SELECT LOC3NAME, AECODE, LA, CROP1, AIID, AINAME, AREAM2, AIQUANT, AEID, "
                                       "\"DATE\" FROM \"%1\"")
                            .arg(QLatin1String(TAVEX_TABLE));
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
std::vector<std::uint32_t> SortedCases(const std::string& keys, const std::vector<TGroup>& groups) {
  struct TRanked {
    std::array<std::uint32_t, KeyCount> Ranks;
    std::uint32_t Group;
  };
  std::vector<TRanked> ranked(groups.size());
  for (int k = 0; k < KeyCount; ++k) {
    std::unordered_map<std::string_view, std::uint32_t, TTextHash> distinct;
    std::vector<const char*> cells;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const char* cell = keys.data() + groups[i].Key;
      for (int skip = 0; skip < k; ++skip)
        cell = CellEnd(cell);
      const auto found =
          distinct.try_emplace(std::string_view(cell, CellEnd(cell) - cell), static_cast<std::uint32_t>(cells.size()));
      if (found.second) cells.push_back(cell);
      ranked[i].Ranks[k] = found.first->second;
    }
    std::vector<std::uint32_t> byOrder(cells.size());
    std::iota(byOrder.begin(), byOrder.end(), 0u);
    std::sort(byOrder.begin(), byOrder.end(),
              [&](std::uint32_t a, std::uint32_t b) { return CellLess(cells[a], cells[b]); });
    std::vector<std::uint32_t> rank(cells.size());
    for (std::uint32_t r = 0; r < byOrder.size(); ++r)
      rank[byOrder[r]] = r;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      ranked[i].Ranks[k] = rank[ranked[i].Ranks[k]];
      ranked[i].Group = static_cast<std::uint32_t>(i);
    }
  }
  std::sort(ranked.begin(), ranked.end(), [](const TRanked& a, const TRanked& b) { return a.Ranks < b.Ranks; });
  std::vector<std::uint32_t> order(ranked.size());
  for (std::size_t i = 0; i < ranked.size(); ++i)
    order[i] = ranked[i].Group;
  return order;
}

// A statement that is finalized however the reading ends.
struct TStatement {
  sqlite3_stmt* Handle = nullptr;
  ~TStatement() { sqlite3_finalize(Handle); }
};

// Whether every column read is a column of a table (not a view) compared
// with the plain byte-wise collation, as the cases are grouped and ordered
// here.
bool PlainColumns(sqlite3* connection) {
  const QByteArray table(TAVEX_TABLE);
  for (const char* column : {"LOC3NAME", "AECODE", "LA", "CROP1", "AIID", "AINAME", "AREAM2", "DATE"}) {
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(connection, nullptr, table.constData(), column, nullptr, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
      return false;
    if (collation && sqlite3_stricmp(collation, "BINARY") != 0) return false;
  }
  return true;
}

} // namespace

bool AggregateTavexCases(const QSqlDatabase& db, TDataSet& cases) {
  sqlite3* connection = SqliteConnection(db);
  if (!connection || !StoredAsUtf8(connection) || !PlainColumns(connection)) return false;
  // The engine's failure, in the driver's words.
  const auto fail = [&](const char* what, int code) {
    const QString engine = QString::fromUtf8(sqlite3_errmsg(connection));
    throw EDatabaseError(
        DatabaseFailure(db, QSqlError(QLatin1String(what), engine, QSqlError::StatementError, QString::number(code))));
  };
  TStatement scan;
  if (sqlite3_prepare_v2(connection, ScanSql.toUtf8().constData(), -1, &scan.Handle, nullptr) != SQLITE_OK)
    return false; // the statement then says what is wrong

  std::string keys; // every case's key, one after the other
  std::vector<TGroup> groups;
  std::vector<std::uint64_t> buckets(1 << 16); // the cases by their keys' hashes
  std::unordered_map<std::string, int, TTextHash, std::equal_to<>> dateNumbers;
  std::vector<std::string_view> dates;
  bool whole[KeyCount] = {}, fractional[KeyCount] = {};
  std::string key;
  // The number of the case of `key`, a new one if none has it yet.
  const auto FindOrAdd = [&]() -> std::size_t {
    const std::size_t hash = std::hash<std::string_view>()(key);
    // A bucket holds the case's number + 1 and the top of its key's hash,
    // so that a look-up reads no case but the one it finds.
    const std::uint64_t top = hash & 0xffffffff00000000u;
    std::size_t mask = buckets.size() - 1;
    std::size_t at = hash & mask;
    for (; buckets[at] != 0; at = (at + 1) & mask) {
      if ((buckets[at] & 0xffffffff00000000u) != top) continue;
      const TGroup& g = groups[(buckets[at] & 0xffffffffu) - 1];
      if (g.KeySize == key.size() && std::memcmp(keys.data() + g.Key, key.data(), key.size()) == 0)
        return (buckets[at] & 0xffffffffu) - 1;
    }
    TGroup g;
    g.Key = keys.size();
    g.KeySize = static_cast<std::uint32_t>(key.size());
    keys += key;
    groups.push_back(g);
    buckets[at] = top | groups.size();
    if (groups.size() * 2 > buckets.size()) {
      std::vector<std::uint64_t> more(buckets.size() * 2);
      mask = more.size() - 1;
      for (const std::uint64_t bucket : buckets) {
        if (bucket == 0) continue;
        const TGroup& moved = groups[(bucket & 0xffffffffu) - 1];
        std::size_t to = std::hash<std::string_view>()(std::string_view(keys.data() + moved.Key, moved.KeySize)) & mask;
        while (more[to] != 0)
          to = (to + 1) & mask;
        more[to] = bucket;
      }
      buckets.swap(more);
    }
    return groups.size() - 1;
  };
  std::size_t last = 0; // the case of the application before
  for (;;) {
    const int step = sqlite3_step(scan.Handle);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) fail("Unable to fetch row", step);
    key.clear();
    for (int k = 0; k < KeyCount; ++k) {
      switch (sqlite3_column_type(scan.Handle, k)) {
      case SQLITE_NULL:
        key += tNull;
        break;
      case SQLITE_INTEGER: {
        const std::int64_t value = sqlite3_column_int64(scan.Handle, k);
        whole[k] = true;
        key += tWhole;
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
        break;
      }
      case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(scan.Handle, k);
        // The engine groups -0 with 0; which of the two it shows is its own.
        if (value == 0 && std::signbit(value)) return false;
        fractional[k] = true;
        key += tReal;
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
        break;
      }
      default: {
        // An area as text is a number to the engine's arithmetic.
        if (k == AreaKey) return false;
        const bool text = sqlite3_column_type(scan.Handle, k) == SQLITE_TEXT;
        const void* bytes =
            text ? static_cast<const void*>(sqlite3_column_text(scan.Handle, k)) : sqlite3_column_blob(scan.Handle, k);
        const auto size = static_cast<std::uint32_t>(sqlite3_column_bytes(scan.Handle, k));
        key += text ? tText : tBlob;
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        key.append(static_cast<const char*>(bytes), size);
      }
      }
    }
    // The case of the key, or a new one. Applications of a case stored one
    // after another need no look-up.
    if (last >= groups.size() || groups[last].KeySize != key.size() ||
        std::memcmp(keys.data() + groups[last].Key, key.data(), key.size()) != 0)
      last = FindOrAdd();
    TGroup& g = groups[last];

    switch (sqlite3_column_type(scan.Handle, cQuantity)) {
    case SQLITE_NULL:
      break;
    case SQLITE_INTEGER: {
      const std::int64_t value = sqlite3_column_int64(scan.Handle, cQuantity);
      ++g.Quantities;
      g.RealSum += static_cast<double>(value);
      // A whole-number sum that overflows is the statement's error to report.
      if (!g.Fractional && __builtin_add_overflow(g.WholeSum, value, &g.WholeSum)) return false;
      break;
    }
    case SQLITE_FLOAT:
      ++g.Quantities;
      g.RealSum += sqlite3_column_double(scan.Handle, cQuantity);
      g.Fractional = true;
      break;
    default:
      return false; // a quantity as text is checked and converted by the statement
    }
    if (sqlite3_column_type(scan.Handle, cApplication) != SQLITE_NULL) ++g.Applications;
    switch (sqlite3_column_type(scan.Handle, cDate)) {
    case SQLITE_NULL:
      break;
    case SQLITE_TEXT: {
      const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(scan.Handle, cDate)),
                                  static_cast<std::size_t>(sqlite3_column_bytes(scan.Handle, cDate)));
      auto known = dateNumbers.find(text);
      if (known == dateNumbers.end()) {
        known = dateNumbers.emplace(std::string(text), static_cast<int>(dates.size())).first;
        dates.push_back(known->first);
      }
      const int date = known->second;
      if (g.FirstDate < 0 || dates[date] < dates[g.FirstDate]) g.FirstDate = date;
      if (g.LastDate < 0 || dates[g.LastDate] < dates[date]) g.LastDate = date;
      break;
    }
    default:
      return false; // a date as a number means a day number to the engine
    }
  }
  for (int k = 0; k < KeyCount; ++k)
    if (whole[k] && fractional[k]) return false; // the engine groups 1 with 1.0 and shows either

  // Each date's day number and year, as the engine works them out.
  TStatement day;
  if (sqlite3_prepare_v2(connection, "SELECT julianday(?1), CAST(strftime('%Y', julianday(?1)) AS INTEGER)", -1,
                         &day.Handle, nullptr) != SQLITE_OK)
    fail("Unable to execute statement", sqlite3_errcode(connection));
  std::vector<std::optional<double>> dayNumbers(dates.size());
  std::vector<std::optional<std::int64_t>> years(dates.size());
  for (std::size_t i = 0; i < dates.size(); ++i) {
    sqlite3_reset(day.Handle);
    sqlite3_bind_text(day.Handle, 1, dates[i].data(), static_cast<int>(dates[i].size()), SQLITE_STATIC);
    if (const int step = sqlite3_step(day.Handle); step != SQLITE_ROW) fail("Unable to fetch row", step);
    if (sqlite3_column_type(day.Handle, 0) != SQLITE_NULL) dayNumbers[i] = sqlite3_column_double(day.Handle, 0);
    if (sqlite3_column_type(day.Handle, 1) != SQLITE_NULL) years[i] = sqlite3_column_int64(day.Handle, 1);
  }

  const std::vector<std::uint32_t> order = SortedCases(keys, groups);

  std::vector<TCellColumn> columns(CaseFields.size());
  for (TCellColumn& column : columns)
    column.Reserve(groups.size());
  // Each key column's texts by their bytes: a text is converted once.
  std::vector<std::unordered_map<std::string_view, std::uint32_t, TTextHash, std::equal_to<>>> seen(KeyCount);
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
  for (const std::uint32_t i : order) {
    const TGroup& g = groups[i];
    const char* p = keys.data() + g.Key;
    // The area is a key but no field: the fields have the area in hectares.
    std::optional<double> area;
    for (int k = 0; k < KeyCount; ++k) {
      TCellColumn& column = columns[std::min(k, AreaKey - 1)];
      switch (*p++) {
      case tNull:
        if (k != AreaKey) column.AddNull();
        break;
      case tWhole: {
        const auto value = Read<std::int64_t>(p);
        if (k == AreaKey)
          area = static_cast<double>(value) / 10000.0;
        else
          column.AddWhole(value);
        break;
      }
      case tReal: {
        const auto value = Read<double>(p);
        if (k == AreaKey)
          area = value / 10000.0;
        else
          column.AddNumber(value);
        break;
      }
      case tText: {
        const auto size = Read<std::uint32_t>(p);
        const std::string_view bytes(p, size);
        p += size;
        if (const auto known = seen[k].find(bytes); known != seen[k].end()) {
          column.AddTextAt(known->second);
          break;
        }
        // The engine converts what is not UTF-8 its own way.
        const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size));
        if (text.toUtf8() != QByteArrayView(bytes.data(), static_cast<qsizetype>(size))) return false;
        seen[k].emplace(bytes, column.AddText(text));
        break;
      }
      default: {
        const auto size = Read<std::uint32_t>(p);
        column.Add(QByteArray(p, static_cast<qsizetype>(size)));
        p += size;
      }
      }
    }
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
  cases.TakeColumns(CaseFields, std::move(columns));
  return true;
}

/*
 * Holds the result of one SQL query in memory with a current row, either as rows of QVariant or,
 * when no update table is set, as typed TCellColumn columns read directly from SQLite. ReadRows
 * runs the query on the named connection. Navigation changes current_ and emits CurrentChanged.
 * Edit or Append followed by SetValue changes the cached row, and Post writes the changed columns
 * to the update table by its key field, then rereads after an insert. The field lookup cache and
 * the column-mode row copy are reset whenever fields or rows are replaced, and RowsEdited is
 * called after every row change. Database failures raise EDatabaseError whose text names the
 * database file.
 */
#include "core/data/TDataSet.h"

#include "core/base/TDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace {

// Passing false to database() does not open the connection. A connection that is missing or closed
// is reported instead of being opened here.
QSqlDatabase Connection(const QString& name) {
  QSqlDatabase db = QSqlDatabase::database(name, false);
  if (!db.isValid() || !db.isOpen()) throw EDatabaseError(QStringLiteral("Database connection is not open"));
  return db;
}

// Table and column names are built into the statements of Post and Delete in this quoted form.
QString Quoted(const QString& identifier) {
  return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// The engine's error, with the file it concerns: the user has to know which
// database is locked, full or read only.
[[noreturn]] void Fail(const QSqlDatabase& db, const QSqlError& error) {
  throw EDatabaseError(DatabaseFailure(db, error));
}

// A row whose value in this column is non-NULL and non-zero can be neither edited nor deleted.
const QString ProtectionField = QStringLiteral("readonly");

// The engine counts every allocation it makes for its memory statistics,
// under a lock, which costs a tenth of a large aggregation; nothing here
// reads those statistics or sets a heap limit. This only takes effect
// before the engine's first use in the process, hence before main.
const bool EngineMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// Reads the rows of `sql` on an SQLite connection straight into columns,
// cell for cell what the driver gives (a whole number as qlonglong, a number
// as double, a text, a blob as bytes, NULL as a null text; the field names
// without double quotes), but without a QVariant and a copy of each text
// per cell, which for a large result cost as much as the engine's own work.
// False, having read nothing, when the connection is not one this can read
// (another driver, or numbers read as whole numbers).
bool ReadSqliteColumns(const QSqlDatabase& db, const QString& sql, QStringList& fields,
                       std::vector<TCellColumn>& columns, int& count) {
  // A null handle means another driver or a precision policy this reader does not follow.
  // Returning false here leaves fields and columns untouched, so the caller can fall back to
  // QSqlQuery.
  sqlite3* connection = SqliteConnection(db);
  if (!connection) return false;
  // The driver's own words for a failure, with the engine's text and code.
  const auto fail = [&](sqlite3_stmt* statement, const char* what, QSqlError::ErrorType type, int code) {
    // The engine's message is taken before finalize, so the text belongs to the failed call.
    const QString engine = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(connection)));
    sqlite3_finalize(statement);
    Fail(db, QSqlError(QCoreApplication::translate("QSQLiteResult", what), engine, type, QString::number(code)));
  };
  sqlite3_stmt* statement = nullptr;
  // The length is given in bytes and includes the terminator: for example, 10 characters give 22
  // bytes.
  const int prepared =
      sqlite3_prepare16_v2(connection, sql.utf16(), int((sql.size() + 1) * sizeof(QChar)), &statement, nullptr);
  // When preparation fails, fail finalizes whatever statement was produced and throws, so the code
  // below always has a prepared statement.
  if (prepared != SQLITE_OK) fail(statement, "Unable to execute statement", QSqlError::StatementError, prepared);
  const int width = sqlite3_column_count(statement);
  fields.clear();
  for (int i = 0; i < width; ++i)
    fields << QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(statement, i)))
                  .remove(QLatin1Char('"'));
  // One empty column per result field, ready to be appended to row by row.
  columns.assign(width, TCellColumn());
  // Each column's texts by their bytes as stored: the engine converts a text
  // for the driver with an allocation each time, so only a text not seen
  // before is converted (the same bytes always convert to the same text).
  // Only where texts are stored as UTF-8: reading another encoding as UTF-8
  // would convert it twice.
  const bool utf8 = StoredAsUtf8(connection);
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  // Each column has its own map from stored UTF-8 bytes to the text's index in that column. The
  // transparent hash and equal_to<> let a string_view be looked up without building a std::string.
  std::vector<std::unordered_map<std::string, std::uint32_t, THash, std::equal_to<>>> seen(width);
  count = 0;
  for (;;) {
    const int step = sqlite3_step(statement);
    if (step == SQLITE_DONE) break;
    // Any step result other than a row or done aborts the read. sqlite3_reset supplies the error
    // code reported with the failure.
    if (step != SQLITE_ROW)
      fail(statement, "Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(statement));
    for (int i = 0; i < width; ++i) {
      TCellColumn& column = columns[i];
      switch (sqlite3_column_type(statement, i)) {
      case SQLITE_INTEGER:
        column.AddWhole(sqlite3_column_int64(statement, i));
        break;
      case SQLITE_FLOAT:
        column.AddNumber(sqlite3_column_double(statement, i));
        break;
      case SQLITE_NULL:
        column.AddNull();
        break;
      case SQLITE_BLOB:
        column.Add(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)),
                              sqlite3_column_bytes(statement, i)));
        break;
      default: {
        // When the database is not UTF-8, bytes stays null, so the byte cache is skipped and every
        // text goes through AddText, which still deduplicates by content.
        const auto* bytes = utf8 ? reinterpret_cast<const char*>(sqlite3_column_text(statement, i)) : nullptr;
        std::string key;
        if (bytes) {
          const std::string_view stored(bytes, sqlite3_column_bytes(statement, i));
          if (const auto known = seen[i].find(stored); known != seen[i].end()) {
            column.AddTextAt(known->second);
            break;
          }
          key = stored; // the conversion below replaces the engine's buffer
        }
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(statement, i));
        const std::uint32_t index =
            column.AddText(QStringView(text, sqlite3_column_bytes16(statement, i) / qsizetype(sizeof(QChar))));
        if (bytes) seen[i].emplace(std::move(key), index);
      }
      }
    }
    ++count;
  }
  sqlite3_finalize(statement);
  return true;
}

// Every call returns a number not returned before, starting at 1, so each new field layout gets a
// distinct fieldsVersion_.
quint64 NextFieldsVersion() {
  static quint64 version = 0;
  return ++version;
}

} // namespace

// The engine text and database name are always included. The lock advice is only added for busy or
// locked codes.
QString DatabaseFailure(const QSqlDatabase& db, const QSqlError& error) {
  const QString detail = error.text().trimmed() + QStringLiteral("\n\rDatabase: ") + db.databaseName();
  // SQLITE_BUSY or SQLITE_LOCKED, in any of their extended codes.
  const int code = error.nativeErrorCode().toInt() & 0xFF;
  if (code != 5 && code != 6) return detail;
  return QStringLiteral("Another program holds \"%1\" locked: close that program (or wait until it is done), then "
                        "try again.\n\r")
             .arg(QDir::toNativeSeparators(db.databaseName())) +
         detail;
}

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

// Changing the connection drops the current result, so Open must be called again.
void TDataSet::SetConnectionName(const QString& connectionName) {
  Close();
  connectionName_ = connectionName;
}

// Like a new connection, new SQL closes the dataset, and the query only runs at the next Open.
void TDataSet::SetSQL(const QString& sql) {
  Close();
  sql_ = sql;
}

// The dataset is not closed here. The table's columns are read at the next ReadRows, and until
// then ColumnOf only knows aliases.
void TDataSet::SetUpdateTable(const QString& table, const QString& keyField) {
  updateTable_ = table;
  keyField_ = keyField;
}

// Field names are stored lowercase, so aliases match regardless of the case the query gives its
// fields. The column name is kept as written.
void TDataSet::SetFieldAlias(const QString& field, const QString& column) {
  aliases_.insert(field.toLower(), column);
}

void TDataSet::SetReadOnlyFields(const QStringList& fields) {
  readOnly_.clear();
  for (const QString& f : fields)
    readOnly_ << f.toLower();
}

bool TDataSet::IsReadOnlyField(const QString& field) const {
  return readOnly_.contains(field.toLower());
}

// An open dataset is left as it is. ReadRows gets no key to return to and starts at the first row.
void TDataSet::Open() {
  if (Active()) return;
  ReadRows(QVariant(), 0);
  SetState(dsBrowse);
  emit RowsChanged();
  emit CurrentChanged();
}

void TDataSet::Close() {
  // A dataset that is inactive and has no fields is already closed, so this also avoids emitting
  // the signals twice.
  if (!Active() && fields_.isEmpty()) return;
  fields_.clear();
  rows_.clear();
  ForgetColumns();
  RowsEdited();
  baseColumns_.clear();
  fieldsVersion_ = NextFieldsVersion();
  ForgetFields();
  current_ = -1;
  SetState(dsInactive);
  emit RowsChanged();
  emit CurrentChanged();
}

// A pending edit or insert is discarded, not posted. The current row is then found again by its
// key, or failing that by its position.
void TDataSet::Requery() {
  if (!Active()) {
    Open();
    return;
  }
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  const QVariant key = current_ >= 0 ? KeyValue() : QVariant();
  ReadRows(key, current_);
  emit RowsChanged();
  emit CurrentChanged();
}

// Everything is read into locals first and assigned only after the query succeeded, so a throwing
// Fail leaves the previous result in place.
void TDataSet::ReadRows(const QVariant& keepKey, int keepRow) {
  QSqlDatabase db = Connection(connectionName_);
  QStringList baseColumns;
  if (!updateTable_.isEmpty()) {
    // The table's own column names let ColumnOf map result fields to writable columns, using the
    // table's spelling.
    const QSqlRecord rec = db.record(updateTable_);
    for (int i = 0; i < rec.count(); ++i)
      baseColumns << rec.fieldName(i);
  }
  QStringList fields;
  QVector<TRow> rows;
  // Column mode applies only to read-only sets. The direct SQLite reader is tried first, and the
  // QSqlQuery path below runs when it declines.
  const bool byColumn = keepByColumn_ && updateTable_.isEmpty();
  std::vector<TCellColumn> columns;
  int count = 0;
  if (!byColumn || !ReadSqliteColumns(db, sql_, fields, columns, count)) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql_)) Fail(db, q.lastError());
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
      fields << rec.fieldName(i);
    // On the QSqlQuery path, column mode still stores cells through TCellColumn::Add, so both
    // paths produce the same column layout.
    columns.resize(byColumn ? fields.size() : 0);
    while (q.next()) {
      if (byColumn) {
        for (int i = 0; i < fields.size(); ++i)
          columns[i].Add(q.value(i));
        ++count;
        continue;
      }
      TRow row(fields.size());
      for (int i = 0; i < fields.size(); ++i)
        row[i] = q.value(i);
      rows.push_back(std::move(row));
    }
    // The error is checked after the loop because next() also returns false when a fetch fails,
    // not only at the end of the rows.
    if (q.lastError().isValid()) Fail(db, q.lastError());
    q.finish();
  }

  fields_ = fields;
  rows_ = std::move(rows);
  ForgetColumns();
  if (byColumn) {
    columns_ = std::move(columns);
    byColumn_ = true;
    columnRows_ = count;
  }
  RowsEdited();
  fieldsVersion_ = NextFieldsVersion();
  ForgetFields();
  baseColumns_ = baseColumns;
  current_ = IsEmpty() ? -1 : 0;
  // The key wins over the position. If Locate finds no row, the old row number is clamped: for
  // example, keepRow 7 with 5 rows gives row 4.
  if (keepKey.isValid() && Locate(keyField_, keepKey)) return;
  if (!IsEmpty() && keepRow >= 0) current_ = std::min<int>(keepRow, RecordCount() - 1);
}

// Only the result is copied. Connection, SQL, update table, aliases and read-only fields stay
// those of this dataset, and the table's column list is not copied.
void TDataSet::CopyFrom(const TDataSet& other) {
  Close();
  fields_ = other.fields_;
  rows_ = other.rows_;
  byColumn_ = other.byColumn_;
  columnRows_ = other.columnRows_;
  columns_ = other.columns_;
  RowsEdited();
  fieldsVersion_ = NextFieldsVersion();
  ForgetFields();
  current_ = IsEmpty() ? -1 : 0;
  SetState(dsBrowse);
  emit RowsChanged();
  emit CurrentChanged();
}

void TDataSet::TakeColumns(const QStringList& fields, std::vector<TCellColumn>&& columns) {
  Close();
  // This check runs after Close, so a rejected call leaves the dataset closed. For example, 3
  // fields with 2 columns, or columns of 4 and 5 cells, throw.
  if (columns.size() != static_cast<size_t>(fields.size()) ||
      std::any_of(columns.cbegin(), columns.cend(),
                  [&](const TCellColumn& c) { return c.Size() != columns.front().Size(); }))
    throw EDatabaseError(QStringLiteral("A column for each field, each as long as the others"));
  fields_ = fields;
  columns_ = std::move(columns);
  // The moved-from vector is emptied so the caller is left with a known state.
  columns.clear();
  byColumn_ = true;
  columnRows_ = columns_.empty() ? 0 : static_cast<int>(columns_.front().Size());
  RowsEdited();
  fieldsVersion_ = NextFieldsVersion();
  ForgetFields();
  current_ = columnRows_ == 0 ? -1 : 0;
  SetState(dsBrowse);
  emit RowsChanged();
  emit CurrentChanged();
}

void TDataSet::ForgetColumns() {
  byColumn_ = false;
  columnRows_ = 0;
  columns_.clear();
  columnRow_.clear();
  columnRowAt_ = -1;
}

// In column mode, one row is rebuilt as QVariants and cached by its number. A returned reference
// therefore stays valid only until Row is called for another row.
const TDataSet::TRow& TDataSet::Row(int row) const {
  if (!byColumn_) return rows_[row];
  if (columnRowAt_ != row) {
    columnRow_.resize(fields_.size());
    for (int f = 0; f < fields_.size(); ++f)
      columnRow_[f] = columns_[f].Value(row);
    columnRowAt_ = row;
  }
  return columnRow_;
}

void TDataSet::SetState(TState state) {
  // StateChanged is emitted only on an actual change.
  if (state_ == state) return;
  state_ = state;
  emit StateChanged();
}

void TDataSet::First() {
  MoveTo(0);
}
void TDataSet::Last() {
  MoveTo(RecordCount() - 1);
}

bool TDataSet::Next() {
  // Returns false at the last row, and also on an empty set, where current_ is -1 and 0 >= 0.
  if (current_ + 1 >= RecordCount()) return false;
  MoveTo(current_ + 1);
  return true;
}

bool TDataSet::Prior() {
  if (current_ <= 0) return false;
  MoveTo(current_ - 1);
  return true;
}

void TDataSet::MoveTo(int row) {
  if (IsEmpty()) return;
  // Out-of-range targets are clamped: for example, -3 goes to 0. A pending edit is posted even
  // when the row does not change, and Post may throw.
  row = std::clamp<int>(row, 0, RecordCount() - 1);
  if (state_ == dsEdit || state_ == dsInsert) Post();
  if (row == current_) return;
  current_ = row;
  emit CurrentChanged();
}

// Returns false for a NULL value or an unknown field, and leaves the current row as it is when
// nothing matches.
bool TDataSet::Locate(const QString& field, const QVariant& value) {
  const int f = FieldIndex(field);
  if (f < 0 || value.isNull()) return false;
  // The key of a row by its number, when every key cell is a number: the
  // same first row the scan below finds, without the scan.
  const bool keyNumber =
      value.typeId() == QMetaType::Int || (value.typeId() != QMetaType::QString && value.canConvert<double>());
  if (keyNumber && f == FieldIndex(keyField_)) {
    if (!keyIndexReady_) BuildKeyIndex(f);
    if (keyIndexUsable_) {
      const double key =
          value.typeId() == QMetaType::Int ? *static_cast<const int*>(value.constData()) : value.toDouble();
      const auto found = std::lower_bound(keyIndex_.begin(), keyIndex_.end(), key,
                                          [](const auto& entry, double k) { return entry.first < k; });
      // Only an exact match counts, so a missing key returns false instead of the next larger key.
      if (found == keyIndex_.end() || found->first != key) return false;
      if (found->second != current_) {
        current_ = found->second;
        emit CurrentChanged();
      }
      return true;
    }
  }
  // What the value compares as is worked out once, not for every row.
  const bool valueNumeric = value.canConvert<double>();
  const double number = valueNumeric ? value.toDouble() : 0;
  const QString text = value.toString();
  // Strings never count as numbers here, so text cells compare as text. For example, value 10
  // finds a cell "10" but not a cell "10.0".
  const auto isNumber = [](const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
      return true;
    case QMetaType::QString:
      return false;
    default:
      return v.canConvert<double>();
    }
  };
  const auto numberOf = [](const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
      return static_cast<double>(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Double:
      return *static_cast<const double*>(v.constData());
    default:
      return v.toDouble();
    }
  };
  // The scan stops at the first match, the same row the key index would give.
  for (int r = 0; r < RecordCount(); ++r) {
    const QVariant& v = Row(r)[f];
    if (v.isNull()) continue;
    const bool numeric = valueNumeric && isNumber(v);
    const bool same = numeric ? numberOf(v) == number : v.toString() == text;
    if (same) {
      if (r != current_) {
        current_ = r;
        emit CurrentChanged();
      }
      return true;
    }
  }
  return false;
}

// Names match without regard to case, and the first matching field wins. Misses are remembered
// too, as -1.
int TDataSet::FieldIndex(const QString& name) const {
  int index = -1;
  if (knownFields_.Find(name, index)) return index;
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) {
      index = i;
      break;
    }
  knownFields_.Remember(name, index);
  return index;
}

void TDataSet::ForgetFields() {
  knownFields_.Clear();
}

void TDataSet::RequireRow() const {
  if (current_ < 0 || current_ >= RecordCount()) throw EDatabaseError(QStringLiteral("Dataset has no current row"));
}

void TDataSet::RequireEditing() const {
  if (state_ != dsEdit && state_ != dsInsert)
    throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}

QVariant TDataSet::Value(int fieldIndex) const {
  return Cell(fieldIndex);
}

// Only NULL or numeric key cells keep the index usable. A single cell of any other type makes
// Locate fall back to the scan.
void TDataSet::BuildKeyIndex(int keyField) const {
  keyIndexReady_ = true;
  keyIndexUsable_ = true;
  keyIndex_.clear();
  for (int r = 0; r < RecordCount(); ++r) {
    const QVariant& v = Row(r)[keyField];
    if (v.isNull()) continue;
    double key = 0;
    if (v.typeId() == QMetaType::LongLong)
      key = static_cast<double>(*static_cast<const qlonglong*>(v.constData()));
    else if (v.typeId() == QMetaType::Int)
      key = *static_cast<const int*>(v.constData());
    else if (v.typeId() == QMetaType::Double)
      key = *static_cast<const double*>(v.constData());
    else {
      keyIndexUsable_ = false; // text keys compare as text: the scan decides
      return;
    }
    keyIndex_.emplace_back(key, r);
  }
  // The first row of a key wins: a stable sort keeps rows in order within a key.
  std::stable_sort(keyIndex_.begin(), keyIndex_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  keyIndex_.erase(
      std::unique(keyIndex_.begin(), keyIndex_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      keyIndex_.end());
}

TDataSet::TCellState TDataSet::NumberCell(int fieldIndex, double& number) const {
  if (fieldIndex < 0 || fieldIndex >= fields_.size()) {
    // A missing current row is reported before a bad field index.
    RequireRow();
    throw EDatabaseError(QStringLiteral("Field index out of range"));
  }
  const double* numbers = nullptr;
  const TCellState* states = nullptr;
  NumberCells(numbers, states);
  number = numbers[fieldIndex];
  return states[fieldIndex];
}

// Conversions are cached per row, and the cache is rebuilt whenever the row count changes.
// Pointers point into the row's cache entry.
void TDataSet::NumberCells(const double*& numbers, const TCellState*& states) const {
  RequireRow();
  if (numeric_.size() != static_cast<size_t>(RecordCount())) numeric_.assign(RecordCount(), {});
  TNumericRow& row = numeric_[current_];
  if (row.States.empty()) {
    const TRow& cells = Row(current_);
    row.Numbers.assign(cells.size(), 0);
    row.States.assign(cells.size(), csNull);
    for (int i = 0; i < cells.size(); ++i) {
      const QVariant& cell = cells[i];
      if (cell.isNull()) continue;
      bool ok = false;
      double x = 0;
      switch (cell.typeId()) {
      case QMetaType::Double:
        x = *static_cast<const double*>(cell.constData());
        ok = true;
        break;
      case QMetaType::LongLong:
        x = static_cast<double>(*static_cast<const qlonglong*>(cell.constData()));
        ok = true;
        break;
      case QMetaType::QString:
        // Text is trimmed and read in the C locale: " 2.5 " gives 2.5, while "2,5" or a blob gives
        // csNotANumber.
        x = QLocale::c().toDouble(cell.toString().trimmed(), &ok);
        break;
      case QMetaType::QByteArray:
        break;
      default:
        x = cell.toDouble(&ok);
      }
      row.Numbers[i] = x;
      // A NaN from any source counts as not a number, as do failed conversions. Only NULL cells
      // stay csNull.
      row.States[i] = ok && !std::isnan(x) ? csNumber : csNotANumber;
    }
  }
  numbers = row.Numbers.data();
  states = row.States.data();
}

// The reference points into Row's storage, so in column mode the Row caveat above applies.
const QVariant& TDataSet::Cell(int fieldIndex) const {
  RequireRow();
  if (fieldIndex < 0 || fieldIndex >= fields_.size()) throw EDatabaseError(QStringLiteral("Field index out of range"));
  return Row(current_)[fieldIndex];
}

QVariant TDataSet::Value(const QString& field) const {
  const int f = FieldIndex(field);
  if (f < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
  return Value(f);
}

bool TDataSet::IsNull(const QString& field) const {
  return Value(field).isNull();
}
double TDataSet::AsFloat(const QString& field) const {
  const int f = FieldIndex(field);
  if (f < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
  const QVariant& cell = Cell(f);
  if (cell.typeId() == QMetaType::Double && !cell.isNull()) return *static_cast<const double*>(cell.constData());
  return cell.toDouble();
}
QString TDataSet::AsString(const QString& field) const {
  const int f = FieldIndex(field);
  if (f < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
  const QVariant& cell = Cell(f);
  if (cell.typeId() == QMetaType::QString) return *static_cast<const QString*>(cell.constData()); // shared, no copy
  return cell.toString();
}
int TDataSet::AsInteger(const QString& field) const {
  const int f = FieldIndex(field);
  if (f < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
  const QVariant& cell = Cell(f);
  // Whole numbers from the engine arrive as qlonglong and are narrowed to int. Other types go
  // through toInt.
  if (cell.typeId() == QMetaType::LongLong && !cell.isNull())
    return static_cast<int>(*static_cast<const qlonglong*>(cell.constData()));
  return cell.toInt();
}
QVariant TDataSet::KeyValue() const {
  return Value(keyField_);
}

// An alias takes precedence over the table's columns. An empty result means the field is not
// writable, which SetValue relies on.
QString TDataSet::ColumnOf(int fieldIndex) const {
  const QString& field = fields_[fieldIndex];
  const auto alias = aliases_.constFind(field.toLower());
  if (alias != aliases_.constEnd()) return alias.value();
  for (const QString& c : baseColumns_)
    if (c.compare(field, Qt::CaseInsensitive) == 0) return c;
  return QString();
}

bool TDataSet::IsProtectedRow() const {
  const int f = FieldIndex(ProtectionField);
  if (f < 0 || current_ < 0 || current_ >= RecordCount()) return false;
  const QVariant& v = Row(current_)[f];
  // The value is compared as a number, so a text "1" also protects the row.
  return !v.isNull() && v.toDouble() != 0;
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (!Active()) throw EDatabaseError(QStringLiteral("Dataset is not open"));
  RequireRow();
  if (updateTable_.isEmpty() || byColumn_ || FieldIndex(keyField_) < 0)
    throw EDatabaseError(QStringLiteral("Dataset is read only"));
  if (IsProtectedRow()) throw EDatabaseError(QStringLiteral("Cannot edit this item."));
  // The snapshot restores the row on Cancel and supplies the old key for Post's WHERE, so editing
  // the key field itself still updates the right row.
  saved_ = rows_[current_];
  dirty_ = QVector<bool>(fields_.size(), false);
  SetState(dsEdit);
}

void TDataSet::Append() {
  if (!Active()) throw EDatabaseError(QStringLiteral("Dataset is not open"));
  if (updateTable_.isEmpty() || byColumn_) throw EDatabaseError(QStringLiteral("Dataset is read only"));
  // A pending edit or insert is saved first, and its failure leaves no new row.
  if (state_ == dsEdit || state_ == dsInsert) Post();
  // Cancel returns to this row if the insert is abandoned.
  insertOrigin_ = current_;
  rows_.push_back(TRow(fields_.size()));
  RowsEdited();
  saved_.clear();
  dirty_ = QVector<bool>(fields_.size(), false);
  current_ = rows_.size() - 1;
  SetState(dsInsert);
  emit RowsChanged();
  emit CurrentChanged();
}

void TDataSet::SetValue(const QString& field, const QVariant& value) {
  const int f = FieldIndex(field);
  if (f < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
  RequireEditing();
  // Read-only fields are checked by lowercase name. A field with no column, such as a computed
  // one, is also refused.
  if (readOnly_.contains(fields_[f].toLower()) || ColumnOf(f).isEmpty())
    throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(fields_[f]));
  rows_[current_][f] = value;
  RowsEdited();
  dirty_[f] = true;
  // Keep every field that shows the same column in step (alias and original).
  const QString column = ColumnOf(f);
  // For example, if alias "descr" maps to column "description" and the query also has a field
  // "description", setting either changes both cells.
  for (int i = 0; i < fields_.size(); ++i)
    if (i != f && ColumnOf(i).compare(column, Qt::CaseInsensitive) == 0) rows_[current_][i] = value;
  emit DataChanged();
}

void TDataSet::Post() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  QSqlDatabase db = Connection(connectionName_);
  QStringList columns;
  QVariantList values;
  // Several fields naming one column give one assignment, and the later field's value is used.
  for (int i = 0; i < fields_.size(); ++i) {
    if (!dirty_[i]) continue;
    const QString column = ColumnOf(i);
    const int known = columns.indexOf(column);
    if (known >= 0) {
      values[known] = rows_[current_][i];
      continue;
    }
    columns << column;
    values << rows_[current_][i];
  }
  QSqlQuery q(db);
  if (state_ == dsEdit) {
    // An edit with no changed fields only returns to browse, without a statement.
    if (!columns.isEmpty()) {
      QStringList sets;
      for (const QString& c : columns)
        sets << Quoted(c) + QStringLiteral(" = ?");
      q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(Quoted(updateTable_), sets.join(QStringLiteral(", ")), Quoted(keyField_)));
      for (const QVariant& v : values)
        q.addBindValue(v);
      q.addBindValue(saved_[FieldIndex(keyField_)]);
      if (!q.exec()) Fail(db, q.lastError());
      // Another program may have deleted the row meanwhile.
      if (q.numRowsAffected() == 0) throw EDatabaseError(ItemGoneMessage);
    }
    saved_.clear();
    SetState(dsBrowse);
    emit DataChanged();
    return;
  }
  QStringList quoted;
  for (const QString& c : columns)
    quoted << Quoted(c);
  // With no fields set, the row is inserted with the table's column defaults.
  if (columns.isEmpty()) {
    q.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Quoted(updateTable_)));
  } else {
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Quoted(updateTable_), quoted.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    for (const QVariant& v : values)
      q.addBindValue(v);
  }
  if (!q.exec()) Fail(db, q.lastError());
  // The new key is read before finish. The reread then moves to the row with that key, or stays at
  // the current position if the driver gives none.
  const QVariant newKey = q.lastInsertId();
  q.finish();
  SetState(dsBrowse);
  // Re-read so that the new row shows what the engine stored (its key above all).
  ReadRows(newKey, current_);
  emit RowsChanged();
  emit CurrentChanged();
}

void TDataSet::Cancel() {
  if (state_ == dsEdit) {
    // Restores the snapshot taken by Edit, including any values SetValue copied to other fields.
    rows_[current_] = saved_;
    RowsEdited();
  } else if (state_ == dsInsert) {
    // Back to the row the insert started from: the views show it again, and
    // the next edit goes where the user sees it.
    rows_.removeAt(current_);
    RowsEdited();
    current_ = rows_.isEmpty() ? -1 : std::clamp<int>(insertOrigin_, 0, rows_.size() - 1);
    emit RowsChanged();
  } else {
    return;
  }
  saved_.clear();
  SetState(dsBrowse);
  emit CurrentChanged();
  emit DataChanged();
}

// During an insert, deleting only discards the unsaved row. During an edit, the edit is discarded
// first and the stored row is then deleted by its key.
void TDataSet::Delete() {
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (state_ == dsEdit) Cancel();
  RequireRow();
  if (updateTable_.isEmpty() || byColumn_) throw EDatabaseError(QStringLiteral("Dataset is read only"));
  if (IsProtectedRow()) throw EDatabaseError(QStringLiteral("Cannot edit this item."));
  const QSqlDatabase db = Connection(connectionName_);
  QSqlQuery q(db);
  q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Quoted(updateTable_), Quoted(keyField_)));
  q.addBindValue(KeyValue());
  if (!q.exec()) Fail(db, q.lastError());
  if (q.numRowsAffected() == 0) throw EDatabaseError(ItemGoneMessage);
  rows_.removeAt(current_);
  RowsEdited();
  // The cursor keeps its position, which now shows the following row. It moves back one only when
  // the last row was deleted.
  current_ = rows_.isEmpty() ? -1 : std::min<int>(current_, rows_.size() - 1);
  emit RowsChanged();
  emit CurrentChanged();
}

// Unlike Value, bad coordinates give an invalid QVariant instead of throwing. Column mode reads
// the cell directly without touching Row's cache.
QVariant TDataSet::RowValue(int row, int fieldIndex) const {
  if (row < 0 || row >= RecordCount() || fieldIndex < 0 || fieldIndex >= fields_.size()) return {};
  if (byColumn_) return columns_[fieldIndex].Value(row);
  return rows_[row][fieldIndex];
}

void TCellColumn::Reserve(size_t rows) {
  kinds_.reserve(rows);
  payloads_.reserve(rows);
}

void TCellColumn::AddNull() {
  kinds_.push_back(ckNull);
  payloads_.push_back({});
}

void TCellColumn::AddNumber(double value) {
  // NaN is stored as NULL, so it reads back as a null text.
  if (std::isnan(value)) return AddNull();
  kinds_.push_back(ckNumber);
  payloads_.push_back({.Number = value});
}

void TCellColumn::AddWhole(qint64 value) {
  kinds_.push_back(ckWhole);
  payloads_.push_back({.Whole = value});
}

// Equal texts share one stored string and one index, so a column keeps each distinct text once.
std::uint32_t TCellColumn::AddText(QStringView text) {
  auto known = textIndex_.find(text);
  if (known == textIndex_.end()) {
    texts_.push_back(text.toString());
    known = textIndex_.emplace(texts_.back(), static_cast<std::uint32_t>(texts_.size() - 1)).first;
  }
  AddTextAt(known->second);
  return known->second;
}

void TCellColumn::AddTextAt(std::uint32_t text) {
  kinds_.push_back(ckText);
  payloads_.push_back({.Index = text});
}

// Int, LongLong and Bool are stored as whole numbers and read back as qlonglong: true becomes 1. A
// null QString becomes NULL, and types without their own kind are kept whole in others_.
void TCellColumn::Add(const QVariant& cell) {
  switch (cell.typeId()) {
  case QMetaType::Double:
    return AddNumber(*static_cast<const double*>(cell.constData()));
  case QMetaType::QString: {
    const QString& text = *static_cast<const QString*>(cell.constData());
    if (text.isNull()) return AddNull();
    AddText(text);
    return;
  }
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::Bool:
    return AddWhole(cell.toLongLong());
  default:
    if (!cell.isValid() || cell.isNull()) return AddNull();
    kinds_.push_back(ckOther);
    payloads_.push_back({.Index = static_cast<std::uint32_t>(others_.size())});
    others_.push_back(cell);
  }
}

QVariant TCellColumn::Value(size_t row) const {
  const TPayload& p = payloads_[row];
  switch (kinds_[row]) {
  case ckNumber:
    return p.Number;
  case ckWhole:
    return static_cast<qlonglong>(p.Whole);
  case ckText:
    return texts_[p.Index];
  case ckOther:
    return others_[p.Index];
  case ckNull:
    break;
  }
  // NULL reads back as a null QString, the same as a NULL from the QSqlQuery path.
  return QVariant(QMetaType::fromType<QString>());
}

sqlite3* SqliteConnection(const QSqlDatabase& db) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  if (qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  // Any precision policy other than these two has the driver read numbers as whole numbers, which
  // the direct reader would not match, so no handle is returned.
  if (db.numericalPrecisionPolicy() != QSql::LowPrecisionDouble && db.numericalPrecisionPolicy() != QSql::HighPrecision)
    return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

bool StoredAsUtf8(sqlite3* connection) {
  sqlite3_stmt* statement = nullptr;
  bool utf8 = false;
  if (sqlite3_prepare_v2(connection, "PRAGMA main.encoding", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    utf8 = name && qstrcmp(name, "UTF-8") == 0;
  }
  sqlite3_finalize(statement);
  return utf8;
}

#pragma once

#include "core/model/TNameCache.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// A snapshot of a query's rows with a current row, as the item lists, lookups
// and value editors share it. Rows are read once by Open (or Requery); edits
// of the current row are written at Post by key as prepared UPDATE/INSERT/
// DELETE statements against the update table. Field names compare without
// regard to case; the first field of a name wins.
//
// Errors of the engine raise EDatabaseError (base/TDialogs.h) with the
// engine's text and the database file; the dataset is then left as it was
// before the failing call. An UPDATE or DELETE that finds its row gone is a
// failure too (ItemGoneMessage). A row whose field "readonly" is non-zero is
// protected: Edit and Delete refuse it with "Cannot edit this item.".
inline const QString ItemGoneMessage = QStringLiteral("The item no longer exists in the database.");

class QSqlDatabase;
class QSqlError;
struct sqlite3;

// The SQLite connection under a database of Qt's SQLite driver, for reading
// cells as the driver would give them; null for another driver or when the
// driver is told to read numbers otherwise (as whole numbers, as texts).
sqlite3* SqliteConnection(const QSqlDatabase& db);
// Whether the main database of an SQLite connection stores its texts as UTF-8.
bool StoredAsUtf8(sqlite3* connection);

// The read-only cells of one field, by row, in a few bytes each rather than
// a QVariant: NULL (read back as a null text, as the SQL driver gives it),
// a number, a whole number (read back as qlonglong) or a text; each text
// is held once however many cells name it.
class TCellColumn {
 public:
  void Reserve(size_t rows);
  size_t Size() const { return kinds_.size(); }
  void AddNull();
  void AddNumber(double value); // NaN is NULL, as SQLite stores it
  void AddWhole(qint64 value);
  // Returns which of the column's texts the cell holds, for AddTextAt.
  std::uint32_t AddText(QStringView text);
  // A cell of a text the column holds already (AddText's number).
  void AddTextAt(std::uint32_t text);
  // Any cell: a null one or a null text as NULL, an integer or a truth
  // value as a whole number, a number or a text as such, anything else kept.
  void Add(const QVariant& cell);
  QVariant Value(size_t row) const;

 private:
  enum TKind : std::uint8_t { ckNull, ckNumber, ckWhole, ckText, ckOther };
  union TPayload {
    double Number;
    qint64 Whole;
    std::uint32_t Index; // into texts_ or others_
  };
  struct THash {
    using is_transparent = void;
    size_t operator()(QStringView s) const { return qHash(s); }
  };
  struct TEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
  };
  std::vector<TKind> kinds_;
  std::vector<TPayload> payloads_;
  std::vector<QString> texts_;
  std::unordered_map<QString, std::uint32_t, THash, TEqual> textIndex_;
  std::vector<QVariant> others_;
};

// An engine failure as the user reads it: the engine's text and the file;
// for a file another program holds locked (the engine waited its busy
// timeout in vain), first what that means and what to do.
QString DatabaseFailure(const QSqlDatabase& db, const QSqlError& error);

class TDataSet : public QObject {
  Q_OBJECT

 public:
  enum TState { dsInactive, dsBrowse, dsEdit, dsInsert };

  explicit TDataSet(QObject* parent = nullptr);

  // Which connection (QSqlDatabase name) and statement the dataset opens.
  void SetConnectionName(const QString& connectionName);
  const QString& ConnectionName() const { return connectionName_; }
  void SetSQL(const QString& sql);
  const QString& SQL() const { return sql_; }
  // The table that edits are written to and its key column. Without an update
  // table the dataset is read only.
  void SetUpdateTable(const QString& table, const QString& keyField = QStringLiteral("id"));
  // A field of the statement that stands for another column of the update
  // table (for "ai_name AS name", field "name" writes column AI_NAME).
  void SetFieldAlias(const QString& field, const QString& column);
  // Fields that may never be changed through the dataset.
  void SetReadOnlyFields(const QStringList& fields);
  bool IsReadOnlyField(const QString& field) const;

  bool Active() const { return state_ != dsInactive; }
  TState State() const { return state_; }
  void Open();
  void Close();
  // Reads the rows again and returns to the row of the same key, or to the
  // same position when that row is gone.
  void Requery();
  // Takes over a copy of another open dataset's fields and rows (read only).
  void CopyFrom(const TDataSet& other);
  // Takes over cells read elsewhere (a batch source's file), read only, as
  // CopyFrom does: a column of as many cells per field. A reference to a
  // cell (Cell) then holds until another row's cells are asked for.
  void TakeColumns(const QStringList& fields, std::vector<TCellColumn>&& columns);
  // Whether Open and Requery keep the rows read as such columns too, which
  // holds a large result in a fraction of the memory (a read-only data set:
  // without an update table). Off unless set.
  void SetKeepByColumn(bool keep) { keepByColumn_ = keep; }

  int RecordCount() const { return byColumn_ ? columnRows_ : static_cast<int>(rows_.size()); }
  int RecNo() const { return current_; } // 0-based; -1 when there is no row
  bool IsEmpty() const { return RecordCount() == 0; }
  void First();
  void Last();
  bool Next(); // false at the end
  bool Prior();
  void MoveTo(int row);
  // Makes the first row whose field equals value current; false (no move) when none.
  bool Locate(const QString& field, const QVariant& value);

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // Changes whenever the fields may have changed (each read, close or copy),
  // and is never the same for two readings of any datasets: a cache of field
  // indexes keyed on it stays right.
  quint64 FieldsVersion() const { return fieldsVersion_; }
  const QStringList& FieldNames() const { return fields_; }
  int FieldIndex(const QString& name) const; // -1 when absent
  // FieldIndex of nameOf(0) .. nameOf(count - 1), worked out once for each
  // key (a topic layout's generation) while the fields stay the same.
  template <class TNameOf>
  const std::vector<int>& FieldIndexes(std::uint64_t key, int count, const TNameOf& nameOf) const {
    if (indexesVersion_ != fieldsVersion_) {
      indexes_.clear();
      indexesVersion_ = fieldsVersion_;
    }
    const auto [found, added] = indexes_.try_emplace(key);
    if (added) {
      found->second.resize(count);
      for (int i = 0; i < count; ++i)
        found->second[i] = FieldIndex(nameOf(i));
    }
    return found->second;
  }
  bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }

  // Field access on the current row; absent fields raise EDatabaseError.
  QVariant Value(const QString& field) const;
  QVariant Value(int fieldIndex) const;
  // The cell itself, without a copy; valid until the rows change.
  const QVariant& Cell(int fieldIndex) const;
  // The current row's cell as a number: csNull, csNumber (with `number`), or
  // csNotANumber for text that does not read as one (C locale), binary data
  // and NaN. Worked out once per row and read, not per call.
  enum TCellState : std::uint8_t { csNull, csNumber, csNotANumber };
  TCellState NumberCell(int fieldIndex, double& number) const;
  // The same for every field of the current row at once, indexed by field;
  // valid until the rows change or another row becomes current.
  void NumberCells(const double*& numbers, const TCellState*& states) const;
  bool IsNull(const QString& field) const;
  double AsFloat(const QString& field) const; // NULL reads as 0
  QString AsString(const QString& field) const;
  int AsInteger(const QString& field) const;
  QVariant KeyValue() const;
  // A field of any row, without moving the current row (for views).
  QVariant RowValue(int row, int fieldIndex) const;

  // True when the current row is protected (its readonly field is non-zero).
  bool IsProtectedRow() const;

  void Edit();
  // Adds an empty row and makes it current; Cancel (or a failed Post followed
  // by Cancel) returns to the row that was current before.
  void Append();
  void SetValue(const QString& field, const QVariant& value);
  void Post();
  void Cancel();
  void Delete();

 signals:
  void CurrentChanged(); // another row became current, or the rows were (re)read
  void RowsChanged();    // rows were read, closed, added or removed
  void DataChanged();    // the current row's content changed
  void StateChanged();

 private:
  using TRow = QVector<QVariant>;
  void RequireRow() const;
  void RequireEditing() const;
  void ReadRows(const QVariant& keepKey, int keepRow);
  QString ColumnOf(int fieldIndex) const;
  void SetState(TState state);

  QString connectionName_;
  QString sql_;
  QString updateTable_;
  QString keyField_ = QStringLiteral("id");
  QHash<QString, QString> aliases_; // lower-case field -> column
  QStringList readOnly_;            // lower case
  QStringList baseColumns_;         // columns of the update table
  QStringList fields_;
  QVector<TRow> rows_;
  // Cells by column instead of rows_ (TakeColumns), and the one row of them
  // made whole for what reads a row.
  bool byColumn_ = false;
  bool keepByColumn_ = false;
  int columnRows_ = 0;
  std::vector<TCellColumn> columns_;
  mutable TRow columnRow_;
  mutable int columnRowAt_ = -1;
  const TRow& Row(int row) const;
  void ForgetColumns();
  int current_ = -1;
  quint64 fieldsVersion_ = 0;
  // Field names asked for; emptied when the fields change.
  mutable TNameCache<16> knownFields_;
  // FieldIndexes by key, for the fields of indexesVersion_.
  mutable std::unordered_map<std::uint64_t, std::vector<int>> indexes_;
  mutable quint64 indexesVersion_ = 0;
  void ForgetFields();
  // The numeric view of the rows (NumberCell), by row, filled on first use.
  struct TNumericRow {
    std::vector<double> Numbers;
    std::vector<TCellState> States;
  };
  mutable std::vector<TNumericRow> numeric_;
  void RowsEdited() {
    numeric_.clear();
    keyIndexReady_ = false;
  }
  // Rows by their key when every key is a number (Locate), built on first use.
  void BuildKeyIndex(int keyField) const;
  // (key, row) sorted by key, one entry per key (its first row): few rows,
  // so a binary search beats hashing a double.
  mutable std::vector<std::pair<double, int>> keyIndex_;
  mutable bool keyIndexReady_ = false;
  mutable bool keyIndexUsable_ = false;
  TState state_ = dsInactive;
  TRow saved_;            // current row before Edit/Append
  int insertOrigin_ = -1; // current row before Append
  QVector<bool> dirty_;   // fields set since Edit/Append
};

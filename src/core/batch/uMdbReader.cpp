#include "core/batch/uMdbReader.h"

// glib's headers use names Qt defines as macros, and libmdb needs glib
// first: they come before any Qt header.
#include <glib.h>
#include <mdbtools.h>

#include "core/data/TDialogs.h"
#include "core/report/TLibraryOnDemand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool IsNumber(int type) {
  switch (type) {
  case MDB_BYTE:
  case MDB_INT:
  case MDB_LONGINT:
  case MDB_FLOAT:
  case MDB_DOUBLE:
  case MDB_NUMERIC:
  case MDB_MONEY:
  case MDB_BOOL:
    return true;
  default:
    return false;
  }
}

// The functions of libmdb, named as the library names them; opened on first
// use (see TLibraryOnDemand).
struct TMdb {
  decltype(&::mdb_open) mdb_open;
  decltype(&::mdb_close) mdb_close;
  decltype(&::mdb_set_date_fmt) mdb_set_date_fmt;
  decltype(&::mdb_read_catalog) mdb_read_catalog;
  decltype(&::mdb_read_table_by_name) mdb_read_table_by_name;
  decltype(&::mdb_read_columns) mdb_read_columns;
  decltype(&::mdb_rewind_table) mdb_rewind_table;
  decltype(&::mdb_bind_column) mdb_bind_column;
  decltype(&::mdb_fetch_row) mdb_fetch_row;
  decltype(&::mdb_free_tabledef) mdb_free_tabledef;
};

// libmdb, opened once (readings run on threads of their own); nullptr, with
// the reason in `error`, when it cannot be opened.
const TMdb* Mdb(QString& error) {
  struct TLoaded {
    TLibraryOnDemand Library;
    TMdb Functions{};
    bool Ok = false;
    TLoaded() {
      TMdb& f = Functions;
      Ok = Library.Load(QStringLiteral(ZELVAN_MDB_LIBRARY), {{f.mdb_open, "mdb_open"},
                                                             {f.mdb_close, "mdb_close"},
                                                             {f.mdb_set_date_fmt, "mdb_set_date_fmt"},
                                                             {f.mdb_read_catalog, "mdb_read_catalog"},
                                                             {f.mdb_read_table_by_name, "mdb_read_table_by_name"},
                                                             {f.mdb_read_columns, "mdb_read_columns"},
                                                             {f.mdb_rewind_table, "mdb_rewind_table"},
                                                             {f.mdb_bind_column, "mdb_bind_column"},
                                                             {f.mdb_fetch_row, "mdb_fetch_row"},
                                                             {f.mdb_free_tabledef, "mdb_free_tabledef"}});
    }
  };
  static const TLoaded loaded;
  if (!loaded.Ok) {
    error = loaded.Library.Error();
    return nullptr;
  }
  return &loaded.Functions;
}

struct THandle {
  const TMdb* Lib;
  MdbHandle* Mdb = nullptr;
  MdbTableDef* Table = nullptr;
  std::vector<char*> Buffers;
  explicit THandle(const TMdb* lib) : Lib(lib) {}
  ~THandle() {
    for (char* b : Buffers)
      g_free(b);
    if (Table) Lib->mdb_free_tabledef(Table);
    if (Mdb) Lib->mdb_close(Mdb);
  }
};

} // namespace

namespace {

// What the reading thread and the caller share; it outlives a caller that
// gave up on a reading that hangs.
struct TReading {
  std::atomic<long> Rows{0};
  std::atomic<bool> GiveUp{false};
  std::mutex Lock;
  std::condition_variable Finished;
  bool Done = false;
  TSourceTable Table;
  QString Error;
};

std::atomic<int> StallLimitMs{20000};

TSourceTable ReadNow(const QString& path, const QString& tableName, TReading& reading) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, file.errorString());
  // A Jet database starts with its signature; anything else is no database.
  const QByteArray head = file.read(32);
  file.close();
  if (head.size() < 32 || !head.mid(4).startsWith("Standard Jet DB"))
    throw SourceError(path, QStringLiteral("not an Access (.mdb) database."));
  QString unavailable;
  const TMdb* mdb = Mdb(unavailable);
  if (!mdb) throw SourceError(path, unavailable);
  THandle h(mdb);
  h.Mdb = mdb->mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
  if (!h.Mdb) throw SourceError(path, QStringLiteral("not an Access (.mdb) database, or a damaged one."));
  mdb->mdb_set_date_fmt(h.Mdb, "%Y-%m-%d %H:%M:%S");
  if (!mdb->mdb_read_catalog(h.Mdb, MDB_TABLE))
    throw SourceError(path, QStringLiteral("its list of tables cannot be read."));
  QByteArray name = tableName.toUtf8();
  h.Table = mdb->mdb_read_table_by_name(h.Mdb, name.data(), MDB_TABLE);
  if (!h.Table) throw SourceError(path, QStringLiteral("it has no table %1.").arg(tableName));
  if (!mdb->mdb_read_columns(h.Table))
    throw SourceError(path, QStringLiteral("the columns of %1 cannot be read.").arg(tableName));
  mdb->mdb_rewind_table(h.Table);
  const int columns = static_cast<int>(h.Table->num_cols);
  TSourceTable table;
  std::vector<int> lengths(columns, 0), types(columns, 0);
  for (int c = 0; c < columns; ++c) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(h.Table->columns, c));
    table.Columns << QString::fromUtf8(column->name);
    types[c] = column->col_type;
    h.Buffers.push_back(static_cast<char*>(g_malloc0(MDB_BIND_SIZE)));
    mdb->mdb_bind_column(h.Table, c + 1, h.Buffers.back(), &lengths[c]);
  }
  while (!reading.GiveUp && mdb->mdb_fetch_row(h.Table)) {
    ++reading.Rows;
    QVariantList row;
    for (int c = 0; c < columns; ++c) {
      if (lengths[c] <= 0) {
        row << QVariant();
        continue;
      }
      const QString text = QString::fromUtf8(h.Buffers[c], lengths[c]);
      bool ok = false;
      const double number = IsNumber(types[c]) ? text.toDouble(&ok) : 0;
      row << (ok ? QVariant(number) : QVariant(text));
    }
    table.Rows.push_back(row);
  }
  return table;
}

} // namespace

void SetMdbStallLimit(int milliseconds) {
  StallLimitMs = milliseconds;
}

TSourceTable ReadMdbTable(const QString& path, const QString& tableName) {
  // libmdb can loop for ever on a damaged file: it reads on a thread of its
  // own, and a reading that stops making progress is given up (the thread is
  // left to itself) rather than freezing the program.
  auto reading = std::make_shared<TReading>();
  std::thread worker([reading, path, tableName] {
    TSourceTable table;
    QString error;
    try {
      table = ReadNow(path, tableName, *reading);
    } catch (const EZelvanError& e) {
      error = e.Message();
    }
    const std::lock_guard<std::mutex> lock(reading->Lock);
    reading->Table = std::move(table);
    reading->Error = error;
    reading->Done = true;
    reading->Finished.notify_all();
  });
  std::unique_lock<std::mutex> lock(reading->Lock);
  long seen = -1;
  while (!reading->Done) {
    const long rows = reading->Rows;
    if (rows == seen) {
      reading->GiveUp = true;
      lock.unlock();
      worker.detach();
      throw SourceError(path, QStringLiteral("reading stopped making progress; the database seems damaged."));
    }
    seen = rows;
    reading->Finished.wait_for(lock, std::chrono::milliseconds(StallLimitMs.load()));
  }
  lock.unlock();
  worker.join();
  if (!reading->Error.isEmpty()) throw EZelvanError(reading->Error);
  return std::move(reading->Table);
}

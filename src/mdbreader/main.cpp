// zelvan-mdb-reader FILE [TABLE...]: writes the named tables of an Access
// database (every user table when none is named) to its standard output as a
// QDataStream: "zelvan-mdb 1", then per table 'T' name, column names, Jet
// column types and whether each is an AutoNumber, per row 'R' and the values (numbers as numbers, dates as ISO
// text, texts as texts, empty as null), and 'Z' at the end; a failure ends
// with 'E' and the reason. libmdb's warnings go to standard error, which the
// caller throws away.

// glib's headers use names Qt defines as macros, and libmdb needs glib first.
#include <glib.h>
#include <mdbtools.h>

#include <QDataStream>
#include <QFile>
#include <QStringList>
#include <QVariant>
#include <cstdio>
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

struct TFailure {
  QString Reason;
};

struct TTable {
  MdbTableDef* Def = nullptr;
  std::vector<char*> Buffers;
  ~TTable() {
    for (char* b : Buffers)
      g_free(b);
    if (Def) mdb_free_tabledef(Def);
  }
};

// `listed`: the name came from the catalogue, so a table that cannot be
// found is damage, not a wrong name.
void WriteTable(MdbHandle* mdb, const QString& name, bool listed, QDataStream& out) {
  QByteArray utf8 = name.toUtf8();
  TTable t;
  t.Def = mdb_read_table_by_name(mdb, utf8.data(), MDB_TABLE);
  if (!t.Def && listed)
    throw TFailure{QStringLiteral("the Access file is damaged (table %1 is listed but cannot be read). Open it in "
                                  "Access and run \"Compact and Repair\", or use a backup.")
                       .arg(name)};
  if (!t.Def) throw TFailure{QStringLiteral("it has no table %1.").arg(name)};
  if (!mdb_read_columns(t.Def)) throw TFailure{QStringLiteral("the columns of %1 cannot be read.").arg(name)};
  mdb_rewind_table(t.Def);
  const int columns = static_cast<int>(t.Def->num_cols);
  QStringList names;
  QList<qint32> types;
  QList<bool> autoNumbers;
  std::vector<int> lengths(columns, 0);
  for (int c = 0; c < columns; ++c) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(t.Def->columns, c));
    names << QString::fromUtf8(column->name);
    types << column->col_type;
    autoNumbers << (column->is_long_auto != 0);
    t.Buffers.push_back(static_cast<char*>(g_malloc0(MDB_BIND_SIZE)));
    mdb_bind_column(t.Def, c + 1, t.Buffers.back(), &lengths[c]);
  }
  out << quint8('T') << name << names << types << autoNumbers;
  while (mdb_fetch_row(t.Def)) {
    QVariantList row;
    for (int c = 0; c < columns; ++c) {
      if (lengths[c] <= 0) {
        row << QVariant();
        continue;
      }
      const QString text = QString::fromUtf8(t.Buffers[c], lengths[c]);
      bool ok = false;
      const double number = IsNumber(types[c]) ? text.toDouble(&ok) : 0;
      row << (ok ? QVariant(number) : QVariant(text));
    }
    out << quint8('R') << row;
  }
}

void Write(const QString& path, QStringList tables, QDataStream& out) {
  MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
  if (!mdb) throw TFailure{QStringLiteral("not an Access (.mdb) database, or a damaged one.")};
  struct TClose {
    MdbHandle* Mdb;
    ~TClose() { mdb_close(Mdb); }
  } close{mdb};
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  if (!mdb_read_catalog(mdb, MDB_TABLE)) throw TFailure{QStringLiteral("its list of tables cannot be read.")};
  const bool listed = tables.isEmpty();
  if (listed) {
    for (guint i = 0; i < mdb->num_catalog; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
      if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
        tables << QString::fromUtf8(entry->object_name);
    }
  }
  for (const QString& table : tables)
    WriteTable(mdb, table, listed, out);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: zelvan-mdb-reader FILE [TABLE...]\n", stderr);
    return 2;
  }
  QFile stdoutFile;
  if (!stdoutFile.open(stdout, QIODevice::WriteOnly)) return 2;
  QDataStream out(&stdoutFile);
  out.setVersion(QDataStream::Qt_6_0);
  out << QByteArray("zelvan-mdb 1");
  QStringList tables;
  for (int i = 2; i < argc; ++i)
    tables << QString::fromLocal8Bit(argv[i]);
  try {
    Write(QFile::decodeName(argv[1]), tables, out);
  } catch (const TFailure& failure) {
    out << quint8('E') << failure.Reason;
    return 1;
  }
  out << quint8('Z');
  return 0;
}

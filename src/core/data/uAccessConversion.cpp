/*
 * Converts an Access database, as the Mdb reader returns its tables, into a new SQLite file, and
 * picks or makes that converted copy when an Access file is chosen. ConvertAccessDatabase refuses
 * an existing target, reads the tables and passes them to WriteConvertedDatabase. That function
 * maps each Jet column type to an SQLite type, creates every table and inserts its rows in one
 * transaction in a ".part" file, and renames the file to the target only when everything
 * succeeded. UseConvertedAccessDatabase reuses a copy found at the name ConvertedDatabaseName
 * gives, or asks the user before converting.
 */
#include "core/data/uAccessConversion.h"

#include "core/base/TDialogs.h"
#include "core/batch/uMdbReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cmath>

namespace {

// Jet column types as libmdb numbers them (mdbtools.h).
enum : qint32 {
  JetBool = 0x01,
  JetByte = 0x02,
  JetInt = 0x03,
  JetLongInt = 0x04,
  JetMoney = 0x05,
  JetFloat = 0x06,
  JetDouble = 0x07,
  JetDateTime = 0x08,
  JetNumeric = 0x10,
};

// Any type not listed here, such as dates and texts, falls to TEXT. A column missing from Types
// reads as 0 through value(), so it also gets TEXT.
QString SqliteType(qint32 jet) {
  switch (jet) {
  case JetBool:
  case JetByte:
  case JetInt:
  case JetLongInt:
    return QStringLiteral("INTEGER");
  case JetMoney:
  case JetFloat:
  case JetDouble:
  case JetNumeric:
    return QStringLiteral("REAL");
  default:
    return QStringLiteral("TEXT");
  }
}

QVariant SqliteValue(qint32 jet, const QVariant& value) {
  if (jet == JetBool) // the rest of the program reads Yes as -1
    return QVariant(value.toDouble() != 0 ? -1 : 0);
  if (value.isNull()) return value;
  switch (jet) {
  case JetByte:
  case JetInt:
  case JetLongInt:
    return value.typeId() == QMetaType::Double ? QVariant(static_cast<qlonglong>(std::llround(value.toDouble())))
                                               : value;
  default:
    return value;
  }
}

// Doubles each inner quote, so the name a"b becomes "a""b". Names from the Access file enter
// CREATE and INSERT statements only in this form.
QString Quoted(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

} // namespace

bool IsAccessDatabaseName(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("mdb") || suffix == QLatin1String("accdb");
}

// completeBaseName drops only the last suffix, so /data/x.v2.mdb gives x.v2.sqlite in /data, or in
// fallbackFolder when /data is not writable.
QString ConvertedDatabaseName(const QString& access, const QString& fallbackFolder) {
  const QFileInfo info(access);
  const QString name = info.completeBaseName() + QStringLiteral(".sqlite");
  if (QFileInfo(info.absolutePath()).isWritable()) return info.absoluteDir().filePath(name);
  return QDir(fallbackFolder).filePath(name);
}

void ConvertAccessDatabase(const QString& from, const QString& to) {
  if (QFileInfo::exists(to))
    throw EZelvanError(QStringLiteral("Cannot convert into \"%1\": the file exists. Remove it or choose another name.")
                           .arg(Native(to)));
  WriteConvertedDatabase(ReadMdbTables(from), from, to);
}

void WriteConvertedDatabase(const std::vector<TMdbTable>& tables, const QString& from, const QString& to) {
  if (tables.empty())
    throw EZelvanError(QStringLiteral("Cannot convert \"%1\": the Access file holds no tables.").arg(Native(from)));

  // Written under a temporary name in the target's folder and renamed at
  // the end, so a failure leaves no half database behind.
  const QString part = to + QStringLiteral(".part");
  // A leftover .part is removed first, because SQLite would open it and CREATE TABLE would fail on
  // the tables already in it.
  QFile::remove(part);
  // A unique connection name leaves any connection already registered under another name
  // untouched.
  const QString connection = QStringLiteral("access-conversion-") + QUuid::createUuid().toString();
  QString failure;
  {
    // db and query live in this block so that no copy of the connection is alive when
    // removeDatabase runs.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(part);
    const auto failed = [&](const QString& what, const QSqlError& error) {
      failure = QStringLiteral("Cannot convert \"%1\" into \"%2\": %3.\n%4")
                    .arg(Native(from), Native(to), what, error.text());
    };
    if (!db.open()) {
      failed(QStringLiteral("the file cannot be written"), db.lastError());
    } else {
      db.transaction();
      QSqlQuery query(db);
      for (const TMdbTable& table : tables) {
        QStringList columns, marks;
        // Only the first AutoNumber column becomes the AUTOINCREMENT key, since a table has one
        // primary key; any later AutoNumber stays INTEGER.
        bool keyed = false;
        for (int c = 0; c < table.Data.Columns.size(); ++c) {
          QString type = SqliteType(table.Types.value(c));
          // New rows the program adds are numbered by SQLite as Access
          // numbered them; a Yes/No is never empty.
          if (table.AutoNumbers.value(c) && !keyed) {
            type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            keyed = true;
          } else if (table.Types.value(c) == JetBool) {
            type += QStringLiteral(" NOT NULL DEFAULT 0");
          }
          columns << Quoted(table.Data.Columns[c]) + QLatin1Char(' ') + type;
          marks << QStringLiteral("?");
        }
        if (!query.exec(
                QStringLiteral("CREATE TABLE %1 (%2)").arg(Quoted(table.Name), columns.join(QStringLiteral(", "))))) {
          failed(QStringLiteral("table %1 cannot be created").arg(table.Name), query.lastError());
          break;
        }
        // One placeholder per column, bound by position in column order.
        query.prepare(
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(Quoted(table.Name), marks.join(QLatin1Char(','))));
        for (const QVariantList& row : table.Data.Rows) {
          for (int c = 0; c < row.size(); ++c)
            query.bindValue(c, SqliteValue(table.Types.value(c), row[c]));
          if (!query.exec()) {
            failed(QStringLiteral("a row of table %1 cannot be written").arg(table.Name), query.lastError());
            break;
          }
        }
        // The break in the row loop leaves only that loop; this check stops the table loop as
        // well.
        if (!failure.isEmpty()) break;
      }
      // Releases the active statement before the commit.
      query.finish();
      if (failure.isEmpty() && !db.commit()) failed(QStringLiteral("the file cannot be written"), db.lastError());
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(connection);
  // QFile::rename does not overwrite, so a `to` that appeared in the meantime makes this fail
  // instead of being replaced.
  if (failure.isEmpty() && !QFile::rename(part, to))
    failure =
        QStringLiteral("Cannot convert \"%1\" into \"%2\": the file cannot be written.").arg(Native(from), Native(to));
  if (!failure.isEmpty()) {
    QFile::remove(part);
    throw EZelvanError(failure);
  }
}

QString UseConvertedAccessDatabase(const QString& access, const QString& settingsFolder) {
  const QString converted = ConvertedDatabaseName(access, settingsFolder);
  // Only existence is checked; a file at this name is opened as it is.
  if (QFileInfo::exists(converted)) {
    ShowInformation(QStringLiteral("\"%1\", converted from the Access database \"%2\" before, is opened.")
                        .arg(Native(converted), Native(access)));
    return converted;
  }
  // Declining returns an empty string and converts nothing.
  if (AskConfirmation(QStringLiteral("\"%1\" is an Access database. It is converted once into the SQLite database "
                                     "\"%2\", which is then opened; the Access file stays as it is. Convert it?")
                          .arg(Native(access), Native(converted)),
                      mbYes | mbNo, mbYes) != mbYes)
    return QString();
  // Only the folder is created; the conversion creates the file itself.
  QDir().mkpath(QFileInfo(converted).absolutePath()); // the settings folder may not exist yet
  ConvertAccessDatabase(access, converted);
  return converted;
}

#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// A connection of its own to a database file, as another program holds it:
// it may keep a transaction (a lock) open across calls. One at a time.
class TOtherProgram {
 public:
  explicit TOtherProgram(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name());
    db.setDatabaseName(path);
    db.open();
  }
  ~TOtherProgram() { QSqlDatabase::removeDatabase(Name()); }
  TOtherProgram(const TOtherProgram&) = delete;
  TOtherProgram& operator=(const TOtherProgram&) = delete;

  // Runs one statement; false when it failed.
  bool Run(const QString& sql) { return QSqlQuery(QSqlDatabase::database(Name())).exec(sql); }

 private:
  static QString Name() { return QStringLiteral("other program"); }
};

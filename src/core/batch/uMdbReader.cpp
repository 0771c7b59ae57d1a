#include "core/batch/uMdbReader.h"

#include "core/base/TDialogs.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>

namespace {

std::atomic<int> StallLimitMs{20000};

// Beside the program when installed; in the build tree otherwise (tests).
QString ReaderProgram() {
  if (QCoreApplication::instance()) {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/zelvan-mdb-reader");
    if (QFileInfo(beside).isExecutable()) return beside;
  }
  return QStringLiteral(ZELVAN_MDB_READER);
}

QString Damaged() {
  return QStringLiteral("the Access file is damaged. Open it in Access and run \"Compact and Repair\", or use a "
                        "backup.");
}

// Runs the reader on `tables` (all user tables when empty) and returns what
// it wrote; a crash, a hang or an output beyond any the file could hold is
// the file's damage.
std::vector<TMdbTable> Read(const QString& path, const QStringList& tables) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, file.errorString());
  // A Jet database starts with its signature; anything else is no database.
  const QByteArray head = file.read(32);
  const qint64 size = file.size();
  file.close();
  if (head.size() < 32 || !(head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB")))
    throw SourceError(path, QStringLiteral("not an Access (.mdb) database."));

  QProcess reader;
  // libmdb can print hundreds of megabytes of warnings on a damaged file.
  reader.setStandardErrorFile(QProcess::nullDevice());
  reader.start(ReaderProgram(), QStringList{path} + tables, QIODevice::ReadOnly);
  if (!reader.waitForStarted())
    throw SourceError(
        path,
        QStringLiteral("the Access reader (%1) cannot be started: %2").arg(ReaderProgram(), reader.errorString()));
  // Values as text take at most a few times the bytes of the file.
  const qint64 limit = 16 * size + (16 << 20);
  QByteArray output;
  const auto give_up = [&](const QString& reason) {
    reader.kill();
    reader.waitForFinished();
    throw SourceError(path, reason);
  };
  while (reader.state() != QProcess::NotRunning) {
    if (!reader.waitForReadyRead(StallLimitMs) && reader.state() != QProcess::NotRunning) {
      if (reader.error() == QProcess::Timedout)
        give_up(QStringLiteral("reading stopped making progress; the database seems damaged."));
    }
    output += reader.readAllStandardOutput();
    if (output.size() > limit) give_up(Damaged());
  }
  output += reader.readAllStandardOutput();
  if (reader.exitStatus() != QProcess::NormalExit) throw SourceError(path, Damaged());

  QDataStream in(output);
  in.setVersion(QDataStream::Qt_6_0);
  QByteArray magic;
  in >> magic;
  if (magic != "zelvan-mdb 1") throw SourceError(path, Damaged());
  std::vector<TMdbTable> result;
  for (;;) {
    quint8 kind = 0;
    in >> kind;
    if (in.status() != QDataStream::Ok) throw SourceError(path, Damaged());
    if (kind == 'Z') return result;
    if (kind == 'E') {
      QString reason;
      in >> reason;
      throw SourceError(path, in.status() == QDataStream::Ok ? reason : Damaged());
    }
    if (kind == 'T') {
      TMdbTable table;
      in >> table.Name >> table.Data.Columns >> table.Types >> table.AutoNumbers;
      result.push_back(std::move(table));
    } else if (kind == 'R' && !result.empty()) {
      QVariantList row;
      in >> row;
      if (row.size() != result.back().Data.Columns.size()) throw SourceError(path, Damaged());
      result.back().Data.Rows.push_back(std::move(row));
    } else {
      throw SourceError(path, Damaged());
    }
  }
}

} // namespace

void SetMdbStallLimit(int milliseconds) {
  StallLimitMs = milliseconds;
}

TSourceTable ReadMdbTable(const QString& path, const QString& table) {
  std::vector<TMdbTable> tables = Read(path, {table});
  if (tables.size() != 1) throw SourceError(path, Damaged());
  return std::move(tables.front().Data);
}

std::vector<TMdbTable> ReadMdbTables(const QString& path) {
  return Read(path, {});
}

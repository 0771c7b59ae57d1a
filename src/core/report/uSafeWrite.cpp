/*
 * Checks and carries out whole-file writes. A process-wide registry, keyed by owner pointer and
 * role and guarded by one mutex, records the files being read. WriteRefusal compares a target with
 * those files and with the caller's inputs by device and inode. WriteWholeFile asks it first, then
 * writes through QSaveFile, so a failure leaves the old file intact.
 */
#include "core/report/uSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <map>
#include <sys/stat.h>
#include <utility>

namespace {

struct TReadFile {
  QString Path, What;
};

// Every read or change of readFiles holds this lock, including the whole scan in WriteRefusal.
QMutex readFilesLock;
std::map<std::pair<const void*, int>, TReadFile> readFiles;

bool SameFile(const struct stat& target, const QString& path) {
  struct stat other;
  // A path that is empty or cannot be stat'ed counts as a different file.
  return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &other) == 0 && other.st_dev == target.st_dev &&
         other.st_ino == target.st_ino;
}

} // namespace

void SetReadFile(const void* owner, int role, const QString& path, const QString& what) {
  const QMutexLocker lock(&readFilesLock);
  if (path.isEmpty())
    readFiles.erase({owner, role});
  else
    readFiles[{owner, role}] = {path, what};
}

void ForgetReadFiles(const void* owner) {
  const QMutexLocker lock(&readFilesLock);
  // Drops every role registered for the owner in one pass.
  std::erase_if(readFiles, [owner](const auto& entry) { return entry.first.first == owner; });
}

QString WriteRefusal(const QString& path, const QStringList& inputs) {
  if (path.isEmpty()) return QStringLiteral("no file name was given; choose a file to write");
  struct stat target;
  if (::stat(QFile::encodeName(path).constData(), &target) != 0) return QString(); // a new file
  if (!S_ISREG(target.st_mode))
    return QStringLiteral("it is not a regular file (a folder, a device or a pipe); choose another file name");
  const auto refuse = [](const QString& what, const QString& file) {
    return QStringLiteral("it is %1 \"%2\", which would be lost; choose another file name")
        .arg(what, QDir::toNativeSeparators(file));
  };
  for (const QString& input : inputs)
    if (SameFile(target, input)) return refuse(QStringLiteral("the input file"), input);
  const QMutexLocker lock(&readFilesLock);
  for (const auto& [key, file] : readFiles)
    if (SameFile(target, file.Path)) return refuse(file.What, file.Path);
  return QString();
}

bool WriteWholeFile(const QString& path, const QByteArray& data, QString* error) {
  if (const QString refusal = WriteRefusal(path); !refusal.isEmpty()) {
    if (error) *error = refusal;
    return false;
  }
  QSaveFile file(path);
  const auto fail = [&] {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  };
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail();
  qint64 done = 0;
  // write may store fewer bytes than asked, so the loop resumes from done; a zero or negative
  // count fails instead of looping forever.
  while (done < data.size()) {
    const qint64 n = file.write(data.constData() + done, data.size() - done);
    if (n <= 0) return fail();
    done += n;
  }
  // commit renames the temporary file over the target; when it fails, QSaveFile discards the
  // temporary file itself, so cancelWriting is not needed here.
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

#include "core/report/uSafeWrite.h"

#include <QSaveFile>

bool WriteWholeFile(const QString& path, const QByteArray& data, QString* error) {
  QSaveFile file(path);
  const auto fail = [&] {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  };
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail();
  qint64 done = 0;
  while (done < data.size()) {
    const qint64 n = file.write(data.constData() + done, data.size() - done);
    if (n <= 0) return fail();
    done += n;
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

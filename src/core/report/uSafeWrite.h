#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` through a temporary file in the same
// folder, renamed at the end. On any failure (full disk, read-only folder)
// the old file is left whole, nothing half written remains, the result is
// false and `error` (when given) says why.
//
// The write is unbuffered on purpose: a buffered QSaveFile on a full disk
// reports success from commit() and leaves an empty file.
bool WriteWholeFile(const QString& path, const QByteArray& data, QString* error = nullptr);

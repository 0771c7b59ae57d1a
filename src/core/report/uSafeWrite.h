#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Replaces the file at `path` with `data` through a temporary file in the same
// folder, renamed at the end. On any failure (full disk, read-only folder)
// the old file is left whole, nothing half written remains, the result is
// false and `error` (when given) says why. A target refused by
// WriteRefusal is not touched.
//
// The write is unbuffered on purpose: a buffered QSaveFile on a full disk
// reports success from commit() and leaves an empty file.
bool WriteWholeFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// The files the program reads while it runs (its open databases, the batch
// source), so that no written file replaces one: one slot per owner and
// role, `what` names the file for a message ("the main database"); an empty
// path frees the slot.
void SetReadFile(const void* owner, int role, const QString& path, const QString& what);
void ForgetReadFiles(const void* owner);

// Why no file may be written at `path`, or an empty text; the reason reads
// after "Cannot write "<path>": ": the target exists and is not a regular file (a device, a pipe,
// a folder), or it is the same file as one being read or one of `inputs`
// (compared by device and inode, so links and other spellings are caught).
// Every writer asks this before it writes.
QString WriteRefusal(const QString& path, const QStringList& inputs = {});

#include "core/report/uSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(SafeWrite, ReplacesTheFileWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("layout.txt");
  ASSERT_TRUE(WriteWholeFile(path, "first"));
  ASSERT_TRUE(WriteWholeFile(path, "second, longer"));
  EXPECT_EQ(Contents(path), "second, longer");
  QString error;
  EXPECT_FALSE(WriteWholeFile(dir.filePath("no/such/folder/x.txt"), "x", &error));
  EXPECT_FALSE(error.isEmpty());
}

// A full disk: a small tmpfs, filled up. Needs the right to mount (root on
// the project's machines); elsewhere the case is skipped.
TEST(SafeWrite, AFullDiskLeavesTheOldFileWhole) {
  QTemporaryDir dir;
  if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()}) != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  const QString path = dir.filePath("toolbar.bin");
  ASSERT_TRUE(WriteWholeFile(path, "zelvan-toolbar 1\nactPageHome\n-\nactExit\n"));
  {
    QFile fill(dir.filePath("fill"));
    ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (fill.write(block) == block.size() && fill.flush()) {
    }
  }
  QString error;
  EXPECT_FALSE(WriteWholeFile(path, QByteArray(2000, 'y'), &error));
  EXPECT_EQ(Contents(path), "zelvan-toolbar 1\nactPageHome\n-\nactExit\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left
  QProcess::execute("umount", {dir.path()});
}

// Every writer asks the same question; the workbook writer's case is among
// the export tests.
TEST(SafeWrite, AFileBeingReadOrNotARegularFileIsNeverReplaced) {
  QTemporaryDir dir;
  const QString database = dir.filePath("main.sqlite");
  ASSERT_TRUE(WriteWholeFile(database, "the main database"));
  const QString link = dir.filePath("link.sqlite");
  ASSERT_TRUE(QFile::link(database, link));
  const QString fifo = dir.filePath("pipe");
  ASSERT_EQ(QProcess::execute("mkfifo", {fifo}), 0);
  const int owner = 0;
  SetReadFile(&owner, 0, database, "the main database");
  const struct {
    QString Path;
    const char* Reason;
  } cases[] = {
      {database, "it is the main database"},
      {link, "it is the main database"},
      {dir.path() + "/./main.sqlite", "it is the main database"},
      {fifo, "not a regular file"},
      {dir.path(), "not a regular file"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(WriteWholeFile(c.Path, "export", &error)) << c.Path.toStdString();
    EXPECT_TRUE(error.contains(c.Reason)) << error.toStdString();
  }
  EXPECT_EQ(Contents(database), "the main database");
  EXPECT_FALSE(QFileInfo(fifo).isFile());
  // Inputs named by the caller count as well; a closed database is free again.
  EXPECT_TRUE(WriteRefusal(dir.filePath("other.csv")).isEmpty());
  ForgetReadFiles(&owner);
  EXPECT_TRUE(WriteRefusal(link).isEmpty());
  EXPECT_TRUE(WriteRefusal(link, {database}).contains("the input file"));
}

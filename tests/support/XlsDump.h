#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// A workbook as xlrd, an independent reader, sees it: {"sheets": [{"name",
// "rows", "columns", "cells": {"r,c": {"value", "style"}}, "rowStyles",
// "columnInfo"}]}, rows and columns from 0. Empty when xlrd cannot read it;
// `error` then holds what it said.
inline QJsonObject ReadWorkbook(const QString& path, QString* error = nullptr) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZELVAN_XLS_DUMP), path});
  p.waitForFinished(120000);
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (error) *error = QString::fromUtf8(p.readAllStandardError());
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QStringList SheetNames(const QJsonObject& book) {
  QStringList names;
  for (const QJsonValue& s : book[QStringLiteral("sheets")].toArray())
    names << s[QStringLiteral("name")].toString();
  return names;
}

inline QJsonObject Sheet(const QJsonObject& book, int index) {
  return book[QStringLiteral("sheets")].toArray().at(index).toObject();
}

// The cell's value as text ("" for an empty cell), row and column from 0.
inline QString CellText(const QJsonObject& sheet, int row, int column) {
  const QJsonValue v =
      sheet[QStringLiteral("cells")][QStringLiteral("%1,%2").arg(row).arg(column)][QStringLiteral("value")];
  return v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : v.toString();
}

inline QJsonObject CellStyle(const QJsonObject& sheet, int row, int column) {
  return sheet[QStringLiteral("cells")][QStringLiteral("%1,%2").arg(row).arg(column)][QStringLiteral("style")]
      .toObject();
}

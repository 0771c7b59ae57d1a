#include "core/batch/TBatchSource.h"

#include "core/data/SqlTexts.h"
#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <freexl.h>
#include <memory>

namespace {

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

EZelvanError SourceError(const QString& path, const QString& reason) {
  return EZelvanError(QStringLiteral("Cannot read \"%1\": %2").arg(Native(path), reason));
}

// A text that reads as a number (a point for decimals, as files are written
// everywhere) becomes the number; an empty text nothing.
QVariant CellOf(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QVariant();
  bool ok = false;
  const double number = QLocale::c().toDouble(t, &ok);
  return ok ? QVariant(number) : QVariant(text);
}

struct TFreeXL {
  const void* Handle = nullptr;
  ~TFreeXL() {
    if (Handle) freexl_close(Handle);
  }
};

} // namespace

TBatchSourceKind BatchSourceKindOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("xls") || suffix == QLatin1String("csv")) return bkSpreadsheet;
  if (suffix == QLatin1String("sqlite") || suffix == QLatin1String("db") || suffix == QLatin1String("mdb"))
    return bkTavex;
  return bkNone;
}

TSourceTable ReadWorkbookSource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, file.errorString());
  const QByteArray magic = file.read(8);
  file.close();
  if (magic.startsWith("PK\x03\x04"))
    throw SourceError(path, QStringLiteral("it is an Excel 2007 or later workbook (.xlsx), not an Excel 97-2003 "
                                           "workbook; save it as Excel 97-2003 (.xls)."));
  if (!magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
    throw SourceError(path, QStringLiteral("not an Excel 97-2003 workbook."));
  TFreeXL xl;
  if (freexl_open(QFile::encodeName(path).constData(), &xl.Handle) != FREEXL_OK)
    throw SourceError(path, QStringLiteral("not an Excel 97-2003 workbook, or a damaged one."));
  // FreeXL reports success on some files it cannot read: it then finds no sheet.
  unsigned int sheets = 0;
  if (freexl_get_info(xl.Handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
    throw SourceError(path, QStringLiteral("not an Excel 97-2003 workbook, or a damaged one (no sheet found)."));
  int found = -1;
  for (unsigned int i = 0; i < sheets && found < 0; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xl.Handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name &&
        QString::fromUtf8(name).compare(QLatin1String(TemplateSheet), Qt::CaseInsensitive) == 0)
      found = static_cast<int>(i);
  }
  if (found < 0) throw SourceError(path, QStringLiteral("the workbook has no sheet \"%1\".").arg(TemplateSheet));
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(xl.Handle, static_cast<unsigned short>(found)) != FREEXL_OK ||
      freexl_worksheet_dimensions(xl.Handle, &rows, &columns) != FREEXL_OK)
    throw SourceError(path, QStringLiteral("the sheet \"%1\" cannot be read.").arg(TemplateSheet));
  const auto cell = [&](unsigned int r, unsigned short c) -> QVariant {
    FreeXL_CellValue v;
    if (freexl_get_cell_value(xl.Handle, r, c, &v) != FREEXL_OK) return QVariant();
    switch (v.type) {
    case FREEXL_CELL_INT:
      return double(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return v.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      return CellOf(QString::fromUtf8(v.value.text_value));
    default:
      return QVariant();
    }
  };
  TSourceTable table;
  for (unsigned short c = 0; c < columns; ++c)
    table.Columns << cell(0, c).toString().trimmed();
  for (unsigned int r = 1; r < rows; ++r) {
    QVariantList row;
    bool any = false;
    for (unsigned short c = 0; c < columns; ++c) {
      row << cell(r, c);
      any = any || !row.last().isNull();
    }
    if (any) table.Rows.push_back(row); // a wholly empty row is no case
  }
  return table;
}

TSourceTable ReadCsvSource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, file.errorString());
  const QString text = QString::fromUtf8(file.readAll());
  // Fields, quoted or not, line by line.
  std::vector<QStringList> lines;
  QStringList fields;
  QString field;
  bool quoted = false, any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (quoted) {
      if (ch == QLatin1Char('"')) {
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field += ch;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += ch;
      }
    } else if (ch == QLatin1Char('"')) {
      quoted = true;
      any = true;
    } else if (ch == QLatin1Char(',')) {
      fields << field;
      field.clear();
      any = true;
    } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
      if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      if (any || !field.isEmpty()) {
        fields << field;
        lines.push_back(fields);
      }
      fields.clear();
      field.clear();
      any = false;
    } else {
      field += ch;
    }
  }
  if (quoted) throw SourceError(path, QStringLiteral("a quoted field is not closed."));
  if (any || !field.isEmpty()) {
    fields << field;
    lines.push_back(fields);
  }
  if (lines.empty())
    throw SourceError(path, QStringLiteral("the file is empty; its first line must name the columns."));
  TSourceTable table;
  for (const QString& name : lines.front())
    table.Columns << name.trimmed();
  for (size_t l = 1; l < lines.size(); ++l) {
    QVariantList row;
    for (int c = 0; c < table.Columns.size(); ++c)
      row << (c < lines[l].size() ? CellOf(lines[l][c]) : QVariant());
    table.Rows.push_back(row);
  }
  return table;
}

namespace {

// Copies the rows into table ApplicationScenarios of the in-memory database
// the Tavex connection now points at.
void StoreTable(Tdm& data, const TSourceTable& table) {
  data.OpenInMemory(dkTavex);
  QSqlDatabase db = QSqlDatabase::database(data.GetConnection(dkTavex), false);
  QStringList names;
  QSet<QString> seen;
  for (int c = 0; c < table.Columns.size(); ++c) {
    QString name = table.Columns[c].isEmpty() ? QStringLiteral("column %1").arg(c + 1) : table.Columns[c];
    // Names are unique without regard to case, as SQL wants them.
    for (int k = 2; seen.contains(name.toLower()); ++k)
      name = QStringLiteral("%1 (%2)").arg(table.Columns[c]).arg(k);
    seen.insert(name.toLower());
    names << QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
  }
  if (names.isEmpty()) names << QStringLiteral("\"column 1\"");
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(TemplateSheet, names.join(QStringLiteral(", ")))))
    throw EDatabaseError(q.lastError().text());
  if (!db.transaction()) throw EDatabaseError(db.lastError().text());
  QStringList marks;
  for (int c = 0; c < names.size(); ++c)
    marks << QStringLiteral("?");
  if (!q.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(TemplateSheet, marks.join(QLatin1Char(',')))))
    throw EDatabaseError(q.lastError().text());
  for (const QVariantList& row : table.Rows) {
    for (int c = 0; c < names.size(); ++c)
      q.bindValue(c, c < row.size() ? row[c] : QVariant());
    if (!q.exec()) {
      db.rollback();
      throw EDatabaseError(q.lastError().text());
    }
  }
  if (!db.commit()) throw EDatabaseError(db.lastError().text());
}

} // namespace

QString OpenBatchSource(Tdm& data, TManager& manager, const QString& path, TBatchSourceKind kind) {
  TDataSet* source = data.aqryAPSbatch;
  try {
    if (kind == bkSpreadsheet) {
      data.CloseDatabase(dkTavex);
      manager.TavexDatabaseName.clear();
      const bool csv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
      const TSourceTable table = csv ? ReadCsvSource(path) : ReadWorkbookSource(path);
      StoreTable(data, table);
      source->SetSQL(QStringLiteral("SELECT * FROM \"%1\";").arg(TemplateSheet));
      source->Open();
      return QString();
    }
    if (kind == bkTavex) {
      if (QFileInfo(path).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Cannot read \"%1\": Access (.mdb) databases are not read yet; convert it to SQLite.")
            .arg(Native(path));
      if (!QFileInfo::exists(path))
        return QStringLiteral("Cannot read \"%1\": the file does not exist.").arg(Native(path));
      if (!manager.OpenTavexDatabase(path)) {
        data.CloseDatabase(dkTavex);
        return QStringLiteral("Cannot connect to Tavex RDB \"%1\": %2.")
            .arg(Native(path), manager.LastFailure.isEmpty() ? QStringLiteral("not a database") : manager.LastFailure);
      }
      source->SetSQL(QLatin1String(Sql::TavexCases));
      source->Open();
      return QString();
    }
    return QStringLiteral("\"%1\" is neither a spreadsheet (.xls, .csv) nor a Tavex database (.sqlite, .db, .mdb).")
        .arg(Native(path));
  } catch (const EZelvanError& e) {
    data.CloseDatabase(dkTavex);
    manager.TavexDatabaseName.clear();
    return e.Message();
  }
}

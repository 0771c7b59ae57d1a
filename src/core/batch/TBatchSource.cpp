#include "core/batch/TBatchSource.h"

#include "core/batch/uBiffReader.h"
#include "core/batch/uMdbReader.h"
#include "core/batch/uOpenXmlReader.h"

#include "core/base/TDialogs.h"
#include "core/data/SqlTexts.h"
#include "core/data/TDataSet.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/report/TProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace {

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// A text that reads as a number (a point for decimals, as files are written
// everywhere) becomes the number; an empty text nothing.
QVariant CellOf(const QString& text) {
  const QStringView t = QStringView(text).trimmed();
  if (t.isEmpty()) return QVariant();
  // Only what starts like a number is tried as one (most texts are names).
  const QChar first = t.front();
  if (first.isDigit() || first == QLatin1Char('-') || first == QLatin1Char('+') || first == QLatin1Char('.')) {
    bool ok = false;
    const double number = t.toDouble(&ok); // the C locale: a point for decimals
    if (ok) return number;
  }
  return text;
}

} // namespace

EZelvanError SourceError(const QString& path, const QString& reason) {
  return EZelvanError(QStringLiteral("Cannot read \"%1\": %2").arg(Native(path), reason));
}

TBatchSourceKind BatchSourceKindOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods") ||
      suffix == QLatin1String("csv"))
    return bkSpreadsheet;
  if (suffix == QLatin1String("sqlite") || suffix == QLatin1String("db") || suffix == QLatin1String("mdb"))
    return bkTavex;
  return bkNone;
}

TSourceTable ReadWorkbookSource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, file.errorString());
  const QByteArray magic = file.read(8);
  file.close();
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods")) {
    if (!magic.startsWith("PK\x03\x04"))
      throw SourceError(path, magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")
                                  ? QStringLiteral("it is an Excel 97-2003 workbook; name it .xls.")
                                  : QStringLiteral("not a %1 workbook.")
                                        .arg(suffix == QLatin1String("ods") ? QStringLiteral("OpenDocument")
                                                                            : QStringLiteral("Excel 2007 or later")));
    return suffix == QLatin1String("ods") ? ReadOdsSheet(path, QLatin1String(TemplateSheet))
                                          : ReadXlsxSheet(path, QLatin1String(TemplateSheet));
  }
  if (magic.startsWith("PK\x03\x04"))
    throw SourceError(path, QStringLiteral("not an Excel 97-2003 workbook: it is an Excel 2007 or later workbook "
                                           "(.xlsx) or an OpenDocument spreadsheet (.ods); name it so."));
  if (!magic.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
    throw SourceError(path, QStringLiteral("not an Excel 97-2003 workbook."));
  return ReadBiffSheet(path, QLatin1String(TemplateSheet));
}

TSourceTable ReadCsvSource(const QString& path, TProgress* progress) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, file.errorString());
  const QString text = QString::fromUtf8(file.readAll());
  // Fields, quoted or not, line by line; an unquoted field is a slice of the
  // text, a quoted one is copied without its quotes.
  std::vector<QStringList> lines;
  QStringList fields;
  const qsizetype size = text.size();
  const QChar* data = text.constData();
  const auto isEnd = [&](qsizetype at) {
    return data[at] == QLatin1Char(',') || data[at] == QLatin1Char('\n') || data[at] == QLatin1Char('\r');
  };
  const auto endLine = [&] {
    // A line without any text is no row.
    if (!(fields.size() == 1 && fields.front().isEmpty())) lines.push_back(fields);
    fields.clear();
  };
  if (progress) {
    progress->SetStep(QStringLiteral("Reading"));
    progress->SetMaximum(1000);
  }
  qsizetype i = 0;
  while (i < size) {
    if (progress && fields.isEmpty() && lines.size() % 4096 == 0) progress->SetPosition(int(1000.0 * i / size));
    QString field;
    if (data[i] == QLatin1Char('"')) {
      ++i;
      bool closed = false;
      while (i < size) {
        const qsizetype quote = text.indexOf(QLatin1Char('"'), i);
        if (quote < 0) break;
        field += QStringView(data + i, quote - i);
        i = quote + 1;
        if (i < size && data[i] == QLatin1Char('"')) {
          field += QLatin1Char('"');
          ++i;
        } else {
          closed = true;
          break;
        }
      }
      if (!closed) throw SourceError(path, QStringLiteral("a quoted field is not closed."));
    }
    // Up to the next separator (after a quoted part, anything there belongs to it too).
    const qsizetype start = i;
    while (i < size && !isEnd(i))
      ++i;
    field += QStringView(data + start, i - start);
    fields << field;
    if (i < size && data[i] == QLatin1Char(',')) {
      ++i;
      if (i == size) fields << QString();
      continue;
    }
    if (i < size && data[i] == QLatin1Char('\r')) ++i;
    if (i < size && data[i] == QLatin1Char('\n')) ++i;
    endLine();
  }
  if (!fields.isEmpty()) endLine();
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
void StoreTable(Tdm& data, const TSourceTable& table, TProgress* progress,
                const QString& tableName = QLatin1String(TemplateSheet)) {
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
  if (!q.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(tableName, names.join(QStringLiteral(", ")))))
    throw EDatabaseError(q.lastError().text());
  if (!db.transaction()) throw EDatabaseError(db.lastError().text());
  // Many rows per statement: one round through the driver per row costs
  // more than SQLite's own work.
  const int columns = static_cast<int>(names.size());
  const int perStatement = std::max(1, 900 / columns);
  const auto statement = [&](int rows) {
    const QString one =
        QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO \"%1\" VALUES %2").arg(tableName, QStringList(rows, one).join(QLatin1Char(',')));
  };
  const auto fail = [&](const QSqlQuery& failed) {
    const QString message = failed.lastError().text();
    db.rollback();
    throw EDatabaseError(message);
  };
  QSqlQuery full(db);
  if (!full.prepare(statement(perStatement))) fail(full);
  const int count = static_cast<int>(table.Rows.size());
  if (progress) {
    progress->SetStep(QStringLiteral("Storing"));
    progress->SetMaximum(count);
  }
  for (int first = 0; first < count; first += perStatement) {
    if (progress && first % (perStatement * 64) == 0) progress->SetPosition(first);
    const int rows = std::min(perStatement, count - first);
    QSqlQuery part(db);
    QSqlQuery& insert = rows == perStatement ? full : part;
    if (rows != perStatement && !part.prepare(statement(rows))) fail(part);
    int k = 0;
    for (int r = first; r < first + rows; ++r)
      for (int c = 0; c < columns; ++c)
        insert.bindValue(k++, c < table.Rows[r].size() ? table.Rows[r][c] : QVariant());
    if (!insert.exec()) fail(insert);
  }
  if (!db.commit()) throw EDatabaseError(db.lastError().text());
}

} // namespace

QString OpenBatchSource(Tdm& data, TManager& manager, const QString& path, TBatchSourceKind kind, TProgress* progress) {
  TDataSet* source = data.aqryAPSbatch;
  try {
    if (kind == bkSpreadsheet) {
      data.CloseDatabase(dkTavex);
      manager.TavexDatabaseName.clear();
      const bool csv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
      const TSourceTable table = csv ? ReadCsvSource(path, progress) : ReadWorkbookSource(path);
      StoreTable(data, table, progress);
      if (progress) progress->SetStep(QStringLiteral("Reading the cases"));
      source->SetSQL(QStringLiteral("SELECT * FROM \"%1\";").arg(TemplateSheet));
      source->Open();
      return QString();
    }
    if (kind == bkTavex) {
      if (QFileInfo(path).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0) {
        if (!QFileInfo::exists(path))
          return QStringLiteral("Cannot read \"%1\": the file does not exist.").arg(Native(path));
        // An Access database: its applications are copied into an in-memory
        // table, which the same aggregation then reads.
        data.CloseDatabase(dkTavex);
        manager.TavexDatabaseName.clear();
        if (progress) progress->SetStep(QStringLiteral("Reading"));
        const TSourceTable table = ReadMdbTable(path, QLatin1String(TAVEX_TABLE));
        StoreTable(data, table, progress, QLatin1String(TAVEX_TABLE));
        if (progress) progress->SetStep(QStringLiteral("Aggregating the applications"));
        source->SetSQL(QLatin1String(Sql::TavexCases));
        source->Open();
        return QString();
      }
      if (!QFileInfo::exists(path))
        return QStringLiteral("Cannot read \"%1\": the file does not exist.").arg(Native(path));
      if (!manager.OpenTavexDatabase(path)) {
        data.CloseDatabase(dkTavex);
        return QStringLiteral("Cannot connect to Tavex RDB \"%1\": %2.")
            .arg(Native(path),
                 manager.LastFailure.isEmpty() ? QStringLiteral("the database cannot be opened") : manager.LastFailure);
      }
      if (progress) progress->SetStep(QStringLiteral("Aggregating the applications"));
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

#include "core/batch/TBatchSource.h"

#include "core/batch/uBiffReader.h"
#include "core/batch/uMdbReader.h"
#include "core/batch/uOpenXmlReader.h"
#include "core/batch/uTavexCases.h"

#include "core/base/TDialogs.h"
#include "core/data/SqlTexts.h"
#include "core/data/TDataSet.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "core/report/TProgress.h"
#include "core/report/uSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// The slot of the batch source among the files being read (the databases
// take the connection kinds).
constexpr int BatchSourceRole = 100;

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// The number a plain decimal (an optional sign, digits and at most one
// point: "-12.5", ".5", "7.") reads as, worked out without Qt's general
// parser, which costs more than all else of reading a cell; the same
// correctly rounded value. Nothing for any other text (an exponent, "inf",
// a long text), which the general parser then reads.
std::optional<double> PlainDecimal(QStringView t) {
  char ascii[40];
  if (t.isEmpty() || t.size() > qsizetype(sizeof ascii)) return std::nullopt;
  qsizetype at = 0, used = 0;
  if (t[0] == QLatin1Char('+'))
    ++at; // from_chars takes no plus
  else if (t[0] == QLatin1Char('-'))
    ascii[used++] = '-';
  bool digit = false, point = false;
  for (; at < t.size(); ++at) {
    const char16_t c = t[at].unicode();
    if (c >= u'0' && c <= u'9')
      digit = true;
    else if (c == u'.' && !point)
      point = true;
    else
      return std::nullopt;
    ascii[used++] = static_cast<char>(c);
  }
  if (!digit) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(ascii, ascii + used, value);
  if (error != std::errc() || end != ascii + used) return std::nullopt;
  return value;
}

// The number a trimmed, non-empty text reads as (a point for decimals, as
// files are written everywhere); nothing for a text that is none.
// In a file separated by semicolons or tabs (as spreadsheet programs write
// it where the comma is the decimal sign) a decimal comma is read as well.
std::optional<double> NumberOf(QStringView t, bool decimalComma) {
  // Only what starts like a number is tried as one (most texts are names).
  const QChar first = t.front();
  if (!first.isDigit() && first != QLatin1Char('-') && first != QLatin1Char('+') && first != QLatin1Char('.'))
    return std::nullopt;
  if (const std::optional<double> plain = PlainDecimal(t)) return plain;
  bool ok = false;
  const double number = t.toDouble(&ok); // the C locale: a point for decimals
  if (ok) return number;
  if (decimalComma && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) {
    const double withComma = t.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok) return withComma;
  }
  return std::nullopt;
}

// A field as a cell: a number (NumberOf), nothing for an empty text, else
// the text as it is.
QVariant CellOf(QStringView text, bool decimalComma) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return QVariant();
  if (const std::optional<double> number = NumberOf(t, decimalComma)) return *number;
  return text.toString();
}

// The same cell added to a column of the batch data set.
void AddCell(QStringView text, bool decimalComma, TCellColumn& column) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return column.AddNull();
  if (const std::optional<double> number = NumberOf(t, decimalComma)) return column.AddNumber(*number);
  column.AddText(text);
}

// The text of a file as spreadsheet programs write it: UTF-8 (a byte order
// mark dropped), UTF-16 with its mark, else Windows-1252, the code page
// Western spreadsheet programs save "CSV" in. Nothing is read as a
// replacement character.
QString DecodeText(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(QStringConverter::Utf16);
    return utf16.decode(bytes);
  }
  QStringDecoder utf8(QStringConverter::Utf8);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  // Windows-1252 is Latin-1 but for 0x80 - 0x9F.
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString latin(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uchar>(bytes[i]);
    latin[i] = b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
  }
  return latin;
}

// The separator of a CSV file: of comma, semicolon and tab, the one its
// first line holds most often outside quotes (a comma when none).
QChar Separator(const QString& text) {
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (quoted) continue;
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) break;
    commas += c == QLatin1Char(',');
    semicolons += c == QLatin1Char(';');
    tabs += c == QLatin1Char('\t');
  }
  if (semicolons > commas && semicolons >= tabs) return QLatin1Char(';');
  if (tabs > commas && tabs > semicolons) return QLatin1Char('\t');
  return QLatin1Char(',');
}

// The columns a run reads of a spreadsheet source (the last three only for
// the summary).
const char* const SourceColumns[] = {"location",  "farm",       "plot", "crop", "pesticide_id",
                                     "pesticide", "MSTACKED",   "M",    "N",    "DT",
                                     "DRIFT",     "DRIFTDITCH", "year", "date", "area_ha"};

// The columns a run reads of those given: their names as given and where
// they are, in the run's order; other columns are left out, however many
// there are. A column the run reads given twice (without regard to case) is
// refused: which one is meant cannot be known.
QStringList RunColumns(const QString& path, const QStringList& columns, std::vector<int>& from) {
  QStringList kept;
  from.clear();
  for (const char* name : SourceColumns) {
    int found = -1;
    for (int c = 0; c < columns.size(); ++c) {
      if (columns[c].compare(QLatin1String(name), Qt::CaseInsensitive) != 0) continue;
      if (found >= 0)
        throw SourceError(path, QStringLiteral("the column \"%1\" is there twice (columns %2 and %3), so which "
                                               "values to use cannot be known; no case was read. Remove or rename "
                                               "one of them.")
                                    .arg(QLatin1String(name))
                                    .arg(found + 1)
                                    .arg(c + 1));
      found = c;
    }
    if (found < 0) continue;
    kept << columns[found];
    from.push_back(found);
  }
  return kept;
}

// The lines of a CSV text that hold any text (a line of separators only is
// no row, as an empty row of a sheet is none), each as its fields and the
// number of the line it starts on, to `take`. A field is a view of the
// text, or of a copy for a quoted one with doubled quotes or text after
// its closing quote; the views hold during the call.
template <class TTake>
void ParseCsv(const QString& path, const QString& text, QChar separator, TProgress* progress, TTake&& take) {
  std::vector<QStringView> fields;
  std::vector<QString> copies;
  const qsizetype size = text.size();
  const QChar* data = text.constData();
  const auto isEnd = [&](qsizetype at) {
    return data[at] == separator || data[at] == QLatin1Char('\n') || data[at] == QLatin1Char('\r');
  };
  int lineNumber = 1, rowLine = 1, lines = 0;
  qsizetype counted = 0; // line breaks before this position are in lineNumber
  qsizetype i = 0;
  const auto endLine = [&] {
    if (std::any_of(fields.cbegin(), fields.cend(), [](QStringView f) { return !f.trimmed().isEmpty(); }))
      take(fields, rowLine);
    fields.clear();
    copies.clear();
    if (progress && ++lines % 4096 == 0) progress->SetPosition(int(1000.0 * i / size));
  };
  while (i < size) {
    if (fields.empty()) {
      for (; counted < i; ++counted)
        lineNumber += data[counted] == QLatin1Char('\n');
      rowLine = lineNumber;
    }
    QStringView field;
    if (data[i] == QLatin1Char('"')) {
      ++i;
      const qsizetype from = i;
      QString copy;
      bool copied = false, closed = false;
      while (i < size) {
        const qsizetype quote = text.indexOf(QLatin1Char('"'), i);
        if (quote < 0) break;
        if (quote + 1 < size && data[quote + 1] == QLatin1Char('"')) {
          copy += QStringView(data + i, quote + 1 - i); // up to one of the two quotes
          copied = true;
          i = quote + 2;
          continue;
        }
        if (copied)
          copy += QStringView(data + i, quote - i);
        else
          field = QStringView(data + from, quote - from);
        i = quote + 1;
        closed = true;
        break;
      }
      if (!closed) throw SourceError(path, QStringLiteral("a quoted field is not closed."));
      // Up to the next separator: anything there belongs to the field too.
      const qsizetype start = i;
      while (i < size && !isEnd(i))
        ++i;
      if (i > start) {
        if (!copied) copy = field.toString();
        copy += QStringView(data + start, i - start);
        copied = true;
      }
      if (copied) {
        copies.push_back(std::move(copy));
        field = copies.back();
      }
    } else {
      const qsizetype start = i;
      while (i < size && !isEnd(i))
        ++i;
      field = QStringView(data + start, i - start);
    }
    fields.push_back(field);
    if (i < size && data[i] == separator) {
      ++i;
      if (i == size) fields.push_back(QStringView());
      continue;
    }
    if (i < size && data[i] == QLatin1Char('\r')) ++i;
    if (i < size && data[i] == QLatin1Char('\n')) ++i;
    endLine();
  }
  if (!fields.empty()) endLine();
}

// A batch source as the batch data set takes it: the columns a run reads
// (RunColumns) and column source_row, each row's own number in its file.
struct TRunColumns {
  QStringList Names;
  std::vector<TCellColumn> Cells;
};

// Reads a CSV source in one pass: into `all` every column, the line numbers
// in its RowNumbers; else into `run` the columns a run reads.
void ReadCsv(const QString& path, TProgress* progress, TSourceTable* all, TRunColumns* run) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, file.errorString());
  const QString text = DecodeText(file.readAll());
  file.close();
  const QChar separator = Separator(text);
  const bool decimalComma = separator != QLatin1Char(',');
  if (progress) {
    progress->SetStep(QStringLiteral("Reading"));
    progress->SetMaximum(1000);
  }
  bool header = true;
  qsizetype columns = 0;
  std::vector<int> from; // the file's column of each column read
  // Why no case can be read, said once the whole file is read: a fault of
  // the file's text comes first.
  std::optional<EZelvanError> tooManyFields, twice;
  ParseCsv(path, text, separator, progress, [&](const std::vector<QStringView>& fields, int line) {
    if (header) {
      header = false;
      QStringList names;
      for (QStringView f : fields)
        names << f.trimmed().toString();
      columns = names.size();
      if (all) {
        all->Columns = names;
        return;
      }
      try {
        run->Names = RunColumns(path, names, from);
        run->Names << QLatin1String(SourceRowColumn);
        run->Cells.resize(run->Names.size());
      } catch (const EZelvanError& e) {
        twice = e;
      }
      return;
    }
    // More fields than columns: most often a decimal comma without quotes,
    // which shifts every later field (the last one then often empty).
    if (static_cast<qsizetype>(fields.size()) > columns) {
      if (!tooManyFields)
        tooManyFields = SourceError(
            path, QStringLiteral("line %1 has %2 fields, but the first line names %3 columns, so its values would "
                                 "be read in the wrong columns; no case was read. A number with a decimal comma "
                                 "(360,5) or a text holding the separator must be quoted (\"360,5\"), or the "
                                 "numbers written with a decimal point.")
                      .arg(line)
                      .arg(fields.size())
                      .arg(columns));
      return;
    }
    if (tooManyFields || twice) return;
    if (all) {
      QVariantList row;
      row.reserve(columns);
      for (qsizetype c = 0; c < columns; ++c)
        row << (c < static_cast<qsizetype>(fields.size()) ? CellOf(fields[c], decimalComma) : QVariant());
      all->Rows.push_back(std::move(row));
      all->RowNumbers.push_back(line);
      return;
    }
    for (size_t k = 0; k < from.size(); ++k)
      if (from[k] < static_cast<int>(fields.size()))
        AddCell(fields[from[k]], decimalComma, run->Cells[k]);
      else
        run->Cells[k].AddNull();
    run->Cells.back().AddWhole(line);
  });
  if (header) throw SourceError(path, QStringLiteral("the file is empty; its first line must name the columns."));
  if (tooManyFields) throw *tooManyFields;
  if (twice) throw *twice;
}

// The columns of the Tavex table the cases are aggregated from, with what
// each holds, for the message that names one missing.
const std::pair<const char*, const char*> TavexColumns[] = {
    {"LOC3NAME", "the location"},
    {"AEID", "the application's number"},
    {"AECODE", "the farm"},
    {"LA", "the plot"},
    {"CROP1", "the crop"},
    {"AIID", "the pesticide's id"},
    {"AINAME", "the pesticide's name"},
    {"AREAM2", "the plot's area in square metres"},
    {"AIQUANT", "the amount of active ingredient applied"},
    {"DATE", "the date of the application"},
};

QString TavexColumnList() {
  QStringList names;
  for (const auto& column : TavexColumns)
    names << QLatin1String(column.first);
  return names.join(QStringLiteral(", "));
}

// Empty when the Tavex table has every column the cases need, else what the
// user reads: which column is missing and what to do (rather than the
// engine's "no such column" when the cases are read).
QString MissingTavexColumn(const QStringList& columns) {
  for (const auto& [name, what] : TavexColumns)
    if (!columns.contains(QLatin1String(name), Qt::CaseInsensitive))
      return QStringLiteral("its table %1 has no column %2 (%3). Choose a Tavex result database whose table has "
                            "the columns %4, or add the column.")
          .arg(QLatin1String(TAVEX_TABLE), QLatin1String(name), QLatin1String(what), TavexColumnList());
  return QString();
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
  TSourceTable table;
  ReadCsv(path, progress, &table, nullptr);
  return table;
}

namespace {

// A workbook's table as the run reads it (TRunColumns); each row read is
// let go as soon as its cells are taken.
TRunColumns ColumnsTheRunReads(const QString& path, TSourceTable table) {
  TRunColumns kept;
  std::vector<int> from;
  kept.Names = RunColumns(path, table.Columns, from);
  kept.Names << QLatin1String(SourceRowColumn);
  kept.Cells.resize(kept.Names.size());
  for (TCellColumn& column : kept.Cells)
    column.Reserve(table.Rows.size());
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const QVariantList cells = std::move(table.Rows[r]);
    for (size_t k = 0; k < from.size(); ++k)
      kept.Cells[k].Add(cells.value(from[k]));
    kept.Cells.back().AddWhole(r < table.RowNumbers.size() ? table.RowNumbers[r] : static_cast<int>(r) + 2);
  }
  return kept;
}

// Copies the rows into table `tableName` of the in-memory database the
// Tavex connection now points at.
void StoreTable(Tdm& data, const TSourceTable& table, TProgress* progress, const QString& tableName) {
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

// The cases of the Tavex applications on the source's connection: grouped
// here where the applications allow, else by the statement.
void OpenTavexCases(Tdm& data, TDataSet& source, TProgress* progress) {
  if (progress) progress->SetStep(QStringLiteral("Aggregating the applications"));
  source.SetSQL(QLatin1String(Sql::TavexCases));
  if (!AggregateTavexCases(QSqlDatabase::database(data.GetConnection(dkTavex), false), source)) source.Open();
}

} // namespace

QString OpenBatchSource(Tdm& data, TManager& manager, const QString& path, TBatchSourceKind kind, TProgress* progress) {
  TDataSet* source = data.aqryAPSbatch;
  // A Tavex source's cases come as many as a million: a QVariant per cell
  // would take most of the memory a run has.
  source->SetKeepByColumn(true);
  // No export may replace the source the cases came from.
  SetReadFile(&data, BatchSourceRole, path, QStringLiteral("the batch source"));
  // A pipe or a device would block the reader or be read only once.
  if (const QFileInfo info(path); info.exists() && !info.isFile())
    return QStringLiteral("Cannot read \"%1\": it is not a regular file (a folder, a device or a pipe). Choose the "
                          "file itself.")
        .arg(Native(path));
  try {
    if (kind == bkSpreadsheet) {
      data.CloseDatabase(dkTavex);
      manager.TavexDatabaseName.clear();
      const bool csv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
      TRunColumns table;
      if (csv)
        ReadCsv(path, progress, nullptr, &table);
      else
        table = ColumnsTheRunReads(path, ReadWorkbookSource(path));
      // The cells go to the data set as they are: a database in between
      // would only copy them twice. The connection is an empty in-memory
      // database, as for any source that is no Tavex file.
      data.OpenInMemory(dkTavex);
      source->SetSQL(QString());
      source->TakeColumns(table.Names, std::move(table.Cells));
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
        if (const QString missing = MissingTavexColumn(table.Columns); !missing.isEmpty())
          return QStringLiteral("Cannot read \"%1\": %2").arg(Native(path), missing);
        StoreTable(data, table, progress, QLatin1String(TAVEX_TABLE));
        OpenTavexCases(data, *source, progress);
        return QString();
      }
      if (!QFileInfo::exists(path))
        return QStringLiteral("Cannot read \"%1\": the file does not exist.").arg(Native(path));
      if (!manager.OpenTavexDatabase(path)) {
        const QString cause = manager.LastFailure.isEmpty() ? OpenFailureCause(path, data.LastOpenError())
                                                            : manager.LastFailure + QLatin1Char('.');
        data.CloseDatabase(dkTavex);
        return QStringLiteral("Cannot connect to Tavex RDB \"%1\": %2").arg(Native(path), cause);
      }
      QStringList columns;
      const QSqlRecord record =
          QSqlDatabase::database(data.GetConnection(dkTavex), false).record(QLatin1String(TAVEX_TABLE));
      for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
      if (const QString missing = MissingTavexColumn(columns); !missing.isEmpty()) {
        data.CloseDatabase(dkTavex);
        manager.TavexDatabaseName.clear();
        return QStringLiteral("Cannot connect to Tavex RDB \"%1\": %2").arg(Native(path), missing);
      }
      OpenTavexCases(data, *source, progress);
      return QString();
    }
    return QStringLiteral("\"%1\" is not a batch source: choose %2.")
        .arg(Native(path), QLatin1String(BatchSourceKinds));
  } catch (const EZelvanError& e) {
    data.CloseDatabase(dkTavex);
    manager.TavexDatabaseName.clear();
    return e.Message();
  }
}

/*
 * Reads one sheet of an .xlsx or .ods zip container by streaming its XML members through
 * QXmlStreamReader and putting each cell's value into a TGrid, which checks order and size limits
 * and then gives the source table. libzip is loaded once, on first use, through Zip(). TContainer
 * owns the open archive and counts the bytes unpacked across every member it parses, checking them
 * against a limit kept in an atomic. For .xlsx the workbook, its relationships, the shared strings
 * and then the sheet part are parsed in that order, each step needing the one before; .ods needs
 * only content.xml. Each failure throws what SourceError builds, with the file's path.
 */
#include "core/batch/uOpenXmlReader.h"

#include "core/report/TLibraryOnDemand.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

namespace {

// Atomic, so SetOpenXmlUnpackLimit and a reading thread do not race; each chunk read is checked
// against its value at that moment.
std::atomic<qint64> UnpackLimit{OpenXmlMaxUnpacked};

// The functions of libzip, named as the library names them; opened on first
// use (see TLibraryOnDemand).
struct TZip {
  decltype(&::zip_open) zip_open;
  decltype(&::zip_close) zip_close;
  decltype(&::zip_name_locate) zip_name_locate;
  decltype(&::zip_fopen_index) zip_fopen_index;
  decltype(&::zip_fread) zip_fread;
  decltype(&::zip_fclose) zip_fclose;
};

// The function-local static is built once, on the first call. A load that failed stays failed, and
// every later call gets the library's error text and nullptr.
const TZip* Zip(QString& error) {
  struct TLoaded {
    TLibraryOnDemand Library;
    TZip Functions{};
    bool Ok = false;
    TLoaded() {
      TZip& f = Functions;
      Ok = Library.Load(QStringLiteral(ZELVAN_ZIP_LIBRARY), {{f.zip_open, "zip_open"},
                                                             {f.zip_close, "zip_close"},
                                                             {f.zip_name_locate, "zip_name_locate"},
                                                             {f.zip_fopen_index, "zip_fopen_index"},
                                                             {f.zip_fread, "zip_fread"},
                                                             {f.zip_fclose, "zip_fclose"}});
    }
  };
  static const TLoaded loaded;
  if (!loaded.Ok) {
    error = loaded.Library.Error();
    return nullptr;
  }
  return &loaded.Functions;
}

QString Damaged(const QString& what) {
  return QStringLiteral("the workbook is damaged (%1); open it in its spreadsheet program and save it again.")
      .arg(what);
}

// An open container; members are streamed through an XML reader, never
// unpacked whole.
class TContainer {
 public:
  TContainer(const QString& path, const QString& kind) : path_(path) {
    QString error;
    zip_ = Zip(error);
    if (!zip_) throw SourceError(path, error);
    int code = 0;
    // QFile::encodeName gives the path in the local file-name encoding, the byte form zip_open
    // takes.
    archive_ = zip_->zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive_) throw SourceError(path, QStringLiteral("not %1 (its container cannot be opened).").arg(kind));
  }
  ~TContainer() {
    if (archive_) zip_->zip_close(archive_);
  }
  TContainer(const TContainer&) = delete;
  TContainer& operator=(const TContainer&) = delete;

  bool Has(const QString& member) const { return zip_->zip_name_locate(archive_, member.toUtf8().constData(), 0) >= 0; }

  // Calls `token` for every token of the member's XML; false when it is
  // missing. Damage (broken zip data, XML that is not well formed, more
  // than the unpacking limit) throws.
  bool Parse(const QString& member, const std::function<void(QXmlStreamReader&)>& token) {
    // Feeds the reader 64 KiB chunks and passes on every token it can give. When the data runs
    // out, the reader stops with PrematureEndOfDocumentError and the next chunk is added. After
    // zip_fread returns 0, `ended` allows one more pass, and then the loop stops.
    const zip_int64_t index = zip_->zip_name_locate(archive_, member.toUtf8().constData(), 0);
    if (index < 0) return false;
    zip_file_t* file = zip_->zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) throw SourceError(path_, Damaged(QStringLiteral("%1 cannot be unpacked").arg(member)));
    // Closes the member on every exit, including exceptions thrown by `token` or by the limit
    // checks.
    struct TClose {
      const TZip* Zip;
      zip_file_t* File;
      ~TClose() { Zip->zip_fclose(File); }
    } close{zip_, file};
    QXmlStreamReader xml;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    bool ended = false;
    for (;;) {
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError()) break;
        token(xml);
      }
      // No error, or an early end, only means the reader wants more bytes; any other error is XML
      // that is not well formed and throws below.
      if (xml.error() == QXmlStreamReader::NoError || xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        if (ended) break;
        const zip_int64_t got = zip_->zip_fread(file, chunk.data(), static_cast<zip_uint64_t>(chunk.size()));
        if (got < 0) throw SourceError(path_, Damaged(QStringLiteral("%1 cannot be unpacked").arg(member)));
        // unpacked_ is kept across all members of this container, so the limit holds for the whole
        // workbook. With the default of 4 << 30 bytes, the message reads 4096 MB.
        unpacked_ += got;
        if (unpacked_ > UnpackLimit)
          throw SourceError(path_, QStringLiteral("the workbook unpacks to more than %1 MB; it is too large or "
                                                  "damaged.")
                                       .arg(UnpackLimit >> 20));
        if (got == 0)
          ended = true;
        else
          xml.addData(chunk.left(static_cast<qsizetype>(got)));
        continue;
      }
      throw SourceError(path_, Damaged(QStringLiteral("%1: %2").arg(member, xml.errorString())));
    }
    // The reader was still waiting for data after every byte was fed, so the member was cut off.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
      throw SourceError(path_, Damaged(QStringLiteral("%1 ends too early").arg(member)));
    return true;
  }

 private:
  QString path_;
  const TZip* zip_ = nullptr;
  zip_t* archive_ = nullptr;
  qint64 unpacked_ = 0;
};

// The grid of a sheet as it is read: rows in order, each as long as its last
// cell with a value, within the bounds; then the source table.
class TGrid {
 public:
  explicit TGrid(const QString& path) : path_(path) {}

  // Null values and empty texts return before any check, so they count toward no limit and create
  // no row. Rows must come in non-decreasing order. Row 0 is the header, and the header's width
  // limits later rows: with 3 column names, a cell at row 5, column 4 is dropped. A change of row
  // flushes the row before, so gaps in the row numbers leave no empty rows.
  void Put(qint64 row, qint64 column, const QVariant& v) {
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return;
    if (row < 0 || column < 0 || row < lastRow_) throw SourceError(path_, Damaged(QStringLiteral("rows out of order")));
    // Rows arrive in order, so the header is complete by the time any later row is put.
    if (row > 0 && column >= static_cast<qint64>(header_.size())) return; // right of the column names
    if (row == 0 && column >= MaxColumns) throw SourceError(path_, Damaged(QStringLiteral("a column beyond XFD")));
    if (++cells_ > OpenXmlMaxCells)
      throw SourceError(
          path_,
          QStringLiteral("the sheet holds more than %1 cells with a value; it is too large.").arg(OpenXmlMaxCells));
    if (v.typeId() == QMetaType::QString) Text(v.toString().size());
    if (row != lastRow_) {
      Flush();
      lastRow_ = row;
    }
    QVariantList& cells = row == 0 ? header_ : current_;
    // Pads the row with nulls up to the column: a value at column 3 of an empty row gives 4
    // entries, 3 of them null.
    while (cells.size() <= column)
      cells << QVariant();
    cells[column] = v;
  }

  // The row last put into again, as row `row`.
  void RepeatRow(qint64 row) {
    // Copied first, because a Put into a new row flushes current_ and moves it away. Each copied
    // cell passes the same checks and limits as a cell read from the file.
    const QVariantList copy = lastRow_ == 0 ? header_ : current_;
    for (qsizetype c = 0; c < copy.size(); ++c)
      Put(row, c, copy[c]);
  }
  qint64 Width() const { return header_.size(); }

  // Counts characters of text against the limit.
  void Text(qint64 chars) {
    // chars_ adds up every text the grid is told of, shared strings and cell texts alike.
    chars_ += chars;
    if (chars_ > OpenXmlMaxTextChars)
      throw SourceError(path_, QStringLiteral("the workbook holds more than %1 characters of text; it is too large.")
                                   .arg(OpenXmlMaxTextChars));
  }

  // Flushes the last row, trims the column names and pads each row with nulls to the header's
  // width; the rows are moved out of the grid.
  TSourceTable Table() {
    Flush();
    TSourceTable table;
    for (const QVariant& name : header_)
      table.Columns << name.toString().trimmed();
    for (QVariantList& row : rows_) {
      while (row.size() < header_.size())
        row << QVariant();
      table.Rows.push_back(std::move(row));
    }
    return table;
  }

  // 16384 is the column count up to XFD, the last spreadsheet column.
  static constexpr qint64 MaxColumns = 16384;

 private:
  void Flush() {
    // A row that received no value leaves current_ empty, so it adds no row.
    if (!current_.isEmpty()) rows_.push_back(std::move(current_));
    current_.clear();
  }

  QString path_;
  QVariantList header_, current_;
  std::vector<QVariantList> rows_;
  qint64 lastRow_ = 0, cells_ = 0, chars_ = 0;
};

// "B12" to row 11, column 1; false when it is no cell reference.
bool CellReference(QStringView ref, qint64& row, qint64& column) {
  // "B12" gives c = 2 and r = 12, so row 11 and column 1; "AA3" gives c = 26 + 1 = 27, so column
  // 26. At most four capital letters are read, and the rest must be a whole number of at least 1.
  // A reference that is only letters, only digits, or has a fifth letter gives false.
  qsizetype i = 0;
  qint64 c = 0;
  while (i < ref.size() && ref[i] >= QLatin1Char('A') && ref[i] <= QLatin1Char('Z') && i < 4)
    c = c * 26 + (ref[i++].unicode() - 'A' + 1);
  if (i == 0 || i == ref.size()) return false;
  bool ok = false;
  const qint64 r = ref.mid(i).toLongLong(&ok);
  if (!ok || r < 1) return false;
  row = r - 1;
  column = c - 1;
  return true;
}

// A date as Excel's day number (1900 date system, with its leap day).
double DayNumber(const QString& iso) {
  // Tries a full ISO date and time first, then only the first 10 characters as a date at midnight;
  // if neither works, the result is NaN.
  QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!when.isValid()) when = QDateTime(QDate::fromString(iso.left(10), Qt::ISODate), QTime(0, 0));
  if (!when.isValid()) return std::nan("");
  // Takes the same clock fields as UTC, so neither the local zone nor daylight saving shifts the
  // count.
  when.setTimeSpec(Qt::UTC); // a day number has no time zone
  // From 1899-12-30, 1900-03-01 is 61 days later, which is 61, Excel's own number for that day. A
  // time of 12:00 adds 0.5.
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  return static_cast<double>(epoch.msecsTo(when)) / 86'400'000.0;
}

QVariant Number(const QString& text) {
  bool ok = false;
  // " 3.5 " gives the number 3.5; "n/a" stays as the text "n/a".
  const double v = text.trimmed().toDouble(&ok);
  return ok ? QVariant(v) : QVariant(text);
}

// The workbook's part a relationship target names, from the folder "xl/".
QString PartName(QString target) {
  // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet2.xml"
  // becomes "xl/worksheets/sheet2.xml".
  if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
  while (target.startsWith(QLatin1String("./")))
    target = target.mid(2);
  return QStringLiteral("xl/") + target;
}

} // namespace

TSourceTable ReadXlsxSheet(const QString& path, const QString& sheetName) {
  TContainer zip(path, QStringLiteral("an Excel 2007 or later workbook"));
  // The two container kinds are told apart by their main member, so a file with the wrong
  // extension gets a message naming the right one.
  if (!zip.Has(QStringLiteral("xl/workbook.xml"))) {
    if (zip.Has(QStringLiteral("content.xml")))
      throw SourceError(path, QStringLiteral("it is an OpenDocument spreadsheet; name it .ods."));
    throw SourceError(path, QStringLiteral("not an Excel 2007 or later workbook (it holds no workbook)."));
  }
  // The sheet's relationship id, then its part.
  QString relation;
  zip.Parse(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader& x) {
    // The first <sheet> whose name matches, ignoring case, wins. Any attribute with the local name
    // "id" is taken, whatever its namespace prefix.
    if (relation.isEmpty() && x.isStartElement() && x.name() == QLatin1String("sheet") &&
        x.attributes().value(QLatin1String("name")).compare(sheetName, Qt::CaseInsensitive) == 0) {
      for (const QXmlStreamAttribute& a : x.attributes())
        if (a.name() == QLatin1String("id")) relation = a.value().toString();
    }
  });
  if (relation.isEmpty()) throw SourceError(path, QStringLiteral("the workbook has no sheet \"%1\".").arg(sheetName));
  QString part;
  // If the relationships member is missing, Parse returns false and `part` stays empty, which
  // gives the damaged message below.
  zip.Parse(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader& x) {
    if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
        x.attributes().value(QLatin1String("Id")) == relation)
      part = PartName(x.attributes().value(QLatin1String("Target")).toString());
  });
  if (part.isEmpty() || !zip.Has(part)) throw SourceError(path, Damaged(QStringLiteral("the sheet's part is missing")));

  // The grid is made before the shared strings are read, so their characters count toward its text
  // limit.
  TGrid grid(path);
  // Shared strings: the texts of <t> in each <si>, not the phonetic <rPh>.
  std::vector<QString> shared;
  {
    QString text;
    int phonetic = 0;
    bool inText = false;
    // Text is cleared at each <si> and kept at its end, so the <t> runs of rich text are joined.
    // The <rPh> counter keeps phonetic readings out even when they nest. If sharedStrings.xml is
    // missing, `shared` stays empty and any "s" cell throws later.
    zip.Parse(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader& x) {
      if (x.isStartElement()) {
        if (x.name() == QLatin1String("si"))
          text.clear();
        else if (x.name() == QLatin1String("rPh"))
          ++phonetic;
        else if (x.name() == QLatin1String("t"))
          inText = phonetic == 0;
      } else if (x.isEndElement()) {
        if (x.name() == QLatin1String("si")) {
          grid.Text(text.size());
          shared.push_back(text);
        } else if (x.name() == QLatin1String("rPh")) {
          --phonetic;
        } else if (x.name() == QLatin1String("t")) {
          inText = false;
        }
      } else if (x.isCharacters() && inText) {
        text += x.text();
        // A single string longer than the whole limit throws here, before the </si> that would
        // count it.
        if (text.size() > OpenXmlMaxTextChars) grid.Text(text.size());
      }
    });
  }

  qint64 row = -1, column = -1;
  QString type, value, inlineText;
  bool inValue = false, inInline = false, inCell = false;
  zip.Parse(part, [&](QXmlStreamReader& x) {
    if (x.isStartElement()) {
      const QStringView name = x.name();
      if (name == QLatin1String("row")) {
        bool ok = false;
        const qint64 r = x.attributes().value(QLatin1String("r")).toLongLong(&ok);
        // The r attribute of a row counts from 1. When it is missing or invalid, the row after the
        // one before is used, so a first <row> without r is row 0.
        row = ok && r >= 1 ? r - 1 : row + 1;
        column = -1;
      } else if (name == QLatin1String("c")) {
        // A cell without r takes the next column of its row; a cell with r must lie in the current
        // row.
        qint64 r = row, c = column + 1;
        const QStringView ref = x.attributes().value(QLatin1String("r"));
        if (!ref.isEmpty() && !CellReference(ref, r, c))
          throw SourceError(path, Damaged(QStringLiteral("cell reference %1").arg(ref.toString())));
        if (r != row && row >= 0) throw SourceError(path, Damaged(QStringLiteral("a cell outside its row")));
        // A cell that comes before any <row> is put into row 0.
        row = std::max<qint64>(row, 0);
        column = c;
        type = x.attributes().value(QLatin1String("t")).toString();
        value.clear();
        inlineText.clear();
        inCell = true;
      } else if (name == QLatin1String("v") && inCell) {
        inValue = true;
      } else if (name == QLatin1String("is") && inCell) {
        inInline = true;
      }
    } else if (x.isEndElement()) {
      const QStringView name = x.name();
      // Characters are gathered only inside <v> or <is>, so the text of <f> is never taken, and a
      // formula cell gives its last calculated result.
      if (name == QLatin1String("v")) {
        inValue = false;
      } else if (name == QLatin1String("is")) {
        inInline = false;
      } else if (name == QLatin1String("c") && inCell) {
        inCell = false;
        QVariant v;
        // "s" is an index into the shared strings, "inlineStr" the text of <is>, "str" a formula's
        // text result, and "b" 1 or 0. "e" gives no value, and "d" gives a day number, or the text
        // when it is no date. Any other type, or none, gives a number, or the text when it is no
        // number.
        if (type == QLatin1String("s")) {
          bool ok = false;
          const qulonglong index = value.trimmed().toULongLong(&ok);
          if (!ok || index >= shared.size())
            throw SourceError(path, Damaged(QStringLiteral("a text beyond the shared-string table")));
          v = shared[index];
        } else if (type == QLatin1String("inlineStr")) {
          v = inlineText;
        } else if (type == QLatin1String("str")) {
          v = value;
        } else if (type == QLatin1String("b")) {
          v = value.trimmed() == QLatin1String("1") ? 1.0 : 0.0;
        } else if (type == QLatin1String("e")) {
          // an error value: no value
        } else if (type == QLatin1String("d")) {
          const double day = DayNumber(value.trimmed());
          v = std::isnan(day) ? QVariant(value) : QVariant(day);
        } else if (!value.isEmpty()) {
          v = Number(value);
        }
        grid.Put(row, column, v);
      }
    } else if (x.isCharacters()) {
      if (inValue)
        value += x.text();
      else if (inInline)
        inlineText += x.text();
      // Checks the limit on the cell's own text while it grows, before the cell ends.
      if (value.size() + inlineText.size() > OpenXmlMaxTextChars) grid.Text(value.size() + inlineText.size());
    }
  });
  return grid.Table();
}

TSourceTable ReadOdsSheet(const QString& path, const QString& sheetName) {
  TContainer zip(path, QStringLiteral("an OpenDocument spreadsheet"));
  if (!zip.Has(QStringLiteral("content.xml"))) {
    if (zip.Has(QStringLiteral("xl/workbook.xml")))
      throw SourceError(path, QStringLiteral("it is an Excel 2007 or later workbook; name it .xlsx."));
    throw SourceError(path, QStringLiteral("not an OpenDocument spreadsheet (it holds no content)."));
  }
  TGrid grid(path);
  // `depth` counts tables nested inside cells of the chosen sheet; their rows and cells are
  // skipped.
  bool found = false, inSheet = false, done = false;
  int depth = 0; // tables inside the sheet's table
  qint64 row = -1, column = 0, rowRepeat = 1, columnRepeat = 1;
  QString type, value, text;
  int paragraphs = 0;
  bool inCell = false, rowHasValue = false;
  const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
  const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
  const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
  zip.Parse(QStringLiteral("content.xml"), [&](QXmlStreamReader& x) {
    // Once the sheet's table has ended, every later token is ignored, but Parse still unpacks the
    // rest of the member.
    if (done) return;
    const QStringView name = x.name();
    const QXmlStreamAttributes attributes = x.isStartElement() ? x.attributes() : QXmlStreamAttributes();
    struct {
      const QXmlStreamAttributes& All;
      const QString &Table, &Office, &Text;
      // Turns "prefix:local" into a look-up by namespace URI; any prefix other than "table" or
      // "office" maps to the text namespace.
      QStringView value(QLatin1String q) const {
        const qsizetype colon = q.indexOf(QLatin1Char(':'));
        const QLatin1String prefix = q.left(colon), local = q.mid(colon + 1);
        const QString& ns = prefix == QLatin1String("table")    ? Table
                            : prefix == QLatin1String("office") ? Office
                                                                : Text;
        return All.value(ns, local);
      }
    } a{attributes, tableNs, officeNs, textNs};
    if (x.isStartElement()) {
      if (name == QLatin1String("table")) {
        if (inSheet)
          ++depth;
        else if (!found && a.value(QLatin1String("table:name")).compare(sheetName, Qt::CaseInsensitive) == 0)
          found = inSheet = true;
        return;
      }
      if (!inSheet || depth > 0) return;
      if (name == QLatin1String("table-row")) {
        // A missing count converts to 0, and the clamp then makes it 1; at most 1 << 20 = 1048576
        // repeats are taken.
        const qint64 n = a.value(QLatin1String("table:number-rows-repeated")).toLongLong();
        rowRepeat = std::clamp<qint64>(n, 1, 1 << 20);
        ++row;
        column = 0;
        rowHasValue = false;
      } else if (name == QLatin1String("table-cell") || name == QLatin1String("covered-table-cell")) {
        const qint64 n = a.value(QLatin1String("table:number-columns-repeated")).toLongLong();
        columnRepeat = std::clamp<qint64>(n, 1, TGrid::MaxColumns);
        type = a.value(QLatin1String("office:value-type")).toString();
        // Booleans, dates and strings each have their own attribute; every other type takes
        // office:value.
        value = type == QLatin1String("boolean")  ? a.value(QLatin1String("office:boolean-value")).toString()
                : type == QLatin1String("date")   ? a.value(QLatin1String("office:date-value")).toString()
                : type == QLatin1String("string") ? a.value(QLatin1String("office:string-value")).toString()
                                                  : a.value(QLatin1String("office:value")).toString();
        text.clear();
        paragraphs = 0;
        inCell = true;
      } else if (inCell && name == QLatin1String("p")) {
        if (paragraphs++ > 0) text += QLatin1Char('\n');
      } else if (inCell && name == QLatin1String("s")) {
        // text:c="3" gives three spaces. A missing count converts to 0 and is clamped to 1, and
        // counts above 1000 are capped.
        text += QString(std::clamp<int>(a.value(QLatin1String("text:c")).toInt(), 1, 1000), QLatin1Char(' '));
      } else if (inCell && name == QLatin1String("tab")) {
        text += QLatin1Char('\t');
      } else if (inCell && name == QLatin1String("line-break")) {
        text += QLatin1Char('\n');
      }
    } else if (x.isEndElement()) {
      if (name == QLatin1String("table")) {
        if (depth > 0)
          --depth;
        else if (inSheet)
          done = true;
        return;
      }
      if (!inSheet || depth > 0) return;
      if (name == QLatin1String("table-row")) {
        // A repeated row with values is that many equal rows (within the
        // limit of cells); one repeated empty only moves the row number on.
        for (qint64 k = 1; k < rowRepeat; ++k) {
          if (rowHasValue) grid.RepeatRow(row + 1);
          ++row;
        }
      } else if ((name == QLatin1String("table-cell") || name == QLatin1String("covered-table-cell")) && inCell) {
        inCell = false;
        QVariant v;
        // A date that DayNumber cannot read falls back to the cell's shown text. "time" always
        // keeps the shown text. Another non-empty type takes its attribute, or the text when there
        // is none; a cell with no type gives no value.
        if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
          v = Number(value);
        else if (type == QLatin1String("boolean"))
          v = value == QLatin1String("true") ? 1.0 : 0.0;
        else if (type == QLatin1String("date")) {
          const double day = DayNumber(value);
          v = std::isnan(day) ? QVariant(text) : QVariant(day);
        } else if (type == QLatin1String("time"))
          v = text;
        else if (!type.isEmpty())
          v = value.isEmpty() ? text : value;
        const bool empty = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        if (!empty) {
          rowHasValue = true;
          // Repeated cells with a value are that many cells (bounded above).
          for (qint64 k = 0; k < columnRepeat && (row == 0 || column + k < grid.Width()); ++k)
            grid.Put(row, column + k, v);
        }
        // The column moves on by the repeat count for empty cells too, so the cells that follow
        // keep their positions.
        column += columnRepeat;
      }
    } else if (x.isCharacters() && inCell) {
      text += x.text();
      if (text.size() > OpenXmlMaxTextChars) grid.Text(text.size());
    }
  });
  // `found` is set only when a table's name matched, so a sheet name not in the file ends here.
  if (!found) throw SourceError(path, QStringLiteral("the workbook has no sheet \"%1\".").arg(sheetName));
  return grid.Table();
}

void SetOpenXmlUnpackLimit(qint64 bytes) {
  // The new limit applies to every chunk read after this call, including those of a parse already
  // running.
  UnpackLimit = bytes;
}

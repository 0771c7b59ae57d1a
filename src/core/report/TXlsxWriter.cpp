/*
 * Buffers the cells of one sheet at a time and writes the whole workbook as .xlsx through
 * libxlsxwriter, which is loaded on first use. TImpl holds the current sheet's cells and
 * row/column formatting. AddSheet and Save call Flush, which sorts and deduplicates those cells
 * and appends them to a spool file after the sheet's name. The texts and number formats stay in
 * memory for all sheets. Save then reads the sheets back from the spool, newest first, writes them
 * to a temporary file beside the target and renames it. The constructor always starts "Sheet1",
 * and Save succeeds at most once.
 */
#include "core/report/TXlsxWriter.h"

#include "core/report/TLibraryOnDemand.h"
#include "core/report/uSafeWrite.h"

#include <xlsxwriter.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The functions of libxlsxwriter, named as the library names them; opened
// on first use (see TLibraryOnDemand).
struct TLxw {
  decltype(&::workbook_new_opt) workbook_new_opt;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet;
  decltype(&::workbook_add_format) workbook_add_format;
  decltype(&::workbook_close) workbook_close;
  decltype(&::worksheet_write_number) worksheet_write_number;
  decltype(&::worksheet_write_string) worksheet_write_string;
  decltype(&::worksheet_set_row) worksheet_set_row;
  decltype(&::worksheet_set_column) worksheet_set_column;
  decltype(&::format_set_bold) format_set_bold;
  decltype(&::format_set_italic) format_set_italic;
  decltype(&::format_set_font_color) format_set_font_color;
  decltype(&::format_set_bg_color) format_set_bg_color;
  decltype(&::format_set_pattern) format_set_pattern;
  decltype(&::format_set_num_format) format_set_num_format;
  decltype(&::lxw_strerror) lxw_strerror;
};

// Resolves the library and every function by name once, on the first call, and keeps the result in
// a function-local static. Later calls reuse it, so a library that failed to load yields the same
// error text every time and nullptr.
const TLxw* Lxw(QString& error) {
  struct TLoaded {
    TLibraryOnDemand Library;
    TLxw Functions{};
    bool Ok = false;
    TLoaded() {
      TLxw& f = Functions;
      Ok =
          Library.Load(QStringLiteral(ZELVAN_XLSXWRITER_LIBRARY), {{f.workbook_new_opt, "workbook_new_opt"},
                                                                   {f.workbook_add_worksheet, "workbook_add_worksheet"},
                                                                   {f.workbook_add_format, "workbook_add_format"},
                                                                   {f.workbook_close, "workbook_close"},
                                                                   {f.worksheet_write_number, "worksheet_write_number"},
                                                                   {f.worksheet_write_string, "worksheet_write_string"},
                                                                   {f.worksheet_set_row, "worksheet_set_row"},
                                                                   {f.worksheet_set_column, "worksheet_set_column"},
                                                                   {f.format_set_bold, "format_set_bold"},
                                                                   {f.format_set_italic, "format_set_italic"},
                                                                   {f.format_set_font_color, "format_set_font_color"},
                                                                   {f.format_set_bg_color, "format_set_bg_color"},
                                                                   {f.format_set_pattern, "format_set_pattern"},
                                                                   {f.format_set_num_format, "format_set_num_format"},
                                                                   {f.lxw_strerror, "lxw_strerror"}});
    }
  };
  static const TLoaded loaded;
  if (!loaded.Ok) {
    error = loaded.Library.Error();
    return nullptr;
  }
  return &loaded.Functions;
}

// The colours of TXlsColour as the .xls palette shows them.
lxw_color_t Rgb(int colour) {
  // Indexed by a TXlsColour value, so the order of the entries follows the enum's order.
  static constexpr std::array<lxw_color_t, 10> rgb = {0x000000, 0xFFFFFF, 0xFF0000, 0x008000, 0x0000FF,
                                                      0xFFFF00, 0x800000, 0x808000, 0x000080, 0x808080};
  return rgb[static_cast<size_t>(colour)];
}

// A cell's look: bold, italic, font and fill colour (-1 automatic / none).
struct TLook {
  bool Bold = false, Italic = false;
  qint8 Font = -1, Fill = -1;
  // The defaulted comparison lets a TLook key a std::map and be found with == or std::find.
  auto operator<=>(const TLook&) const = default;
};

// Layers one style over a look: only the fields whose Set flag is true change, so a later style
// overrides only what it sets.
TLook Apply(TLook f, const TXlsStyle& s) {
  if (s.SetBold) f.Bold = s.Bold;
  if (s.SetItalic) f.Italic = s.Italic;
  if (s.SetFont) f.Font = static_cast<qint8>(s.Font);
  if (s.SetFill) f.Fill = static_cast<qint8>(s.Fill);
  return f;
}

// Only Flush and Save use these, to write and read back a look in the spool, so both must keep the
// same field order.
QDataStream& operator<<(QDataStream& s, const TLook& l) {
  return s << l.Bold << l.Italic << l.Font << l.Fill;
}
QDataStream& operator>>(QDataStream& s, TLook& l) {
  return s >> l.Bold >> l.Italic >> l.Font >> l.Fill;
}

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

} // namespace

// Derives an Excel number format from a numeric text, or gives an empty string if the text is not
// one. For example, "-12.50" gives "0.00", "7" gives "0", and "3.1E-05" gives "0.0E-00". "12."
// gives "0", and "1e" gives empty.
QString TXlsxWriter::NumberFormatOf(const QString& text) {
  // d[.ddd][E[-]ee], as the value texts write numbers (either decimal point).
  qsizetype i = 0;
  if (i < text.size() && text[i] == QLatin1Char('-')) ++i;
  const qsizetype start = i;
  while (i < text.size() && text[i].isDigit())
    ++i;
  // At least one digit must come before any decimal point; ".5" or "-" is not a number here.
  if (i == start) return QString();
  int decimals = 0;
  if (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
    ++i;
    while (i < text.size() && text[i].isDigit()) {
      ++decimals;
      ++i;
    }
  }
  // The count of digits after the point fixes the count of decimal zeros, so displayed numbers
  // keep the written precision.
  QString format = decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
  if (i == text.size()) return format;
  if (text[i] != QLatin1Char('E') && text[i] != QLatin1Char('e')) return QString();
  ++i;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
  int digits = 0;
  while (i < text.size() && text[i].isDigit()) {
    ++digits;
    ++i;
  }
  // The exponent needs at least one digit and must end the text. Its digit count sets the zeros in
  // the format, so "1e5" gives "0E-0".
  if (digits == 0 || i != text.size()) return QString();
  // "E-" shows the sign of negative exponents only, as the value texts do.
  return format + QStringLiteral("E-") + QString(digits, QLatin1Char('0'));
}

// Holds the workbook-wide tables (texts, number formats, sheet offsets) and the current sheet's
// pending cells, style operations and fit ranges until Flush.
struct TXlsxWriter::TImpl {
  // Spooled as its bytes: plain data, 32 bytes.
  struct TCell {
    qint32 Row = 0, Column = 0;
    quint32 Text = 0;
    quint32 Order = 0; // of setting: a later cell at a place wins
    double Number = 0;
    quint16 Format = 0; // number format: 0 General, else index + 1
    quint16 Length = 0;
    quint8 Kind = 0; // 0 blank, 1 text, 2 number
    quint8 Look = 0; // index into the sheet's looks
  };
  // One FormatRow or FormatColumn call, kept in calling order so that Flush can replay them and a
  // later one wins.
  struct TStyleOp {
    bool IsRow;
    int Index;
    TXlsStyle Style;
  };
  struct TSheet {
    QString Name;
    // Where the sheet's name begins in the spool; Save seeks here to read the sheet back.
    qint64 Offset = 0; // in the spool
  };

  QString path, folder;
  std::vector<QString> texts;
  QHash<QString, quint32> textIndex;
  // Filled lazily by FormatOfText, and grown on demand because texts may be shared after earlier
  // lookups.
  std::vector<qint16> textFormat; // the number format of a shared text, -1 not yet known
  QStringList numberFormats;
  // Maps a format text to its position in numberFormats plus one, the value TCell::Format stores.
  QHash<QString, quint16> numberFormatIndex;
  std::vector<TSheet> sheets;
  std::vector<TCell> cells;
  // Increases with every cell set across all sheets, so in the sort the last-set cell at a place
  // comes last.
  quint32 order = 0;
  std::vector<TStyleOp> styleOps;
  std::vector<std::pair<int, int>> fits;
  std::unique_ptr<QTemporaryFile> spool;
  QDataStream out;
  bool saved = false;

  // Rejects coordinates outside the sheet. The message gives them 1-based, for example (0, 0)
  // reports row 1, column 1. sheets is never empty here because the constructor starts a sheet.
  void Check(int row, int column) const {
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
      throw EXlsError(QStringLiteral("Cell (row %1, column %2) of sheet \"%3\" lies outside the %4 rows and %5 "
                                     "columns of a sheet.")
                          .arg(row + 1)
                          .arg(column + 1)
                          .arg(sheets.back().Name)
                          .arg(Rows)
                          .arg(Columns));
  }

  // A number cell; `format` 0 is General, `length` the width its text takes.
  void AddNumber(int row, int column, double value, quint16 format, quint16 length) {
    Check(row, column);
    TCell c;
    c.Row = row;
    c.Column = column;
    c.Kind = 2;
    c.Number = value;
    c.Format = format;
    c.Length = length;
    c.Order = order++;
    cells.push_back(c);
  }

  // Returns the number format of a shared text, 0 if the text is not numeric, otherwise an index
  // into numberFormats plus one. The result is cached per text, so each text is parsed once.
  quint16 FormatOfText(quint32 index) {
    if (textFormat.size() <= index) textFormat.resize(index + 1, -1);
    if (textFormat[index] < 0) {
      const QString format = NumberFormatOf(texts[index]);
      if (format.isEmpty()) {
        textFormat[index] = 0;
      } else {
        auto known = numberFormatIndex.constFind(format);
        if (known == numberFormatIndex.constEnd()) {
          numberFormats << format;
          // The index is numberFormats.size() after appending, so the first format gets 1, which
          // keeps 0 free for General.
          known = numberFormatIndex.insert(format, static_cast<quint16>(numberFormats.size()));
        }
        textFormat[index] = static_cast<qint16>(*known);
      }
    }
    return static_cast<quint16>(textFormat[index]);
  }

  // The current sheet's cells, sorted and with their looks, to the spool.
  void Flush() {
    // Sorting by row, column, then Order puts all writes to one place together with the latest
    // last. The row-major order is also the order Save must write cells in.
    std::sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) {
      return std::tie(a.Row, a.Column, a.Order) < std::tie(b.Row, b.Column, b.Order);
    });
    size_t kept = 0;
    // Keeps only the last entry of each (row, column) run, i.e. the most recent write. A blank
    // (Kind 0) set last therefore still replaces an earlier value.
    for (size_t i = 0; i < cells.size(); ++i)
      if (i + 1 == cells.size() || cells[i + 1].Row != cells[i].Row || cells[i + 1].Column != cells[i].Column)
        cells[kept++] = cells[i];
    cells.resize(kept);

    // Each row or column touched by a style operation gets one entry, so later lookups can tell
    // formatted rows and columns from plain ones.
    std::map<int, TLook> rowLook, columnLook;
    for (const TStyleOp& op : styleOps)
      (op.IsRow ? rowLook : columnLook)[op.Index] = TLook();
    const auto lookAt = [&](int row, int column) {
      TLook f;
      for (const TStyleOp& op : styleOps)
        if (op.IsRow ? op.Index == row : op.Index == column) f = Apply(f, op.Style);
      return f;
    };
    for (auto& [row, f] : rowLook)
      f = lookAt(row, -1);
    for (auto& [column, f] : columnLook)
      f = lookAt(-1, column);
    // Column widths in characters, from the longest text, as the .xls.
    std::map<int, double> widths;
    // Marks every column named by any FitColumns range; a range with first greater than last marks
    // nothing.
    std::vector<bool> fitted(Columns, false);
    for (const auto& [first, last] : fits)
      for (int c = first; c <= last; ++c)
        fitted[c] = true;
    // The looks of the sheet, the first none.
    std::vector<TLook> looks{TLook()};
    // Caches the look index per (formatted row or -1, formatted column or -1), so lookAt runs once
    // per distinct pair rather than per cell.
    std::map<std::pair<int, int>, quint8> lookOf;
    for (TCell& c : cells) {
      // A row or column that has no style operation is passed as -1, which matches no operation in
      // lookAt.
      const int row = rowLook.count(c.Row) ? c.Row : -1;
      const int column = columnLook.count(c.Column) ? c.Column : -1;
      c.Look = 0;
      if (row >= 0 || column >= 0) {
        auto known = lookOf.find({row, column});
        if (known == lookOf.end()) {
          const TLook look = lookAt(row, column);
          auto same = std::find(looks.begin(), looks.end(), look);
          if (same == looks.end()) {
            // Look indexes are stored in a quint8, so a sheet can have at most 255 distinct looks,
            // including the plain one at index 0.
            if (looks.size() == 255) throw EXlsError(QStringLiteral("Too many cell formats on one sheet."));
            same = looks.insert(looks.end(), look);
          }
          known = lookOf.emplace(std::make_pair(row, column), static_cast<quint8>(same - looks.begin())).first;
        }
        c.Look = known->second;
      }
      if (fitted[c.Column]) {
        // Bold text is taken as 10% wider. For example, a 10-character bold text gives 10 × 1.1 +
        // 2 = 13 characters, and each fitted column keeps the maximum over its cells.
        const double width = c.Length * (looks[c.Look].Bold ? 1.1 : 1.0) + 2;
        widths[c.Column] = std::max(widths[c.Column], width);
      }
    }
    // Sheet record in the spool after the name: the looks, then formatted rows, then formatted
    // columns with their widths, then width-only columns, then the raw cells. Save reads them in
    // exactly this order.
    out << quint32(looks.size());
    for (const TLook& l : looks)
      out << l;
    out << quint32(rowLook.size());
    for (const auto& [row, f] : rowLook)
      out << qint32(row) << f;
    out << quint32(columnLook.size());
    for (const auto& [column, f] : columnLook)
      out << qint32(column) << f << (widths.count(column) ? widths[column] : -1.0);
    // Counts the fitted columns that carry no formatting, which Save sets with a width and no
    // format.
    quint32 onlyWidths = 0;
    for (const auto& [column, width] : widths)
      onlyWidths += columnLook.count(column) ? 0 : 1;
    out << onlyWidths;
    for (const auto& [column, width] : widths)
      if (!columnLook.count(column)) out << qint32(column) << width;
    out << quint64(cells.size());
    // Cells go out as their raw bytes. This relies on TCell being plain data, read back by the
    // same build of the program.
    const qint64 bytes = static_cast<qint64>(cells.size() * sizeof(TCell));
    if (out.writeRawData(reinterpret_cast<const char*>(cells.data()), static_cast<int>(bytes)) != bytes ||
        out.status() != QDataStream::Ok)
      throw EXlsError(QStringLiteral("Cannot write the temporary file \"%1\": %2")
                          .arg(Native(spool->fileName()), spool->errorString()));
    // Releases the memory of the finished sheet and clears its formatting and fit requests, so the
    // next sheet starts empty.
    cells.clear();
    cells.shrink_to_fit();
    styleOps.clear();
    fits.clear();
  }

  void Start(const QString& name) {
    // Records the offset before writing the name, so that seeking to Offset lands on the name Save
    // reads first.
    sheets.push_back({name, spool->pos()});
    out << name;
  }
};

// Fails early if the folder is missing or the target is refused, before any cell is buffered. The
// spool is created in the target folder under a name starting with a dot.
TXlsxWriter::TXlsxWriter(const QString& path) : d_(std::make_unique<TImpl>()) {
  d_->path = QFileInfo(path).absoluteFilePath();
  d_->folder = QFileInfo(d_->path).absolutePath();
  if (!QFileInfo(d_->folder).isDir())
    throw EXlsError(QStringLiteral("The folder \"%1\" does not exist.").arg(Native(d_->folder)));
  if (const QString refusal = WriteRefusal(d_->path); !refusal.isEmpty())
    throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(d_->path), refusal));
  d_->spool = std::make_unique<QTemporaryFile>(d_->folder + QStringLiteral("/.zelvan-xlsx-XXXXXX"));
  if (!d_->spool->open())
    throw EXlsError(QStringLiteral("Cannot create a temporary file in \"%1\": %2")
                        .arg(Native(d_->folder), d_->spool->errorString()));
  d_->out.setDevice(d_->spool.get());
  // A workbook always has at least one sheet, so Check and AddSheet can rely on sheets being
  // non-empty.
  d_->Start(QStringLiteral("Sheet1"));
}

TXlsxWriter::~TXlsxWriter() = default;

void TXlsxWriter::AddSheet(const QString& name) {
  // The default number counts the sheets already present, so with two sheets an unnamed one
  // becomes "Sheet3".
  QString n = name.isEmpty() ? QStringLiteral("Sheet%1").arg(d_->sheets.size() + 1) : name;
  if (n.size() > TXlsWriter::MaxSheetNameChars)
    throw EXlsError(QStringLiteral("The sheet name \"%1\" is longer than %2 characters.")
                        .arg(n)
                        .arg(TXlsWriter::MaxSheetNameChars));
  static const QString forbidden = QStringLiteral("[]:*?/\\");
  for (QChar c : n)
    if (forbidden.contains(c)) throw EXlsError(QStringLiteral("The sheet name \"%1\" holds \"%2\".").arg(n, c));
  // The duplicate test ignores case, so "Data" and "data" collide.
  for (const TImpl::TSheet& s : d_->sheets)
    if (s.Name.compare(n, Qt::CaseInsensitive) == 0)
      throw EXlsError(QStringLiteral("The workbook already has a sheet \"%1\".").arg(n));
  // Flush must come before Start: it writes the previous sheet's cells right after that sheet's
  // name, and only then may the new name follow.
  d_->Flush();
  d_->Start(n);
}

TXlsxWriter::TShared TXlsxWriter::Share(const QString& text) {
  // An empty text gives the default TShared, with Empty set, which later cells treat as blank.
  if (text.isEmpty()) return {};
  if (text.size() > TXlsWriter::MaxCellChars)
    throw EXlsError(QStringLiteral("A text of %1 characters does not fit in a cell (at most %2).")
                        .arg(text.size())
                        .arg(TXlsWriter::MaxCellChars));
  auto known = d_->textIndex.constFind(text);
  if (known == d_->textIndex.constEnd()) {
    known = d_->textIndex.insert(text, static_cast<quint32>(d_->texts.size()));
    d_->texts.push_back(text);
  }
  // The length is known to fit: texts over MaxCellChars were rejected above.
  return {*known, static_cast<std::uint16_t>(text.size()), false};
}

void TXlsxWriter::SetText(int row, int column, const QString& text) {
  SetShared(row, column, Share(text));
}

void TXlsxWriter::SetShared(int row, int column, const TShared& text) {
  d_->Check(row, column);
  TImpl::TCell c;
  c.Row = row;
  c.Column = column;
  // An empty shared text still adds a cell, so it can override an earlier cell at the same place.
  c.Kind = text.Empty ? 0 : 1;
  c.Text = text.Index;
  c.Length = text.Length;
  c.Order = d_->order++;
  d_->cells.push_back(c);
}

void TXlsxWriter::SetNumber(int row, int column, double value) {
  // The width estimate uses up to 15 significant digits; for example 0.1 gives "0.1", length 3.
  d_->AddNumber(row, column, value, 0, static_cast<quint16>(QString::number(value, 'g', 15).size()));
}

void TXlsxWriter::SetValue(int row, int column, double value, const TShared& text) {
  // A value is written as text when there is no text, when it is infinite or NaN, or when its text
  // does not parse as a number. The text then keeps its own spelling.
  if (text.Empty || !std::isfinite(value) || d_->FormatOfText(text.Index) == 0) {
    SetShared(row, column, text); // "*undefined*", "+oo", "NaN"
    return;
  }
  // The second FormatOfText call hits the cache filled by the first. The text's length is used for
  // column fitting.
  d_->AddNumber(row, column, value, d_->FormatOfText(text.Index), text.Length);
}

void TXlsxWriter::FormatRow(int row, const TXlsStyle& style) {
  // Only the row is validated; column 0 always passes.
  d_->Check(row, 0);
  d_->styleOps.push_back({true, row, style});
}

void TXlsxWriter::FormatColumn(int column, const TXlsStyle& style) {
  d_->Check(0, column);
  d_->styleOps.push_back({false, column, style});
}

void TXlsxWriter::FitColumns(int first, int last) {
  // Both ends are validated, but first may exceed last, which then fits nothing.
  d_->Check(0, first);
  d_->Check(0, last);
  d_->fits.emplace_back(first, last);
}

void TXlsxWriter::Save() {
  TImpl& d = *d_;
  // Once saved, the spool has been consumed, so another Save is refused rather than writing again.
  if (d.saved) throw EXlsError(QStringLiteral("The workbook was already saved."));
  // The current sheet is still in memory until this Flush. flush() then makes sure the spooled
  // bytes can be read back through the file.
  d.Flush();
  if (!d.spool->flush())
    throw EXlsError(QStringLiteral("Cannot write the temporary file \"%1\": %2")
                        .arg(Native(d.spool->fileName()), d.spool->errorString()));
  // Asked again: the target may have changed while the sheets were written.
  if (const QString refusal = WriteRefusal(d.path); !refusal.isEmpty())
    throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(d.path), refusal));
  // Loading the library only here means a missing library fails Save and not the building of the
  // sheets.
  QString unavailable;
  const TLxw* lxw = Lxw(unavailable);
  if (!lxw) throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(d.path), unavailable));

  // Written under a temporary name beside the target, renamed at the end.
  QTemporaryFile part(d.folder + QStringLiteral("/.zelvan-xlsx-part-XXXXXX"));
  if (!part.open()) throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(d.path), part.errorString()));
  // Only the unique name is needed; the file is closed so that libxlsxwriter can create it.
  part.close();
  QByteArray tmpdir = QFile::encodeName(d.folder);
  lxw_workbook_options options{};
  // In constant-memory mode libxlsxwriter takes cells row by row in increasing order, which the
  // sorted spool and rowsUpTo provide. Its own temporary files go into the target folder.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = tmpdir.data();
  lxw_workbook* book = lxw->workbook_new_opt(QFile::encodeName(part.fileName()).constData(), &options);
  if (!book)
    throw EXlsError(QStringLiteral("Cannot write \"%1\": the workbook cannot be created.").arg(Native(d.path)));

  // Formats are created once per distinct (look, number format) pair and reused across all sheets
  // of the book.
  std::map<std::pair<TLook, quint16>, lxw_format*> formats;
  const auto formatOf = [&](const TLook& look, quint16 number) -> lxw_format* {
    // A plain look with General format needs no format object; nullptr gives the library's
    // default.
    if (look == TLook() && number == 0) return nullptr;
    auto known = formats.find({look, number});
    if (known != formats.end()) return known->second;
    lxw_format* f = lxw->workbook_add_format(book);
    if (look.Bold) lxw->format_set_bold(f);
    if (look.Italic) lxw->format_set_italic(f);
    if (look.Font >= 0) lxw->format_set_font_color(f, Rgb(look.Font));
    if (look.Fill >= 0) {
      lxw->format_set_pattern(f, LXW_PATTERN_SOLID);
      lxw->format_set_bg_color(f, Rgb(look.Fill));
    }
    if (number > 0) lxw->format_set_num_format(f, d.numberFormats[number - 1].toUtf8().constData());
    formats.emplace(std::make_pair(look, number), f);
    return f;
  };

  QDataStream in(d.spool.get());
  QString failure;
  // Iterating from the last sheet added writes it first, so each added sheet comes before the one
  // added earlier. A failure stops the loop.
  for (auto s = d.sheets.rbegin(); s != d.sheets.rend() && failure.isEmpty(); ++s) {
    if (!d.spool->seek(s->Offset)) {
      failure = d.spool->errorString();
      break;
    }
    QString name;
    in >> name;
    lxw_worksheet* sheet = lxw->workbook_add_worksheet(book, name.toUtf8().constData());
    if (!sheet) {
      failure = QStringLiteral("sheet \"%1\" cannot be added").arg(name);
      break;
    }
    quint32 n = 0;
    in >> n;
    std::vector<TLook> looks(n);
    for (TLook& l : looks)
      in >> l;
    std::map<int, TLook> rowLook;
    in >> n;
    for (quint32 i = 0; i < n; ++i) {
      qint32 row;
      TLook look;
      in >> row >> look;
      rowLook[row] = look;
    }
    in >> n;
    for (quint32 i = 0; i < n; ++i) {
      qint32 column;
      TLook look;
      double width;
      in >> column >> look >> width;
      // Formatted columns are always set, with the fitted width or, where none was fitted, the
      // library's default width.
      lxw->worksheet_set_column(sheet, column, column, width >= 0 ? width : LXW_DEF_COL_WIDTH, formatOf(look, 0));
    }
    in >> n;
    for (quint32 i = 0; i < n; ++i) {
      qint32 column;
      double width;
      in >> column >> width;
      // Width-only columns get no format, so their cells keep the default look.
      lxw->worksheet_set_column(sheet, column, column, width, nullptr);
    }
    quint64 count = 0;
    in >> count;
    auto nextLook = rowLook.begin();
    // Row formats must be emitted before the first cell of a later row. This is called before each
    // cell and once more after the sheet's last cell.
    const auto rowsUpTo = [&](int row) { // formatted rows before and at `row`, in order
      for (; nextLook != rowLook.end() && nextLook->first <= row; ++nextLook)
        lxw->worksheet_set_row(sheet, nextLook->first, LXW_DEF_ROW_HEIGHT, formatOf(nextLook->second, 0));
    };
    std::vector<TImpl::TCell> chunk;
    // The last format asked for: neighbouring cells mostly share theirs.
    std::pair<TLook, quint16> lastKey{TLook(), 0};
    lxw_format* last = nullptr;
    for (quint64 done = 0; done < count && failure.isEmpty();) {
      // Reads at most 65,536 cells at a time, so a large sheet is never held in memory at once.
      chunk.resize(static_cast<size_t>(std::min<quint64>(count - done, 1 << 16)));
      const int bytes = static_cast<int>(chunk.size() * sizeof(TImpl::TCell));
      if (in.readRawData(reinterpret_cast<char*>(chunk.data()), bytes) != bytes) {
        failure = QStringLiteral("the temporary file cannot be read");
        break;
      }
      done += chunk.size();
      for (const TImpl::TCell& c : chunk) {
        // A look index outside the sheet's looks means the spool did not read back as written, and
        // the save stops.
        if (c.Look >= looks.size()) {
          failure = QStringLiteral("the temporary file cannot be read");
          break;
        }
        rowsUpTo(c.Row);
        // Text and blank cells get only the look, while number cells also carry their number
        // format. Blank cells are never written, though they still advance rowsUpTo.
        const std::pair<TLook, quint16> key{looks[c.Look], c.Kind == 2 ? c.Format : quint16(0)};
        if (key != lastKey) {
          lastKey = key;
          last = formatOf(key.first, key.second);
        }
        lxw_error e = LXW_NO_ERROR;
        if (c.Kind == 2)
          e = lxw->worksheet_write_number(sheet, c.Row, static_cast<lxw_col_t>(c.Column), c.Number, last);
        else if (c.Kind == 1)
          e = lxw->worksheet_write_string(sheet, c.Row, static_cast<lxw_col_t>(c.Column),
                                          d.texts[c.Text].toUtf8().constData(), last);
        if (e != LXW_NO_ERROR) {
          failure = QString::fromUtf8(lxw->lxw_strerror(e));
          break;
        }
      }
    }
    // Emits any formatted rows after the last cell, or all of them on a sheet with no cells.
    rowsUpTo(Rows);
  }
  // The book is closed even after a failure, so the library releases it. A close error counts only
  // when nothing failed before.
  const lxw_error closed = lxw->workbook_close(book);
  if (failure.isEmpty() && closed != LXW_NO_ERROR) failure = QString::fromUtf8(lxw->lxw_strerror(closed));
  // The rename happens only if everything succeeded. On failure, the QTemporaryFile removes the
  // part file when it goes out of scope and the target stays untouched.
  if (failure.isEmpty() &&
      std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(d.path).constData()) != 0)
    failure = QString::fromLocal8Bit(std::strerror(errno));
  if (!failure.isEmpty()) throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(Native(d.path), failure));
  // Keeps QTemporaryFile from removing the file under the name it was created with, now that the
  // workbook has been renamed to the target.
  part.setAutoRemove(false);
  d.saved = true;
}

bool IsXlsxName(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

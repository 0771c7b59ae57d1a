// glib's headers use names Qt defines as macros: they come first.
#include "core/report/uGsfLibrary.h"

#include "core/report/TXlsWriter.h"

#include "core/report/uSafeWrite.h"

#include "core/report/uBiffRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

// Cell records are copied byte for byte from host integers and doubles, and 16-bit text from
// QString's storage, which matches the file's little-endian layout only on a little-endian host.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are copied from memory as little-endian");

namespace {

using namespace Biff;

// Indexes of the colours in the default palette.
std::uint16_t PaletteIndex(TXlsColour c) {
  // Indexed by the order of the TXlsColour enumerators, so that order and this table must change
  // together; the result goes into font and fill records.
  static constexpr std::array<std::uint16_t, 10> index = {8, 9, 10, 17, 12, 13, 16, 19, 18, 23};
  return index[static_cast<int>(c)];
}

// Little-endian record bytes.
class TBytes {
 public:
  // The bytes written so far; U16, U32 and F64 append the low byte first, so U16(0x1234) adds 0x34
  // and then 0x12.
  QByteArray Data;
  void U8(std::uint8_t v) { Data.append(static_cast<char>(v)); }
  void U16(std::uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // A double goes out as its eight IEEE bytes, the low 32-bit word first, which is the
  // little-endian layout.
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  // The BOF of a substream: 0x0005 the workbook globals, 0x0010 a worksheet.
  void BOF(std::uint16_t substream) {
    // Built in its own buffer so that Record can put the body's length in front of it.
    TBytes bof;
    bof.U16(Version8);
    bof.U16(substream);
    bof.U16(0x0DBB);
    bof.U16(0x07CC);
    bof.U32(0);
    bof.U32(6);
    Record(rtBOF, bof);
  }
  // A record is its type, its body length as a 16-bit field, then the body, so a body must stay
  // within what 16 bits can count.
  void Record(std::uint16_t type, const TBytes& body) {
    U16(type);
    U16(static_cast<std::uint16_t>(body.Data.size()));
    Data.append(body.Data);
  }
};

// When every character is below 0x100, each fits in one byte and the text can be stored 8-bit; an
// empty text counts as compressible.
bool IsCompressible(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// A short text with its 8-bit length (sheet and font names).
void ShortString(TBytes& b, const QString& s) {
  const bool compressed = IsCompressible(s);
  b.U8(static_cast<std::uint8_t>(s.size()));
  b.U8(compressed ? 0 : 1);
  for (QChar c : s)
    compressed ? b.U8(static_cast<std::uint8_t>(c.unicode())) : b.U16(c.unicode());
}

// A resolved cell format: what the font and the fill end up as.
struct TFormat {
  bool Bold = false, Italic = false;
  std::int8_t Font = -1, Fill = -1; // colour, -1 automatic / none
  // The ordering lets a TFormat be a key of the xfs map.
  auto operator<=>(const TFormat&) const = default;
};

// Only the fields a style marks as set change, and the others keep what earlier styles gave, so
// applying styles in call order lets later ones win field by field.
TFormat Apply(TFormat f, const TXlsStyle& s) {
  if (s.SetBold) f.Bold = s.Bold;
  if (s.SetItalic) f.Italic = s.Italic;
  if (s.SetFont) f.Font = static_cast<std::int8_t>(s.Font);
  if (s.SetFill) f.Fill = static_cast<std::int8_t>(s.Fill);
  return f;
}

// The bytes of a spool file, written through a buffer.
class TSpool {
 public:
  // The spool lives in the target's folder; QTemporaryFile fills the X's with a unique name and by
  // default deletes the file when the spool is destroyed.
  explicit TSpool(const QString& folder) : file_(folder + QStringLiteral("/.zelvan-xls-XXXXXX")) {
    if (!file_.open())
      throw EXlsError(QStringLiteral("Cannot create a temporary file in \"%1\": %2")
                          .arg(QDir::toNativeSeparators(folder), file_.errorString()));
  }
  // Size counts buffered bytes too, so it always gives the offset the next byte will have in the
  // file; the buffer goes to disk once it holds 1 MiB.
  void Write(const QByteArray& bytes) {
    buffer_.append(bytes);
    size_ += bytes.size();
    if (buffer_.size() >= (1 << 20)) Flush();
  }
  // Each flush pushes the bytes through to the file, so that Save's later seek, overwrite and
  // reads see them; a short write throws EXlsError.
  void Flush() {
    if (buffer_.isEmpty()) return;
    if (file_.write(buffer_) != buffer_.size() || !file_.flush())
      throw EXlsError(QStringLiteral("Cannot write the temporary file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
    buffer_.clear();
  }
  qint64 Size() const { return size_; }
  QTemporaryFile& File() { return file_; }

 private:
  QTemporaryFile file_;
  QByteArray buffer_;
  qint64 size_ = 0;
};

} // namespace

// The state of one workbook being written: workbook-wide formats and fonts, the shared-string
// table spooled to one temporary file, finished sheets spooled to another, and the cells and
// styles of the current sheet held in memory until FlushSheet.
struct TXlsWriter::TImpl {
  QString path;
  QString folder;

  // Workbook-wide.
  std::map<TFormat, int> xfs;  // cell formats, by XF index from 16
  std::vector<TFormat> xfList; // in index order from 16
  // Each distinct (bold, italic, colour) maps to its position in fontList, which decides its font
  // index in Globals.
  std::map<std::tuple<bool, bool, int>, int> fonts;
  std::vector<std::tuple<bool, bool, int>> fontList; // the fonts after the four default ones
  struct TSheet {
    QString name;
    // Globals adds the globals' size to this to get the sheet's offset in the stream.
    qint64 offset = 0; // of its BOF in the sheets' spool
  };
  std::vector<TSheet> sheets; // in the order they were added

  // Shared strings: the records go to a spool as texts come.
  std::unique_ptr<TSpool> sst;
  // From the constructor on, the first record begins with 8 placeholder bytes for the counts,
  // which Save overwrites in the spool.
  QByteArray sstRecord; // the record being filled, without its header
  bool sstFirstRecord = true;
  std::uint32_t sstCount = 0;
  QHash<QString, TShared> sstIndex; // texts shared by SetText, up to a limit
  struct TBucket {
    qint64 Position;        // of the string in the SST spool
    std::uint16_t InRecord; // offset from the start of its record
  };
  std::vector<TBucket> buckets; // every bucketSize-th string
  // Strings per bucket; AddStringToSST doubles it whenever the bucket list reaches 128.
  std::uint32_t bucketSize = 8;

  // The current sheet.
  struct TCell {
    // Length is the character count of the cell's text, or of the number written with 15
    // significant digits; FlushSheet uses it only for column widths.
    std::uint16_t Row;
    std::uint8_t Column;
    std::uint8_t Kind; // 0 blank, 1 shared text, 2 number
    std::uint16_t Length;
    std::uint32_t Order;
    // Text holds the string's SST index for a shared text, and Number holds the value for a
    // number.
    union {
      std::uint32_t Text;
      double Number;
    };
  };
  std::vector<TCell> cells;
  std::uint32_t order = 0;
  // Row and column styles are kept in call order and resolved only in FlushSheet, where later ones
  // override earlier ones field by field.
  struct TStyleOp {
    bool IsRow;
    int Index;
    TXlsStyle Style;
  };
  std::vector<TStyleOp> styleOps;
  // Column ranges to fit, both ends inclusive.
  std::vector<std::pair<int, int>> fits;
  std::unique_ptr<TSpool> sheetSpool;
  // Set only once Save has written the whole file.
  bool saved = false;

  void StartSheet(const QString& name);
  // `active`: the sheet added last, the first tab, which opens selected.
  void FlushSheet(bool active);
  int XFOf(const TFormat& f);
  void AddStringToSST(const QString& text);
  void FlushSSTRecord();
  void CheckCell(int row, int column) const;
  // The globals before and after the shared strings, which come from their
  // spool in between.
  struct TGlobals {
    QByteArray Head, Tail;
  };
  TGlobals Globals(qint64 sstSize) const;
};

// The path is made absolute, and the folder must exist and WriteRefusal must raise no objection
// before anything is spooled. Both spools go in that folder, and the first sheet is started as
// "Sheet1" without any AddSheet call.
TXlsWriter::TXlsWriter(const QString& path) : d_(std::make_unique<TImpl>()) {
  d_->path = QFileInfo(path).absoluteFilePath();
  d_->folder = QFileInfo(d_->path).absolutePath();
  if (!QFileInfo(d_->folder).isDir())
    throw EXlsError(QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(d_->folder)));
  if (const QString refusal = WriteRefusal(d_->path); !refusal.isEmpty())
    throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(d_->path), refusal));
  d_->sheetSpool = std::make_unique<TSpool>(d_->folder);
  d_->sst = std::make_unique<TSpool>(d_->folder);
  d_->sstRecord.reserve(MaxRecordData);
  // The first SST record's body starts with the total and the unique string counts; Save
  // overwrites these 8 bytes at offset 4 of the spool, just past the record header.
  d_->sstRecord.append(QByteArray(8, '\0')); // the counts, filled in at the end
  d_->StartSheet(QStringLiteral("Sheet1"));
}

TXlsWriter::~TXlsWriter() = default;

int TXlsWriter::SheetCount() const {
  return static_cast<int>(d_->sheets.size());
}

// Validates the name before touching the current sheet, so a refused name leaves the workbook as
// it was. It then flushes the current sheet as not active and starts a new one. With only the
// first sheet present, an empty name gives "Sheet2".
void TXlsWriter::AddSheet(const QString& name) {
  QString n = name.isEmpty() ? QStringLiteral("Sheet%1").arg(d_->sheets.size() + 1) : name;
  if (n.size() > MaxSheetNameChars)
    throw EXlsError(
        QStringLiteral("The sheet name \"%1\" is longer than %2 characters.").arg(n).arg(MaxSheetNameChars));
  static const QString forbidden = QStringLiteral("[]:*?/\\");
  for (QChar c : n)
    if (forbidden.contains(c))
      throw EXlsError(QStringLiteral("The sheet name \"%1\" holds \"%2\"; a sheet name cannot hold any of %3.")
                          .arg(n, c, forbidden));
  for (const auto& s : d_->sheets)
    if (s.name.compare(n, Qt::CaseInsensitive) == 0)
      throw EXlsError(QStringLiteral("The workbook already has a sheet named \"%1\".").arg(n));
  d_->FlushSheet(false);
  d_->StartSheet(n);
}

// The spool's size at this point is where FlushSheet will write this sheet's BOF.
void TXlsWriter::TImpl::StartSheet(const QString& name) {
  sheets.push_back({name, sheetSpool->Size()});
  cells.clear();
  styleOps.clear();
  fits.clear();
  order = 0;
}

// Rows and columns are counted from 0; the message shows them counted from 1.
void TXlsWriter::TImpl::CheckCell(int row, int column) const {
  if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
    throw EXlsError(QStringLiteral("Cell (row %1, column %2) of sheet \"%3\" lies outside the %4 rows and %5 "
                                   "columns of a sheet.")
                        .arg(row + 1)
                        .arg(column + 1)
                        .arg(sheets.back().name)
                        .arg(MaxRows)
                        .arg(MaxColumns));
}

// The table's first record is SST and every later one is CONTINUE. The header carries the body's
// length, and the buffer is then emptied for the next record.
void TXlsWriter::TImpl::FlushSSTRecord() {
  TBytes b;
  b.U16(sstFirstRecord ? rtSST : rtContinue);
  b.U16(static_cast<std::uint16_t>(sstRecord.size()));
  sst->Write(b.Data);
  sst->Write(sstRecord);
  sstRecord.resize(0); // keeps the buffer
  sstFirstRecord = false;
}

// Appends one string: its 3-byte header (16-bit length, then the flag) and its characters, split
// over CONTINUE records when the current record fills. Every bucketSize-th string also gets a
// bucket for the index, recording its position in the spool and its offset in its record; both
// count the 4-byte header the current record has not yet received.
void TXlsWriter::TImpl::AddStringToSST(const QString& text) {
  const bool compressed = IsCompressible(text);
  const int charSize = compressed ? 1 : 2;
  // The length and flags, and at least one character, start in one record.
  if (sstRecord.size() + 3 + charSize > MaxRecordData) FlushSSTRecord();
  if (sstCount % bucketSize == 0) {
    // With 8 strings per bucket and 128 buckets full, string 1024 keeps buckets 0, 2, ..., 126
    // (strings 0, 16, ..., 1008) and switches to 16 strings per bucket; since 1024 is a multiple
    // of 16, it gets the 65th bucket.
    if (buckets.size() == 128) {
      // Too many buckets for the index record: twice as many strings each.
      std::vector<TBucket> kept;
      for (size_t i = 0; i < buckets.size(); i += 2)
        kept.push_back(buckets[i]);
      buckets.swap(kept);
      bucketSize *= 2;
    }
    // Checked again, because after doubling the size the current count may no longer be a multiple
    // of it.
    if (sstCount % bucketSize == 0)
      buckets.push_back({sst->Size() + 4 + sstRecord.size(), static_cast<std::uint16_t>(4 + sstRecord.size())});
  }
  ++sstCount;
  TBytes head;
  head.U16(static_cast<std::uint16_t>(text.size()));
  head.U8(compressed ? 0 : 1);
  sstRecord.append(head.Data);
  int at = 0;
  while (true) {
    // room counts the whole characters left in the current record: with 10 bytes free and 16-bit
    // characters, 5 characters go here and the rest continue in the next record.
    const int room = (MaxRecordData - sstRecord.size()) / charSize;
    const int n = std::min<int>(room, text.size() - at);
    const qsizetype start = sstRecord.size();
    sstRecord.resize(start + qsizetype(n) * charSize);
    char* out = sstRecord.data() + start;
    // The QString's UTF-16 storage is read directly; compressed text keeps only the low byte,
    // which holds the whole character.
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData()) + at;
    if (compressed) {
      for (int i = 0; i < n; ++i)
        out[i] = static_cast<char>(in[i]);
    } else {
      std::memcpy(out, in, size_t(n) * 2); // UTF-16LE, as the host
    }
    at += n;
    if (at >= text.size()) break;
    // The rest goes on in a CONTINUE record that starts with the flags again.
    FlushSSTRecord();
    sstRecord.append(static_cast<char>(compressed ? 0 : 1));
  }
}

// Every call adds a new entry to the table, even for a text already shared; only SetText looks for
// an earlier one. An empty text gives a default TShared without touching the table.
TXlsWriter::TShared TXlsWriter::Share(const QString& text) {
  if (text.isEmpty()) return {};
  if (text.size() > MaxCellChars)
    throw EXlsError(QStringLiteral("A text of %1 characters does not fit in a cell (at most %2).")
                        .arg(text.size())
                        .arg(MaxCellChars));
  // Taken before AddStringToSST raises the count, so the index is the string's 0-based position in
  // the table.
  const TShared shared{d_->sstCount, static_cast<std::uint16_t>(text.size()), false};
  d_->AddStringToSST(text);
  return shared;
}

void TXlsWriter::SetText(int row, int column, const QString& text) {
  d_->CheckCell(row, column);
  if (text.isEmpty()) {
    SetShared(row, column, {});
    return;
  }
  // Texts repeat (labels, units, names): each is kept once, up to a bound on
  // the memory the index takes.
  auto known = d_->sstIndex.constFind(text);
  TShared shared;
  if (known != d_->sstIndex.constEnd()) {
    shared = *known;
  } else {
    shared = Share(text);
    if (d_->sstIndex.size() < 200000) d_->sstIndex.insert(text, shared);
  }
  SetShared(row, column, shared);
}

// Cells are only queued here. They are sorted and written in FlushSheet, where a later cell at the
// same place replaces an earlier one.
void TXlsWriter::SetShared(int row, int column, const TShared& text) {
  d_->CheckCell(row, column);
  TImpl::TCell cell{};
  cell.Row = static_cast<std::uint16_t>(row);
  cell.Column = static_cast<std::uint8_t>(column);
  cell.Kind = text.Empty ? 0 : 1;
  cell.Length = text.Length;
  cell.Order = d_->order++;
  cell.Text = text.Index;
  d_->cells.push_back(cell);
}

void TXlsWriter::SetNumber(int row, int column, double value) {
  d_->CheckCell(row, column);
  TImpl::TCell cell{};
  cell.Row = static_cast<std::uint16_t>(row);
  cell.Column = static_cast<std::uint8_t>(column);
  cell.Kind = 2;
  // The width estimate uses the number's 15-digit text, so 0.5 counts as 3 characters.
  cell.Length = static_cast<std::uint16_t>(QString::number(value, 'g', 15).size());
  cell.Order = d_->order++;
  cell.Number = value;
  d_->cells.push_back(cell);
}

// Passing column 0 makes CheckCell validate only the row.
void TXlsWriter::FormatRow(int row, const TXlsStyle& style) {
  d_->CheckCell(row, 0);
  d_->styleOps.push_back({true, row, style});
}

void TXlsWriter::FormatColumn(int column, const TXlsStyle& style) {
  d_->CheckCell(0, column);
  d_->styleOps.push_back({false, column, style});
}

void TXlsWriter::FitColumns(int first, int last) {
  d_->CheckCell(0, first);
  d_->CheckCell(0, last);
  d_->fits.emplace_back(first, last);
}

// The all-default format is the fixed XF 15. Any other format gets the next index from 16 on first
// use, and its font is registered once for Globals to write; past index 4000 it throws.
int TXlsWriter::TImpl::XFOf(const TFormat& f) {
  if (f == TFormat()) return 15; // the default cell format
  auto found = xfs.find(f);
  if (found != xfs.end()) return found->second;
  const int index = 16 + static_cast<int>(xfList.size());
  if (index > 4000) throw EXlsError(QStringLiteral("Too many cell formats in one workbook."));
  xfs.emplace(f, index);
  xfList.push_back(f);
  const auto font = std::make_tuple(f.Bold, f.Italic, int(f.Font));
  if (!fonts.count(font)) {
    fonts.emplace(font, static_cast<int>(fontList.size()));
    fontList.push_back(font);
  }
  return index;
}

// Sorts the current sheet's cells and writes the sheet to the sheets' spool: BOF, default width,
// COLINFO, DIMENSIONS, rows in blocks with their cells, then WINDOW2 and EOF. Afterwards it frees
// the cells.
void TXlsWriter::TImpl::FlushSheet(bool active) {
  // In order of row and column; a later cell at a place replaces the earlier
  // one. Cells come case by case (column by column): a stable bucketing by
  // row, then an insertion sort of each row, which is nearly in order already.
  int rowCount = 0;
  for (const TCell& c : cells)
    rowCount = std::max(rowCount, c.Row + 1);
  // This is a counting sort by row, where rowStart[r] ends up as the first slot of row r. Rows 2,
  // 0, 2 give counts [0, 1, 0, 2] and prefix sums [0, 1, 1, 3], so the row-0 cell goes to slot 0
  // and the two row-2 cells to slots 1 and 2 in arrival order.
  std::vector<std::uint32_t> rowStart(rowCount + 1, 0);
  for (const TCell& c : cells)
    ++rowStart[c.Row + 1];
  for (int r = 0; r < rowCount; ++r)
    rowStart[r + 1] += rowStart[r];
  {
    std::vector<TCell> sorted(cells.size());
    std::vector<std::uint32_t> next(rowStart.begin(), rowStart.end() - 1);
    for (const TCell& c : cells)
      sorted[next[c.Row]++] = c;
    for (int r = 0; r < rowCount; ++r) {
      TCell* first = sorted.data() + rowStart[r];
      TCell* last = sorted.data() + rowStart[r + 1];
      // The strict comparison keeps cells in the same column in arrival order, so the last one of
      // each run is the latest write.
      for (TCell* i = first + 1; i < last; ++i)
        for (TCell* j = i; j > first && j[-1].Column > j->Column; --j)
          std::swap(j[-1], *j);
    }
    cells.clear();
    // Keeps only the last cell of each run at one place.
    for (size_t i = 0; i < sorted.size(); ++i)
      if (i + 1 == sorted.size() || sorted[i + 1].Row != sorted[i].Row || sorted[i + 1].Column != sorted[i].Column)
        cells.push_back(sorted[i]);
  }

  // The keys are the formatted rows and columns; their values, reset here, are filled below with
  // each one's combined style.
  std::map<int, TFormat> rowFormat, columnFormat;
  for (const TStyleOp& op : styleOps)
    (op.IsRow ? rowFormat : columnFormat)[op.Index] = TFormat();
  // Applies, in call order, every style op that names the row or the column; passing -1 leaves
  // that side out. A cell in both a formatted row and a formatted column therefore gets the styles
  // of both, interleaved by call order.
  const auto formatAt = [&](int row, int column) {
    TFormat f;
    for (const TStyleOp& op : styleOps)
      if (op.IsRow ? op.Index == row : op.Index == column) f = Apply(f, op.Style);
    return f;
  };
  for (auto& [row, f] : rowFormat)
    f = formatAt(row, -1);
  for (auto& [column, f] : columnFormat)
    f = formatAt(-1, column);

  // Column widths, in 1/256 of a character, from the longest text.
  std::array<int, MaxColumns> widest{};
  std::array<bool, MaxColumns> fitted{};
  // A column is fitted when any FitColumns range covers it.
  for (const auto& [first, last] : fits)
    for (int c = first; c <= last; ++c)
      fitted[c] = true;

  TBytes b;
  {
    b.BOF(0x0010);
    TBytes w;
    w.U16(8);
    b.Record(rtDefColWidth, w);
  }
  // Cells, with their formats resolved; the widths need every cell first.
  // Most cells lie in no formatted row or column.
  std::vector<std::uint16_t> xf(cells.size());
  // Formats are cached by the pair (formatted row or -1, formatted column or -1), so formatAt and
  // XFOf run once per pair rather than once per cell.
  std::map<std::pair<int, int>, std::pair<std::uint16_t, bool>> formatOf; // by formatted row and column
  for (size_t i = 0; i < cells.size(); ++i) {
    const TCell& c = cells[i];
    const int row = rowFormat.count(c.Row) ? c.Row : -1;
    const int column = columnFormat.count(c.Column) ? c.Column : -1;
    bool bold = false;
    if (row < 0 && column < 0) {
      xf[i] = 15;
    } else {
      auto known = formatOf.find({row, column});
      if (known == formatOf.end()) {
        const TFormat f = formatAt(row, column);
        known = formatOf.emplace(std::make_pair(row, column), std::make_pair(XFOf(f), f.Bold)).first;
      }
      xf[i] = known->second.first;
      bold = known->second.second;
    }
    // Width is counted in 1/256 of a character: 256 per character, or 282 when bold, plus 512. A
    // 10-character bold text gives 2820 + 512 = 3332.
    const int width = (c.Length * (bold ? 282 : 256)) + 512;
    widest[c.Column] = std::max(widest[c.Column], width);
  }
  // A COLINFO record is written only for a formatted column or for a fitted one with content. A
  // fitted width is capped at 255 characters, other columns get the fixed width, and a formatted
  // column carries its XF.
  for (int c = 0; c < MaxColumns; ++c) {
    const bool formatted = columnFormat.count(c) > 0;
    if (!formatted && !(fitted[c] && widest[c] > 0)) continue;
    TBytes info;
    info.U16(static_cast<std::uint16_t>(c));
    info.U16(static_cast<std::uint16_t>(c));
    info.U16(static_cast<std::uint16_t>(fitted[c] && widest[c] > 0 ? std::min(widest[c], 255 * 256) : 8 * 256 + 182));
    info.U16(static_cast<std::uint16_t>(formatted ? XFOf(columnFormat[c]) : 15));
    info.U16(0);
    info.U16(0);
    b.Record(rtColInfo, info);
  }
  {
    // One past the last used row and column; an empty sheet gives 0 and 0.
    int lastRow = -1, lastColumn = -1;
    for (const TCell& c : cells) {
      lastRow = std::max<int>(lastRow, c.Row);
      lastColumn = std::max<int>(lastColumn, c.Column);
    }
    TBytes dim;
    dim.U32(0);
    dim.U32(static_cast<std::uint32_t>(lastRow + 1));
    dim.U16(0);
    dim.U16(static_cast<std::uint16_t>(lastColumn + 1));
    dim.U16(0);
    b.Record(rtDimensions, dim);
  }
  // Rows in blocks of 32: the row records, then the cells of those rows.
  std::vector<int> rows;
  for (const TCell& c : cells)
    if (rows.empty() || rows.back() != c.Row) rows.push_back(c.Row);
  // Formatted rows get a ROW record even without cells, so that it can carry their format.
  for (const auto& [row, f] : rowFormat)
    rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  size_t cell = 0;
  // scan runs ahead through the block's rows to find each row's first and one-past-last column for
  // its ROW record; cell then writes the cell records of every row up to the block's last. A row
  // without cells gets 0 and 0.
  for (size_t blockStart = 0; blockStart < rows.size(); blockStart += 32) {
    const size_t blockEnd = std::min(rows.size(), blockStart + 32);
    size_t scan = cell;
    for (size_t r = blockStart; r < blockEnd; ++r) {
      const int row = rows[r];
      int first = 0, last = 0;
      bool any = false;
      while (scan < cells.size() && cells[scan].Row == row) {
        if (!any) first = cells[scan].Column;
        last = cells[scan].Column + 1;
        any = true;
        ++scan;
      }
      TBytes rec;
      rec.U16(static_cast<std::uint16_t>(row));
      rec.U16(static_cast<std::uint16_t>(first));
      rec.U16(static_cast<std::uint16_t>(last));
      rec.U16(0x00FF);
      rec.U16(0);
      rec.U16(0);
      const auto formatted = rowFormat.find(row);
      rec.U16(formatted != rowFormat.end() ? 0x0180 : 0x0100);
      // A formatted row's record carries its XF; the others carry the default 15.
      rec.U16(static_cast<std::uint16_t>(formatted != rowFormat.end() ? XFOf(formatted->second) : 15));
      b.Record(rtRow, rec);
    }
    const int lastRowOfBlock = rows[blockEnd - 1];
    for (; cell < cells.size() && cells[cell].Row <= lastRowOfBlock; ++cell) {
      const TCell& c = cells[cell];
      // A blank with the default format adds nothing, so it is left out; a blank in a formatted
      // row or column is written so that it shows the format.
      if (c.Kind == 0 && xf[cell] == 15) continue;
      // The cell records are most of the file: written without a buffer each.
      char rec[4 + 14];
      const std::uint16_t type = c.Kind == 1 ? rtLabelSST : c.Kind == 2 ? rtNumber : rtBlank;
      const std::uint16_t size = c.Kind == 1 ? 10 : c.Kind == 2 ? 14 : 6;
      // The header plus the row, column and XF fields are five 16-bit words, copied as
      // little-endian. The SST index or the double follows at byte 10, so the bodies are 10, 14
      // and 6 bytes long.
      const std::uint16_t head[5] = {type, size, c.Row, c.Column, xf[cell]};
      std::memcpy(rec, head, sizeof head);
      if (c.Kind == 1) std::memcpy(rec + 10, &c.Text, 4);
      if (c.Kind == 2) std::memcpy(rec + 10, &c.Number, 8);
      b.Data.append(rec, 4 + size);
    }
    // After a block, a buffer past 1 MiB goes to the spool, which bounds memory for large sheets.
    if (b.Data.size() >= (1 << 20)) {
      sheetSpool->Write(b.Data);
      b.Data.clear();
    }
  }
  {
    TBytes w;
    // Only the sheet that Save flushes gets the extra bits that make it open selected.
    w.U16(active ? 0x06B6 : 0x00B6);
    w.U16(0);
    w.U16(0);
    w.U16(0x40);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    b.Record(rtWindow2, w);
    b.Record(rtEOF, TBytes());
  }
  sheetSpool->Write(b.Data);
  cells.clear();
  // Releases the cell memory between sheets.
  cells.shrink_to_fit();
}

// Builds the workbook globals in two parts for Save to write around the SST spool: Head, up to the
// BOUNDSHEET records, and Tail, with EXTSST and EOF. Each BOUNDSHEET's offset field can only be
// patched once the sizes of all three are known.
TXlsWriter::TImpl::TGlobals TXlsWriter::TImpl::Globals(qint64 sstSize) const {
  TBytes b;
  b.BOF(0x0005);
  TBytes cp;
  cp.U16(1200);
  b.Record(rtCodepage, cp);
  TBytes w1;
  w1.U16(0);
  w1.U16(0);
  w1.U16(0x4000);
  w1.U16(0x2000);
  w1.U16(0x0038);
  w1.U16(0); // the first tab is the active one
  w1.U16(0);
  w1.U16(1);
  w1.U16(0x0258);
  b.Record(rtWindow1, w1);
  const auto font = [&](bool bold, bool italic, int colour) {
    TBytes f;
    f.U16(200);
    // Bit 0 repeats the weight's boldness for readers that look only there.
    f.U16(static_cast<std::uint16_t>((italic ? 0x0002 : 0) | (bold ? 0x0001 : 0)));
    f.U16(colour < 0 ? 0x7FFF : PaletteIndex(static_cast<TXlsColour>(colour)));
    f.U16(bold ? 700 : 400);
    f.U16(0);
    f.U8(0);
    f.U8(0);
    f.U8(0);
    f.U8(0);
    ShortString(f, QStringLiteral("Arial"));
    b.Record(rtFont, f);
  };
  // The four default fonts come first, and the fontList entries follow in order.
  for (int i = 0; i < 4; ++i)
    font(false, false, -1);
  for (const auto& [bold, italic, colour] : fontList)
    font(bold, italic, colour);
  // Writes a style XF or a cell XF; a fill sets the solid pattern and the fill colour.
  const auto xf = [&](int fontIndex, bool style, int fill) {
    TBytes x;
    x.U16(static_cast<std::uint16_t>(fontIndex));
    x.U16(0);
    x.U16(style ? 0xFFF5 : 0x0001);
    x.U8(0x20);
    x.U8(0);
    x.U8(0);
    x.U8(style ? 0x00 : 0xF8);
    x.U32(0);
    x.U32(fill >= 0 ? (1u << 26) : 0); // solid pattern
    x.U16(static_cast<std::uint16_t>((fill >= 0 ? PaletteIndex(static_cast<TXlsColour>(fill)) : 0x40) | (0x41 << 7)));
    b.Record(rtXF, x);
  };
  // 15 style XFs and the default cell XF take indexes 0 to 15, which matches XFOf numbering from
  // 16.
  for (int i = 0; i < 15; ++i)
    xf(0, true, -1);
  xf(0, false, -1);
  for (const TFormat& f : xfList) {
    const int record = fonts.at(std::make_tuple(f.Bold, f.Italic, int(f.Font)));
    // fontList position 0 becomes font index 5, since the four defaults take 0 to 3 and 4 is
    // skipped.
    xf(record + 5, false, f.Fill); // font index 4 does not exist
  }
  TBytes style;
  style.U16(0x8000);
  style.U8(0);
  style.U8(0xFF);
  b.Record(rtStyle, style);

  // The sheets: their stream offsets need the size of all that comes first.
  std::vector<int> patch;
  // The sheets are written in reverse, so the one added last becomes the first tab. patch keeps
  // the position of each record's 4-byte offset field, just past the record header.
  for (auto s = sheets.rbegin(); s != sheets.rend(); ++s) {
    TBytes bs;
    bs.U32(0);
    bs.U8(0);
    bs.U8(0);
    ShortString(bs, s->name);
    patch.push_back(b.Data.size() + 4);
    b.Record(rtBoundSheet, bs);
  }
  // Head's size is where the SST spool starts in the stream, so the bucket positions, counted
  // within the spool, get it added.
  const qint64 sstStart = b.Data.size();
  TBytes tail;
  if (sstSize > 0) {
    TBytes ext;
    ext.U16(static_cast<std::uint16_t>(bucketSize));
    for (const TBucket& bucket : buckets) {
      ext.U32(static_cast<std::uint32_t>(sstStart + bucket.Position));
      ext.U16(bucket.InRecord);
      ext.U16(0);
    }
    tail.Record(rtExtSST, ext);
  }
  tail.Record(rtEOF, TBytes());
  // The sheets follow the globals, so a sheet's stream offset is the globals' size plus its offset
  // in the sheets' spool; anything beyond 32 bits throws.
  const qint64 globalsSize = sstStart + sstSize + tail.Data.size();
  size_t i = 0;
  // Walked in the same reverse order as when patch was filled, so patch[i] belongs to this sheet.
  for (auto s = sheets.rbegin(); s != sheets.rend(); ++s, ++i) {
    const qint64 offset64 = globalsSize + s->offset;
    if (offset64 > 0xFFFFFFFFLL)
      throw EXlsError(QStringLiteral("The workbook is larger than the format allows (4 GB)."));
    const auto offset = static_cast<std::uint32_t>(offset64);
    for (int k = 0; k < 4; ++k)
      b.Data[patch[i] + k] = static_cast<char>((offset >> (8 * k)) & 0xFF);
  }
  return {b.Data, tail.Data};
}

namespace {

// Frees a GError set by a gsf call, on every way out of Save.
struct TGsfError {
  GError* error = nullptr;
  ~TGsfError() {
    if (error) g_error_free(error);
  }
};

// The output's own error message, or a generic text when it has none.
QString OutputError(const TGsf& gsf, GsfOutput* out) {
  const GError* e = gsf.gsf_output_error(out);
  return e && e->message ? QString::fromUtf8(e->message) : QStringLiteral("write failed");
}

} // namespace

// Flushes the last sheet as the active one, closes the SST and writes its counts, builds the
// globals and checks the target again. It then writes an OLE file with one Workbook stream: Head,
// the SST spool, Tail, then the sheets' spool. A second Save throws.
void TXlsWriter::Save() {
  TImpl& d = *d_;
  if (d.saved) throw EXlsError(QStringLiteral("The workbook was already saved."));
  d.FlushSheet(true);
  // With no strings, the first record, which holds only the count placeholders, is dropped;
  // sstSize below becomes 0, so neither SST nor EXTSST is written.
  if (d.sstCount == 0) d.sstRecord.clear();
  if (!d.sstRecord.isEmpty()) d.FlushSSTRecord();
  d.sst->Flush();
  d.sheetSpool->Flush();
  // The SST's counts: every string is unique in the table.
  if (d.sstCount > 0) {
    QTemporaryFile& f = d.sst->File();
    TBytes counts;
    counts.U32(d.sstCount);
    counts.U32(d.sstCount);
    // Offset 4 skips the first record's header; the overwrite leaves the spool's size as it was.
    if (!f.seek(4) || f.write(counts.Data) != 8 || !f.flush())
      throw EXlsError(QStringLiteral("Cannot write the temporary file \"%1\".").arg(f.fileName()));
  }
  const qint64 sstSize = d.sstCount > 0 ? d.sst->Size() : 0;
  const TImpl::TGlobals globals = d.Globals(sstSize);

  // Asked again: the target may have changed while the sheets were written.
  if (const QString refusal = WriteRefusal(d.path); !refusal.isEmpty())
    throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(d.path), refusal));
  QString unavailable;
  // The gsf library is loaded on first need; when it cannot be loaded, unavailable receives the
  // reason.
  const TGsf* gsf = Gsf(unavailable);
  if (!gsf)
    throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(d.path), unavailable));
  TGsfError err;
  GsfOutput* sink = gsf->gsf_output_stdio_new(QFile::encodeName(d.path).constData(), &err.error);
  if (!sink)
    throw EXlsError(QStringLiteral("Cannot write \"%1\": %2")
                        .arg(QDir::toNativeSeparators(d.path),
                             err.error ? QString::fromUtf8(err.error->message) : QStringLiteral("unknown error")));
  GsfOutfile* ole = gsf->gsf_outfile_msole_new(sink);
  GsfOutput* stream = gsf->gsf_outfile_new_child(ole, "Workbook", FALSE);
  // failure keeps only the first error, and once it is set, later writes are skipped.
  QString failure;
  const auto write = [&](const char* data, qint64 size) {
    if (failure.isEmpty() &&
        !gsf->gsf_output_write(stream, static_cast<size_t>(size), reinterpret_cast<const guint8*>(data)))
      failure = OutputError(*gsf, stream);
  };
  // Copies a spool from its start in 1 MiB chunks.
  const auto copy = [&](QTemporaryFile& f) {
    if (!f.seek(0)) {
      failure = f.errorString();
      return;
    }
    QByteArray chunk;
    while (failure.isEmpty() && !(chunk = f.read(1 << 20)).isEmpty())
      write(chunk.constData(), chunk.size());
  };
  write(globals.Head.constData(), globals.Head.size());
  if (sstSize > 0) copy(d.sst->File());
  write(globals.Tail.constData(), globals.Tail.size());
  copy(d.sheetSpool->File());

  // Each output is given the failure before it closes, first the stream, then the OLE file, then
  // the sink, so none of them finishes as if the write had worked.
  if (!failure.isEmpty())
    gsf->gsf_output_set_error(reinterpret_cast<GsfOutput*>(stream), 0, "%s", failure.toUtf8().constData());
  if (!gsf->gsf_output_close(stream) && failure.isEmpty()) failure = OutputError(*gsf, stream);
  gsf->g_object_unref(stream);
  if (!failure.isEmpty())
    gsf->gsf_output_set_error(reinterpret_cast<GsfOutput*>(ole), 0, "%s", failure.toUtf8().constData());
  if (!gsf->gsf_output_close(reinterpret_cast<GsfOutput*>(ole)) && failure.isEmpty())
    failure = OutputError(*gsf, reinterpret_cast<GsfOutput*>(ole));
  gsf->g_object_unref(ole);
  // A sink with an error removes its temporary file instead of renaming it.
  if (!failure.isEmpty()) gsf->gsf_output_set_error(sink, 0, "%s", failure.toUtf8().constData());
  // Closed here only if it is still open.
  if (!gsf->gsf_output_is_closed(sink) && !gsf->gsf_output_close(sink) && failure.isEmpty())
    failure = OutputError(*gsf, sink);
  gsf->g_object_unref(sink);
  if (!failure.isEmpty())
    throw EXlsError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(d.path), failure));
  // Marked saved only after the whole file has been written and closed.
  d.saved = true;
}

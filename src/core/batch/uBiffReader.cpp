#include "core/batch/uBiffReader.h"

// glib's headers use names Qt defines as macros: they come first.
#include "core/report/uGsfLibrary.h"

#include "core/base/TDialogs.h"
#include "core/report/uBiffRecords.h"

#include <QByteArray>
#include <QDir>
#include <cstring>
#include <string_view>

namespace {

using namespace Biff;

std::uint16_t U16(const char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2); // the format is little-endian, as the hosts we build for
  return v;
}
std::uint32_t U32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
double F64(const char* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// An RK number: a double's high 30 bits or a signed 30-bit integer, either
// possibly in hundredths.
double RK(std::uint32_t rk) {
  double v;
  if (rk & 2) {
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, 8);
  }
  return rk & 1 ? v / 100 : v;
}

struct TRecord {
  std::uint16_t Type;
  const char* Data;
  std::uint16_t Size;
};

// The bodies of a record and its CONTINUE records, read as one text stream:
// where a string's characters cross into the next body, that body starts
// with the string's flags again.
class TSegments {
 public:
  explicit TSegments(std::vector<TRecord> parts) : parts_(std::move(parts)) {}
  bool AtEnd() const { return part_ >= parts_.size(); }
  bool Need(size_t n) {
    while (!AtEnd() && at_ >= parts_[part_].Size) {
      ++part_;
      at_ = 0;
    }
    return !AtEnd() && at_ + n <= parts_[part_].Size;
  }
  std::uint8_t Byte() {
    if (!Need(1)) throw std::runtime_error("a record ends too early");
    return static_cast<std::uint8_t>(parts_[part_].Data[at_++]);
  }
  std::uint16_t Word() {
    const std::uint8_t lo = Byte();
    return static_cast<std::uint16_t>(lo | (Byte() << 8));
  }
  std::uint32_t DWord() {
    const std::uint32_t lo = Word();
    return lo | (static_cast<std::uint32_t>(Word()) << 16);
  }
  void Skip(std::uint32_t n) {
    while (n > 0) {
      if (!Need(1)) throw std::runtime_error("a record ends too early");
      const std::uint32_t step = std::min<std::uint32_t>(n, parts_[part_].Size - at_);
      at_ += step;
      n -= step;
    }
  }
  // cch characters, 8-bit or 16-bit as the flags say; a new body brings its own flags.
  QString Chars(std::uint16_t cch, bool wide) {
    QString text;
    text.reserve(cch);
    while (text.size() < cch) {
      if (at_ >= (AtEnd() ? 0 : parts_[part_].Size)) {
        ++part_;
        at_ = 0;
        if (AtEnd()) throw std::runtime_error("a record ends too early");
        wide = (parts_[part_].Data[at_++] & 1) != 0;
      }
      const TRecord& r = parts_[part_];
      const size_t room = wide ? (r.Size - at_) / 2 : r.Size - at_;
      const size_t n = std::min<size_t>(room, cch - text.size());
      for (size_t i = 0; i < n; ++i) {
        const char* p = r.Data + at_;
        text += wide ? QChar(U16(p)) : QChar(static_cast<uchar>(*p));
        at_ += wide ? 2 : 1;
      }
      if (n == 0 && room == 0 && at_ < r.Size) throw std::runtime_error("a character is split between records");
    }
    return text;
  }
  // A string with a 16-bit length (the shared-string table, LABEL, STRING).
  QString String() {
    const std::uint16_t cch = Word();
    const std::uint8_t flags = Byte();
    const bool rich = flags & 0x08, ext = flags & 0x04;
    const std::uint16_t runs = rich ? Word() : 0;
    const std::uint32_t extSize = ext ? DWord() : 0;
    const QString text = Chars(cch, flags & 0x01);
    Skip(4u * runs);
    Skip(extSize);
    return text;
  }

 private:
  std::vector<TRecord> parts_;
  size_t part_ = 0;
  size_t at_ = 0;
};

QByteArray ReadWorkbookStream(const QString& path) {
  QString unavailable;
  const TGsf* gsf = Gsf(unavailable);
  if (!gsf) throw SourceError(path, unavailable);
  GError* err = nullptr;
  GsfInput* input = gsf->gsf_input_stdio_new(QFile::encodeName(path).constData(), &err);
  if (!input) {
    const QString reason = err ? QString::fromUtf8(err->message) : QStringLiteral("cannot open the file");
    if (err) g_error_free(err);
    throw SourceError(path, reason);
  }
  GsfInfile* ole = gsf->gsf_infile_msole_new(input, &err);
  gsf->g_object_unref(input);
  if (!ole) {
    if (err) g_error_free(err);
    throw SourceError(path, QStringLiteral("not an Excel 97-2003 workbook, or a damaged one."));
  }
  GsfInput* stream = gsf->gsf_infile_child_by_name(ole, "Workbook");
  if (!stream) {
    GsfInput* book = gsf->gsf_infile_child_by_name(ole, "Book");
    const bool old = book != nullptr;
    if (book) gsf->g_object_unref(book);
    gsf->g_object_unref(ole);
    throw SourceError(path, old ? QStringLiteral("an Excel 5.0/95 workbook; save it as Excel 97-2003 (.xls).")
                                : QStringLiteral("not an Excel 97-2003 workbook (it holds no workbook)."));
  }
  const gsf_off_t size = gsf->gsf_input_size(stream);
  QByteArray data;
  if (size > 0 && size < (gsf_off_t(1) << 31)) {
    data.resize(static_cast<qsizetype>(size));
    if (!gsf->gsf_input_read(stream, static_cast<size_t>(size), reinterpret_cast<guint8*>(data.data()))) data.clear();
  }
  gsf->g_object_unref(stream);
  gsf->g_object_unref(ole);
  if (data.isEmpty()) throw SourceError(path, QStringLiteral("the workbook stream cannot be read (a damaged file)."));
  return data;
}

// The stream as a view of its bytes: read through QByteArray, GCC takes an
// empty array's one-byte placeholder for what the records are read from.
std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// The records from an offset to the EOF of that substream. Records that run
// past the end of the stream, or a substream without its EOF, are a damaged
// workbook: what was read of it would be part of the cases.
std::vector<TRecord> Records(std::string_view stream, size_t from) {
  std::vector<TRecord> records;
  size_t at = from;
  while (at + 4 <= stream.size()) {
    const std::uint16_t type = U16(stream.data() + at), size = U16(stream.data() + at + 2);
    if (at + 4 + size > stream.size()) throw std::runtime_error("a record runs past the end of the file");
    records.push_back({type, stream.data() + at + 4, size});
    at += 4 + size;
    if (type == rtEOF) return records;
  }
  throw std::runtime_error("the file ends before the end of the sheet");
}

// A sheet of this format has 256 columns: a cell beyond is a damaged record,
// never a reason to make room for 65,536 columns.
constexpr int ColumnCount = 256;

// A record and the CONTINUE records after it.
std::vector<TRecord> WithContinues(const std::vector<TRecord>& records, size_t& i) {
  std::vector<TRecord> parts{records[i]};
  while (i + 1 < records.size() && records[i + 1].Type == rtContinue)
    parts.push_back(records[++i]);
  return parts;
}

} // namespace

TSourceTable ReadBiffSheet(const QString& path, const QString& sheetName) {
  const QByteArray stream = ReadWorkbookStream(path);
  try {
    const std::vector<TRecord> globals = Records(View(stream), 0);
    if (globals.empty() || globals.front().Type != rtBOF || globals.front().Size < 4 ||
        U16(globals.front().Data) != Version8)
      throw SourceError(path, QStringLiteral("not an Excel 97-2003 workbook (an older format)."));
    std::vector<QString> sst;
    qint64 sheetOffset = -1;
    QStringList names;
    for (size_t i = 0; i < globals.size(); ++i) {
      const TRecord& r = globals[i];
      if (r.Type == rtFilePass) throw SourceError(path, QStringLiteral("the workbook is protected with a password."));
      if (r.Type == rtBoundSheet && r.Size >= 8) {
        TSegments s({{r.Type, r.Data + 6, static_cast<std::uint16_t>(r.Size - 6)}});
        const std::uint8_t cch = s.Byte();
        const std::uint8_t flags = s.Byte();
        const QString name = s.Chars(cch, flags & 1);
        names << name;
        if (sheetOffset < 0 && name.compare(sheetName, Qt::CaseInsensitive) == 0 && r.Data[5] == 0)
          sheetOffset = U32(r.Data);
      } else if (r.Type == rtSST) {
        TSegments s(WithContinues(globals, i));
        s.DWord();
        const std::uint32_t unique = s.DWord();
        sst.reserve(std::min<std::uint32_t>(unique, 1u << 22));
        for (std::uint32_t k = 0; k < unique && !s.AtEnd() && s.Need(1); ++k)
          sst.push_back(s.String());
      }
    }
    if (sheetOffset < 0 || sheetOffset >= stream.size())
      throw SourceError(path, QStringLiteral("the workbook has no sheet \"%1\".").arg(sheetName));

    // Cells by row; rows come in order, so the grid grows at its end.
    std::vector<QVariantList> grid;
    int lastColumn = -1;
    const auto put = [&](int row, int column, const QVariant& v) {
      if (column >= ColumnCount) throw std::runtime_error("a cell lies beyond the last column of a sheet");
      if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return;
      if (row >= static_cast<int>(grid.size())) grid.resize(row + 1);
      QVariantList& cells = grid[row];
      while (cells.size() <= column)
        cells << QVariant();
      cells[column] = v;
      lastColumn = std::max(lastColumn, column);
    };
    const std::vector<TRecord> sheet = Records(View(stream), sheetOffset);
    for (size_t i = 0; i < sheet.size(); ++i) {
      const TRecord& r = sheet[i];
      if (r.Size < 6) continue;
      const int row = U16(r.Data), column = U16(r.Data + 2);
      switch (r.Type) {
      case rtLabelSST:
        if (r.Size < 10) break;
        if (U32(r.Data + 6) >= sst.size()) throw std::runtime_error("a text cell points past the table of texts");
        put(row, column, sst[U32(r.Data + 6)]);
        break;
      case rtLabel: {
        std::vector<TRecord> parts = WithContinues(sheet, i);
        parts.front().Data += 6;
        parts.front().Size -= 6;
        TSegments s(parts);
        put(row, column, s.String());
        break;
      }
      case rtNumber:
        if (r.Size >= 14) put(row, column, F64(r.Data + 6));
        break;
      case rtRK:
        if (r.Size >= 10) put(row, column, RK(U32(r.Data + 6)));
        break;
      case rtMulRK:
        for (int k = 0; 4 + 6 * (k + 1) + 2 <= r.Size; ++k)
          put(row, column + k, RK(U32(r.Data + 4 + 6 * k + 2)));
        break;
      case rtBoolErr:
        if (r.Size >= 8 && r.Data[7] == 0) put(row, column, double(static_cast<std::uint8_t>(r.Data[6])));
        break;
      case rtFormula: {
        if (r.Size < 14) break;
        const char* value = r.Data + 6;
        if (U16(value + 6) != 0xFFFF) {
          put(row, column, F64(value)); // the result as last calculated
        } else if (value[0] == 0) {
          // A text result: in the STRING record that follows.
          size_t j = i + 1;
          while (j < sheet.size() && sheet[j].Type != rtString && sheet[j].Type != rtFormula && sheet[j].Type != rtEOF)
            ++j;
          if (j < sheet.size() && sheet[j].Type == rtString) {
            TSegments s(WithContinues(sheet, j));
            put(row, column, s.String());
          }
        } else if (value[0] == 1) {
          put(row, column, double(static_cast<std::uint8_t>(value[2]))); // a truth value
        }                                                                // an error or an empty text: no value
        break;
      }
      default:
        break;
      }
    }
    TSourceTable table;
    const QVariantList header = grid.empty() ? QVariantList() : grid.front();
    for (int c = 0; c <= lastColumn; ++c)
      table.Columns << (c < header.size() ? header[c].toString().trimmed() : QString());
    for (size_t r = 1; r < grid.size(); ++r) {
      if (grid[r].isEmpty()) continue; // a wholly empty row is no case
      QVariantList row = std::move(grid[r]);
      while (row.size() <= lastColumn)
        row << QVariant();
      table.Rows.push_back(std::move(row));
      table.RowNumbers.push_back(static_cast<int>(r) + 1);
    }
    return table;
  } catch (const EZelvanError&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw SourceError(path, QStringLiteral("the workbook is damaged (%1), so no case was read. Open it in a "
                                           "spreadsheet program and save it again as Excel 97-2003 (.xls).")
                                .arg(QString::fromLatin1(e.what())));
  }
}

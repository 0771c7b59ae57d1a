#pragma once

#include "core/base/TDialogs.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// A failure while writing a workbook: a limit of the format, a file that
// cannot be written. The message says which and where.
class EXlsError : public EZelvanError {
 public:
  using EZelvanError::EZelvanError;
};

// The colours a workbook uses, all from the format's default palette.
enum class TXlsColour : std::uint8_t { Black, White, Red, Green, Blue, Yellow, Maroon, Olive, Navy, Grey };

// Formatting applied to a whole row or column: only what is set changes.
struct TXlsStyle {
  bool SetBold = false, Bold = false;
  bool SetItalic = false, Italic = false;
  bool SetFont = false;
  TXlsColour Font = TXlsColour::Black;
  bool SetFill = false;
  TXlsColour Fill = TXlsColour::White;

  static TXlsStyle MakeBold() { return {.SetBold = true, .Bold = true}; }
  static TXlsStyle MakeItalic() { return {.SetItalic = true, .Italic = true}; }
  // Bold text of one colour on a fill of another.
  static TXlsStyle Banner(TXlsColour fill, TXlsColour font) {
    return {.SetBold = true, .Bold = true, .SetFont = true, .Font = font, .SetFill = true, .Fill = fill};
  }
};

// Writes an Excel 97-2003 workbook (BIFF8 in an OLE2 container). It starts
// with one empty sheet; every sheet added goes in front of the one added
// before, and cells go to the sheet added last. A sheet's cells are held
// until the next sheet is added (a sheet is at most 65,536 x 256 cells), then
// they go to a spool file, so memory does not grow with the number of sheets.
// Texts are kept once in the shared-string table, also spooled.
//
// Save() writes the file under a temporary name in the target folder and
// renames it at the end; a writer destroyed without Save() leaves nothing.
// Every failure, and every breach of a limit of the format, throws EXlsError
// with a message; the target file is then left as it was.
class TXlsWriter {
 public:
  static constexpr int MaxRows = 65536;
  static constexpr int MaxColumns = 256;
  static constexpr int MaxCellChars = 32767;
  static constexpr int MaxSheetNameChars = 31;

  explicit TXlsWriter(const QString& path);
  ~TXlsWriter();
  TXlsWriter(const TXlsWriter&) = delete;
  TXlsWriter& operator=(const TXlsWriter&) = delete;

  // Adds a sheet in front of the current one and makes it current. An empty
  // name gives "Sheet<n>", n counting every sheet of the workbook.
  void AddSheet(const QString& name = QString());
  int SheetCount() const;

  // A text kept once: a caller that writes the same text into many cells
  // shares it instead of adding it again.
  struct TShared {
    std::uint32_t Index = 0;
    std::uint16_t Length = 0; // in characters, for fitting columns
    bool Empty = true;
  };
  TShared Share(const QString& text);

  // Cells of the current sheet, row and column from 0. A later cell at the
  // same place replaces the earlier one; an empty text leaves the cell blank.
  void SetText(int row, int column, const QString& text);
  void SetShared(int row, int column, const TShared& text);
  void SetNumber(int row, int column, double value);
  // Formatting of a whole row or column of the current sheet, applied in the
  // order given (a later one wins where they overlap).
  void FormatRow(int row, const TXlsStyle& style);
  void FormatColumn(int column, const TXlsStyle& style);
  // Widths of the columns first..last fitted to their content.
  void FitColumns(int first, int last);

  void Save();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> d_;
};

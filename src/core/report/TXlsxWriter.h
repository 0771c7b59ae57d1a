#pragma once

#include "core/report/TWorkbookWriter.h"

// Writes an Excel 2007 or later workbook (.xlsx) through libxlsxwriter
// (opened when first needed), with the calls and the sheet order of
// TXlsWriter: every sheet added goes in front, after the empty first one. A
// sheet's cells are held until the next sheet is added, then spooled sorted
// to a temporary file; Save() writes the sheets row by row (libxlsxwriter's
// constant-memory mode), so memory holds one sheet, not the workbook.
//
// Save() writes under a temporary name in the target folder and renames it
// at the end; an existing target that is not a regular file is refused;
// every failure throws EXlsError and leaves the target as it was.
class TXlsxWriter : public TWorkbookWriter {
 public:
  static constexpr int Rows = 1048576;
  static constexpr int Columns = 16384;
  static constexpr int CasesPerXlsxSheet = 16000;

  explicit TXlsxWriter(const QString& path);
  ~TXlsxWriter() override;

  int MaxRows() const override { return Rows; }
  int MaxColumns() const override { return Columns; }
  int CasesPerSheet() const override { return CasesPerXlsxSheet; }

  void AddSheet(const QString& name = QString()) override;
  TShared Share(const QString& text) override;
  void SetText(int row, int column, const QString& text) override;
  void SetShared(int row, int column, const TShared& text) override;
  void SetNumber(int row, int column, double value) override;
  void SetValue(int row, int column, double value, const TShared& text) override;
  void FormatRow(int row, const TXlsStyle& style) override;
  void FormatColumn(int column, const TXlsStyle& style) override;
  void FitColumns(int first, int last) override;
  void Save() override;

  // The number format that shows a number as `text` shows it ("0.00",
  // "0.0E+00", "0"); empty when the text is no number.
  static QString NumberFormatOf(const QString& text);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> d_;
};

#pragma once

#include "core/report/TXlsWriter.h"

#include <QString>
#include <memory>

// A workbook being written, whichever its format: the exports write through
// this and get an Excel 97-2003 workbook (TXlsWriter) or an Excel 2007 or
// later one (TXlsxWriter) by the name's extension. The calls are those of
// TXlsWriter (see there); SetValue writes a value of a variable, `text`
// being its value text: the .xls keeps the text, the .xlsx the number with
// a number format that shows it as that text.
class TWorkbookWriter {
 public:
  using TShared = TXlsWriter::TShared;
  virtual ~TWorkbookWriter() = default;

  virtual int MaxRows() const = 0;
  virtual int MaxColumns() const = 0;
  // How many cases one sheet of the PRA-list workbook holds.
  virtual int CasesPerSheet() const = 0;

  virtual void AddSheet(const QString& name = QString()) = 0;
  virtual TShared Share(const QString& text) = 0;
  virtual void SetText(int row, int column, const QString& text) = 0;
  virtual void SetShared(int row, int column, const TShared& text) = 0;
  virtual void SetNumber(int row, int column, double value) = 0;
  virtual void SetValue(int row, int column, double value, const TShared& text) = 0;
  virtual void FormatRow(int row, const TXlsStyle& style) = 0;
  virtual void FormatColumn(int column, const TXlsStyle& style) = 0;
  virtual void FitColumns(int first, int last) = 0;
  virtual void Save() = 0;
};

// True for a name ending in .xlsx.
bool IsXlsxName(const QString& path);
// The writer for `path`: .xlsx by its extension, .xls otherwise.
std::unique_ptr<TWorkbookWriter> OpenWorkbookWriter(const QString& path);

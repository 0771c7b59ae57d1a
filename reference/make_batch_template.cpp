// Writes the batch template: sheet ApplicationScenarios with the twelve
// columns of a case and a few example cases for reference pesticides.
// Usage: make_batch_template OUTPUT.xls
#include "core/batch/TBatchSource.h"
#include "core/report/TXlsWriter.h"

#include <QCoreApplication>
#include <QVariantList>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Anything but exactly one argument prints the usage and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_batch_template OUTPUT.xls\n");
    return 2;
  }
  // The header order; every row of cases gives its values in the same column order.
  const QStringList columns = {"location", "farm", "plot", "crop", "pesticide_id", "pesticide",
                               "MSTACKED", "M",    "N",    "DT",   "DRIFT",        "DRIFTDITCH"};
  // DRIFT and DRIFTDITCH of -1: not given, the application scheme's values stay.
  const QList<QVariantList> cases = {
      {"Riverside", "F101", "P1", "Winter wheat", 1, "Glyphosate", 1440, 720, 2, 21, -1, -1},
      {"Riverside", "F101", "P2", "Apple", 9, "Imidacloprid", 150, 75, 2, 14, 19.3, 29.2},
      {"Hillcrest", "F201", "P1", "Vegetables", 8, "Chlorpyrifos", 400, 100, 4, 10, -1, -1},
      {"Hillcrest", "F202", "P3", "Grapes", 22, "Azoxystrobin", 750, 250, 3, 10, 8.0, -1},
      {"Lowland", "F301", "P1", "Maize", 2, "Atrazine", 1000, 1000, 1, 0, -1, -1},
  };
  // An EXlsError from creating, filling or saving the workbook prints its message and exits with
  // 1.
  try {
    TXlsWriter w(QString::fromLocal8Bit(argv[1]));
    w.AddSheet(QLatin1String(TemplateSheet));
    for (int c = 0; c < columns.size(); ++c)
      w.SetText(0, c, columns[c]);
    // Case rows start at row 1, below the header in row 0.
    for (int r = 0; r < cases.size(); ++r)
      for (int c = 0; c < columns.size(); ++c) {
        const QVariant& v = cases[r][c];
        // String literals arrive as QString variants and are written as text; integers and doubles
        // are written as numbers.
        if (v.typeId() == QMetaType::QString)
          w.SetText(r + 1, c, v.toString());
        else
          w.SetNumber(r + 1, c, v.toDouble());
      }
    // The header row is bolded only after every cell has been written.
    w.FormatRow(0, TXlsStyle::MakeBold());
    // Covers columns 0 to 11, all twelve columns, and runs after the cells are filled.
    w.FitColumns(0, static_cast<int>(columns.size()) - 1);
    w.Save();
  } catch (const EXlsError& e) {
    std::fprintf(stderr, "make_batch_template: %s\n", qPrintable(e.Message()));
    return 1;
  }
  return 0;
}

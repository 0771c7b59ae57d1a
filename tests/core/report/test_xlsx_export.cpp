// The .xlsx workbooks, read back by openpyxl (an independent reader) and
// held against the .xls of the same export, read back by xlrd.
#include "TestSupport.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"
#include "core/report/TXlsxWriter.h"
#include "core/report/uExport.h"
#include "support/XlsDump.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The workbook as tests/support/xlsx_dump.py prints it; empty when openpyxl
// cannot read it (`error` then holds what it said).
QJsonObject ReadXlsx(const QString& path, QString* error = nullptr) {
  // The dump runs as its own python3 process, reading the script path baked in at build time, so
  // the workbook is judged by a reader that shares no code with the writer.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZELVAN_XLSX_DUMP), path});
  p.waitForFinished(300000);
  // A crash or a non-zero exit counts as openpyxl refusing the file; its stderr goes to `error`,
  // and the empty object lets callers test `isEmpty()`.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (error) *error = QString::fromUtf8(p.readAllStandardError());
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool HaveOpenpyxl() {
  // `QProcess::execute` gives 0 only when the import succeeds; it gives -2 when python3 cannot
  // start and -1 when it crashes, so both of those read as missing.
  return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

QJsonObject Cell(const QJsonObject& sheet, int row, int column) {
  // Cells are keyed "row,column" in the dump, e.g. `Cell(t, 0, 1)` looks up "0,1". An absent cell,
  // or a sheet without "cells", yields an empty object.
  return sheet["cells"][QStringLiteral("%1,%2").arg(row).arg(column)].toObject();
}

// The RGB of an .xls palette index as the .xlsx writes it; automatic and
// black read as no colour.
QJsonValue Rgb(const QJsonValue& palette) {
  static const QHash<int, QString> rgb = {{9, "FFFFFF"},  {10, "FF0000"}, {12, "0000FF"},
                                          {13, "FFFF00"}, {16, "800000"}, {17, "008000"},
                                          {18, "000080"}, {19, "808000"}, {23, "808080"}};
  // A value that is not a number, or an index missing from the table, gives a null value.
  return palette.isDouble() && rgb.contains(palette.toInt()) ? QJsonValue(rgb[palette.toInt()]) : QJsonValue();
}

// `pras` owns every TPRA that `Make` hands out as a raw pointer, so the lists stay valid for the
// whole test.
struct XlsxFixture : TConnectedFixture {
  QTemporaryDir out;
  std::vector<std::unique_ptr<TPRA>> pras;
  void SetUp() override {
    // Skipping in SetUp leaves the test body unrun and `Connect()` uncalled.
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl missing";
    Connect();
  }
  // With `i % 4` the volumes repeat every four cases: `Make(4)` gives "pra 1".."pra 4" with each
  // kind once, and `Make(16001)` cycles through them again and again.
  std::vector<const TPRA*> Make(int n) {
    std::vector<const TPRA*> list;
    for (int i = 0; i < n; ++i) {
      auto p = std::make_unique<TPRA>(manager.Service->VariableList);
      p->PRAName = QStringLiteral("pra %1").arg(i + 1);
      p->AiId = 7;
      p->PesticideName = QStringLiteral("Mobilin");
      p->Location = QStringLiteral("North");
      // Undefined, a plain number, a tiny and a large one.
      const double volumes[] = {UNDEFINED_VALUE, 1.5, 0.000012345678, 123456789.0};
      p->Aquatic.Scenario.SetValue(QStringLiteral("V"), volumes[i % 4]);
      list.push_back(p.get());
      pras.push_back(std::move(p));
    }
    return list;
  }
};

} // namespace

TEST_F(XlsxFixture, TheSameSheetsCellsAndLooksAsTheXlsWithNumbersAsNumbers) {
  const std::vector<const TPRA*> list = Make(4);
  const QStringList metadata = {"run of today", "batch file : x.xlsx"};
  const QString xls = out.filePath("same.xls"), xlsx = out.filePath("same.xlsx");
  // The two exports differ only in the target's extension.
  ASSERT_EQ(ExportPRAsToExcel(list, &metadata, xls, nullptr, "batch"), TExportOutcome::Written);
  ASSERT_EQ(ExportPRAsToExcel(list, &metadata, xlsx, nullptr, "batch"), TExportOutcome::Written);
  QString error;
  const QJsonObject old = ReadWorkbook(xls), book = ReadXlsx(xlsx, &error);
  ASSERT_FALSE(book.isEmpty()) << error.toStdString();
  const QJsonArray sheets = book["sheets"].toArray();
  ASSERT_EQ(sheets.size(), 3);
  EXPECT_EQ(SheetNames(book), SheetNames(old));
  EXPECT_TRUE(sheets[0]["active"].toBool());

  int numbers = 0, undefined = 0;
  for (int k = 0; k < 3; ++k) {
    const QJsonObject a = Sheet(old, k), b = sheets[k].toObject();
    // Every cell of the .xls is in the .xlsx, reading the same; the unit
    // and description columns stand right of the .xlsx's 16,000 cases.
    int count = 0;
    const QJsonObject cells = a["cells"].toObject(), rowStyles = a["rowStyles"].toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
      const QStringList at = it.key().split(',');
      const int row = at[0].toInt(), column = at[1].toInt();
      const QString text = CellText(a, row, column);
      // Empty .xls cells are neither compared nor counted, so the count check below covers only
      // cells with text.
      if (text.isEmpty()) continue;
      ++count;
      // Columns left of UnitColumn keep their place. UnitColumn moves to CasesPerXlsxSheet + 1,
      // and UnitColumn + 1 moves to CasesPerXlsxSheet + 2.
      const int shifted = column >= UnitColumn ? column - UnitColumn + TXlsxWriter::CasesPerXlsxSheet + 1 : column;
      const QJsonObject c = Cell(b, row, shifted);
      EXPECT_EQ(c["text"].toString(), text) << k << ": " << row << "," << column;
      const QJsonObject style = it.value().toObject()["style"].toObject();
      EXPECT_EQ(c["bold"].toBool(), style["bold"].toBool()) << row << "," << column;
      EXPECT_EQ(c["italic"].toBool(), style["italic"].toBool()) << row << "," << column;
      EXPECT_EQ(c["fill"], Rgb(style["fill"])) << row << "," << column;
      EXPECT_EQ(c["font"], Rgb(style["font"])) << row << "," << column;
      // On the second sheet, columns 1 to 4 below row 15 hold the four cases' variable values.
      if (k == 1 && column >= 1 && column <= 4 && row > 15) {
        // Values of variables: numbers, except "*undefined*".
        const bool isUndefined = text == QLatin1String("*undefined*");
        EXPECT_EQ(c["number"].toBool(), !isUndefined) << row << "," << column << " " << text.toStdString();
        numbers += !isUndefined;
        undefined += isUndefined;
      }
    }
    // Any .xlsx cell beyond the .xls's non-empty ones makes the sizes differ.
    EXPECT_EQ(b["cells"].toObject().size(), count) << k; // and nothing more
    for (auto it = rowStyles.begin(); it != rowStyles.end(); ++it) {
      const QJsonObject r = b["rowStyles"][it.key()].toObject(), want = it.value().toObject();
      EXPECT_EQ(r["fill"], Rgb(want["fill"])) << k << ": row " << it.key().toStdString();
      EXPECT_EQ(r["bold"].toBool(), want["bold"].toBool()) << k << ": row " << it.key().toStdString();
    }
  }
  // These two checks make sure the value loop above really met both numbers and undefined texts.
  EXPECT_GT(numbers, 10);
  EXPECT_GT(undefined, 0);
  // The volume of case 3 shows as its value text, in scientific notation.
  bool tiny = false;
  for (const QJsonValue& c : sheets[1]["cells"].toObject())
    tiny = tiny ||
           (c["number"].toBool() && c["value"].toDouble() == 0.000012345678 && c["format"].toString().contains('E'));
  EXPECT_TRUE(tiny);
}

// 16001 cases is one more than a sheet holds, so the export must spill onto a second sheet.
TEST_F(XlsxFixture, SixteenThousandCasesToASheet) {
  const std::vector<const TPRA*> list = Make(16001);
  const QString path = out.filePath("big.xlsx");
  ASSERT_EQ(ExportPRAsToExcel(list, nullptr, path, nullptr, "compare"), TExportOutcome::Written);
  // The sheet names and the case headers, read straight from the package
  // (openpyxl takes a minute over 16,000 columns).
  QProcess p;
  // A regex over the raw XML prints the sheet names joined by '|', then how many "case N" headers
  // sheet1.xml and sheet2.xml each hold.
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"py(
import re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print('|'.join(re.findall(r'<sheet name="([^"]*)"', z.read('xl/workbook.xml').decode())))
for n in (1, 2):
    print(len(re.findall(r'case \d+<', z.read('xl/worksheets/sheet%d.xml' % n).decode())))
)py"),
                                               path});
  ASSERT_TRUE(p.waitForFinished(120000));
  // The trailing "" comes from the script's final newline. Sheet 1 holds the lone case 16001 and
  // sheet 2 holds the 16000.
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n'),
            QStringList({"compare 2, case 16001 - 16001|compare 1, case 1 - 16000|Sheet1", "1", "16000", ""}));
}

TEST_F(XlsxFixture, TablesAndGridsAndFailures) {
  const QString table = out.filePath("table.xlsx");
  ASSERT_EQ(ExportTableToExcel({"ID", "AI_NAME", "CASNR"}, {{7, "Mobilin", QVariant()}, {8.25, "X", "1-2-3"}}, table,
                               nullptr),
            TExportOutcome::Written);
  const QJsonObject t = Sheet(ReadXlsx(table), 0);
  EXPECT_TRUE(Cell(t, 0, 1)["bold"].toBool());
  EXPECT_EQ(Cell(t, 1, 0)["value"].toDouble(), 7.0);
  EXPECT_TRUE(Cell(t, 2, 0)["number"].toBool());
  EXPECT_EQ(Cell(t, 2, 2)["text"].toString(), "1-2-3");
  // The null QVariant for CASNR in row 1 leaves no cell at all.
  EXPECT_TRUE(Cell(t, 1, 2).isEmpty());

  const QString grids = out.filePath("grids.xlsx");
  // The middle grid is empty but still gets its own sheet, as the three names show.
  ASSERT_EQ(ExportGridsToExcel({{{"type", "name"}, {"OUTPUT", "ümlaut"}}, {}, {{"only"}}}, grids, nullptr),
            TExportOutcome::Written);
  const QJsonObject g = ReadXlsx(grids);
  EXPECT_EQ(SheetNames(g), QStringList({"Sheet3", "Sheet2", "Sheet1"}));
  EXPECT_EQ(Cell(Sheet(g, 1), 1, 1)["text"].toString(), "ümlaut");
  EXPECT_EQ(Cell(Sheet(g, 1), 0, 0)["fill"].toString(), "808080");

  // A target that is a folder, and a missing folder: refused, nothing left.
  QDir(out.path()).mkdir("folder.xlsx");
  // A path that is a directory and a path whose parent is missing must both throw EXlsError.
  for (const QString& bad : {out.filePath("folder.xlsx"), out.filePath("missing/x.xlsx")})
    EXPECT_THROW(ExportTableToExcel({"ID"}, {{1}}, bad, nullptr), EXlsError) << bad.toStdString();
  // Listing hidden files as well shows that the refused exports leave no partial or temporary file
  // behind.
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"grids.xlsx", "table.xlsx"}));
}

// The format mirrors how the text is written. Each decimal digit becomes a 0 and an exponent keeps
// its digit count: "1.2E-05" gives "0.0E-00" and "3E7" gives "0E-0". A decimal comma counts like a
// point, so "1,25" gives "0.00". Texts that are not numbers get no format.
TEST(XlsxWriter, NumberFormatsShowTheValueText) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.5", "0.0"},
      {"-12", "0"},
      {"0.000123", "0.000000"},
      {"1.2E-05", "0.0E-00"},
      {"3E7", "0E-0"},
      {"*undefined*", ""},
      {"+oo", ""},
      {"1,25", "0.00"},
      {"12a", ""},
      {"", ""},
  };
  for (const auto& [text, format] : cases)
    EXPECT_EQ(TXlsxWriter::NumberFormatOf(text), QLatin1String(format)) << text;
}

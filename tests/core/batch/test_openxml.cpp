// Batch sources in .xlsx and .ods: templates written by independent
// programs (openpyxl, odfpy) and workbooks crafted at test time (Python's
// zipfile), damaged and hostile ones among them.
#include "TestSupport.h"
#include "core/batch/TBatchSource.h"
#include "core/batch/uBatchValidation.h"
#include "core/batch/uOpenXmlReader.h"
#include "core/data/TDataSet.h"

#include <QFile>
#include <QProcess>
#include <numeric>

namespace {

// Runs a Python script (a file, or the text of one) with the arguments;
// false when Python or a module it needs is missing.
bool Python(const QString& script, const QStringList& args) {
  // A script ending in ".py" is run as a file; any other text is passed with -c, for example
  // python3 -c "import openpyxl". Only a normal exit with code 0 counts as success, so a failure
  // to start, a crash or a run longer than 60 seconds all return false.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          (script.endsWith(QLatin1String(".py")) ? QStringList{script} : QStringList{QStringLiteral("-c"), script}) +
              args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes a zip of the members given as name, text pairs.
const char* ZipScript = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(2, len(sys.argv), 2):
        z.writestr(sys.argv[i], sys.argv[i + 1])
)";

// members alternates between member name and member text. The path is returned even when Python
// failed, so the EXPECT marks the failure and the caller goes on.
QString Zip(const QTemporaryDir& dir, const char* name, const QStringList& members) {
  const QString path = dir.filePath(QLatin1String(name));
  EXPECT_TRUE(Python(QLatin1String(ZipScript), QStringList{path} + members)) << name;
  return path;
}

// The data sheet is listed second and spelled in lower case, yet the tests read it as
// ApplicationScenarios through TemplateSheet.
const char* Workbook = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>
 <sheet name="Notes" sheetId="1" r:id="rId1"/><sheet name="applicationscenarios" sheetId="2" r:id="rId2"/>
 </sheets></workbook>)";
// One target is relative to xl/ and the other is absolute from the package root. Both lead to
// files under xl/worksheets, so both forms are covered.
const char* Relations = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
 <Relationship Id="rId1" Target="worksheets/sheet1.xml" Type="x"/>
 <Relationship Id="rId2" Target="/xl/worksheets/sheet2.xml" Type="x"/></Relationships>)";
// Shared string 0 is split into the runs "loca" and "tion" followed by the phonetic part "X", and
// it must read as "location". Shared string 1 is "Riverside".
const char* Shared = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
 <si><r><t>loca</t></r><r><t>tion</t></r><rPh><t>X</t></rPh></si><si><t>Riverside</t></si></sst>)";

// Wraps the given row XML in the worksheet and sheetData elements.
QString Sheet(const QString& rows) {
  return QStringLiteral(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
         rows + QStringLiteral("</sheetData></worksheet>");
}

// An .xlsx whose sheet ApplicationScenarios holds `rows`.
QString Xlsx(const QTemporaryDir& dir, const char* name, const QString& rows, const QString& shared = Shared) {
  // sheet1 holds a single "no" cell for Notes and sheet2 holds the given rows, so reading the
  // wrong sheet shows up in the result.
  return Zip(dir, name,
             {"xl/workbook.xml", Workbook, "xl/_rels/workbook.xml.rels", Relations, "xl/sharedStrings.xml", shared,
              "xl/worksheets/sheet1.xml", Sheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>no</t></is></c></row>)"),
              "xl/worksheets/sheet2.xml", Sheet(rows)});
}

// Renders a table as text: the header joined with |, a null cell as "-", a double as "#" with 17
// significant digits, and anything else as its text. For example, 150.0 gives "#150" and 0.1 gives
// "#0.10000000000000001", so values compare exactly.
QString Text(const TSourceTable& t) {
  QStringList lines{t.Columns.join(QLatin1Char('|'))};
  for (const QVariantList& row : t.Rows) {
    QStringList cells;
    for (const QVariant& v : row)
      cells << (v.isNull()                        ? QStringLiteral("-")
                : v.typeId() == QMetaType::Double ? QStringLiteral("#") + QString::number(v.toDouble(), 'g', 17)
                                                  : v.toString());
    lines << cells.join(QLatin1Char('|'));
  }
  return lines.join(QLatin1Char('\n'));
}

// All three modules must import; if any one is missing, the template test is skipped.
bool HaveWriters() {
  return Python(QStringLiteral("import openpyxl, odf, xlrd"), {});
}

} // namespace

// The .xls reference, the shipped .xlsx, and .xlsx and .ods copies written by openxml_copy.py must
// give the same table and the same validation report.
TEST(OpenXmlSource, TemplatesSavedByOtherProgramsGiveTheSameCasesAndReport) {
  if (!HaveWriters()) GTEST_SKIP() << "python3-openpyxl, python3-odf or python3-xlrd missing";
  QTemporaryDir dir;
  const QString xls = ZELVAN_REFERENCE_DATABASES "/ApplicationScenarios.xls";
  const TSourceTable expected = ReadWorkbookSource(xls);
  ASSERT_FALSE(expected.Rows.empty());

  TRecordingDialogs dialogs;
  const TReferenceCopies copies = CopyReferenceDatabases(dir);
  Tdm data;
  TManager manager(data);
  ASSERT_TRUE(manager.ConnectMainDatabase(copies.Main));
  ASSERT_TRUE(manager.ConnectAIDatabase(copies.AI));
  // Opens the path as a spreadsheet source and validates every row, numbered 0 to n-1 by iota. It
  // returns the row count followed by the report lines, so a difference in either one shows.
  const auto report = [&](const QString& path) {
    EXPECT_EQ(OpenBatchSource(data, manager, path, bkSpreadsheet), QString()) << path.toStdString();
    std::vector<int> rows(data.aqryAPSbatch->RecordCount());
    std::iota(rows.begin(), rows.end(), 0);
    const TBatchValidation v =
        ValidateBatchSource(data, *data.aqryAPSbatch, rows, bkSpreadsheet, manager.Service->VariableList);
    return QStringList{QString::number(rows.size())} + v.Report;
  };
  const QStringList expectedReport = report(xls);

  // The shipped .xlsx template too.
  const QString shipped = ZELVAN_REFERENCE_DATABASES "/ApplicationScenarios.xlsx";
  EXPECT_EQ(Text(ReadWorkbookSource(shipped)), Text(expected));
  EXPECT_EQ(report(shipped), expectedReport);
  for (const char* name : {"template.xlsx", "template.ods"}) {
    const QString path = dir.filePath(QLatin1String(name));
    ASSERT_TRUE(Python(QStringLiteral(ZELVAN_REFERENCE_SOURCES "/openxml_copy.py"), {xls, path}));
    EXPECT_EQ(Text(ReadWorkbookSource(path)), Text(expected)) << name;
    EXPECT_EQ(report(path), expectedReport) << name;
  }
}

TEST(OpenXmlSource, EveryKindOfCellIsReadAsTheXlsReaderReadsIt) {
  QTemporaryDir dir;
  // Rich shared text (its phonetic part left out), inline text, a formula's
  // cached text and number, truth value, error, date, cells without a
  // reference, a gap of rows, and a cell far right of the names.
  const QString path = Xlsx(dir, "kinds.xlsx", R"(
   <row r="1"><c r="A1" t="s"><v>0</v></c><c t="inlineStr"><is><t>M</t></is></c><c r="C1" t="str"><v>N</v></c>
    <c r="D1" t="inlineStr"><is><t>flag</t></is></c><c r="E1" t="inlineStr"><is><t>err</t></is></c>
    <c r="F1" t="inlineStr"><is><t> date </t></is></c></row>
   <row r="2"><c r="A2" t="str"><f>"Town"</f><v>Town</v></c><c r="B2"><f>100*1.5</f><v>1.5E2</v></c><c r="C2"/>
    <c r="D2" t="b"><v>1</v></c><c r="E2" t="e"><v>#DIV/0!</v></c><c r="F2" t="d"><v>2024-05-16T00:00:00</v></c></row>
   <row r="5"><c r="A5" t="s"><v>1</v></c><c r="C5"><v>2</v></c><c r="XFD5"><v>9</v></c></row>
   <row r="6"><c r="XFD6"><v>9</v></c></row>)");
  // In the expected text, the formula's cached 1.5E2 gives #150 and the empty C2 gives "-". The
  // truth value gives #1, the error gives "-" and the 2024-05-16 date gives #45428. Rows 3 and 4
  // are skipped, the XFD cells beyond the six names are dropped, and row 6, holding only such a
  // cell, gives no row.
  const TSourceTable t = ReadXlsxSheet(path, TemplateSheet);
  EXPECT_EQ(Text(t), "location|M|N|flag|err|date\n"
                     "Town|#150|-|#1|-|#45428\n"
                     "Riverside|-|#2|-|-|-");
}

TEST(OpenXmlSource, OpenDocumentCellsRepeatsAndTextsAreRead) {
  QTemporaryDir dir;
  const QString content = QStringLiteral(R"(<office:document-content
   xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
   xmlns:t="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
   xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>
   <t:table t:name="Other"><t:table-row><t:table-cell office:value-type="float" office:value="7"/></t:table-row></t:table>
   <t:table t:name="ApplicationScenarios">
    <t:table-row><t:table-cell office:value-type="string"><text:p>location</text:p></t:table-cell>
     <t:table-cell office:value-type="string"><text:p>M</text:p></t:table-cell>
     <t:table-cell office:value-type="string"><text:p>flag</text:p></t:table-cell>
     <t:table-cell office:value-type="string"><text:p>date</text:p></t:table-cell>
     <t:table-cell t:number-columns-repeated="1000000"/></t:table-row>
    <t:table-row t:number-rows-repeated="3"><t:table-cell t:number-columns-repeated="16000"/></t:table-row>
    <t:table-row><t:table-cell office:value-type="string"><text:p>Old<text:s text:c="2"/>Town</text:p></t:table-cell>
     <t:table-cell office:value-type="float" office:value="1.25"><text:p>1,25</text:p></t:table-cell>
     <t:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></t:table-cell>
     <t:table-cell office:value-type="date" office:date-value="2024-05-16"><text:p>16.05.24</text:p></t:table-cell>
     <t:table-cell t:number-columns-repeated="1000000" office:value-type="float" office:value="9"/></t:table-row>
    <t:table-row t:number-rows-repeated="2"><t:table-cell office:value-type="string"><text:p>Same</text:p></t:table-cell>
     <t:table-cell t:number-columns-repeated="2" office:value-type="float" office:value="3"/></t:table-row>
   </t:table></office:spreadsheet></office:body></office:document-content>)");
  const QString path =
      Zip(dir, "kinds.ods", {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", "content.xml", content});
  // Empty repeated cells and rows add nothing. text:s with c="2" gives two spaces, a number comes
  // from office:value and not from the shown "1,25", and true gives #1. The million repeated 9
  // cells beyond the four names are dropped, and the row repeated twice gives two rows whose M and
  // flag are both 3. The table "Other" is not read.
  EXPECT_EQ(Text(ReadOdsSheet(path, TemplateSheet)), "location|M|flag|date\n"
                                                     "Old  Town|#1.25|#1|#45428\n"
                                                     "Same|#3|#3|-\n"
                                                     "Same|#3|#3|-");
}

TEST(OpenXmlSource, DamagedAndHostileWorkbooksAreNamedWithoutCases) {
  QTemporaryDir dir;
  const QString header = QStringLiteral(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
  QFile whole(Xlsx(dir, "whole.xlsx", header + R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row>)"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QFile cut(dir.filePath("cut.xlsx"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // Half of a valid .xlsx, so the zip itself cannot be read.
  cut.write(bytes.left(bytes.size() / 2));
  cut.close();
  // A sheet of 30 MB of spaces: a few kilobytes packed.
  const QString bomb = dir.filePath("bomb.xlsx");
  // 30,000,000 spaces pack to a few kilobytes and must be refused by the unpack limit set below.
  ASSERT_TRUE(Python(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', sys.argv[2]); z.writestr('xl/_rels/workbook.xml.rels', sys.argv[3])
    z.writestr('xl/worksheets/sheet2.xml', '<worksheet><sheetData>' + ' ' * 30000000 + '</sheetData></worksheet>')
)"),
                     {bomb, Workbook, Relations}));
  // Every message must contain its fragment and also the file's own name.
  const std::pair<QString, const char*> cases[] = {
      {cut.fileName(), "cannot be opened"},
      {Xlsx(dir, "broken.xlsx", header + "<row><c><v>1</c></row>"), "the workbook is damaged"},
      {Zip(dir, "short.xlsx",
           {"xl/workbook.xml", Workbook, "xl/_rels/workbook.xml.rels", Relations, "xl/worksheets/sheet2.xml",
            "<worksheet><sheetData><row>"}),
       "ends too early"},
      {Xlsx(dir, "beyond.xlsx", header + R"(<row r="2"><c r="A2" t="s"><v>7</v></c></row>)"),
       "a text beyond the shared-string table"},
      {Xlsx(dir, "wide.xlsx", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"), "a column beyond XFD"},
      {Xlsx(dir, "order.xlsx",
            header + R"(<row r="3"><c r="A3"><v>1</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>)"),
       "rows out of order"},
      {Zip(dir, "nosheet.xlsx", {"xl/workbook.xml", "<workbook><sheets/></workbook>"}),
       "has no sheet \"ApplicationScenarios\""},
      {Zip(dir, "ods.xlsx", {"content.xml", "<x/>"}), "OpenDocument spreadsheet"},
      {bomb, "unpacks to more than 16 MB"},
  };
  // 16 << 20 is 16,777,216 bytes, below the bomb's 30,000,000. OpenXmlMaxUnpacked is put back
  // after the loop.
  SetOpenXmlUnpackLimit(16 << 20);
  for (const auto& [path, message] : cases) {
    try {
      // A read that succeeds is recorded as a failure, and the table it gave is printed.
      const TSourceTable t = ReadWorkbookSource(path);
      ADD_FAILURE() << "no error for " << path.toStdString() << ": " << Text(t).toStdString();
    } catch (const EZelvanError& e) {
      EXPECT_TRUE(e.Message().contains(message)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QFileInfo(path).fileName())) << e.Message().toStdString();
    }
  }
  SetOpenXmlUnpackLimit(OpenXmlMaxUnpacked);
  // The other way round: names that do not fit the content.
  QFile::copy(ZELVAN_REFERENCE_DATABASES "/ApplicationScenarios.xls", dir.filePath("old.xlsx"));
  // An .xls file renamed to .xlsx must throw as well.
  EXPECT_THROW(ReadWorkbookSource(dir.filePath("old.xlsx")), EZelvanError);
}

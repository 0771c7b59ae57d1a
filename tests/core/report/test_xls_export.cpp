// The .xls writer and the two workbooks, read back by xlrd (formatting on).
#include "TestSupport.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"
#include "core/report/TBackgroundExport.h"
#include "core/report/TLibraryOnDemand.h"
#include "core/report/uExport.h"
#include "support/XlsDump.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

// Palette indexes of the colours in the format's default palette.
constexpr int Black = 8, White = 9, Red = 10, Blue = 12, Yellow = 13, Maroon = 16, Green = 17, Navy = 18, Olive = 19,
              Grey = 23;

// Reads bytes as Latin-1 so they compare with plain text; a file that cannot be opened gives an
// empty string.
QString Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// PRAs of the fixture catalogue, named, with the aquatic volume of each case
// its number (and undefined for the first).
struct ExportFixture : TConnectedFixture {
  QTemporaryDir out;
  // Owns the PRAs that Make builds, so the raw pointers it returns stay valid for the whole test.
  std::vector<std::unique_ptr<TPRA>> pras;
  void SetUp() override { Connect(); }
  // Case 1 (i 0) has pesticide id 0, no pesticide name and an undefined V; case i+1 has id 7,
  // Mobilin and V = i + 0.5, so case 2 has 1.5.
  std::vector<const TPRA*> Make(int n) {
    std::vector<const TPRA*> list;
    for (int i = 0; i < n; ++i) {
      auto p = std::make_unique<TPRA>(manager.Service->VariableList);
      p->PRAName = QStringLiteral("pra %1").arg(i + 1);
      p->AiId = i == 0 ? 0 : 7;
      p->PesticideName = i == 0 ? QString() : QStringLiteral("Mobilin");
      p->AquaticName = QStringLiteral("Ditch");
      p->Location = QStringLiteral("North");
      p->Aquatic.Scenario.SetValue(QStringLiteral("V"), i == 0 ? UNDEFINED_VALUE : i + 0.5);
      list.push_back(p.get());
      pras.push_back(std::move(p));
    }
    return list;
  }
  QString Path(const QString& name = QStringLiteral("out.xls")) { return out.filePath(name); }
};

// Records the maximum and every position reported; Cancelled turns true once the last position
// reaches CancelAt, and with CancelAt -1 it never does.
class TRecordingProgress : public TProgress {
 public:
  void SetMaximum(int m) override { Maximum = m; }
  void SetPosition(int p) override { Positions << p; }
  bool Cancelled() override { return CancelAt >= 0 && !Positions.isEmpty() && Positions.last() >= CancelAt; }
  int Maximum = -1;
  int CancelAt = -1;
  QList<int> Positions;
};

} // namespace

TEST_F(ExportFixture, CaseSheetLayoutAndFormats) {
  TRecordingProgress progress;
  // Three cases give a maximum of 2, the last case index; position 0 is reported twice before the
  // last two cases.
  ASSERT_EQ(ExportPRAsToExcel(Make(3), nullptr, Path(), &progress, "compare"), TExportOutcome::Written);
  EXPECT_EQ(progress.Maximum, 2);
  EXPECT_EQ(progress.Positions, QList<int>({0, 0, 1, 2}));
  QString error;
  const QJsonObject book = ReadWorkbook(Path(), &error);
  ASSERT_FALSE(book.isEmpty()) << error;
  // Case sheets are named by CaseSheetName, and an empty Sheet1 comes after them.
  EXPECT_EQ(SheetNames(book), QStringList({"compare 1, case 1 - 3", "Sheet1"}));
  const QJsonObject s = Sheet(book, 0);
  EXPECT_TRUE(s["selected"].toBool()); // the first tab opens, not the empty sheet
  EXPECT_FALSE(Sheet(book, 1)["selected"].toBool());

  // The case header.
  const QStringList labels = {"",
                              "PRA name",
                              "Application",
                              "Pesticide",
                              "sc. Aquatic",
                              "sc. Terrestrial",
                              "sc. Bees",
                              "sc. NTA",
                              "sc. Groundwater",
                              "sc. Dietary",
                              "Location",
                              "Farm",
                              "Plot",
                              "Crop",
                              "",
                              "Aquatic"};
  // Column A holds the header labels, one per row from row 0, with row 0 and row 14 blank.
  for (int r = 0; r < labels.size(); ++r)
    EXPECT_EQ(CellText(s, r, 0), labels[r]) << "row " << r + 1;
  EXPECT_EQ(CellText(s, 0, 1), "case 1");
  EXPECT_EQ(CellText(s, 0, 3), "case 3");
  EXPECT_EQ(CellText(s, 1, 2), "pra 2");
  // The pesticide cell is "(id) name"; case 1 has id 0 and no name, so only the id and a space
  // remain.
  EXPECT_EQ(CellText(s, 3, 1), "(0) "); // no pesticide chosen
  EXPECT_EQ(CellText(s, 3, 2), "(7) Mobilin");
  EXPECT_EQ(CellText(s, 10, 3), "North");
  EXPECT_EQ(CellText(s, 0, 4), ""); // no fourth case

  // The aquatic block: outputs, pesticide and application values, then the
  // scenario's inputs and intermediates, each in catalogue order.
  const QStringList aquatic = {"PEC",  "DT50 soil",    "Koc",        "Kom", "Molar mass", "Optional",
                               "Dose", "Applications", "Conversion", "Foc", "Volume",     "Intermediate"};
  // The aquatic block begins at row index 16, right after the "Aquatic" title in row 15.
  for (int i = 0; i < aquatic.size(); ++i)
    EXPECT_EQ(CellText(s, 16 + i, 0), aquatic[i]) << "row " << 17 + i;
  // Case 1 left V undefined and case 2 set it to 1.5, so the same row shows both texts.
  const int volume = 16 + aquatic.indexOf("Volume");
  EXPECT_EQ(CellText(s, volume, 1), "*undefined*");
  EXPECT_EQ(CellText(s, volume, 2), "1.5");
  EXPECT_EQ(CellText(s, volume, UnitColumn), "m3"); // the unit also beside an undefined value
  EXPECT_EQ(CellText(s, volume, DescriptionColumn), "Water volume");
  EXPECT_EQ(CellText(s, 16 + aquatic.indexOf("Conversion"), 2), "1000"); // the constant
  EXPECT_EQ(CellText(s, 16 + aquatic.size(), 0), "Terrestrial");

  // A hidden value (the dietary PECGW_GW) is in no block.
  QStringList columnA;
  // Collects column A so that block titles can be found by text instead of by fixed rows.
  for (int r = 0; r < s["rows"].toInt(); ++r)
    columnA << CellText(s, r, 0);
  EXPECT_FALSE(columnA.contains("PEC gw"));
  EXPECT_EQ(columnA.mid(16 + aquatic.size()).filter(QRegularExpression("^(Terrestrial|Bees|NTA|Groundwater|Dietary)$")),
            QStringList({"Terrestrial", "Bees", "NTA", "Groundwater", "Dietary"}));

  // Formats: row 1 green and white, column A bold, titles in their colours,
  // unit and description italic, columns A..IR fitted.
  const auto style = [](bool bold, bool italic, int font, QJsonValue fill) {
    return QJsonObject{{"bold", bold}, {"italic", italic}, {"font", font}, {"fill", fill}};
  };
  EXPECT_EQ(CellStyle(s, 0, 1), style(true, false, White, Green));
  EXPECT_EQ(s["rowStyles"]["0"].toObject(), style(true, false, White, Green));
  EXPECT_EQ(CellStyle(s, 1, 0), style(true, false, 0x7FFF, QJsonValue()));
  EXPECT_EQ(CellStyle(s, volume, UnitColumn), style(false, true, 0x7FFF, QJsonValue()));
  const std::pair<const char*, QJsonObject> titles[] = {
      {"Aquatic", style(true, false, White, Blue)},     {"Terrestrial", style(true, false, White, Maroon)},
      {"Bees", style(true, false, Black, Yellow)},      {"NTA", style(true, false, White, Olive)},
      {"Groundwater", style(true, false, White, Navy)}, {"Dietary", style(true, false, White, Red)}};
  for (const auto& [title, expected] : titles) {
    const int row = columnA.indexOf(title);
    ASSERT_GE(row, 0) << title;
    EXPECT_EQ(s["rowStyles"][QString::number(row)].toObject(), expected) << title;
  }
  EXPECT_TRUE(s["columnInfo"].toObject().contains("0"));
  EXPECT_TRUE(s["columnInfo"][QString::number(UnitColumn)]["style"]["italic"].toBool());
  // Column A, which holds the labels, is fitted wider than the first case column.
  EXPECT_GT(s["columnInfo"]["0"]["width"].toInt(), s["columnInfo"]["1"]["width"].toInt());
}

TEST_F(ExportFixture, CasesSplitIntoSheetsOf250InFrontOfEachOther) {
  struct Case {
    int count;
    const char* prefix;
    bool metadata;
    QStringList sheets;
  };
  // Each sheet holds CasesPerSheet cases; every new sheet goes in front of the last one, and the
  // meta data sheet comes before them all.
  const Case cases[] = {
      {250, "compare", false, {"compare 1, case 1 - 250", "Sheet1"}},
      {251, "compare", false, {"compare 2, case 251 - 251", "compare 1, case 1 - 250", "Sheet1"}},
      {600,
       "batch",
       true,
       {"meta data", "batch 3, case 501 - 600", "batch 2, case 251 - 500", "batch 1, case 1 - 250", "Sheet1"}},
  };
  const std::vector<const TPRA*> all = Make(600);
  const QStringList lines = {"run of today", "batch file : x.xls"};
  for (const Case& c : cases) {
    const std::vector<const TPRA*> list(all.begin(), all.begin() + c.count);
    const QString path = Path(QStringLiteral("%1.xls").arg(c.count));
    ASSERT_EQ(ExportPRAsToExcel(list, c.metadata ? &lines : nullptr, path, nullptr, c.prefix), TExportOutcome::Written);
    const QJsonObject book = ReadWorkbook(path);
    EXPECT_EQ(SheetNames(book), c.sheets) << c.count;
    // The last sheet of cases starts with the first case it holds, in column B.
    const QJsonObject last = Sheet(book, c.metadata ? 1 : 0);
    // The last sheet starts at case (count - 1) / 250 * 250 + 1: 251 gives 251, and 600 gives 599
    // / 250 = 2, so case 501.
    EXPECT_EQ(CellText(last, 0, 1), QStringLiteral("case %1").arg((c.count - 1) / CasesPerSheet * CasesPerSheet + 1));
    EXPECT_EQ(CellText(last, 1, 1), QStringLiteral("pra %1").arg((c.count - 1) / CasesPerSheet * CasesPerSheet + 1));
    if (c.metadata) {
      const QJsonObject meta = Sheet(book, 0);
      EXPECT_EQ(CellText(meta, 0, 0), "run of today");
      EXPECT_EQ(CellText(meta, 1, 0), "batch file : x.xls");
      EXPECT_EQ(meta["rowStyles"]["0"]["fill"].toInt(), Green);
    }
  }
}

TEST_F(ExportFixture, NothingToExportWritesNoFile) {
  // An empty list shows an information dialog and returns NothingToExport without creating a file.
  EXPECT_EQ(ExportPRAsToExcel({}, nullptr, Path(), nullptr, "compare"), TExportOutcome::NothingToExport);
  EXPECT_EQ(dialogs.Texts(TDialogKind::Information), QStringList({"No PRA data selected for export."}));
  EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(ExportFixture, GridWorkbook) {
  const std::vector<TTextGrid> grids = {
      {{"type", "topic", "name"}, {"OUTPUT", "SC", "PECSW"}, {"", "", "ümlaut"}}, {}, {{"only"}}};
  ASSERT_EQ(ExportGridsToExcel(grids, Path(), nullptr), TExportOutcome::Written);
  const QJsonObject book = ReadWorkbook(Path());
  // Sheets go in front of each other and the empty grid adds none, so index 1 is the first grid,
  // index 0 the third, and Sheet1 comes last.
  EXPECT_EQ(SheetNames(book), QStringList({"Sheet3", "Sheet2", "Sheet1"}));
  const QJsonObject first = Sheet(book, 1);
  EXPECT_EQ(CellText(first, 0, 0), "type");
  EXPECT_EQ(CellText(first, 1, 2), "PECSW");
  EXPECT_EQ(CellText(first, 2, 2), "ümlaut");
  EXPECT_EQ(CellText(first, 2, 0), "");
  // The grid's first row gets bold white text on a grey fill.
  EXPECT_EQ(CellStyle(first, 0, 1), QJsonObject({{"bold", true}, {"italic", false}, {"font", White}, {"fill", Grey}}));
  EXPECT_EQ(CellText(Sheet(book, 0), 0, 0), "only");

  // A single empty grid still gives a readable workbook with just Sheet1.
  ASSERT_EQ(ExportGridsToExcel({{}}, Path("empty.xls"), nullptr), TExportOutcome::Written);
  EXPECT_EQ(SheetNames(ReadWorkbook(Path("empty.xls"))), QStringList({"Sheet1"}));
}

TEST_F(ExportFixture, FailuresAndCancelLeaveNoFileAndTheOldOneWhole) {
  const std::vector<const TPRA*> list = Make(300);
  // A folder that does not exist.
  try {
    // A missing folder is reported by an EXlsError that names it, not by an outcome.
    ExportPRAsToExcel(list, nullptr, out.filePath("missing/out.xls"), nullptr, "batch");
    ADD_FAILURE() << "no error";
  } catch (const EXlsError& e) {
    EXPECT_TRUE(e.Message().contains("missing")) << e.Message();
  }
  // Cancelled half way: the file that was there stays as it was.
  QFile old(Path());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old contents");
  old.close();
  TRecordingProgress progress;
  // With 300 cases, reaching position 260 cancels part way; the older file stays, and the
  // hidden-file listing shows no temporary file left.
  progress.CancelAt = 260;
  EXPECT_EQ(ExportPRAsToExcel(list, nullptr, Path(), &progress, "batch"), TExportOutcome::Cancelled);
  EXPECT_EQ(Contents(Path()), "old contents");
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xls"}));

  // A full disk.
  QTemporaryDir small;
  if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", small.path()}) != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  const QString target = small.filePath("out.xls");
  // Copies the old file onto the small file system so a failed export there can be checked against
  // it.
  ASSERT_TRUE(QFile::copy(Path(), target));
  try {
    ExportPRAsToExcel(list, nullptr, target, nullptr, "batch");
    ADD_FAILURE() << "no error";
  } catch (const EXlsError& e) {
    EXPECT_FALSE(e.Message().isEmpty());
  }
  EXPECT_EQ(Contents(target), "old contents");
  EXPECT_EQ(QDir(small.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xls"}));
  QProcess::execute("umount", {small.path()});

  // A read-only folder (mounted so, which holds for root too).
  QTemporaryDir locked;
  // A read-only mount refuses the write even for root; the error names the folder, and nothing is
  // left in it.
  ASSERT_EQ(QProcess::execute("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", locked.path()}), 0);
  try {
    ExportPRAsToExcel(list, nullptr, locked.filePath("out.xls"), nullptr, "batch");
    ADD_FAILURE() << "no error";
  } catch (const EXlsError& e) {
    EXPECT_TRUE(e.Message().contains(locked.path())) << e.Message();
  }
  EXPECT_TRUE(QDir(locked.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  QProcess::execute("umount", {locked.path()});
}

// The databases open in the program are never an export's target, however
// the path is spelt; a closed one may be replaced.
TEST_F(ExportFixture, AnOpenDatabaseIsNeverTheTarget) {
  const std::vector<const TPRA*> list = Make(2);
  const QString before = Contents(main.Path());
  const QString link = Path("link.xls"), xlsxLink = Path("link.xlsx");
  ASSERT_TRUE(QFile::link(main.Path(), link));
  ASSERT_TRUE(QFile::link(main.Path(), xlsxLink));
  // The main database, a link to it, the pesticide database and a link with another extension are
  // all refused with the same reason.
  for (const QString& target : {main.Path(), link, ai.Path(), xlsxLink}) {
    try {
      ExportPRAsToExcel(list, nullptr, target, nullptr, "compare");
      ADD_FAILURE() << "no error for " << target.toStdString();
    } catch (const EXlsError& e) {
      EXPECT_TRUE(e.Message().contains("database")) << e.Message();
      EXPECT_TRUE(e.Message().contains("would be lost")) << e.Message();
    }
  }
  EXPECT_EQ(Contents(main.Path()), before);
  // Once the main database is closed, the same link is an ordinary target.
  data.CloseDatabase(dkMain);
  EXPECT_EQ(ExportPRAsToExcel(list, nullptr, link, nullptr, "compare"), TExportOutcome::Written);
}

TEST(XlsWriter, LimitsOfTheFormatAreClearErrors) {
  QTemporaryDir dir;
  TXlsWriter w(dir.filePath("limits.xls"));
  const auto fails = [](auto f, const char* part) {
    try {
      f();
      ADD_FAILURE() << "no error for " << part;
    } catch (const EXlsError& e) {
      EXPECT_TRUE(e.Message().contains(part)) << e.Message();
    }
  };
  // A name longer than 31, one with a character a sheet name cannot hold, and a name that matches
  // Sheet1 apart from case are each refused.
  fails([&] { w.AddSheet(QString(32, 'x')); }, "longer than 31");
  fails([&] { w.AddSheet("a/b"); }, "cannot hold");
  fails([&] { w.AddSheet("sheet1"); }, "already has a sheet");
  // Rows run 0 to 65535, columns 0 to 255, and a text holds at most 32767 characters; the calls at
  // the limits below succeed.
  fails([&] { w.SetText(65536, 0, "x"); }, "outside");
  fails([&] { w.SetText(0, 256, "x"); }, "outside");
  fails([&] { w.SetText(0, 0, QString(32768, 'x')); }, "32768 characters");
  w.AddSheet(QString(31, 'x')); // at the limits: fine
  w.SetText(65535, 255, QString(32767, 'y'));
  w.Save();
  const QJsonObject book = ReadWorkbook(dir.filePath("limits.xls"));
  EXPECT_EQ(CellText(Sheet(book, 0), 65535, 255), QString(32767, 'y'));
}

TEST(XlsWriter, LongAndWideTextsSpanRecordsIntact) {
  QTemporaryDir dir;
  const QString path = dir.filePath("texts.xls");
  // 9000 Latin-1 characters and 5000 wider ones are too long for one record, so they must continue
  // across records; the 2000 short texts make them start at varying offsets.
  const QString latin(9000, QChar(0xE9)), wide = QString(5000, QChar(0x20AC)) + "end";
  {
    TXlsWriter w(path);
    w.AddSheet("texts");
    for (int i = 0; i < 2000; ++i) // fill records so the long texts start anywhere in one
      w.SetText(i, 1, QStringLiteral("t%1").arg(i));
    w.SetText(0, 0, latin);
    w.SetText(1, 0, wide);
    w.SetText(2, 0, "");
    w.SetText(3, 0, "first");
    w.SetText(3, 0, "second"); // the later cell wins
    w.SetNumber(4, 0, 0.1);
    w.Save();
  }
  const QJsonObject s = Sheet(ReadWorkbook(path), 0);
  EXPECT_EQ(CellText(s, 0, 0), latin);
  EXPECT_EQ(CellText(s, 1, 0), wide);
  EXPECT_EQ(CellText(s, 2, 0), "");
  EXPECT_EQ(CellText(s, 3, 0), "second");
  // Read back with 17 significant digits, the number shows it was stored as the double 0.1.
  EXPECT_EQ(CellText(s, 4, 0), "0.10000000000000001");
  EXPECT_EQ(CellText(s, 1999, 1), "t1999");
}

TEST(LibraryOnDemand, AMissingLibraryOrFunctionIsNamedInTheError) {
  void (*function)() = nullptr;
  TLibraryOnDemand missing;
  // A library that cannot be loaded is named, followed by the loader's own text in parentheses.
  EXPECT_FALSE(missing.Load(QStringLiteral("libzelvan-nowhere.so.1"), {{function, "anything"}}));
  EXPECT_TRUE(missing.Error().startsWith("the library libzelvan-nowhere.so.1 cannot be loaded (")) << missing.Error();
  TLibraryOnDemand maths;
  // libm loads and has cos, so the error names only the function it lacks.
  EXPECT_FALSE(maths.Load(QStringLiteral("libm.so.6"), {{function, "cos"}, {function, "no_such_function"}}));
  EXPECT_EQ(maths.Error(), "the library libm.so.6 has no function no_such_function");
}

// A case sheet is named by its number and cases; where that name would pass
// the 31 characters a sheet name may have (past some 250,000 cases, when
// the export used to fail), "case" is left out.
TEST(CaseSheetName, NamesTheSheetAndItsCasesWithinThirtyOneCharacters) {
  const struct {
    const char* Prefix;
    int Sheet, First, Last;
    const char* Name;
  } cases[] = {
      {"batch", 1, 1, 250, "batch 1, case 1 - 250"},
      {"batch", 3, 501, 600, "batch 3, case 501 - 600"},
      {"compare", 1, 1, 3, "compare 1, case 1 - 3"},
      {"batch", 401, 100001, 100250, "batch 401, case 100001 - 100250"}, // 31: as it is
      {"batch", 1000, 249751, 250000, "batch 1000, 249751 - 250000"},
      {"batch", 4000, 999751, 1000000, "batch 4000, 999751 - 1000000"},
      {"pra", 80000, 19999751, 20000000, "pra 80000, 19999751 - 20000000"},
  };
  for (const auto& c : cases) {
    // "batch 401, case 100001 - 100250" is exactly 31 characters and stays whole; for sheet 1000
    // it would be 32, so "case " is left out.
    const QString name = CaseSheetName(c.Prefix, c.Sheet, c.First, c.Last);
    EXPECT_EQ(name, c.Name);
    EXPECT_LE(name.size(), 31);
  }
}

// An export on a thread of its own: the caller only looks in. Its messages
// and its failure are kept for the caller to show; a cancel, or the export
// dropped under way, leaves no file.
TEST_F(ExportFixture, AnExportInTheBackgroundKeepsWhatItWouldShow) {
  const std::vector<const TPRA*> list = Make(300);
  const auto wait = [](TBackgroundExport& e) {
    while (!e.Done())
      QThread::msleep(1);
  };
  struct TCase {
    const char* What;
    TBackgroundExport::TWrite Write;
    TExportOutcome Outcome;
    QString Error;   // a part of it
    QString Message; // kept, not shown
    bool File;
  };
  const QString missing = out.filePath("missing/out.xls");
  // A missing folder ends as Cancelled, with Failed set and an error naming the folder; the
  // information message of an empty list is kept rather than shown.
  const TCase cases[] = {
      {"written", [&](TProgress* p) { return ExportPRAsToExcel(list, nullptr, Path("a.xls"), p, "batch"); },
       TExportOutcome::Written, QString(), QString(), true},
      {"nothing to export", [&](TProgress* p) { return ExportPRAsToExcel({}, nullptr, Path("b.xls"), p, "batch"); },
       TExportOutcome::NothingToExport, QString(), "No PRA data selected for export.", false},
      {"a folder that does not exist",
       [&](TProgress* p) { return ExportPRAsToExcel(list, nullptr, missing, p, "batch"); }, TExportOutcome::Cancelled,
       "missing", QString(), false},
  };
  for (const TCase& c : cases) {
    // Cleared each round so the check below sees only what that export showed.
    dialogs.Shown.clear();
    TBackgroundExport e(c.Write);
    wait(e);
    EXPECT_EQ(e.Outcome(), c.Outcome) << c.What;
    EXPECT_EQ(e.Failed(), !c.Error.isEmpty()) << c.What;
    EXPECT_TRUE(e.Error().contains(c.Error)) << c.What << ": " << e.Error().toStdString();
    const std::vector<TKeptMessage> kept = e.TakeMessages();
    EXPECT_EQ(kept.size(), c.Message.isEmpty() ? 0u : 1u) << c.What;
    if (!kept.empty()) {
      EXPECT_EQ(kept[0].Text, c.Message) << c.What;
    }
    EXPECT_TRUE(dialogs.Shown.isEmpty()) << c.What; // nothing reached the installed dialogs
    if (c.File) {
      // A written export of 300 cases ends on position 299, the last case's index.
      EXPECT_EQ(e.Position(), 299) << c.What;
    }
    // The first letter of What picks the file that case wrote: a.xls for "written", b.xls for the
    // rest.
    EXPECT_EQ(QFile::exists(Path(c.What[0] == 'w' ? "a.xls" : "b.xls")), c.File) << c.What;
  }

  // Cancelled while it writes, and dropped while it writes: no file either way.
  for (bool drop : {false, true}) {
    std::atomic<bool> started{false};
    const QString path = Path(drop ? "dropped.xls" : "cancelled.xls");
    {
      TBackgroundExport e([&](TProgress* p) {
        // Case 0 returns at once; case 1 waits until the export is cancelled, so the file is still
        // being written at that point.
        const TPRAAt slow = [&](int i) {
          started = true;
          while (i > 0 && !p->Cancelled()) // stays on the second case until it is told to stop
            QThread::msleep(1);
          // The aliasing shared_ptr has no owner, so it points at a PRA that pras keeps and never
          // frees it.
          return std::shared_ptr<const TPRA>(std::shared_ptr<void>(), list[static_cast<size_t>(i)]);
        };
        return ExportPRAsToExcel(static_cast<int>(list.size()), slow, nullptr, path, p, "batch");
      });
      // Waits until the worker is inside the export before cancelling it or dropping it.
      while (!started)
        QThread::msleep(1);
      // When drop is true, e goes out of scope while still writing, and its destruction must stop
      // the export without leaving the file.
      if (!drop) {
        e.Cancel();
        wait(e);
        EXPECT_EQ(e.Outcome(), TExportOutcome::Cancelled);
        EXPECT_FALSE(e.Failed());
      }
    }
    EXPECT_FALSE(QFile::exists(path)) << drop;
  }
}

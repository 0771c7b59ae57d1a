// A batch run on several threads gives what a run on one thread gives, case
// for case and value for value; the messages the cases raise come in case
// order. Run under ThreadSanitizer too.
#include "BatchFixture.h"
#include "core/batch/TBackgroundRun.h"
#include "core/batch/uBatchRun.h"
#include "core/batch/uBatchSummary.h"
#include "core/data/TDataSet.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"
#include "core/report/uExport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// Every value of every topic, the results and the messages of two PRAs,
// their ids and texts; the first difference, or "" when there is none.
// Values compare by their bits: a run on several threads must not differ in
// the last one.
QString FirstDifference(const TPRA& a, const TPRA& b) {
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t) {
    const TTopic& x = *a.GetTopic(t);
    const TTopic& y = *b.GetTopic(t);
    if (x.Name != y.Name || x.Name.isNull() != y.Name.isNull()) return QStringLiteral("topic %1: name").arg(t);
    if (x.Descr != y.Descr || x.Descr.isNull() != y.Descr.isNull()) return QStringLiteral("topic %1: descr").arg(t);
    if (x.Messages != y.Messages) return QStringLiteral("topic %1: messages").arg(t);
    if (a.GetTopicId(t) != b.GetTopicId(t)) return QStringLiteral("topic %1: id").arg(t);
    for (int i = 0; i < x.Count; ++i)
      if (std::memcmp(&x.Values[i].Value, &y.Values[i].Value, sizeof(double)) != 0 ||
          x.Values[i].Defined != y.Values[i].Defined)
        return QStringLiteral("topic %1: %2").arg(t).arg(x.Values[i].Variable->Name);
  }
  for (int area = 0; area < AREA_COUNT; ++area) {
    const TCalcResultRec& x = a.GetAssessment(area)->Result;
    const TCalcResultRec& y = b.GetAssessment(area)->Result;
    if (x.RiskClass1 != y.RiskClass1 || x.RiskClass2 != y.RiskClass2) return QStringLiteral("area %1").arg(area);
    // The lists a result names are its own PRA's, or none.
    const auto same = [](const QStringList* p, const QStringList* q) { return p ? q && *p == *q : !q; };
    if (!same(x.PesticideMessages, y.PesticideMessages) || !same(x.ApplicationMessages, y.ApplicationMessages) ||
        !same(x.ScenarioMessages, y.ScenarioMessages))
      return QStringLiteral("area %1: messages").arg(area);
  }
  const auto texts = [](const TPRA& p) {
    return QStringList{p.PRAName,  p.PesticideName, p.ApplicationName, p.AquaticName, p.TerrestrialName,
                       p.BeesName, p.NTAName,       p.GroundwaterName, p.DietaryName, p.Crop,
                       p.Plot,     p.Farm,          p.Location};
  };
  if (texts(a) != texts(b) || a.AiId != b.AiId || a.PraId != b.PraId || a.Updating != b.Updating)
    return QStringLiteral("names");
  return QString();
}

// Cases over every pesticide of the reference database, each with a dose of its own.
std::vector<TBatchCase> PlainCases(size_t count) {
  std::vector<TBatchCase> cases(count);
  for (size_t i = 0; i < count; ++i) {
    cases[i].Record = static_cast<int>(i + 1);
    cases[i].PeId = 1 + i % 26;
    cases[i].M = 5.0 + static_cast<double>(i % 200);
  }
  return cases;
}

} // namespace

TEST_F(BatchFixture, SeveralThreadsGiveWhatOneThreadGives) {
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  TBatchChoices choices = ChoicesOf(reference);
  choices.TeId = 0; // one area not chosen: its outputs are dropped after the run

  // More cases than one block holds, over every pesticide, unknown ids, and
  // doses and intervals that make some models fail with a message.
  std::vector<TBatchCase> cases;
  for (int i = 0; i < 2600; ++i) {
    TBatchCase c;
    c.Record = i + 1;
    c.Plot = QString::number(i);
    const int kind = i % 31;
    c.PeId = kind == 29 ? 0 : kind == 30 ? (1LL << 33) : kind + 1; // ids past the last pesticide find none
    c.M = 10.0 + (i % 97) * 13.5;
    if (i % 5 == 0) c.MStacked = *c.M * 1.5;
    c.N = 1 + i % 4;
    c.DT = *c.N == 1 ? 0 : (i % 7 == 0 ? 0 : 3 + i % 11); // N > 1 with no interval fails
    if (i % 13 == 0) c.Drift = (i % 50);
    if (i % 17 == 0) c.M = -1; // a negative dose: a model's arithmetic refuses it
    cases.push_back(c);
  }

  // First on a catalogue no calculation has seen: every name the models
  // use is looked up while several threads calculate at once.
  std::vector<TVariable> copies;
  for (const TVariable* v : manager.Service->VariableList.Items())
    copies.push_back(*v);
  const std::shared_ptr<const TVariableList> fresh = TVariableList::Make(std::move(copies));
  std::vector<std::unique_ptr<TPRA>> first;
  ASSERT_TRUE(RunBatch(data, cases, choices, *fresh, nullptr, first, 4));

  std::vector<std::unique_ptr<TPRA>> one, several;
  dialogs.Shown.clear();
  ASSERT_TRUE(RunBatch(data, cases, choices, manager.Service->VariableList, nullptr, one, 1));
  const auto oneShown = dialogs.Shown;
  for (size_t i = 0; i < cases.size(); ++i)
    ASSERT_EQ(FirstDifference(*one[i], *first[i]), QString()) << "case " << i << ", a fresh catalogue";
  for (int jobs : {2, 3, 8}) {
    dialogs.Shown.clear();
    ASSERT_TRUE(RunBatch(data, cases, choices, manager.Service->VariableList, nullptr, several, jobs));
    ASSERT_EQ(several.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
      ASSERT_EQ(FirstDifference(*one[i], *several[i]), QString()) << "case " << i << ", " << jobs << " threads";
    EXPECT_EQ(dialogs.Shown, oneShown) << jobs << " threads";
  }
  // The fixture is not trivial: the cases differ, and some failed.
  EXPECT_NE(one[0]->Aquatic.Result.RiskClass1, 0);
  EXPECT_NE(FirstDifference(*one[0], *one[1]), QString());
  int failed = 0;
  for (const auto& p : one)
    failed += !p->Aquatic.Scenario.Messages.isEmpty();
  EXPECT_GT(failed, 0);
}

// A run that keeps only results calculates a thread's cases in one PRA:
// after each case it holds what a new PRA given the same case holds, value
// for value, whatever cases it held before. Cases of every kind follow one
// another: every pesticide, unknown ones, values given and missing, models
// that fail, items that loaded with problems; schemes and scenarios chosen,
// not chosen and not found; a catalogue the models miss a variable in.
TEST_F(BatchFixture, APRAReusedForTheNextCaseHoldsWhatANewPRAHolds) {
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  const TBatchChoices chosen = ChoicesOf(reference);
  // Another program wrote text into a pesticide's number column and a value
  // out of its range into the chosen aquatic scenario: their loads have messages.
  ASSERT_TRUE(TOtherProgram(ai).Run("UPDATE EXPORT_0 SET MMOL = 'abc' WHERE ID = 3"));
  ASSERT_TRUE(TOtherProgram(main).Run(QStringLiteral("UPDATE sc_aquatic SET T = -1e9 WHERE id = %1").arg(chosen.AqId)));
  ASSERT_TRUE(manager.ConnectMainDatabase(main)); // read anew

  std::vector<TBatchCase> cases;
  for (int i = 0; i < 700; ++i) {
    TBatchCase c;
    c.Record = i + 1;
    c.Location = QStringLiteral("L%1").arg(i / 50);
    c.Farm = i % 3 ? QStringLiteral("F%1").arg(i) : QString();
    c.Plot = QString::number(i % 7);
    c.Crop = i % 2 ? QStringLiteral("Maize") : QStringLiteral("Apple");
    const int kind = (i * 7) % 31;
    if (i % 23 != 0) c.PeId = kind == 29 ? 0 : kind == 30 ? (1LL << 33) : kind + 1;
    if (i % 4 != 1) c.M = 10.0 + (i % 97) * 13.5;
    if (i % 5 == 0) c.MStacked = 2000.0 + i;
    if (i % 3 != 2) c.N = 1 + i % 4;
    if (i % 6 != 3) c.DT = i % 7 == 0 ? 0 : 3 + i % 11; // N > 1 with no interval fails
    if (i % 13 == 0) c.Drift = i % 50;
    if (i % 11 == 0) c.DriftDitch = 0.5 * (i % 9);
    if (i % 17 == 0) c.M = -1; // a negative dose: a model's arithmetic refuses it
    cases.push_back(c);
  }

  TBatchChoices named = chosen;
  named.TeId = 0; // not chosen
  named.AquaticName = QStringLiteral("the aquatic scenario");
  named.BeesName = QStringLiteral("the bees' scenario");
  TBatchChoices missing = chosen;
  missing.ApId = 0;      // no scheme: the cases' own values alone
  missing.GwId = 987654; // no such scenario
  std::vector<TVariable> copies;
  for (const TVariable* v : manager.Service->VariableList.Items())
    if (v->Name != QLatin1String("CTOT")) copies.push_back(*v);
  const std::shared_ptr<const TVariableList> lacking = TVariableList::Make(std::move(copies));

  const std::pair<TBatchChoices, const TVariableList*> runs[] = {
      {named, &manager.Service->VariableList}, {missing, &manager.Service->VariableList}, {chosen, lacking.get()}};
  int loadProblems = 0, failed = 0, shown = 0;
  for (const auto& [choices, catalogue] : runs) {
    TBatchRunner runner(data, choices, *catalogue);
    runner.Prepare(cases);
    const std::unique_ptr<TPRA> reused = runner.NewPRA();
    for (size_t i = 0; i < cases.size(); ++i) {
      TKeepingDialogs freshMessages, reusedMessages;
      std::unique_ptr<TPRA> fresh;
      {
        const TThreadDialogs scope(freshMessages);
        fresh = runner.Calculate(cases[i]);
      }
      {
        const TThreadDialogs scope(reusedMessages);
        runner.Calculate(cases[i], *reused);
      }
      ASSERT_EQ(FirstDifference(*reused, *fresh), QString()) << "case " << i;
      ASSERT_EQ(reusedMessages.Messages.size(), freshMessages.Messages.size()) << "case " << i;
      for (size_t m = 0; m < freshMessages.Messages.size(); ++m)
        ASSERT_EQ(reusedMessages.Messages[m].Text, freshMessages.Messages[m].Text) << "case " << i;
      const TCaseResult a = ResultOf(*reused), b = ResultOf(*fresh);
      ASSERT_EQ(std::memcmp(a.Etr, b.Etr, sizeof a.Etr), 0) << "case " << i;
      ASSERT_EQ(std::memcmp(a.Class, b.Class, sizeof a.Class), 0) << "case " << i;
      loadProblems += !fresh->PesticideTopic.Messages.isEmpty();
      for (const TAssessment* a : fresh->Assessments())
        failed += a->Scenario.Messages.join(QLatin1Char('\n')).contains(QLatin1String("No value defined"));
      shown += !freshMessages.Messages.empty();
    }
  }
  // The fixture is not trivial: some loads had problems, some models
  // failed, some calculations raised messages.
  EXPECT_GT(loadProblems, 0);
  EXPECT_GT(failed, 0);
  EXPECT_GT(shown, 0);
}

// The window's run: the same PRAs as RunBatch gives, while the calling
// thread is free; a cancel gives none, and a run destroyed under way waits
// for its threads.
TEST_F(BatchFixture, ARunOnBackgroundThreadsGivesWhatRunBatchGives) {
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  const TBatchChoices choices = ChoicesOf(reference);
  std::vector<TBatchCase> cases = PlainCases(3000);
  std::vector<std::unique_ptr<TPRA>> expected;
  ASSERT_TRUE(RunBatch(data, cases, choices, manager.Service->VariableList, nullptr, expected, 1));

  TBackgroundRun run(data, choices, manager.Service->VariableList, cases, 2);
  EXPECT_EQ(run.Count(), 3000);
  while (!run.Done())
    QThread::msleep(1);
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Position(), 3000);
  const std::shared_ptr<const TBatchRun> got = run.TakeRun();
  ASSERT_TRUE(got);
  ASSERT_EQ(got->Count(), static_cast<int>(expected.size()));
  // The results kept, bit for bit, and every value of a case's PRA as it is calculated again.
  for (int i = 0; i < got->Count(); ++i) {
    const TCaseResult want = ResultOf(*expected[static_cast<size_t>(i)]);
    ASSERT_EQ(std::memcmp(got->Result(i).Etr, want.Etr, sizeof want.Etr), 0) << "case " << i;
    ASSERT_EQ(std::memcmp(got->Result(i).Class, want.Class, sizeof want.Class), 0) << "case " << i;
    ASSERT_EQ(FirstDifference(*got->PRA(i), *expected[static_cast<size_t>(i)]), QString()) << "case " << i;
  }

  // Enough cases that the run cannot finish before the cancel, however
  // late this thread gets its turn.
  TBackgroundRun cancelled(data, choices, manager.Service->VariableList, PlainCases(100000), 2);
  cancelled.Cancel();
  while (!cancelled.Done())
    QThread::msleep(1);
  EXPECT_FALSE(cancelled.Finished());
  EXPECT_FALSE(cancelled.TakeRun());
  EXPECT_TRUE(cancelled.TakeMessages().empty());

  // Destroyed at once: it stops after the block in hand, and nothing is left running.
  { TBackgroundRun dropped(data, choices, manager.Service->VariableList, cases, 2); }
}

// The run's thread tallies the results as they come, for the window to
// show at once: the classes, counts and summary are those worked out from
// the finished run's results afterwards, for texts that differ only in case,
// empty ones, cases without a year and areas missing, negative or infinite.
TEST_F(BatchFixture, ABackgroundRunTalliesWhatTheFinishedRunGives) {
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  const TBatchChoices choices = ChoicesOf(reference);
  std::vector<TBatchCase> cases = PlainCases(2000);
  const char* const crops[] = {"apple", "Apple", "", "Wheat", "wheat", "Apple"};
  const std::optional<double> areas[] = {1.5, std::nullopt, -2.0, std::numeric_limits<double>::infinity(), 0.25};
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].Crop = QLatin1String(crops[i % 6]);
    if (i % 7 != 0) cases[i].Year = 2020 + static_cast<int>(i / 6 % 4);
    cases[i].AreaHa = areas[i % 5];
  }
  const std::vector<TSummaryKey> by = {skCrop, skYear};
  TBackgroundRun run(data, choices, manager.Service->VariableList, cases, 2, by);
  while (!run.Done())
    QThread::msleep(1);
  ASSERT_TRUE(run.Finished());
  const std::shared_ptr<const TBatchRun> finished = run.TakeRun();
  TRunTally tally = run.TakeTally();

  ASSERT_EQ(tally.Classes.size(), cases.size());
  TBatchSummary summary(by);
  std::array<std::array<int, 4>, AREA_COUNT> counts{};
  for (int i = 0; i < finished->Count(); ++i) {
    const TCaseClasses classes = CaseClasses(finished->Result(i));
    ASSERT_EQ(tally.Classes[static_cast<size_t>(i)], classes) << "case " << i;
    summary.Add(cases[static_cast<size_t>(i)], classes);
    for (int a = 0; a < AREA_COUNT; ++a)
      ++counts[a][classes[a]];
  }
  EXPECT_EQ(tally.Counts, counts);
  EXPECT_TRUE(tally.AnyArea);
  ASSERT_TRUE(tally.Summary);
  EXPECT_EQ(tally.Summary->Cases(), 2000);
  EXPECT_EQ(tally.Summary->TableColumns(), summary.TableColumns());
  const std::vector<QVariantList> rows = summary.TableRows();
  ASSERT_EQ(tally.Summary->TableRows(), rows);
  // Not trivial: several groups, classes of more than one kind.
  EXPECT_EQ(rows.size(), 5u * 5u * AREA_COUNT); // "", apple, Apple, wheat, Wheat; four years and "no date"
  // Crossed with the year, the summary by year alone (the trend of every case) too.
  TBatchSummary years({skYear});
  for (int i = 0; i < finished->Count(); ++i)
    years.Add(cases[static_cast<size_t>(i)], tally.Classes[static_cast<size_t>(i)]);
  ASSERT_TRUE(tally.Years);
  EXPECT_EQ(tally.Years->TableRows(), years.TableRows());
  EXPECT_NE(counts[0][1] + counts[0][2] + counts[0][3], 0);

  // Without a grouping, no summary; a cancelled run tallies nothing.
  TBackgroundRun plain(data, choices, manager.Service->VariableList, cases, 2);
  // Its pesticides never loaded, this run cannot finish before the cancel.
  TBackgroundRun cancelled(
      data, choices, manager.Service->VariableList, static_cast<int>(cases.size()), [&cases] { return cases; }, 2, by);
  cancelled.Cancel();
  while (!plain.Done() || !cancelled.Done())
    QThread::msleep(1);
  const TRunTally plainTally = plain.TakeTally();
  EXPECT_FALSE(plainTally.Summary);
  EXPECT_FALSE(plainTally.Years);
  EXPECT_FALSE(TRunTally({skYear}).Years); // the summary itself is by year alone
  EXPECT_EQ(plainTally.Classes, tally.Classes);
  ASSERT_FALSE(cancelled.Finished());
  const TRunTally none = cancelled.TakeTally();
  EXPECT_TRUE(none.Classes.empty());
  EXPECT_FALSE(none.Summary);
}

// The window's run builds its cases on the run's thread and asks for their
// pesticides, which the window's thread loads: the same results as a run of
// cases built beforehand. A run dropped or cancelled while it asks ends.
TEST_F(BatchFixture, ARunBuildingItsCasesInTheBackgroundAsksForItsPesticides) {
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  const TBatchChoices choices = ChoicesOf(reference);
  std::vector<TBatchCase> cases = PlainCases(2000);
  TBackgroundRun before(data, choices, manager.Service->VariableList, cases, 2);
  while (!before.Done())
    QThread::msleep(1);
  const std::shared_ptr<const TBatchRun> expected = before.TakeRun();

  const auto build = [&cases] { return cases; };
  TBackgroundRun built(data, choices, manager.Service->VariableList, static_cast<int>(cases.size()), build, 2);
  EXPECT_EQ(built.Count(), 2000);
  int asked = 0;
  while (!built.Done()) {
    asked += built.PrepareIfAsked();
    QThread::msleep(1);
  }
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(built.Finished());
  const std::shared_ptr<const TBatchRun> got = built.TakeRun();
  ASSERT_EQ(got->Count(), expected->Count());
  for (int i = 0; i < got->Count(); ++i) {
    ASSERT_EQ(std::memcmp(got->Result(i).Etr, expected->Result(i).Etr, sizeof got->Result(i).Etr), 0) << i;
    ASSERT_EQ(got->PesticideName(i), expected->PesticideName(i)) << i;
  }
  EXPECT_FALSE(expected->PesticideName(0).isEmpty());

  // Never prepared: cancelled while it asks, or dropped.
  TBackgroundRun cancelled(data, choices, manager.Service->VariableList, 3, build, 2);
  QThread::msleep(20);
  cancelled.Cancel();
  while (!cancelled.Done())
    QThread::msleep(1);
  EXPECT_FALSE(cancelled.Finished());
  EXPECT_FALSE(cancelled.PrepareIfAsked());
  { TBackgroundRun dropped(data, choices, manager.Service->VariableList, 3, build, 2); }
}

// The export of a run that kept only results calculates each case again as
// it writes it: the workbook is the one the kept PRAs give, byte for byte.
TEST_F(BatchFixture, AnExportOfCasesCalculatedAgainIsTheExportOfTheirPRAs) {
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  const TBatchChoices choices = ChoicesOf(reference);
  std::vector<TBatchCase> cases = PlainCases(300); // two sheets of an .xls
  for (size_t i = 0; i < cases.size(); ++i)
    cases[i].Farm = QStringLiteral("F%1").arg(i);
  std::vector<std::unique_ptr<TPRA>> pras;
  ASSERT_TRUE(RunBatch(data, cases, choices, manager.Service->VariableList, nullptr, pras, 1));
  std::vector<const TPRA*> kept;
  for (const auto& p : pras)
    kept.push_back(p.get());
  TBackgroundRun background(data, choices, manager.Service->VariableList, cases, 2);
  while (!background.Done())
    QThread::msleep(1);
  const std::shared_ptr<const TBatchRun> run = background.TakeRun();
  ASSERT_TRUE(run);

  QTemporaryDir dir;
  const QStringList lines = {QStringLiteral("Settings")};
  // An .xlsx names the second it was written in: the .xls alone compares byte for byte.
  for (const char* suffix : {".xls"}) {
    const QString fromKept = dir.filePath(QStringLiteral("kept") + suffix);
    const QString again = dir.filePath(QStringLiteral("again") + suffix);
    ASSERT_EQ(ExportPRAsToExcel(kept, &lines, fromKept, nullptr, QStringLiteral("batch")), TExportOutcome::Written);
    const TPRAAt at = [&run](int i) { return std::shared_ptr<const TPRA>(run->PRA(i)); };
    ASSERT_EQ(ExportPRAsToExcel(run->Count(), at, &lines, again, nullptr, QStringLiteral("batch")),
              TExportOutcome::Written);
    QFile a(fromKept), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytesA = a.readAll(), bytesB = b.readAll();
    EXPECT_GT(bytesA.size(), 10000) << suffix;
    EXPECT_TRUE(bytesA == bytesB) << suffix;
  }
}

// A run keeps results, not PRAs: a case opened afterwards is calculated
// again, and what its calculation says was shown once, when the run ended.
TEST_F(BatchFixture, ACaseCalculatedAgainDoesNotRepeatItsMessages) {
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  const TBatchChoices choices = ChoicesOf(reference);
  // A catalogue without a variable the aquatic model reads: every case's
  // aquatic run reports it.
  std::vector<TVariable> copies;
  for (const TVariable* v : manager.Service->VariableList.Items())
    if (v->Name != QLatin1String("CTOT")) copies.push_back(*v);
  const std::shared_ptr<const TVariableList> lacking = TVariableList::Make(std::move(copies));
  std::vector<TBatchCase> cases(3);
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].Record = static_cast<int>(i + 1);
    cases[i].PeId = 1 + static_cast<long long>(i);
  }
  TBackgroundRun background(data, choices, *lacking, cases, 2);
  while (!background.Done())
    QThread::msleep(1);
  const std::vector<TCaseMessage> messages = background.TakeMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages[0].Text.contains(QLatin1String("CTOT")));
  const std::shared_ptr<const TBatchRun> run = background.TakeRun();
  ASSERT_TRUE(run);

  dialogs.Shown.clear();
  int reporting = 0;
  for (int i = 0; i < run->Count(); ++i) {
    const std::unique_ptr<TPRA> again = run->PRA(i);
    // The PRA still holds what its calculation found.
    reporting += again->Aquatic.Scenario.Messages.join(QLatin1Char('\n')).contains(QLatin1String("CTOT"));
    EXPECT_EQ(again->AiId, i + 1);
    EXPECT_EQ(run->PesticideId(i), i + 1);
    EXPECT_EQ(run->PesticideName(i), again->PesticideName);
  }
  EXPECT_GT(reporting, 0);
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST(ThreadDialogs, AThreadsMessagesGoToItsOwnDialogsOnly) {
  TRecordingDialogs installed, mine;
  SetDialogs(&installed);
  std::thread worker([&] {
    const TThreadDialogs scope(mine);
    ShowError(QStringLiteral("from the worker"));
  });
  worker.join();
  ShowWarning(QStringLiteral("from the window's thread"));
  ASSERT_EQ(mine.Shown.size(), 1);
  EXPECT_EQ(mine.Shown[0].second, QStringLiteral("from the worker"));
  ASSERT_EQ(installed.Shown.size(), 1);
  EXPECT_EQ(installed.Shown[0].second, QStringLiteral("from the window's thread"));
  SetDialogs(nullptr);
}

// A large source's cases are read on two threads: they are, field for field
// and in order, the cases read in parts small enough for one thread.
TEST(CasesOnThreads, CasesReadOnTwoThreadsAreThoseReadOnOne) {
  const QStringList fields = {"location", "farm", "plot", "crop", "pesticide", "pesticide_id",
                              "MSTACKED", "M",    "N",    "DT",   "year",      "area_ha"};
  const int count = 30001;
  std::vector<TCellColumn> columns(fields.size());
  for (int r = 0; r < count; ++r) {
    columns[0].AddText(QStringLiteral("Loc%1").arg(r % 97));
    columns[1].AddText(QStringLiteral("F%1").arg(r));
    columns[2].AddText(QStringLiteral("P%1").arg(r % 7));
    if (r % 5 == 0)
      columns[3].AddNull();
    else
      columns[3].AddText(QStringLiteral("Maize"));
    columns[4].AddText(QStringLiteral("Glyphosate"));
    columns[5].AddWhole(1 + r % 26);
    columns[6].AddNumber(r * 0.5);
    if (r % 3 == 0)
      columns[7].AddNull();
    else
      columns[7].AddNumber(r / 7.0);
    columns[8].AddWhole(1 + r % 4);
    columns[9].AddNumber(r % 4 ? 7.5 : 0);
    columns[10].AddWhole(2000 + r % 30);
    columns[11].AddNumber(0.5 + r % 11);
  }
  TDataSet source;
  source.TakeColumns(fields, std::move(columns));
  std::vector<int> rows(count);
  for (int r = 0; r < count; ++r)
    rows[r] = count - 1 - r; // in another order than the source's
  const TCaseColumns found = FindCaseColumns(source, bkTavex);
  const std::vector<TBatchCase> together = BuildCases(source, found, rows);
  ASSERT_EQ(together.size(), rows.size());
  for (size_t from = 0; from < rows.size(); from += 1000) {
    const std::vector<int> part(rows.begin() + from, rows.begin() + std::min(rows.size(), from + 1000));
    const std::vector<TBatchCase> alone = BuildCases(source, found, part);
    for (size_t i = 0; i < alone.size(); ++i) {
      const TBatchCase& a = alone[i];
      const TBatchCase& b = together[from + i];
      ASSERT_TRUE(a.Record == b.Record && a.Location == b.Location && a.Farm == b.Farm && a.Plot == b.Plot &&
                  a.Crop == b.Crop && a.Crop.isNull() == b.Crop.isNull() && a.Pesticide == b.Pesticide &&
                  a.PeId == b.PeId && a.MStacked == b.MStacked && a.M == b.M && a.N == b.N && a.DT == b.DT &&
                  a.Drift == b.Drift && a.DriftDitch == b.DriftDitch && a.Year == b.Year && a.AreaHa == b.AreaHa)
          << "case " << from + i;
    }
  }
}

// A batch run on several threads gives what a run on one thread gives, case
// for case and value for value; the messages the cases raise come in case
// order. Run under ThreadSanitizer too.
#include "BatchFixture.h"
#include "core/batch/TBackgroundRun.h"
#include "core/batch/uBatchRun.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"

#include <QThread>
#include <cstring>
#include <thread>

namespace {

// Every value of every topic, the results and the messages of two PRAs;
// the first difference, or "" when there is none. Values compare by their
// bits: a run on several threads must not differ in the last one.
QString FirstDifference(const TPRA& a, const TPRA& b) {
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t) {
    const TTopic& x = *a.GetTopic(t);
    const TTopic& y = *b.GetTopic(t);
    if (x.Name != y.Name) return QStringLiteral("topic %1: name").arg(t);
    if (x.Messages != y.Messages) return QStringLiteral("topic %1: messages").arg(t);
    for (int i = 0; i < x.Count; ++i)
      if (std::memcmp(&x.Values[i].Value, &y.Values[i].Value, sizeof(double)) != 0 ||
          x.Values[i].Defined != y.Values[i].Defined)
        return QStringLiteral("topic %1: %2").arg(t).arg(x.Values[i].Variable->Name);
  }
  for (int area = 0; area < AREA_COUNT; ++area) {
    const TCalcResultRec& x = a.GetAssessment(area)->Result;
    const TCalcResultRec& y = b.GetAssessment(area)->Result;
    if (x.RiskClass1 != y.RiskClass1 || x.RiskClass2 != y.RiskClass2) return QStringLiteral("area %1").arg(area);
  }
  if (a.PesticideName != b.PesticideName || a.AiId != b.AiId || a.AquaticName != b.AquaticName ||
      a.TerrestrialName != b.TerrestrialName || a.Plot != b.Plot)
    return QStringLiteral("names");
  return QString();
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

// The window's run: the same PRAs as RunBatch gives, while the calling
// thread is free; a cancel gives none, and a run destroyed under way waits
// for its threads.
TEST_F(BatchFixture, ARunOnBackgroundThreadsGivesWhatRunBatchGives) {
  TPRA reference(manager.Service->VariableList);
  LoadReference(reference);
  const TBatchChoices choices = ChoicesOf(reference);
  std::vector<TBatchCase> cases(3000);
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].Record = static_cast<int>(i + 1);
    cases[i].PeId = 1 + i % 26;
    cases[i].M = 5.0 + static_cast<double>(i % 200);
  }
  std::vector<std::unique_ptr<TPRA>> expected;
  ASSERT_TRUE(RunBatch(data, cases, choices, manager.Service->VariableList, nullptr, expected, 1));

  TBackgroundRun run(data, choices, manager.Service->VariableList, cases, 2);
  EXPECT_EQ(run.Count(), 3000);
  while (!run.Done())
    QThread::msleep(1);
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Position(), 3000);
  const std::vector<std::unique_ptr<TPRA>> got = run.TakePRAs();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(FirstDifference(*got[i], *expected[i]), QString()) << "case " << i;

  TBackgroundRun cancelled(data, choices, manager.Service->VariableList, cases, 2);
  cancelled.Cancel();
  while (!cancelled.Done())
    QThread::msleep(1);
  EXPECT_FALSE(cancelled.Finished());
  EXPECT_TRUE(cancelled.TakePRAs().empty());
  EXPECT_TRUE(cancelled.TakeMessages().empty());

  // Destroyed at once: it stops after the block in hand, and nothing is left running.
  { TBackgroundRun dropped(data, choices, manager.Service->VariableList, cases, 2); }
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

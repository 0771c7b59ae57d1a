/*
 * Sets up what the batch-running commands share. AddRunOptions registers the options.
 * CheckRunArguments must run first: it parses --source's kind, --shard, --jobs and --by into
 * members without opening any file. PrepareRun then opens the databases, builds choices_ from a
 * saved PRA overridden by the single options, and fills in the chosen items' names. It also opens
 * and validates the source, reports to stderr, and keeps in cases_ only the cases of shard_ of
 * shards_.
 */
#include "cli/TBatchRunCommand.h"

#include "cli/TSession.h"
#include "core/batch/uBatchValidation.h"
#include "core/data/TDataSet.h"
#include "core/data/TPRALoader.h"
#include "core/model/TPRA.h"

#include <QRegularExpression>
#include <cstdio>
#include <numeric>

namespace {

// The step-3 choices by option, with the field of the choices each sets.
struct TChoiceOption {
  TTopicType Topic;
  const char* Option;
  // The id field this option sets; 0 there means no item is chosen, and the name lookup skips that
  // topic.
  int TBatchChoices::*Id;
  QString TBatchChoices::*Name;
};
const TChoiceOption ChoiceOptions[] = {
    {ttApplication, "application", &TBatchChoices::ApId, nullptr},
    {ttAquatic, "aquatic", &TBatchChoices::AqId, &TBatchChoices::AquaticName},
    {ttTerrestrial, "terrestrial", &TBatchChoices::TeId, &TBatchChoices::TerrestrialName},
    {ttBees, "bees", &TBatchChoices::BeId, &TBatchChoices::BeesName},
    {ttNTA, "nta", &TBatchChoices::NtId, &TBatchChoices::NTAName},
    {ttGroundwater, "groundwater", &TBatchChoices::GwId, &TBatchChoices::GroundwaterName},
    {ttDietary, "dietary", &TBatchChoices::DiId, &TBatchChoices::DietaryName}};

} // namespace

void TBatchRunCommand::AddRunOptions(QCommandLineParser& parser) {
  AddDatabaseOptions(parser);
  parser.addOption({QStringLiteral("source"), QStringLiteral("Batch source file."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("pra"), QStringLiteral("Saved PRA whose scheme and scenarios are used."),
                    QStringLiteral("NAME")});
  // Each ChoiceOptions entry adds one option that takes an item name, described by its topic's
  // name.
  for (const TChoiceOption& o : ChoiceOptions)
    parser.addOption(
        {QLatin1String(o.Option), QStringLiteral("%1 item.").arg(TopicTypeToName(o.Topic)), QStringLiteral("NAME")});
  parser.addOption({QStringLiteral("shard"), QStringLiteral("Run only shard K of N."), QStringLiteral("K/N")});
  parser.addOption({QStringLiteral("jobs"),
                    QStringLiteral("Calculate the cases on N threads (default: the number of cores); the results "
                                   "are the same for every N."),
                    QStringLiteral("N")});
  parser.addOption({QStringLiteral("by"),
                    QStringLiteral("Group the summary by crop, pesticide, location, farm or year; give it twice to "
                                   "cross two."),
                    QStringLiteral("KEY")});
}

QString TBatchRunCommand::SourcePath(const QCommandLineParser& parser) const {
  return parser.value(QStringLiteral("source"));
}

int TBatchRunCommand::CheckRunArguments(const QCommandLineParser& parser) {
  // --source is the only required option here, and its kind is checked before any file is opened.
  if (const int code = CheckRequired(parser, {{"source", "FILE"}}); code != 0) return code;
  const QString path = SourcePath(parser);
  if (BatchSourceKindOf(path) == bkNone)
    return Fail(2,
                QStringLiteral("%1: the source must be %2: \"%3\"").arg(Name(), QLatin1String(BatchSourceKinds), path));
  if (parser.isSet(QStringLiteral("shard"))) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)/(\\d+)$")).match(parser.value(QStringLiteral("shard")));
    // The pattern needs digits on both sides of one slash: "2/3" gives shard 2 of 3, while "x" or
    // "2/" leaves both at 0 and fails the range check, as do "0/3" and "4/3".
    shard_ = m.hasMatch() ? m.captured(1).toInt() : 0;
    shards_ = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (shards_ < 1 || shard_ < 1 || shard_ > shards_)
      return Fail(2, QStringLiteral("%1: --shard takes K/N, 1 <= K <= N").arg(Name()));
  }
  // Reset to the default on every call, so only an explicit --jobs changes it.
  jobs_ = DefaultJobs();
  if (parser.isSet(QStringLiteral("jobs"))) {
    bool ok = false;
    jobs_ = parser.value(QStringLiteral("jobs")).toInt(&ok);
    // toInt fails on anything but a whole number, such as "4x", so ok is false and the exit code
    // is 2.
    if (!ok || jobs_ < 1 || jobs_ > MaxJobs)
      return Fail(2, QStringLiteral("%1: --jobs takes a whole number from 1 to %2, not \"%3\"")
                         .arg(Name())
                         .arg(MaxJobs)
                         .arg(parser.value(QStringLiteral("jobs"))));
  }
  by_.clear();
  for (const QString& name : parser.values(QStringLiteral("by"))) {
    const std::optional<TSummaryKey> key = SummaryKeyOf(name);
    if (!key)
      return Fail(
          2, QStringLiteral("%1: --by takes crop, pesticide, location, farm or year, not \"%2\"").arg(Name(), name));
    if (std::find(by_.begin(), by_.end(), *key) != by_.end())
      return Fail(2, QStringLiteral("%1: --by %2 given twice").arg(Name(), name));
    by_.push_back(*key);
  }
  return 0;
}

int TBatchRunCommand::PrepareRun(const QCommandLineParser& parser, TSession& session) {
  const QString path = SourcePath(parser);
  const TBatchSourceKind kind = BatchSourceKindOf(path);
  if (const int code = OpenDatabases(parser, session); code != 0) return code;
  if (!session.Manager.IsReady()) return Fail(1, QStringLiteral("the catalogue of the main database is empty"));
  const TVariableList& catalogue = session.Manager.Service->VariableList;

  // The choices: the saved PRA's, then the single options.
  TPRALoader loader(session.Data);
  // Starts from empty choices, so without --pra only the single options set anything.
  choices_ = TBatchChoices();
  if (parser.isSet(QStringLiteral("pra"))) {
    TPRA saved(catalogue);
    // An unknown PRA gives exit code 1, not 2: the option was well formed, but the database has no
    // such item.
    if (!loader.SelectPRA(saved, loader.FindItem(PRA_ITEM_TYPE, parser.value(QStringLiteral("pra")))))
      return Fail(1, QStringLiteral("unknown PRA \"%1\"").arg(parser.value(QStringLiteral("pra"))));
    choices_ = ChoicesOf(saved);
  }
  for (const TChoiceOption& o : ChoiceOptions) {
    if (!parser.isSet(QLatin1String(o.Option))) continue;
    const int id = loader.FindItem(o.Topic, parser.value(QLatin1String(o.Option)));
    if (id == 0)
      return Fail(
          1, QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(o.Option), parser.value(QLatin1String(o.Option))));
    // A single option replaces the saved PRA's id for its own topic and leaves the other ids as
    // they were.
    choices_.*o.Id = id;
  }
  // Names are looked up only after all ids are settled, so an overridden item shows its own name;
  // an id that is not found keeps whatever name was already there.
  for (const TChoiceOption& o : ChoiceOptions) {
    if (choices_.*o.Id == 0) continue;
    TDataSet* list = loader.ItemList(o.Topic);
    if (!list->Active()) list->Open();
    if (!list->Locate(QStringLiteral("id"), choices_.*o.Id)) continue;
    if (o.Name)
      choices_.*o.Name = list->AsString(QStringLiteral("name"));
    else
      choices_.ApplicationName = list->AsString(QStringLiteral("name"));
  }

  if (const QString error = OpenBatchSource(session.Data, session.Manager, path, kind); !error.isEmpty())
    return Fail(1, error);
  TDataSet& source = *session.Data.aqryAPSbatch;
  // Every row of the source, from 0 to RecordCount − 1, is validated and turned into cases.
  std::vector<int> rows(source.RecordCount());
  std::iota(rows.begin(), rows.end(), 0);
  const TBatchValidation validation = ValidateBatchSource(session.Data, source, rows, kind, catalogue);
  // An empty source prints its warning and exits with 1 before any report is printed or any case
  // is built.
  if (validation.Empty) {
    std::fprintf(stderr, "%s\n", EmptyBatchSourceWarning);
    return 1;
  }
  for (const QString& line : validation.Report)
    std::fprintf(stderr, "%s\n", qPrintable(line));
  if (const std::vector<TTopicType> unchosen = UnchosenAreas(choices_); !unchosen.empty()) {
    QStringList areas;
    for (TTopicType area : unchosen)
      areas << TopicTypeToName(area);
    std::fprintf(stderr, "Not calculated, as no scenario is chosen: %s\n",
                 qPrintable(areas.join(QStringLiteral(", "))));
  }

  cases_ = BuildCases(source, rows, kind);
  // Shards are taken by position after BuildCases: with 2/3, positions 1, 4, 7 and so on are moved
  // out and swapped in, so cases_ holds only them.
  if (shards_ > 1) {
    std::vector<TBatchCase> mine;
    for (size_t i = 0; i < cases_.size(); ++i)
      if (static_cast<int>(i % shards_) == shard_ - 1) mine.push_back(std::move(cases_[i]));
    cases_.swap(mine);
  }
  return 0;
}

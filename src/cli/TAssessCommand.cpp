#include "cli/TAssessCommand.h"

#include "cli/TSession.h"
#include "core/calc/uCalc.h"
#include "core/data/TPRALoader.h"
#include "core/report/uValueText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The item options, in the order the items are resolved.
const std::pair<int, const char*> ItemOptions[] = {{ttPesticide, "pesticide"},
                                                   {ttApplication, "application"},
                                                   {ttAquatic, "aquatic"},
                                                   {ttTerrestrial, "terrestrial"},
                                                   {ttBees, "bees"},
                                                   {ttNTA, "nta"},
                                                   {ttGroundwater, "groundwater"},
                                                   {ttDietary, "dietary"}};

constexpr const auto& AreaOrder = HomeAreaOrder;

std::vector<TVariableValue*> Pointers(const TValueList& values) {
  return {values.begin(), values.end()};
}

QJsonObject ValuesObject(const std::vector<TVariableValue*>& values) {
  QJsonObject o;
  for (const TVariableValue* v : values)
    o.insert(v->Variable->Name, TCommand::JsonNumber(v->Value));
  return o;
}

std::vector<TVariableValue*> ScenarioValues(const TAssessment& a) {
  std::vector<TVariableValue*> values;
  for (TVariableValue& v : a.Scenario.Values)
    values.push_back(&v);
  return values;
}

QJsonArray Names(const QString& missing) {
  return QJsonArray::fromStringList(missing.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

QJsonArray Messages(const QStringList* list) {
  return list ? QJsonArray::fromStringList(*list) : QJsonArray();
}

} // namespace

QString TAssessCommand::Description() const {
  return QStringLiteral("Loads a saved PRA and/or the named items, calculates all six assessments and prints the "
                        "outcome. A NAME may also be #ID. Items not chosen fall back to the first read-only item "
                        "of their list; without --pra the first read-only saved PRA supplies them.");
}

QStringList TAssessCommand::Formats() const {
  return {QStringLiteral("text"), QStringLiteral("json"), QStringLiteral("csv")};
}

void TAssessCommand::AddOptions(QCommandLineParser& parser) {
  AddDatabaseOptions(parser);
  parser.addOption({QStringLiteral("pra"), QStringLiteral("Saved PRA."), QStringLiteral("NAME")});
  for (const auto& [type, option] : ItemOptions)
    parser.addOption(
        {QLatin1String(option), QStringLiteral("%1 item.").arg(TopicTypeToName(type)), QStringLiteral("NAME")});
}

int TAssessCommand::LoadAndCalculate(const QCommandLineParser& parser, TSession& session) {
  if (const int code = CheckRequired(parser); code != 0) return code;

  if (const int code = OpenDatabases(parser, session); code != 0) return code;
  if (!session.Manager.IsReady()) return Fail(1, QStringLiteral("the catalogue of the main database is empty"));
  TPRA& pra = *session.Manager.CurrentPRA;
  TPRALoader loader(session.Data);

  if (parser.isSet(QStringLiteral("pra"))) {
    const int id = loader.FindItem(PRA_ITEM_TYPE, parser.value(QStringLiteral("pra")));
    if (!loader.SelectPRA(pra, id))
      return Fail(1, QStringLiteral("unknown PRA \"%1\"").arg(parser.value(QStringLiteral("pra"))));
  } else {
    // As the comparison columns do: the first read-only saved PRA supplies the items.
    loader.SelectPRA(pra, loader.FirstReadOnlyId(PRA_ITEM_TYPE));
  }
  for (const auto& [type, option] : ItemOptions) {
    if (!parser.isSet(QLatin1String(option))) continue;
    const QString name = parser.value(QLatin1String(option));
    const int id = loader.FindItem(type, name);
    if (id == 0) return Fail(1, QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(option), name));
    pra.SetTopicId(type, id);
  }
  loader.LoadItems(pra);
  pra.CalculateAll(false);
  return 0;
}

int TAssessCommand::Execute(const QCommandLineParser& parser) {
  TSession session;
  if (const int code = LoadAndCalculate(parser, session); code != 0) return code;
  const TPRA& pra = *session.Manager.CurrentPRA;
  const QJsonArray assessments = Assessments(pra);
  if (Format() == QLatin1String("json"))
    PrintJson(pra, assessments);
  else if (Format() == QLatin1String("csv"))
    PrintCsv(pra);
  else
    PrintText(pra, assessments);
  return 0;
}

QJsonValue TAssessCommand::Item(const TPRA& pra, int type) {
  const int id = type == PRA_ITEM_TYPE ? pra.PraId : pra.GetTopicId(type);
  if (id == 0) return QJsonValue::Null;
  const QString name = type == PRA_ITEM_TYPE ? pra.PRAName : pra.GetTopic(type)->Name;
  return QJsonObject{{"id", id}, {"name", name}};
}

QJsonArray TAssessCommand::Assessments(const TPRA& pra) {
  QJsonArray assessments;
  for (TTopicType area : AreaOrder) {
    const TAssessment& a = *pra.GetAssessment(area);
    TInputDataRec input;
    a.GetInputData(input);
    const TResultNames etr = ResultNames(area);
    const auto etrObject = [&](const char* name) -> QJsonValue {
      if (!name) return QJsonValue::Null;
      const TVariableValue* v = a.Scenario.FindValue(QLatin1String(name));
      return QJsonObject{{"name", QLatin1String(name)}, {"value", v ? JsonNumber(v->Value) : QJsonValue()}};
    };
    // A fresh PRA's result holds no message lists until its first calculation.
    const bool calculated = a.Result.ScenarioMessages != nullptr;
    assessments.append(QJsonObject{{"area", TopicTypeToName(area)},
                                   {"status", input.Status},
                                   {"calculated", calculated},
                                   {"riskClass1", a.Result.RiskClass1},
                                   {"riskClass2", a.Result.RiskClass2},
                                   {"etr1", etrObject(etr.Etr1)},
                                   {"etr2", etrObject(etr.Etr2)},
                                   {"missing", QJsonObject{{"pesticide", Names(input.Pesticide.Missing)},
                                                           {"application", Names(input.Application.Missing)},
                                                           {"scenario", Names(input.Scenario.Missing)}}},
                                   {"messages", QJsonObject{{"pesticide", Messages(a.Result.PesticideMessages)},
                                                            {"application", Messages(a.Result.ApplicationMessages)},
                                                            {"scenario", Messages(a.Result.ScenarioMessages)}}},
                                   {"values", QJsonObject{{"pesticide", ValuesObject(Pointers(a.PesticideValues))},
                                                          {"application", ValuesObject(Pointers(a.ApplicationValues))},
                                                          {"scenario", ValuesObject(ScenarioValues(a))}}}});
  }
  return assessments;
}

void TAssessCommand::PrintJson(const TPRA& pra, const QJsonArray& assessments) {
  const QJsonObject root{{"pra", Item(pra, PRA_ITEM_TYPE)},
                         {"pesticide", Item(pra, ttPesticide)},
                         {"application", Item(pra, ttApplication)},
                         {"aquatic", Item(pra, ttAquatic)},
                         {"terrestrial", Item(pra, ttTerrestrial)},
                         {"bees", Item(pra, ttBees)},
                         {"nta", Item(pra, ttNTA)},
                         {"groundwater", Item(pra, ttGroundwater)},
                         {"dietary", Item(pra, ttDietary)},
                         {"assessments", assessments}};
  Out() << QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void TAssessCommand::PrintCsv(const TPRA& pra) {
  Out() << "area,list,name,value\n";
  for (TTopicType area : AreaOrder) {
    const TAssessment& a = *pra.GetAssessment(area);
    const std::pair<const char*, std::vector<TVariableValue*>> lists[] = {
        {"pesticide", Pointers(a.PesticideValues)},
        {"application", Pointers(a.ApplicationValues)},
        {"scenario", ScenarioValues(a)}};
    for (const auto& [list, values] : lists)
      for (const TVariableValue* v : values)
        Out() << TopicTypeToName(area) << ',' << list << ',' << v->Variable->Name << ','
              << (v->Value == UNDEFINED_VALUE ? QString() : NumberText(v->Value)) << '\n';
  }
}

// A readable summary for a person; values as every screen shows them.
void TAssessCommand::PrintText(const TPRA& pra, const QJsonArray& assessments) {
  const auto itemLine = [&](const QString& caption, int type) {
    const QJsonValue v = Item(pra, type);
    Out() << QStringLiteral("%1 ").arg(caption, -13)
          << (v.isNull() ? QStringLiteral("(none)")
                         : QStringLiteral("%1 (#%2)")
                               .arg(v[QLatin1String("name")].toString())
                               .arg(v[QLatin1String("id")].toInt()))
          << '\n';
  };
  itemLine(QStringLiteral("PRA"), PRA_ITEM_TYPE);
  itemLine(QStringLiteral("Pesticide"), ttPesticide);
  itemLine(QStringLiteral("Application"), ttApplication);
  for (TTopicType area : AreaOrder)
    itemLine(TopicTypeToName(area), area);
  Out() << '\n'
        << QStringLiteral("%1 %2 %3 %4 %5")
               .arg(QStringLiteral("Area"), -12)
               .arg(QStringLiteral("Inputs"), -10)
               .arg(QStringLiteral("ETR"), -28)
               .arg(QStringLiteral("Value"), -12)
               .arg(QStringLiteral("Risk"))
        << '\n';
  const QStringList statusText = {QStringLiteral("missing"), QStringLiteral("complete"), QStringLiteral("optional")};
  for (int i = 0; i < assessments.size(); ++i) {
    const QJsonObject a = assessments[i].toObject();
    const TAssessment& as = *pra.GetAssessment(AreaOrder[i]);
    const TResultNames etr = ResultNames(AreaOrder[i]);
    const auto row = [&](const char* name, int riskClass, bool first) {
      const TVariableValue* v = as.Scenario.FindValue(QLatin1String(name));
      const QString value = v ? ValueText(*v) : QStringLiteral("-");
      const QString risk = !a[QLatin1String("calculated")].toBool() ? QStringLiteral("not calculated")
                           : v && v->Value == UNDEFINED_VALUE       ? QStringLiteral("Error!")
                                                                    : RiskClassText(riskClass);
      Out() << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(first ? a[QLatin1String("area")].toString() : QString(), -12)
                   .arg(first ? statusText.value(a[QLatin1String("status")].toInt()) : QString(), -10)
                   .arg(QLatin1String(name), -28)
                   .arg(value, -12)
                   .arg(risk)
            << '\n';
    };
    row(etr.Etr1, as.Result.RiskClass1, true);
    if (etr.Etr2) row(etr.Etr2, as.Result.RiskClass2, false);
    QStringList missing;
    for (const char* list : {"pesticide", "application", "scenario"})
      for (const QJsonValue& n : a[QLatin1String("missing")][QLatin1String(list)].toArray())
        missing << n.toString();
    if (!missing.isEmpty())
      Out() << QStringLiteral("%1 missing: %2").arg(QString(), -12).arg(missing.join(' ')) << '\n';
    for (const char* list : {"pesticide", "application", "scenario"})
      for (const QJsonValue& m : a[QLatin1String("messages")][QLatin1String(list)].toArray())
        Out() << QStringLiteral("%1 message: %2").arg(QString(), -12).arg(m.toString()) << '\n';
  }
}

/*
 * Runs the assess command: it opens the databases, puts a saved PRA into the session's current
 * PRA, or the first read-only one when --pra is absent, and lets each item option replace one item
 * id. It then loads the items, calculates all six areas and prints the outcome as text, JSON or
 * CSV. TAssessmentsJson writes the JSON of the assessments. Its orders_ cache, one per area and
 * list, keeps the sorted key order, so a later write of the same variables reuses that order
 * instead of sorting again.
 */
#include "cli/TAssessCommand.h"

#include "cli/TJsonText.h"
#include "cli/TSession.h"
#include "core/calc/uCalc.h"
#include "core/data/TPRALoader.h"
#include "core/report/uValueText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

// The index of an area in this order also selects its cache in orders_ when the assessments are
// written.
constexpr const auto& AreaOrder = HomeAreaOrder;

// The list's elements, in their order, as a vector of pointers, so that CSV rows can be built the
// same way for every list.
std::vector<TVariableValue*> Pointers(const TValueList& values) {
  return {values.begin(), values.end()};
}

// Scenario.Values holds the values themselves, so their addresses are collected; the pointers are
// only valid while the assessment lives.
std::vector<TVariableValue*> ScenarioValues(const TAssessment& a) {
  std::vector<TVariableValue*> values;
  for (TVariableValue& v : a.Scenario.Values)
    values.push_back(&v);
  return values;
}

// The id and name of an item of the PRA (PRA_ITEM_TYPE: the PRA); id 0 when none.
std::pair<int, QString> ItemOf(const TPRA& pra, int type) {
  // For PRA_ITEM_TYPE the PRA's own id and name are used; for any other type, the topic of that
  // type.
  const int id = type == PRA_ITEM_TYPE ? pra.PraId : pra.GetTopicId(type);
  if (id == 0) return {0, QString()};
  return {id, type == PRA_ITEM_TYPE ? pra.PRAName : pra.GetTopic(type)->Name};
}

// A value's number; undefined is null, and what JSON has no number for is text.
void ValueNumber(TJsonText& json, double v) {
  // UNDEFINED_VALUE becomes null; infinity and NaN have no JSON number form, so they go out as
  // NumberText strings.
  if (v == UNDEFINED_VALUE)
    json.Null();
  else if (std::isinf(v) || std::isnan(v))
    json.String(TCommand::NumberText(v));
  else
    json.Number(v);
}

// The names of a list of missing names (each preceded by a blank).
void Names(TJsonText& json, const QString& missing) {
  // Splitting on blanks and skipping empty parts drops the leading blank, so an empty string gives
  // [] and " a b" gives ["a","b"].
  json.BeginArray();
  for (const QStringView name : QStringView(missing).tokenize(u' ', Qt::SkipEmptyParts))
    json.String(name);
  json.EndArray();
}

// A null list, as on a PRA not yet calculated, is written as an empty array.
void Messages(TJsonText& json, const QStringList* list) {
  json.BeginArray();
  if (list)
    for (const QString& m : *list)
      json.String(m);
  json.EndArray();
}

} // namespace

// Writes one object per area, in AreaOrder, with its keys in alphabetical order.
void TAssessmentsJson::Write(TJsonText& json, const TPRA& pra) {
  json.BeginArray();
  for (size_t i = 0; i < AreaOrder.size(); ++i) {
    const TTopicType area = AreaOrder[i];
    const TAssessment& a = *pra.GetAssessment(area);
    TInputDataRec input;
    a.GetInputData(input);
    const TResultNames etr = ResultNames(area);
    // A null name, as for an area without a second ETR, gives null; a name missing from the
    // scenario gives an object whose value is null.
    const auto etrObject = [&](const char* name) {
      if (!name) return json.Null();
      const TVariableValue* v = a.Scenario.FindValue(name);
      json.BeginObject();
      json.Key("name").Latin1(name);
      json.Key("value");
      v ? ValueNumber(json, v->Value) : json.Null();
      json.EndObject();
    };
    // A fresh PRA's result holds no message lists until its first calculation.
    const bool calculated = a.Result.ScenarioMessages != nullptr;
    // The keys in a QJsonObject's order, as the output has always had them.
    json.BeginObject();
    json.Key("area").String(TopicTypeToName(area));
    json.Key("calculated").Bool(calculated);
    json.Key("etr1");
    etrObject(etr.Etr1);
    json.Key("etr2");
    etrObject(etr.Etr2);
    json.Key("messages").BeginObject();
    Messages(json.Key("application"), a.Result.ApplicationMessages);
    Messages(json.Key("pesticide"), a.Result.PesticideMessages);
    Messages(json.Key("scenario"), a.Result.ScenarioMessages);
    json.EndObject();
    json.Key("missing").BeginObject();
    Names(json.Key("application"), input.Application.Missing);
    Names(json.Key("pesticide"), input.Pesticide.Missing);
    Names(json.Key("scenario"), input.Scenario.Missing);
    json.EndObject();
    json.Key("riskClass1").Integer(a.Result.RiskClass1);
    json.Key("riskClass2").Integer(a.Result.RiskClass2);
    json.Key("status").Integer(input.Status);
    json.Key("values").BeginObject();
    // values_ is a buffer reused for each list; orders_[i] holds three caches, indexed 0
    // application, 1 pesticide, 2 scenario.
    values_.assign(a.ApplicationValues.begin(), a.ApplicationValues.end());
    WriteValues(json.Key("application"), orders_[i][0]);
    values_.assign(a.PesticideValues.begin(), a.PesticideValues.end());
    WriteValues(json.Key("pesticide"), orders_[i][1]);
    // Scenario.Values holds values rather than pointers, so the buffer is cleared and filled with
    // addresses.
    values_.clear();
    for (const TVariableValue& v : a.Scenario.Values)
      values_.push_back(&v);
    WriteValues(json.Key("scenario"), orders_[i][2]);
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
}

// values_ as an object of name: number, the names sorted (as a QJsonObject
// holds them) and a name given twice with its last value.
void TAssessmentsJson::WriteValues(TJsonText& json, TOrder& order) {
  // The cached order is valid only if the same Variable objects come in the same order, compared
  // by identity, not by name.
  const auto same = [&] {
    if (order.Variables.size() != values_.size()) return false;
    for (size_t k = 0; k < values_.size(); ++k)
      if (order.Variables[k] != values_[k]->Variable.get()) return false;
    return true;
  };
  if (!same()) {
    order.Variables.clear();
    for (const TVariableValue* v : values_)
      order.Variables.push_back(v->Variable.get());
    // A stable sort by name keeps equal names in list order, so the last of each run is the value
    // given last.
    std::vector<int> sorted(values_.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    const auto name = [&](int k) -> const QString& { return order.Variables[static_cast<size_t>(k)]->Name; };
    std::stable_sort(sorted.begin(), sorted.end(), [&](int x, int y) { return name(x) < name(y); });
    order.Members.clear();
    order.Keys.clear();
    for (size_t k = 0; k < sorted.size(); ++k)
      if (k + 1 == sorted.size() || name(sorted[k]) != name(sorted[k + 1])) {
        order.Members.push_back(sorted[k]);
        // Keys are escaped once here and stored, so later writes pass them through EscapedKey
        // without escaping them again.
        order.Keys.push_back(TJsonText::Escape(name(sorted[k])));
      }
  }
  json.BeginObject();
  for (size_t k = 0; k < order.Members.size(); ++k)
    ValueNumber(json.EscapedKey(order.Keys[k]), values_[static_cast<size_t>(order.Members[k])]->Value);
  json.EndObject();
}

QString TAssessCommand::Description() const {
  return QStringLiteral("Loads a saved PRA and/or the named items, calculates all six assessments and prints the "
                        "outcome. A NAME may also be #ID. Items not chosen fall back to the first read-only item "
                        "of their list; without --pra the first read-only saved PRA supplies them.");
}

QStringList TAssessCommand::Formats() const {
  return {QStringLiteral("text"), QStringLiteral("json"), QStringLiteral("csv")};
}

// Besides the database options, adds --pra and one option per ItemOptions entry, each taking a
// NAME.
void TAssessCommand::AddOptions(QCommandLineParser& parser) {
  AddDatabaseOptions(parser);
  parser.addOption({QStringLiteral("pra"), QStringLiteral("Saved PRA."), QStringLiteral("NAME")});
  for (const auto& [type, option] : ItemOptions)
    parser.addOption(
        {QLatin1String(option), QStringLiteral("%1 item.").arg(TopicTypeToName(type)), QStringLiteral("NAME")});
}

// The steps run in order: the required-option check, the databases, readiness, choosing the PRA,
// the item overrides, loading and calculating. The first non-zero code is returned at once.
int TAssessCommand::LoadAndCalculate(const QCommandLineParser& parser, TSession& session) {
  if (const int code = CheckRequired(parser); code != 0) return code;

  if (const int code = OpenDatabases(parser, session); code != 0) return code;
  if (!session.Manager.IsReady()) return Fail(1, QStringLiteral("the catalogue of the main database is empty"));
  TPRA& pra = *session.Manager.CurrentPRA;
  TPRALoader loader(session.Data);

  if (parser.isSet(QStringLiteral("pra"))) {
    // FindItem resolves a name or a #ID; when SelectPRA rejects the result, the command fails with
    // the name as given.
    const int id = loader.FindItem(PRA_ITEM_TYPE, parser.value(QStringLiteral("pra")));
    if (!loader.SelectPRA(pra, id))
      return Fail(1, QStringLiteral("unknown PRA \"%1\"").arg(parser.value(QStringLiteral("pra"))));
  } else {
    // As the comparison columns do: the first read-only saved PRA supplies the items.
    loader.SelectPRA(pra, loader.FirstReadOnlyId(PRA_ITEM_TYPE));
  }
  // The item options are applied after the PRA is chosen, so they replace the PRA's own items; id
  // 0 from FindItem means the name is unknown.
  for (const auto& [type, option] : ItemOptions) {
    if (!parser.isSet(QLatin1String(option))) continue;
    const QString name = parser.value(QLatin1String(option));
    const int id = loader.FindItem(type, name);
    if (id == 0) return Fail(1, QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(option), name));
    pra.SetTopicId(type, id);
  }
  // Loading runs only once every id is set, so the loaded items match the final choice.
  loader.LoadItems(pra);
  pra.CalculateAll(false);
  return 0;
}

// The session is local to this call, so the PRA it owns stays alive until printing ends. Any
// format other than json or csv prints text.
int TAssessCommand::Execute(const QCommandLineParser& parser) {
  TSession session;
  if (const int code = LoadAndCalculate(parser, session); code != 0) return code;
  const TPRA& pra = *session.Manager.CurrentPRA;
  if (Format() == QLatin1String("json"))
    PrintJson(pra);
  else if (Format() == QLatin1String("csv"))
    PrintCsv(pra);
  else
    PrintText(pra);
  return 0;
}

// The top-level keys are alphabetical, which is why assessments comes between aquatic and bees; an
// item with id 0 is null.
void TAssessCommand::PrintJson(const TPRA& pra) {
  std::string text;
  TJsonText json(text);
  const auto item = [&](const char* key, int type) {
    json.Key(key);
    const auto [id, name] = ItemOf(pra, type);
    if (id == 0) return json.Null();
    json.BeginObject();
    json.Key("id").Integer(id);
    json.Key("name").String(name);
    json.EndObject();
  };
  // The keys in a QJsonObject's order, as the output has always had them.
  json.BeginObject();
  item("application", ttApplication);
  item("aquatic", ttAquatic);
  TAssessmentsJson().Write(json.Key("assessments"), pra);
  item("bees", ttBees);
  item("dietary", ttDietary);
  item("groundwater", ttGroundwater);
  item("nta", ttNTA);
  item("pesticide", ttPesticide);
  item("pra", PRA_ITEM_TYPE);
  item("terrestrial", ttTerrestrial);
  json.EndObject();
  text += '\n';
  Out() << QByteArray::fromStdString(text);
}

// The rows go area by area, then through the pesticide, application and scenario lists; an
// undefined value leaves the value field empty.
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
void TAssessCommand::PrintText(const TPRA& pra) {
  // A negative field width in arg left-aligns the caption and pads it to 13 characters.
  const auto itemLine = [&](const QString& caption, int type) {
    const auto [id, name] = ItemOf(pra, type);
    Out() << QStringLiteral("%1 ").arg(caption, -13)
          << (id == 0 ? QStringLiteral("(none)") : QStringLiteral("%1 (#%2)").arg(name).arg(id)) << '\n';
  };
  itemLine(QStringLiteral("PRA"), PRA_ITEM_TYPE);
  itemLine(QStringLiteral("Pesticide"), ttPesticide);
  itemLine(QStringLiteral("Application"), ttApplication);
  // Each area is also listed as an item, using its area type as the item type.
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
  // This is indexed by input.Status; value() yields an empty string for any status outside 0 to 2.
  const QStringList statusText = {QStringLiteral("missing"), QStringLiteral("complete"), QStringLiteral("optional")};
  for (TTopicType area : AreaOrder) {
    const TAssessment& as = *pra.GetAssessment(area);
    TInputDataRec input;
    as.GetInputData(input);
    const bool calculated = as.Result.ScenarioMessages != nullptr;
    const TResultNames etr = ResultNames(area);
    // The risk is "not calculated" before the first calculation and "Error!" when the ETR is
    // undefined; otherwise it is the risk class text. The area and status columns are filled only
    // on an area's first row.
    const auto row = [&](const char* name, int riskClass, bool first) {
      const TVariableValue* v = as.Scenario.FindValue(QLatin1String(name));
      const QString value = v ? ValueText(*v) : QStringLiteral("-");
      const QString risk = !calculated                        ? QStringLiteral("not calculated")
                           : v && v->Value == UNDEFINED_VALUE ? QStringLiteral("Error!")
                                                              : RiskClassText(riskClass);
      Out() << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(first ? TopicTypeToName(area) : QString(), -12)
                   .arg(first ? statusText.value(input.Status) : QString(), -10)
                   .arg(QLatin1String(name), -28)
                   .arg(value, -12)
                   .arg(risk)
            << '\n';
    };
    row(etr.Etr1, as.Result.RiskClass1, true);
    // A second row is printed only for areas that have a second ETR.
    if (etr.Etr2) row(etr.Etr2, as.Result.RiskClass2, false);
    QStringList missing;
    // Missing names are joined in the order pesticide, application, scenario, and the line is left
    // out when there are none.
    for (const QString* list : {&input.Pesticide.Missing, &input.Application.Missing, &input.Scenario.Missing})
      missing << list->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!missing.isEmpty())
      Out() << QStringLiteral("%1 missing: %2").arg(QString(), -12).arg(missing.join(' ')) << '\n';
    // The messages of every non-null list are printed, each on its own line.
    for (const QStringList* list :
         {as.Result.PesticideMessages, as.Result.ApplicationMessages, as.Result.ScenarioMessages})
      if (list)
        for (const QString& m : *list)
          Out() << QStringLiteral("%1 message: %2").arg(QString(), -12).arg(m) << '\n';
  }
}

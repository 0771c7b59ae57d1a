/*
 * One constant table, indexed by topic type 0..7, holds each topic's names, codes, table and
 * column names, dataset names, model routine, result variables and hints, and member pointers into
 * TPRA; the functions here each read one field of it. Every lookup first checks the index with
 * InRange and gives a fixed fallback outside 0..7 instead of reading past the table. The PRA
 * column names are turned into QStrings once, on first use, and handed out from then on.
 */
#include "core/model/TTopicType.h"

#include "core/calc/uCalc.h"
#include "core/model/TPRA.h"

namespace {

// Row n must be topic type n, since the type is the index. The pesticide and application rows have
// no model, result variables, hints, assessment or required column.
constexpr TTopicTypeInfo TopicTypeInfo[TOPIC_TYPE_COUNT] = {
    {"Aquatic", "AQ", toScenario, "sc_aquatic", "req_aq", "aq_id", "aqryAQ", "aqryAQ2", CalcAquatic, "ETRWATER_A",
     "ETRWATER_C", "ETR water-acute", "ETR water-chronic", &TPRA::AqId, &TPRA::AquaticName, &TPRA::Aquatic},
    {"Terrestrial", "TE", toScenario, "sc_terrestrial", "req_te", "te_id", "aqryTE", "aqryTE2", CalcTerrestrial,
     "ETRSOIL_A", "ETRSOIL_C", "ETR soil-acute", "ETR soil-chronic", &TPRA::TeId, &TPRA::TerrestrialName,
     &TPRA::Terrestrial},
    {"Groundwater", "GW", toScenario, "sc_groundwater", "req_gw", "gw_id", "aqryGW", "aqryGW2", CalcGroundwater,
     "ETRGW", nullptr, "ETR groundwater", nullptr, &TPRA::GwId, &TPRA::GroundwaterName, &TPRA::Groundwater},
    {"Dietary", "DI", toScenario, "sc_dietary", "req_di", "di_id", "aqryDI", "aqryDI2", CalcDietary, "ETRDIET", nullptr,
     "ETR diet", nullptr, &TPRA::DiId, &TPRA::DietaryName, &TPRA::Dietary},
    {"Bees", "BE", toScenario, "sc_bees", "req_be", "be_id", "aqryBE", "aqryBE2", CalcBees, "ETRBEE", nullptr,
     "ETR bee", nullptr, &TPRA::BeId, &TPRA::BeesName, &TPRA::Bees},
    {"NTA", "NT", toScenario, "sc_nta", "req_nt", "nt_id", "aqryNT", "aqryNT2", CalcNTA, "ETRNTA_IF", "ETRNTA_OF",
     "ETR NTA in-field", "ETR NTA off-field", &TPRA::NtId, &TPRA::NTAName, &TPRA::NTA},
    {"Pesticide", "PE", toPesticide, "EXPORT_0", "", "ai_id", "aqryAI", "aqryAI2", nullptr, nullptr, nullptr, nullptr,
     nullptr, &TPRA::AiId, &TPRA::PesticideName, nullptr},
    {"Application", "AP", toApplication, "application", "", "ap_id", "aqryAP", "aqryAP2", nullptr, nullptr, nullptr,
     nullptr, nullptr, &TPRA::ApId, &TPRA::ApplicationName, nullptr},
};

bool InRange(int t) {
  return t >= 0 && t < TOPIC_TYPE_COUNT;
}

} // namespace

const TTopicTypeInfo* TopicTypeInfoOf(int topicType) {
  return InRange(topicType) ? &TopicTypeInfo[topicType] : nullptr;
}

const QStringList RiskClassNames = {"undefined", "No Risk", "Possible Risk", "Risk"};

QString TopicTypeToName(int topicType) {
  return InRange(topicType) ? QString::fromLatin1(TopicTypeInfo[topicType].Name)
                            : QStringLiteral("Undefined AssessmentType");
}

QString TopicTypeToCode(int topicType) {
  return InRange(topicType) ? QString::fromLatin1(TopicTypeInfo[topicType].Code) : QStringLiteral("??");
}

// 3 lies past toApplication (2), so an out-of-range type matches no variable's topic.
int TopicTypeToVariableTopic(int topicType) {
  return InRange(topicType) ? TopicTypeInfo[topicType].VariableTopic : 3;
}

QString TopicTypeToTable(int topicType) {
  return InRange(topicType) ? QString::fromLatin1(TopicTypeInfo[topicType].Table) : QString();
}

QString TopicTypeToRequiredColumn(int topicType) {
  return InRange(topicType) ? QString::fromLatin1(TopicTypeInfo[topicType].RequiredColumn) : QString();
}

QString TopicTypeToPRAColumn(int topicType) {
  // Made once: the same characters every time, which lets datasets remember
  // where the column is.
  static const QStringList columns = [] {
    QStringList list;
    for (const TTopicTypeInfo& info : TopicTypeInfo)
      list << QString::fromLatin1(info.PRAColumn);
    return list;
  }();
  return InRange(topicType) ? columns[topicType] : QString();
}

// Relies on the six areas being numbered 0..5 in a row; pesticide 6, application 7 and anything
// outside 0..7 give false.
bool IsAreaTopicType(int topicType) {
  return topicType >= ttAquatic && topicType <= ttNTA;
}

// From 27 on there are two letters: 27 gives (26 / 26 - 1, 26 % 26) = (0, 0), "AA"; 52 gives (0,
// 25), "AZ"; 702 gives (25, 25), "ZZ".
QString ColumnLetter(int column) {
  static const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  if (column <= 26) return Letters.mid(column - 1, 1);
  return Letters.mid((column - 1) / 26 - 1, 1) + Letters.mid((column - 1) % 26, 1);
}

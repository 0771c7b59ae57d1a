/*
 * Tests the fixed tables indexed by topic type 0 to 7 and the conversions between variable enums
 * and their texts. Each topic type maps to a name, a two-letter code, a variable topic, an id
 * field and a name field on TPRA, and a TTopicTypeInfo record. Out-of-range types get fallback
 * texts or nullptr. Type and topic texts must match exactly; each failed conversion throws an
 * EZelvanError with its own number, and ColumnLetter turns a 1-based column number into
 * spreadsheet letters.
 */
#include "TestSupport.h"
#include "core/data/TDialogs.h"
#include "core/model/TPRA.h"
#include "core/model/TTopicType.h"
#include "core/model/TVariable.h"
#include "core/model/TVariableList.h"

#include <gtest/gtest.h>

TEST(TopicTypes, ColumnLetterCoversOneAndTwoLetterColumns) {
  // There is no zero digit: 27 is A then A, 52 is 1*26+26, giving AZ, and 702 is 26*26+26, giving
  // ZZ.
  const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"},  {28, "AB"},
                                               {52, "AZ"}, {53, "BA"}, {701, "ZY"}, {702, "ZZ"}};
  for (const auto& [column, letters] : cases)
    EXPECT_EQ(ColumnLetter(column), QLatin1String(letters)) << column;
}

TEST(TopicTypes, NamesCodesAndVariableTopicsFollowTheFixedOrder) {
  const char* names[] = {"Aquatic", "Terrestrial", "Groundwater", "Dietary", "Bees", "NTA", "Pesticide", "Application"};
  const char* codes[] = {"AQ", "TE", "GW", "DI", "BE", "NT", "PE", "AP"};
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t) {
    EXPECT_EQ(TopicTypeToName(t), QLatin1String(names[t]));
    EXPECT_EQ(TopicTypeToCode(t), QLatin1String(codes[t]));
    // The six area types map to scenario; 6 is pesticide and 7 is application.
    EXPECT_EQ(TopicTypeToVariableTopic(t), t < 6 ? toScenario : t == 6 ? toPesticide : toApplication);
  }
  for (int t : {-1, 8, 99}) {
    EXPECT_EQ(TopicTypeToName(t), QLatin1String("Undefined AssessmentType"));
    EXPECT_EQ(TopicTypeToCode(t), QLatin1String("??"));
    EXPECT_EQ(TopicTypeToVariableTopic(t), 3);
  }
  EXPECT_EQ(RiskClassNames, QStringList({"undefined", "No Risk", "Possible Risk", "Risk"}));
}

TEST(VariableConversions, ExactTextsOnlyAndNumberedErrorsOtherwise) {
  EXPECT_EQ(StrToVarType("INPUT"), vtInput);
  EXPECT_EQ(StrToVarType("INPHID"), vtInpHid);
  EXPECT_EQ(StrToVarType("INTER"), vtInter);
  EXPECT_EQ(StrToVarType("OUTPUT"), vtOutput);
  EXPECT_EQ(StrToTopic("SC"), toScenario);
  EXPECT_EQ(StrToTopic("PE"), toPesticide);
  EXPECT_EQ(StrToTopic("AP"), toApplication);

  // Returns the message of the EZelvanError thrown by the call, or "no error" if none is thrown.
  const auto message = [](auto call) {
    try {
      call();
    } catch (const EZelvanError& e) {
      return e.Message();
    }
    return QStringLiteral("no error");
  };
  TVariable bad;
  bad.VarType = static_cast<TVariableType>(7);
  bad.Topic = static_cast<TVariableTopic>(5);
  EXPECT_EQ(message([&] { VarTypeToStr(bad); }), "Undefined situation 1");
  // Lower-case texts are refused, so matching is exact and case-sensitive.
  EXPECT_EQ(message([] { StrToVarType("input"); }), "Undefined situation 2");
  EXPECT_EQ(message([&] { TopicToStr(bad); }), "Undefined situation 3");
  EXPECT_EQ(message([] { StrToTopic("sc"); }), "Undefined situation 4");
}

TEST(TopicTypes, EachRowOfTheTableReachesItsOwnTopicIdNameAndResults) {
  TRecordingDialogs dialogs;
  // An empty catalogue is enough, since only the per-type tables are under test.
  TPRA pra(*TVariableList::Make({}));
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    pra.SetTopicId(t, 100 + t);
  // Every id in a field of its own, read back by the same type.
  const int ids[] = {pra.AqId, pra.TeId, pra.GwId, pra.DiId, pra.BeId, pra.NtId, pra.AiId, pra.ApId};
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t) {
    EXPECT_EQ(ids[t], 100 + t) << t;
    EXPECT_EQ(pra.GetTopicId(t), 100 + t) << t;
    EXPECT_EQ(pra.GetTopic(t)->TopicType, t);
    const TTopicTypeInfo& info = *TopicTypeInfoOf(t);
    // NameField is a pointer to a TPRA member; writing through it fills the name fields read back
    // after the loop.
    pra.*info.NameField = TopicTypeToName(t);
    // Each load dataset name is the browse dataset name with a 2 appended.
    EXPECT_EQ(QLatin1String(info.BrowseDataSet) + QLatin1Char('2'), QLatin1String(info.LoadDataSet));
    // Pesticide and application are not areas, so they have no model, ETR or assessment.
    if (!IsAreaTopicType(t)) {
      EXPECT_FALSE(info.Model || info.Etr1 || info.Assessment) << t;
      continue;
    }
    EXPECT_EQ(pra.GetAssessment(t)->TopicType, t);
    EXPECT_TRUE(info.Model && info.Etr1 && info.Hint1) << t;
    // A second ETR and a second hint are either both present or both absent.
    EXPECT_EQ(info.Etr2 == nullptr, info.Hint2 == nullptr) << t;
  }
  const QString names[] = {pra.AquaticName, pra.TerrestrialName, pra.GroundwaterName, pra.DietaryName,
                           pra.BeesName,    pra.NTAName,         pra.PesticideName,   pra.ApplicationName};
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    EXPECT_EQ(names[t], TopicTypeToName(t));
  EXPECT_EQ(TopicTypeInfoOf(-1), nullptr);
  EXPECT_EQ(TopicTypeInfoOf(TOPIC_TYPE_COUNT), nullptr);
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

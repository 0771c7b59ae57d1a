/*
 * Builds and queries a whole PRA. The constructor sizes one value block for every topic type's
 * layout, then places the pesticide topic, the application topic and the six area assessments in
 * it in member order. Look-ups by topic type go through TopicTypeInfoOf, whose entries hold member
 * pointers to the assessment and the id field; types outside that range show an error or yield
 * nothing. CalculateAll clears the outputs of every area first and then calculates each area in
 * turn.
 */
#include "core/model/TPRA.h"

#include <utility>

#include "core/base/TDialogs.h"
#include "core/calc/uCalc.h"
#include "core/model/TVariableList.h"

namespace {
// Sums the value count of every topic type's layout: the room the topics then take from the block
// one after another, so a smaller total would trip Take's assertion.
int ValueCount(const TVariableList& catalogue) {
  int count = 0;
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    count += catalogue.Layout(t).Count();
  return count;
}
} // namespace

// Members initialise in declaration order: catalogue_ and values_ exist before any topic takes
// room, and both shared topics are built before the assessments store pointers to them.
TPRA::TPRA(const TVariableList& catalogue)
    : catalogue_(catalogue.Share()), values_(ValueCount(catalogue)),
      PesticideTopic(this, catalogue, ttPesticide, values_), ApplicationTopic(this, catalogue, ttApplication, values_),
      Aquatic(this, ttAquatic, catalogue, &PesticideTopic, &ApplicationTopic, values_),
      Terrestrial(this, ttTerrestrial, catalogue, &PesticideTopic, &ApplicationTopic, values_),
      Bees(this, ttBees, catalogue, &PesticideTopic, &ApplicationTopic, values_),
      NTA(this, ttNTA, catalogue, &PesticideTopic, &ApplicationTopic, values_),
      Groundwater(this, ttGroundwater, catalogue, &PesticideTopic, &ApplicationTopic, values_),
      Dietary(this, ttDietary, catalogue, &PesticideTopic, &ApplicationTopic, values_) {}

TAssessment* TPRA::GetAssessment(int topicType) {
  // Shares the const look-up; the cast only gives back the constness this non-const call had.
  return const_cast<TAssessment*>(std::as_const(*this).GetAssessment(topicType));
}

const TAssessment* TPRA::GetAssessment(int topicType) const {
  // The table's member pointer selects which of the six assessment members is returned.
  if (IsAreaTopicType(topicType)) return &(this->*TopicTypeInfoOf(topicType)->Assessment);
  ShowError(QStringLiteral("error: Can not get Assessment for this TopicType: function TPRA.GetAssessment(TopicType "
                           ": TTopicType): TAssessment;"));
  return nullptr;
}

TTopic* TPRA::GetTopic(int topicType) {
  return const_cast<TTopic*>(std::as_const(*this).GetTopic(topicType));
}

const TTopic* TPRA::GetTopic(int topicType) const {
  if (IsAreaTopicType(topicType)) return &GetAssessment(topicType)->Scenario;
  if (topicType == ttPesticide) return &PesticideTopic;
  if (topicType == ttApplication) return &ApplicationTopic;
  ShowError(QStringLiteral("error: function TPRA.GetTopic(TopicType : TTopicType): TAssessment;"));
  return nullptr;
}

void TPRA::GetInputData(int topicType, TInputDataRec& rec) const {
  // For a type without an assessment, rec keeps its defaults after the error GetAssessment shows.
  if (const TAssessment* a = GetAssessment(topicType)) a->GetInputData(rec);
}

std::array<TAssessment*, AREA_COUNT> TPRA::Assessments() {
  return {&Aquatic, &Terrestrial, &Bees, &NTA, &Groundwater, &Dietary};
}

std::array<const TAssessment*, AREA_COUNT> TPRA::Assessments() const {
  return {&Aquatic, &Terrestrial, &Bees, &NTA, &Groundwater, &Dietary};
}

int* TPRA::TopicIdField(int topicType) {
  const TTopicTypeInfo* info = TopicTypeInfoOf(topicType);
  // A type without a table entry yields nullptr, so GetTopicId returns 0 and SetTopicId drops the
  // id.
  return info ? &(this->*info->IdField) : nullptr;
}

int TPRA::GetTopicId(int topicType) const {
  const int* field = const_cast<TPRA*>(this)->TopicIdField(topicType);
  return field ? *field : 0;
}

void TPRA::SetTopicId(int topicType, int id) {
  if (int* field = TopicIdField(topicType)) *field = id;
}

void TPRA::CalculateAll(bool force) {
  const auto assessments = Assessments();
  // Every output is cleared before any model runs, so an area skipped below for incomplete inputs
  // is left with undefined outputs rather than those of an earlier round.
  for (TAssessment* a : assessments)
    a->Scenario.ClearOutputs();
  for (TAssessment* a : assessments) {
    TInputDataRec rec;
    a->GetInputData(rec);
    // Status 2, where only optional pesticide values are missing, still calculates; status 0
    // calculates only when forced.
    if (rec.Status != 0 || force) a->Calculate();
  }
}

void TPRA::CalcDerivedValue(const QString& name) {
  DeriveValues(*this, name);
}

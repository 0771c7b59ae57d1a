#pragma once

#include "core/model/TAssessment.h"

#include <array>
#include <memory>

// A pesticide risk assessment: one pesticide, one application and a scenario
// for each of the six areas, with the ids of the rows they came from.
class TPRA {
 public:
  explicit TPRA(const TVariableList& catalogue);
  // Its topics point back at it: a PRA stays where it was made.
  TPRA(const TPRA&) = delete;
  TPRA& operator=(const TPRA&) = delete;
  TPRA(TPRA&&) = delete;
  TPRA& operator=(TPRA&&) = delete;

  // The catalogue the PRA was made over; the PRA holds a share of it, so
  // its variables live as long as the PRA's values name them.
  const TVariableList& Catalogue() const { return *catalogue_; }

  // Plain members: a PRA is one block for itself and one for its values,
  // not one per topic, assessment or value; a const PRA has const topics.
 private:
  std::shared_ptr<const TVariableList> catalogue_; // first: everything after it refers to its variables
  TValueBlock values_;                             // before the topics: they place their values in it
 public:
  TTopic PesticideTopic;
  TTopic ApplicationTopic;
  TAssessment Aquatic;
  TAssessment Terrestrial;
  TAssessment Bees;
  TAssessment NTA;
  TAssessment Groundwater;
  TAssessment Dietary;

  QString PRAName, PesticideName, ApplicationName, AquaticName, TerrestrialName, BeesName, NTAName, GroundwaterName,
      DietaryName;
  QString Crop, Plot, Farm, Location; // the case texts of a batch PRA
  bool Updating = false;              // lookups are being re-selected from the ids: no recalculation
  int PraId = 0, ApId = 0, AiId = 0, AqId = 0, TeId = 0, GwId = 0, DiId = 0, BeId = 0, NtId = 0;

  // The area's assessment (0..5); otherwise an error message and nullptr.
  TAssessment* GetAssessment(int topicType);
  const TAssessment* GetAssessment(int topicType) const;
  // The area's scenario topic (0..5), the pesticide (6) or application (7)
  // topic; otherwise an error message and nullptr.
  TTopic* GetTopic(int topicType);
  const TTopic* GetTopic(int topicType) const;
  void GetInputData(int topicType, TInputDataRec& rec) const;
  // The six assessments in calculation order: aquatic, terrestrial, bees, NTA,
  // groundwater, dietary (an array: every calculation asks, and a list
  // would be an allocation each time).
  std::array<TAssessment*, AREA_COUNT> Assessments();
  std::array<const TAssessment*, AREA_COUNT> Assessments() const;
  // Clears the OUTPUT values of the six scenarios, then calculates every
  // assessment whose inputs are complete (every one when forced).
  void CalculateAll(bool force);
  // Recomputes the values that follow from the named variable.
  void CalcDerivedValue(const QString& name);

  // Id of the chosen row of a topic type (0 = none); outside 0..7 nothing.
  int GetTopicId(int topicType) const;
  void SetTopicId(int topicType, int id);

 private:
  int* TopicIdField(int topicType);
};

// Sets a PRA's Updating flag for a scope and gives it back its former value
// on the way out, also when something throws.
class TUpdatingScope {
 public:
  explicit TUpdatingScope(TPRA& pra) : pra_(pra), was_(pra.Updating) { pra.Updating = true; }
  ~TUpdatingScope() { pra_.Updating = was_; }
  TUpdatingScope(const TUpdatingScope&) = delete;
  TUpdatingScope& operator=(const TUpdatingScope&) = delete;

 private:
  TPRA& pra_;
  bool was_;
};

#pragma once

#include "core/model/TCalcRecords.h"
#include "core/model/TInPlace.h"
#include "core/model/TTopic.h"

#include <memory>
#include <vector>

class TPRA;

// One area of a PRA: its scenario topic, and the pesticide and application
// values the area needs.
class TAssessment {
 public:
  TAssessment(TPRA* pra, TTopicType area, const TVariableList& catalogue, TTopic* pesticideTopic,
              TTopic* applicationTopic);
  // It points into its PRA's topics: it stays where it was made.
  TAssessment(const TAssessment&) = delete;
  TAssessment& operator=(const TAssessment&) = delete;

  TPRA* PRA; // not owned
  TTopicType TopicType;
  std::vector<TVariableValue*> PesticideValues;   // not owned
  std::vector<TVariableValue*> ApplicationValues; // not owned
  TInPlace<TTopic> Scenario;
  int PesticideCount;
  int ApplicationCount;
  int ScenarioCount;
  TCalcResultRec Result;

  void GetInputData(TInputDataRec& rec) const;
  // Runs the area's model and keeps the outcome in Result.
  TCalcResultRec Calculate();
};

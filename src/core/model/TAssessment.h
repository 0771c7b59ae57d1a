#pragma once

#include "core/model/TCalcRecords.h"
#include "core/model/TTopic.h"

#include <memory>
#include <vector>

class TPRA;

// Some values of a topic, by their indexes in its layout: a list of value
// pointers without a list of its own.
class TValueList {
 public:
  TValueList(TTopic* topic, const std::vector<int>* indexes) : topic_(topic), indexes_(indexes) {}
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TVariableValue*;
    using difference_type = std::ptrdiff_t;
    using pointer = TVariableValue**;
    using reference = TVariableValue*;
    iterator() = default;
    iterator(TTopic* topic, std::vector<int>::const_iterator at) : topic_(topic), at_(at) {}
    TVariableValue* operator*() const { return &topic_->Values[*at_]; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++at_;
      return was;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    TTopic* topic_ = nullptr;
    std::vector<int>::const_iterator at_;
  };
  iterator begin() const { return {topic_, indexes_->begin()}; }
  iterator end() const { return {topic_, indexes_->end()}; }
  size_t size() const { return indexes_->size(); }
  bool empty() const { return indexes_->empty(); }
  TVariableValue* operator[](size_t i) const { return &topic_->Values[(*indexes_)[i]]; }

 private:
  TTopic* topic_;
  const std::vector<int>* indexes_;
};

// One area of a PRA: its scenario topic, and the pesticide and application
// values the area needs.
class TAssessment {
 public:
  TAssessment(TPRA* pra, TTopicType area, const TVariableList& catalogue, TTopic* pesticideTopic,
              TTopic* applicationTopic, TValueBlock& block);
  // It points into its PRA's topics: it stays where it was made.
  TAssessment(const TAssessment&) = delete;
  TAssessment& operator=(const TAssessment&) = delete;

  TPRA* PRA;                    // not owned
  TValueList PesticideValues;   // the pesticide values the area requires
  TValueList ApplicationValues; // the application values the area requires
  TTopic Scenario;
  TTopicType TopicType;
  int PesticideCount;
  int ApplicationCount;
  int ScenarioCount;
  TCalcResultRec Result;

  void GetInputData(TInputDataRec& rec) const;
  // Runs the area's model and keeps the outcome in Result.
  TCalcResultRec Calculate();
};

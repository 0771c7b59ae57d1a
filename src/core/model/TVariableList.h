#pragma once

#include "core/model/TTopicLayout.h"
#include "core/model/TVariable.h"

#include <array>
#include <memory>
#include <vector>

// The variable catalogue, in the order type, topic, name. Owns its variables
// for as long as it lives; topics and assessments only refer to them, and
// every PRA holds a share of its catalogue, so a catalogue lives as long as
// anything made over it.
class TVariableList {
 public:
  // A catalogue of these variables, in this order (reading them from the
  // main database is the catalogue loader's job).
  static std::shared_ptr<const TVariableList> Make(std::vector<TVariable> variables);
  TVariableList(const TVariableList&) = delete;
  TVariableList& operator=(const TVariableList&) = delete;

  const std::vector<const TVariable*>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // The first variable of that name, compared without regard to case.
  const TVariable* FindByName(const QString& name) const;
  // The values a topic of that type holds (0..7).
  const TTopicLayout& Layout(int topicType) const { return *layouts_.at(topicType); }
  // A share of this catalogue, for a PRA made over it.
  std::shared_ptr<const TVariableList> Share() const { return self_.lock(); }

 private:
  explicit TVariableList(std::vector<TVariable> variables);
  std::vector<std::unique_ptr<TVariable>> owned_;
  std::vector<const TVariable*> items_;
  std::array<std::unique_ptr<TTopicLayout>, TOPIC_TYPE_COUNT> layouts_;
  std::weak_ptr<const TVariableList> self_;
};

#include "core/model/TTopicLayout.h"

#include "core/model/TVariableList.h"

#include <atomic>
#include <cstring>

TTopicLayout::TTopicLayout(const TVariableList& catalogue, TTopicType topicType) {
  static std::atomic<std::uint64_t> generations{0};
  generation_ = ++generations;
  const int topic = TopicTypeToVariableTopic(topicType);
  for (const TVariable* v : catalogue.Items()) {
    if (v->Topic != topic) continue;
    if (topic == toScenario && !v->Required.Contains(topicType)) continue;
    // The first of a name wins.
    if (!byName_.contains(v->Name)) byName_.insert(v->Name, static_cast<int>(variables_.size()));
    if (v->VarType == vtOutput) outputs_.push_back(static_cast<int>(variables_.size()));
    for (int area = 0; area < AREA_COUNT; ++area)
      if (v->Required.Contains(area)) requiredBy_[area].push_back(static_cast<int>(variables_.size()));
    variables_.push_back(v);
    initial_.push_back(v->HasConstant() ? v->Constant : v->HasDefault() ? v->Default : UNDEFINED_VALUE);
    references_.emplace_back(v);
  }
  for (int area = 0; area < AREA_COUNT; ++area) {
    const std::vector<int>& list = requiredBy_[area];
    for (int i : list) {
      const TVariable* var = variables_[i];
      if ((var->VarType != vtInput && var->VarType != vtInpHid) || !var->Required.Contains(area)) continue;
      TCounted counted{i, var, static_cast<int>(mates_[area].size()), 0};
      if (var->HasChoice())
        for (int j : list)
          if (j != i && variables_[j]->ChoiceId == var->ChoiceId) mates_[area].push_back(j);
      counted.MatesEnd = static_cast<int>(mates_[area].size());
      counted_[area].push_back(counted);
    }
  }
}

int TTopicLayout::IndexOf(const QString& name) const {
  int index = -1;
  if (recentNames_.Find(name, index)) return index;
  index = byName_.value(name, -1);
  recentNames_.Remember(name, index);
  return index;
}

int TTopicLayout::IndexOf(const char* name) const {
  // The same address may later hold another text: a hit counts only when
  // the text is the same.
  const auto known = byPointer_.find(name);
  if (known != byPointer_.end() && std::strcmp(known->second.Text.c_str(), name) == 0) return known->second.Index;
  // A name the topic does not hold is not remembered: it leads to a message anyway.
  const int index = byName_.value(QString::fromLatin1(name), -1); // a temporary: not for the recent names
  if (index >= 0) byPointer_[name] = {index, name};
  return index;
}

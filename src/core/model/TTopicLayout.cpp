#include "core/model/TTopicLayout.h"

#include "core/model/TVariableList.h"

#include <atomic>

TTopicLayout::TTopicLayout(const TVariableList& catalogue, TTopicType topicType) {
  static std::atomic<std::uint64_t> generations{0};
  generation_ = ++generations;
  const int topic = TopicTypeToVariableTopic(topicType);
  for (const TVariable* v : catalogue.Items()) {
    if (v->Topic != topic) continue;
    if (topic == toScenario && !v->Required.Contains(topicType)) continue;
    // The first of a name wins.
    if (!byName_.contains(v->Name)) {
      byName_.insert(v->Name, static_cast<int>(variables_.size()));
      const QByteArray latin1 = v->Name.toLatin1();
      if (QString::fromLatin1(latin1) == v->Name)
        byText_.emplace(latin1.toStdString(), static_cast<int>(variables_.size()));
    }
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
  const auto found = byText_.find(std::string_view(name));
  return found != byText_.end() ? found->second : -1;
}

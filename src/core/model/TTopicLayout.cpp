#include "core/model/TTopicLayout.h"

#include "core/data/TDataSet.h"
#include "core/model/TVariableList.h"
#include "core/model/uVectorState.h"

#include <cstring>
#include <link.h>
#include <vector>

namespace {

// Whether the address lies in a read-only segment of the program itself
// (its code and constants, the models' names among them): what is there
// cannot change while the program runs. Libraries are left out, as one may
// be unloaded and its addresses reused. Worked out once.
bool IsReadOnlyImage(const void* address) {
  static const std::vector<std::pair<quintptr, quintptr>> ranges = [] {
    std::vector<std::pair<quintptr, quintptr>> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          auto& list = *static_cast<std::vector<std::pair<quintptr, quintptr>>*>(data);
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& ph = info->dlpi_phdr[i];
            if (ph.p_type == PT_LOAD && !(ph.p_flags & PF_W))
              list.emplace_back(info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
          }
          return 1; // the program comes first: stop after it
        },
        &found);
    return found;
  }();
  const auto a = reinterpret_cast<quintptr>(address);
  for (const auto& [from, to] : ranges)
    if (a >= from && a < to) return true;
  return false;
}

} // namespace

TTopicLayout::TTopicLayout(const TVariableList& catalogue, TTopicType topicType) {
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
  const auto known = byPointer_.find(name);
  if (known != byPointer_.end() && (known->second.Fixed || std::strcmp(known->second.Text.c_str(), name) == 0))
    return known->second.Index;
  // A name the topic does not hold is not remembered: it leads to a message
  // anyway, and the same pointer may later hold another text.
  const int index = byName_.value(QString::fromLatin1(name), -1); // a temporary: not for the recent names
  if (index >= 0) byPointer_[name] = {index, IsReadOnlyImage(name), name};
  CleanVectorState();
  return index;
}

const std::vector<int>& TTopicLayout::Columns(const TDataSet& dataset) const {
  TColumns& columns = columns_[&dataset];
  if (columns.Version != dataset.FieldsVersion() || columns.Index.size() != variables_.size()) {
    columns.Version = dataset.FieldsVersion();
    columns.Index.resize(variables_.size());
    for (size_t i = 0; i < variables_.size(); ++i)
      columns.Index[i] = dataset.FieldIndex(variables_[i]->Name);
  }
  return columns.Index;
}

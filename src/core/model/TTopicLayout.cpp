/*
 * Builds a topic type's layout in one pass over the catalogue: its variables, initial values,
 * output indexes and the indexes each area requires. It then fills two name indexes, a QHash by
 * QString and an open-addressing table by Latin-1 text, and for each area the counted INPUT and
 * INPHID values with their choice mates. Fixed names take numbers from one counter for the whole
 * program, and each layout resolves them lazily into an atomic array.
 */
#include "core/model/TTopicLayout.h"

#include "core/model/TVariableList.h"

#include <atomic>
#include <cstring>

int TTopicLayout::FixedName() {
  // One counter for the whole program, so each fixed name gets a single number that every layout
  // uses.
  static std::atomic<int> names{0};
  return names++;
}

int TTopicLayout::ResolveFixed(int number, const char* name) const {
  const int index = IndexOf(name);
  // Numbers past FixedCapacity are not stored and are looked up by text on every call; relaxed
  // stores are enough because every thread stores the same index for a number.
  if (number < FixedCapacity) fixed_[number].store(index, std::memory_order_relaxed);
  return index;
}

TTopicLayout::TTopicLayout(const TVariableList& catalogue, TTopicType topicType) {
  for (std::atomic<int>& index : fixed_)
    index.store(Unresolved, std::memory_order_relaxed);
  static std::atomic<std::uint64_t> generations{0};
  generation_ = ++generations;
  const int topic = TopicTypeToVariableTopic(topicType);
  std::vector<std::pair<std::string, int>> latin1Names;
  for (const TVariable* v : catalogue.Items()) {
    if (v->Topic != topic) continue;
    // A scenario layout keeps only the variables required by its own area.
    if (topic == toScenario && !v->Required.Contains(topicType)) continue;
    // The first of a name wins.
    if (!byName_.contains(v->Name)) {
      byName_.insert(v->Name, static_cast<int>(variables_.size()));
      const QByteArray latin1 = v->Name.toLatin1();
      // Only a name that survives a Latin-1 round trip enters the text table; any other name is
      // found only by QString, and the text look-up returns -1 for it.
      if (QString::fromLatin1(latin1) == v->Name)
        latin1Names.emplace_back(latin1.toStdString(), static_cast<int>(variables_.size()));
    }
    // A repeated name still takes a slot and enters the output and required lists, although name
    // look-ups find only the first.
    if (v->VarType == vtOutput) outputs_.push_back(static_cast<int>(variables_.size()));
    for (int area = 0; area < AREA_COUNT; ++area)
      if (v->Required.Contains(area)) requiredBy_[area].push_back(static_cast<int>(variables_.size()));
    variables_.push_back(v);
    initial_.push_back(v->HasConstant() ? v->Constant : v->HasDefault() ? v->Default : UNDEFINED_VALUE);
    references_.emplace_back(v);
  }
  // The smallest power of two from 8 that is at least twice the names: 5 names need 10, so the
  // table is 16. At most half full, a probe always ends at an empty slot.
  size_t tableSize = 8;
  while (tableSize < 2 * latin1Names.size())
    tableSize *= 2;
  byText_.resize(tableSize);
  for (const auto& [text, index] : latin1Names)
    AddText(text, index);
  for (int area = 0; area < AREA_COUNT; ++area) {
    const std::vector<int>& list = requiredBy_[area];
    for (int i : list) {
      const TVariable* var = variables_[i];
      if ((var->VarType != vtInput && var->VarType != vtInpHid) || !var->Required.Contains(area)) continue;
      // MatesBegin is the current end of the area's mates list; MatesEnd is set once this value's
      // mates are appended.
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
  return byName_.value(name, -1);
}

namespace {

// FNV-1a over the characters up to the terminating zero; `length` gets their count.
std::uint32_t TextHash(const char* text, size_t& length) {
  std::uint32_t hash = 2166136261u;
  const char* p = text;
  for (; *p; ++p)
    hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  length = static_cast<size_t>(p - text);
  return hash;
}

} // namespace

void TTopicLayout::AddText(const std::string& text, int index) {
  size_t length;
  const size_t mask = byText_.size() - 1;
  // Linear probing, wrapping through the mask; names are unique here because only the first of a
  // name was queued.
  for (size_t i = TextHash(text.c_str(), length) & mask;; i = (i + 1) & mask)
    if (byText_[i].Index < 0) {
      byText_[i] = {text, index};
      return;
    }
}

int TTopicLayout::IndexOf(const char* name) const {
  size_t length;
  const size_t mask = byText_.size() - 1;
  for (size_t i = TextHash(name, length) & mask;; i = (i + 1) & mask) {
    const TTextSlot& slot = byText_[i];
    if (slot.Index < 0) return -1; // the table is never full
    // Lengths are compared first, so memcmp never reads past either text.
    if (slot.Text.size() == length && std::memcmp(slot.Text.data(), name, length) == 0) return slot.Index;
  }
}

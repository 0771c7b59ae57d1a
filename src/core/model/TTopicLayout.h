#pragma once

#include "core/model/TTopicType.h"
#include "core/model/TVariable.h"

#include <QHash>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TVariableList;

// Which values a topic of one type holds, and in which order, for one
// catalogue. Every topic of that type shares it, so a name is resolved once,
// not on every read. Built on one thread, then read by any number.
class TTopicLayout {
 public:
  // "PE" variables for the pesticide, "AP" for the application, and the "SC"
  // variables required by the area for an area's scenario, in catalogue order.
  TTopicLayout(const TVariableList& catalogue, TTopicType topicType);

  // A number no other layout of this run has had: what a cache outside the
  // layout compares, as an address may be given to a later layout.
  std::uint64_t Generation() const { return generation_; }
  const std::vector<const TVariable*>& Variables() const { return variables_; }
  // What each value of a new topic starts with: its constant, else its
  // default, else undefined; and its variable by number.
  const std::vector<double>& InitialValues() const { return initial_; }
  const std::vector<TVariableRef>& References() const { return references_; }
  // The indexes of the OUTPUT values, which every calculation clears first.
  const std::vector<int>& OutputIndexes() const { return outputs_; }
  int Count() const { return static_cast<int>(variables_.size()); }
  // The indexes of the values the area (0..5) requires, in layout order.
  const std::vector<int>& RequiredBy(int area) const { return requiredBy_.at(area); }

  // The values of RequiredBy(area) that count for the area's completeness
  // (INPUT and INPHID), each with the other values of that list in its
  // choice group (indexes [MatesBegin, MatesEnd) of ChoiceMates(area)).
  struct TCounted {
    int Index;
    const TVariable* Variable;
    int MatesBegin, MatesEnd;
  };
  const std::vector<TCounted>& Counted(int area) const { return counted_.at(area); }
  const std::vector<int>& ChoiceMates(int area) const { return mates_.at(area); }

  // The index of the first value of exactly that name; -1 when the topic
  // holds none. Characters (a model's literal) are looked up by their text,
  // without making a string of them.
  int IndexOf(const char* name) const;
  int IndexOf(const QString& name) const;

  // A name the formulas fix when the program is built takes a number on
  // its first use (FixedName); each layout looks its index up the first time
  // that number asks and keeps it, for every thread that calculates.
  static int FixedName();
  int FixedIndex(int number, const char* name) const {
    if (number < FixedCapacity) [[likely]] {
      const int index = fixed_[number].load(std::memory_order_relaxed);
      if (index != Unresolved) [[likely]]
        return index;
    }
    return ResolveFixed(number, name);
  }

 private:
  // The first look-up of a fixed name, kept out of the formulas' path.
  int ResolveFixed(int number, const char* name) const;

  std::uint64_t generation_;
  std::vector<const TVariable*> variables_;
  std::vector<double> initial_;
  std::vector<TVariableRef> references_;
  std::vector<int> outputs_;
  std::array<std::vector<int>, AREA_COUNT> requiredBy_;
  std::array<std::vector<TCounted>, AREA_COUNT> counted_;
  std::array<std::vector<int>, AREA_COUNT> mates_;
  QHash<QString, int> byName_;
  // The names that Latin-1 can spell, by their Latin-1 text: open
  // addressing in a power-of-two table at most half full, so a look-up
  // hashes the characters in one pass and compares one or two slots (the
  // models ask by text some twenty times per calculation).
  struct TTextSlot {
    std::string Text;
    int Index = -1; // -1: an empty slot
  };
  std::vector<TTextSlot> byText_;
  void AddText(const std::string& text, int index);
  // The models fix some 120 names; past this many, a name is looked up by text.
  static constexpr int FixedCapacity = 512;
  static constexpr int Unresolved = -2;
  // In the layout itself: a read is one load from the layout, not two.
  mutable std::array<std::atomic<int>, FixedCapacity> fixed_;
};

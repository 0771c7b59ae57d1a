#pragma once

#include "core/model/TTopicType.h"

#include <QString>
#include <cstdint>
#include <limits>

// The type column of a catalogue row.
enum TVariableType : int { vtInput = 0, vtInpHid = 1, vtInter = 2, vtOutput = 3, vtAll = 4 };

// A set of variable types, as ClearValues takes it; vtAll stands for every type.
class TVariableTypeSet {
 public:
  constexpr TVariableTypeSet() = default;
  constexpr TVariableTypeSet(std::initializer_list<TVariableType> types) {
    for (TVariableType t : types)
      bits_ |= (1u << t);
  }
  constexpr bool Contains(int t) const { return t >= 0 && t < 32 && (bits_ & (1u << t)) != 0; }

 private:
  std::uint32_t bits_ = 0;
};

// One variable definition of the catalogue (a row of table `variable`).
// Undefined numbers are -9999; unset range bounds are infinite; unset digit
// counts are 255.
class TVariable {
 public:
  TVariable() = default;
  TVariable(const TVariable&) = default;
  TVariable& operator=(const TVariable&) = default;
  TVariable(TVariable&&) = default;
  TVariable& operator=(TVariable&&) = default;
  // Gives its number back to the registry of TVariableRef.
  ~TVariable();

  int Id = 0;
  TVariableType VarType = vtInput;
  TVariableTopic Topic = toScenario;
  QString Name;
  QString Label;
  QString Descr;
  QString Unit;
  double Constant = UNDEFINED_VALUE;
  double Default = UNDEFINED_VALUE;
  std::uint8_t Decimals = 255;
  mutable std::uint8_t Precision = 255; // the user may change how many digits are shown, at run time
  int ChoiceId = static_cast<int>(UNDEFINED_VALUE);
  int OptionId = 0;
  double RangeMin = -std::numeric_limits<double>::infinity();
  double RangeMax = std::numeric_limits<double>::infinity();
  TTopicTypeSet Required;
  mutable std::int8_t DerivedRule = -1; // which derived-value rule the name starts, once looked up (calc)
  // Its number in the registry of TVariableRef while it lives, 0 before. A
  // copy is a variable of its own: it gets a number of its own when a value
  // names it, and an assigned variable keeps its number.
  struct TRegistration {
    std::uint32_t Number = 0;
    TRegistration() = default;
    TRegistration(const TRegistration&) {}
    TRegistration& operator=(const TRegistration&) { return *this; }
  };
  mutable TRegistration Registered;

  bool HasConstant() const { return Constant != UNDEFINED_VALUE; }
  bool HasDefault() const { return Default != UNDEFINED_VALUE; }
  bool HasChoice() const { return ChoiceId != static_cast<int>(UNDEFINED_VALUE); }
};

// Conversions of the type and topic texts. The exact texts only; anything
// else raises EZelvanError "Undefined situation 1" .. "Undefined situation 4".
QString VarTypeToStr(const TVariable& variable);
TVariableType StrToVarType(const QString& text);
QString TopicToStr(const TVariable& variable);
TVariableTopic StrToTopic(const QString& text);

// A variable by a 32-bit number instead of a pointer, so that a value (which
// names its variable) takes 16 bytes rather than 24. Used like the pointer it
// stands for (->, *, comparison). A variable holds its number from the first
// value that names it until it is destroyed; then the number is free for
// another. Single-threaded, as the program is.
class TVariableRef {
 public:
  TVariableRef() = default;
  explicit TVariableRef(const TVariable* variable) : number_(NumberOf(variable)) {}
  const TVariable* get() const { return table_[number_]; }
  const TVariable* operator->() const { return get(); }
  const TVariable& operator*() const { return *get(); }
  operator const TVariable*() const { return get(); }

 private:
  // Inline: every value of every PRA asks, and a known variable answers at once.
  static std::uint32_t NumberOf(const TVariable* variable) {
    if (variable && variable->Registered.Number != 0 && variable->Registered.Number < size_ &&
        table_[variable->Registered.Number] == variable)
      return variable->Registered.Number;
    return Register(variable);
  }
  static std::uint32_t Register(const TVariable* variable);
  static void Release(const TVariable* variable);
  friend class TVariable;
  static inline const TVariable* const* table_ = nullptr; // the registry's entries
  static inline std::uint32_t size_ = 0;
  std::uint32_t number_ = 0;
};

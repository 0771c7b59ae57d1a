#include "core/model/TVariable.h"

#include <vector>

#include "core/data/TDialogs.h"

namespace {
const char* const VarTypeTexts[] = {"INPUT", "INPHID", "INTER", "OUTPUT"};
const char* const TopicTexts[] = {"SC", "PE", "AP"};
} // namespace

QString VarTypeToStr(const TVariable& variable) {
  const int t = variable.VarType;
  if (t < vtInput || t > vtOutput) throw EZelvanError(QStringLiteral("Undefined situation 1"));
  return QLatin1String(VarTypeTexts[t]);
}

TVariableType StrToVarType(const QString& text) {
  for (int t = vtInput; t <= vtOutput; ++t)
    if (text == QLatin1String(VarTypeTexts[t])) return static_cast<TVariableType>(t);
  throw EZelvanError(QStringLiteral("Undefined situation 2"));
}

QString TopicToStr(const TVariable& variable) {
  const int t = variable.Topic;
  if (t < toScenario || t > toApplication) throw EZelvanError(QStringLiteral("Undefined situation 3"));
  return QLatin1String(TopicTexts[t]);
}

TVariableTopic StrToTopic(const QString& text) {
  for (int t = toScenario; t <= toApplication; ++t)
    if (text == QLatin1String(TopicTexts[t])) return static_cast<TVariableTopic>(t);
  throw EZelvanError(QStringLiteral("Undefined situation 4"));
}

namespace {

// Every variable a value ever named, by number; 0 stands for none. Numbers
// are never reused, so a number always finds the variable it was given for.
std::vector<const TVariable*>& Registry() {
  static std::vector<const TVariable*> registry{nullptr};
  return registry;
}

} // namespace

std::uint32_t TVariableRef::Register(const TVariable* variable) {
  std::vector<const TVariable*>& registry = Registry();
  table_ = registry.data();
  size_ = static_cast<std::uint32_t>(registry.size());
  if (!variable) return 0;
  if (variable->Registered == 0 || variable->Registered >= registry.size() ||
      registry[variable->Registered] != variable) {
    variable->Registered = static_cast<std::uint32_t>(registry.size());
    registry.push_back(variable);
    table_ = registry.data();
    size_ = static_cast<std::uint32_t>(registry.size());
  }
  return variable->Registered;
}

#include "core/model/TVariable.h"

#include <vector>

#include "core/base/TDialogs.h"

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

TVariable::~TVariable() {
  if (Registered.Number != 0) TVariableRef::Release(this);
}

namespace {

// The variables that values name, by number; 0 stands for none. A number
// belongs to one living variable; a destroyed variable's number is reused.
struct TRegistry {
  std::vector<const TVariable*> Table{nullptr};
  std::vector<std::uint32_t> Free;
};

// Never destroyed: a variable held by a static object may outlive it otherwise.
TRegistry& Registry() {
  static TRegistry* registry = new TRegistry;
  return *registry;
}

} // namespace

std::uint32_t TVariableRef::Register(const TVariable* variable) {
  TRegistry& registry = Registry();
  if (variable && (variable->Registered.Number == 0 || variable->Registered.Number >= registry.Table.size() ||
                   registry.Table[variable->Registered.Number] != variable)) {
    if (registry.Free.empty()) {
      variable->Registered.Number = static_cast<std::uint32_t>(registry.Table.size());
      registry.Table.push_back(variable);
    } else {
      variable->Registered.Number = registry.Free.back();
      registry.Free.pop_back();
      registry.Table[variable->Registered.Number] = variable;
    }
  }
  table_ = registry.Table.data();
  size_ = static_cast<std::uint32_t>(registry.Table.size());
  return variable ? variable->Registered.Number : 0;
}

void TVariableRef::Release(const TVariable* variable) {
  TRegistry& registry = Registry();
  const std::uint32_t number = variable->Registered.Number;
  if (number >= registry.Table.size() || registry.Table[number] != variable) return;
  registry.Table[number] = nullptr;
  registry.Free.push_back(number);
}

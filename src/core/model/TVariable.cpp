/*
 * Turns a variable's type and topic into the short texts of a catalogue row and back, through two
 * text tables indexed by the enum values; a value outside the tables, or a text matching none of
 * them, raises EZelvanError.
 */
#include "core/model/TVariable.h"

#include <vector>

#include "core/base/TDialogs.h"

namespace {
// The position is the enum value, vtInput..vtOutput and toScenario..toApplication; vtAll has no
// text, so VarTypeToStr rejects it.
const char* const VarTypeTexts[] = {"INPUT", "INPHID", "INTER", "OUTPUT"};
const char* const TopicTexts[] = {"SC", "PE", "AP"};
} // namespace

QString VarTypeToStr(const TVariable& variable) {
  const int t = variable.VarType;
  if (t < vtInput || t > vtOutput) throw EZelvanError(QStringLiteral("Undefined situation 1"));
  return QLatin1String(VarTypeTexts[t]);
}

TVariableType StrToVarType(const QString& text) {
  // Exact, case-sensitive match, so "input" is rejected.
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

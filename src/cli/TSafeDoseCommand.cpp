/*
 * Implements safe-dose on top of the assess command's loading. LoadAndCalculate fills the session,
 * and ComputeSafeDose turns the current PRA into per-area and overall limits. Execute prints them
 * either as one indented JSON document, or as one text line per area followed by an Overall line.
 * Each TDoseLimit either has a Dose or not; both outputs branch on that. With a dose they show it
 * and what limits it; without one they show the reason.
 */
#include "cli/TSafeDoseCommand.h"

#include "cli/TSession.h"
#include "core/calc/uSafeDose.h"
#include "core/model/TPRA.h"
#include "core/report/uSafeDoseText.h"
#include "core/report/uValueText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QJsonValue Dose(const TDoseLimit& limit) {
  // A limit without a dose is written as JSON null.
  return limit.Dose ? QJsonValue(*limit.Dose) : QJsonValue();
}

QString Text(const TSafeDose& dose, const TDoseLimit& limit) {
  // With a dose the text follows after a space; without one it follows a colon, as in "no risk:
  // <reason>". The rest comes from DoseLimitText.
  return (limit.Dose ? QStringLiteral(" ") : QStringLiteral(": ")) + DoseLimitText(dose, limit);
}

} // namespace

QString TSafeDoseCommand::Description() const {
  return QStringLiteral(
      "Calculates a PRA as assess does, then finds, for each area and overall, the largest dose per application "
      "M at which every ETR stays below 1 (No Risk) and at most 100 (Possible Risk): M and MSTACKED are scaled by "
      "a factor f in [1e-6, 1e6] (N, DT and the drifts unchanged), all six areas recalculated from the PRA as "
      "calculated, and each ETR's crossing found by bisection on the models to a relative 1e-9. A ratio that "
      "stays below the line gives no limit (\"not reached\"). The overall limits exist only when every area is "
      "calculated; otherwise they are null and notCalculated names the areas. Exit codes as assess.");
}

QStringList TSafeDoseCommand::Formats() const {
  return {QStringLiteral("text"), QStringLiteral("json")};
}

int TSafeDoseCommand::Execute(const QCommandLineParser& parser) {
  TSession session;
  if (const int code = LoadAndCalculate(parser, session); code != 0) return code;
  // This is read only after LoadAndCalculate has returned 0.
  const TPRA& pra = *session.Manager.CurrentPRA;
  const TSafeDose dose = ComputeSafeDose(pra, session.Manager.Service->VariableList);
  if (Format() == QLatin1String("json")) {
    QJsonArray areas;
    // The limitedBy fields are null wherever their limit has no dose. Only the no-risk reason is
    // reported, and only when that limit has no dose.
    for (const TAreaSafeDose& a : dose.Areas)
      areas.append(QJsonObject{
          {"area", TopicTypeToName(a.Area)},
          {"calculated", a.Calculated},
          {"noRisk", Dose(a.NoRisk)},
          {"possibleRisk", Dose(a.PossibleRisk)},
          {"limitedBy", a.NoRisk.Dose ? QJsonValue(a.NoRisk.LimitedBy) : QJsonValue()},
          {"possibleRiskLimitedBy", a.PossibleRisk.Dose ? QJsonValue(a.PossibleRisk.LimitedBy) : QJsonValue()},
          {"reason", a.NoRisk.Dose ? QJsonValue() : QJsonValue(a.NoRisk.Reason)}});
    QJsonArray notCalculated;
    for (int area : dose.NotCalculated)
      notCalculated.append(TopicTypeToName(area));
    // A QJsonObject keeps its keys sorted, so the output order is alphabetical whatever order they
    // are listed in here. JsonNumber turns an M of -9999 into null.
    const QJsonObject root{
        {"dose", QJsonObject{{"name", "M"}, {"value", JsonNumber(dose.M)}, {"unit", dose.Unit}}},
        {"areas", areas},
        {"overall", QJsonObject{{"noRisk", Dose(dose.NoRisk)},
                                {"possibleRisk", Dose(dose.PossibleRisk)},
                                {"limitedBy", dose.NoRisk.Dose ? QJsonValue(dose.NoRisk.LimitedBy) : QJsonValue()},
                                {"possibleRiskLimitedBy",
                                 dose.PossibleRisk.Dose ? QJsonValue(dose.PossibleRisk.LimitedBy) : QJsonValue()},
                                {"reason", dose.NoRisk.Dose ? QJsonValue() : QJsonValue(dose.NoRisk.Reason)}}},
        {"notCalculated", notCalculated},
        {"largestDose", std::isfinite(dose.LargestM) ? QJsonValue(dose.LargestM) : QJsonValue()}};
    Out() << QJsonDocument(root).toJson(QJsonDocument::Indented);
    return 0;
  }
  Out() << QStringLiteral("dose M now: %1 %2\n")
               .arg(ValueText(dose.M, *pra.ApplicationTopic.FindValue("M")->Variable), dose.Unit);
  for (const TAreaSafeDose& a : dose.Areas)
    Out() << QStringLiteral("%1 no risk%2; possible risk%3\n")
                 .arg(TopicTypeToName(a.Area), -12)
                 .arg(Text(dose, a.NoRisk), Text(dose, a.PossibleRisk));
  // "Overall" is padded to the same twelve characters so its line aligns with the area lines.
  Out() << QStringLiteral("%1 no risk%2; possible risk%3\n")
               .arg(QStringLiteral("Overall"), -12)
               .arg(Text(dose, dose.NoRisk), Text(dose, dose.PossibleRisk));
  return 0;
}

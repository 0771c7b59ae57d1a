/*
 * Turns a TSafeDose into rich text for labels and tooltips. DoseText formats one limit, or an en
 * dash when it has no dose. Line builds the sentence for one risk level, overall and per area. The
 * public functions combine these into the long two-line text, one area's line and a short summary.
 * SafeDoseDefinition is fixed text.
 */
#include "gui/report/uSafeDoseText.h"

#include "core/calc/uSafeDose.h"
#include "core/model/TTopicType.h"
#include "core/report/uValueText.h"

namespace {

// When the limit has no dose, the result is the HTML en dash entity, so the text only reads right
// where it is shown as rich text.
QString DoseText(const TDoseLimit& limit) {
  return limit.Dose ? FormatGeneral(*limit.Dose, 4) : QStringLiteral("&ndash;");
}

// noRisk picks the NoRisk limits, otherwise the PossibleRisk ones, for the overall limit and for
// every area alike. Areas appear in the order of dose.Areas, joined by commas. The LimitedBy text
// in parentheses is added only when the overall limit has a dose, so a line that is never reached
// shows just the dash.
QString Line(const TSafeDose& dose, bool noRisk) {
  QStringList parts;
  for (const TAreaSafeDose& a : dose.Areas) {
    const TDoseLimit& limit = noRisk ? a.NoRisk : a.PossibleRisk;
    parts << QStringLiteral("%1 %2").arg(TopicTypeToName(a.Area), DoseText(limit));
  }
  const TDoseLimit& overall = noRisk ? dose.NoRisk : dose.PossibleRisk;
  return QStringLiteral("<b>%1</b> up to <b>%2 %3</b>%4: %5")
      .arg(noRisk ? QStringLiteral("No risk") : QStringLiteral("At most possible risk"), DoseText(overall), dose.Unit,
           overall.Dose ? QStringLiteral(" (%1)").arg(overall.LimitedBy) : QString(), parts.join(QStringLiteral(", ")));
}

} // namespace

QString SafeDoseDefinition() {
  return QStringLiteral(
      "The largest dose per application M at which every ETR stays below 1 (no risk) or at most 100 (at most "
      "possible risk). M and MSTACKED are scaled by one factor (N, DT and the drifts unchanged), all six areas "
      "recalculated from the assessment as it stands, and each ETR's crossing found on the models themselves. "
      "'\u2013': the line is not reached up to a million times the dose, or the area is not calculated.");
}

QString SafeDoseText(const TSafeDose& dose) {
  // With no dose M there is nothing to scale, so one sentence stands in for both lines.
  if (!dose.HasDose) return QStringLiteral("Safe dose: no dose M to scale.");
  return QStringLiteral("Safe dose of M (now %1 %2). %3<br>%4")
      .arg(FormatGeneral(dose.M, 4), dose.Unit, Line(dose, true), Line(dose, false));
}

// Looks through dose.Areas for the requested area. An area that is not there gives an empty
// string, which leaves a tooltip blank. Unlike Line, a limit without a dose shows its Reason text
// instead of a dash.
QString SafeDoseAreaText(const TSafeDose& dose, int area) {
  for (const TAreaSafeDose& a : dose.Areas) {
    if (a.Area != area) continue;
    const auto text = [&](const TDoseLimit& limit) {
      return limit.Dose ? QStringLiteral("%1 %2 (%3)").arg(FormatGeneral(*limit.Dose, 4), dose.Unit, limit.LimitedBy)
                        : limit.Reason;
    };
    return QStringLiteral("Safe dose of M (now %1 %2): no risk up to %3; at most possible risk up to %4.")
        .arg(FormatGeneral(dose.M, 4), dose.Unit, text(a.NoRisk), text(a.PossibleRisk));
  }
  return QString();
}

QString SafeDoseSummary(const TSafeDose& dose) {
  // Uses the same fallback as SafeDoseText when there is no dose.
  if (!dose.HasDose) return QStringLiteral("Safe dose: no dose M to scale.");
  return QStringLiteral("Safe dose of M, now %1 %2:<br>no risk &le; <b>%3</b> &middot; possible risk &le; <b>%4</b>")
      .arg(FormatGeneral(dose.M, 4), dose.Unit, DoseText(dose.NoRisk), DoseText(dose.PossibleRisk));
}

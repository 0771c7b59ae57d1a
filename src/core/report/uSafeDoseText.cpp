/*
 * Turns a TSafeDose into the texts shown for it. SafeDoseText gives two rich-text lines, one per
 * risk level, each with the overall limit and then every area. SafeDoseAreaText gives one area's
 * sentence, and SafeDoseSummary gives the overall limits with the doses in bold. DoseLimitText is
 * the plain-text form of a single limit, and the others reuse it. Every dose goes through
 * FormatGeneral with four significant digits, and reasons and limit texts are HTML-escaped before
 * they go into rich text.
 */
#include "core/report/uSafeDoseText.h"

#include "core/calc/uSafeDose.h"
#include "core/model/TTopicType.h"
#include "core/report/uValueText.h"

#include <cmath>

namespace {

// With four significant digits, 604.97 reads 605 and 0.000123456 reads 0.0001235.
QString Dose(double dose) {
  return FormatGeneral(dose, 4);
}

// The note for a limit beyond the doses the catalogue allows for M.
QString AboveLargest(const TSafeDose& dose, const TDoseLimit& limit) {
  // Empty when there is no limit, when LargestM is not finite, or when the limit does not exceed
  // LargestM; a limit equal to LargestM gets no note.
  if (!limit.Dose || !std::isfinite(dose.LargestM) || *limit.Dose <= dose.LargestM) return QString();
  return QStringLiteral(", above the largest dose M may take, %1 %2").arg(Dose(dose.LargestM), dose.Unit);
}

// The limit in a rich-text line: "&le; <b>605</b>", or why there is none.
QString Bold(const TDoseLimit& limit) {
  // The reason is escaped because it is plain text going into markup.
  return limit.Dose ? QStringLiteral("&le; <b>%1</b>").arg(Dose(*limit.Dose))
                    : QStringLiteral("&ndash; (%1)").arg(limit.Reason.toHtmlEscaped());
}

// Gives one line for either risk level: the overall limit, then each area in dose.Areas order as
// its topic name and dose, or a dash when it has none.
QString Line(const TSafeDose& dose, bool noRisk) {
  QStringList parts;
  for (const TAreaSafeDose& a : dose.Areas) {
    const TDoseLimit& limit = noRisk ? a.NoRisk : a.PossibleRisk;
    parts << QStringLiteral("%1 %2").arg(TopicTypeToName(a.Area),
                                         limit.Dose ? Dose(*limit.Dose).toHtmlEscaped() : QStringLiteral("&ndash;"));
  }
  const TDoseLimit& overall = noRisk ? dose.NoRisk : dose.PossibleRisk;
  // DoseLimitText is called with its default, so the overall part names LimitedBy in parentheses
  // whenever it is set.
  return QStringLiteral("<b>%1</b> %2: %3")
      .arg(noRisk ? QStringLiteral("No risk") : QStringLiteral("At most possible risk"),
           DoseLimitText(dose, overall).toHtmlEscaped(), parts.join(QStringLiteral(", ")));
}

} // namespace

QString DoseLimitText(const TSafeDose& dose, const TDoseLimit& limit, bool withLimitedBy) {
  // Without a dose, the reason alone is the text, with no unit and no above-largest note.
  if (!limit.Dose) return limit.Reason;
  QString text = QStringLiteral("up to %1 %2").arg(Dose(*limit.Dose), dose.Unit);
  if (withLimitedBy && !limit.LimitedBy.isEmpty()) text += QStringLiteral(" (%1)").arg(limit.LimitedBy);
  return text + AboveLargest(dose, limit);
}

QString SafeDoseDefinition() {
  return QStringLiteral(
      "The largest dose per application M at which every ETR stays below 1 (no risk) or at most 100 (at most "
      "possible risk). M and MSTACKED are scaled by one factor (N, DT and the drifts unchanged), all six areas "
      "recalculated from the assessment as it stands, and each ETR's crossing found on the models themselves. "
      "There is an overall safe dose only when every area is calculated. "
      "'\u2013': the line is not reached up to a million times the dose, or the area is not calculated.");
}

QString SafeDoseText(const TSafeDose& dose) {
  // Without a dose M there is nothing to scale, so neither line is built.
  if (!dose.HasDose) return QStringLiteral("Safe dose: no dose M to scale.");
  return QStringLiteral("Safe dose of M (now %1 %2). %3<br>%4")
      .arg(Dose(dose.M), dose.Unit, Line(dose, true), Line(dose, false));
}

QString SafeDoseAreaText(const TSafeDose& dose, int area) {
  for (const TAreaSafeDose& a : dose.Areas) {
    if (a.Area != area) continue;
    const QString now = QStringLiteral("Safe dose of M (now %1 %2)").arg(Dose(dose.M), dose.Unit);
    if (!dose.HasDose) return QStringLiteral("Safe dose: no dose M to scale.");
    // For an area that is not calculated, only its no-risk reason is shown, and it stands for both
    // limits.
    if (!a.Calculated) return QStringLiteral("%1: %2.").arg(now, a.NoRisk.Reason);
    // "no risk up to 605 g/ha (...)" or "no risk: not reached up to ..."
    const auto text = [&](const TDoseLimit& limit) {
      // A dose follows "no risk" after a space and a reason after a colon: "no risk up to 605
      // g/ha" against "no risk: <reason>".
      return (limit.Dose ? QStringLiteral(" ") : QStringLiteral(": ")) + DoseLimitText(dose, limit);
    };
    return QStringLiteral("%1: no risk%2; at most possible risk%3.").arg(now, text(a.NoRisk), text(a.PossibleRisk));
  }
  // An area missing from dose.Areas gives an empty text.
  return QString();
}

QString SafeDoseSummary(const TSafeDose& dose) {
  if (!dose.HasDose) return QStringLiteral("Safe dose: no dose M to scale.");
  const QString now = QStringLiteral("Safe dose of M, now %1 %2: ").arg(Dose(dose.M), dose.Unit);
  // If any area is not calculated, the overall no-risk reason replaces both limits.
  if (!dose.NotCalculated.empty()) return now + dose.NoRisk.Reason.toHtmlEscaped();
  QString text =
      now + QStringLiteral("no risk %1 &middot; possible risk %2").arg(Bold(dose.NoRisk), Bold(dose.PossibleRisk));
  // The above-largest note is added at most once, because the break stops the loop at the first
  // limit that exceeds LargestM.
  for (const TDoseLimit* limit : {&dose.NoRisk, &dose.PossibleRisk})
    if (!AboveLargest(dose, *limit).isEmpty()) {
      text += QStringLiteral(" (above the largest dose M may take, %1 %2)").arg(Dose(dose.LargestM), dose.Unit);
      break;
    }
  return text;
}

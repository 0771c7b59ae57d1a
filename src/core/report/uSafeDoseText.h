#pragma once

#include <QString>

struct TSafeDose;
struct TDoseLimit;

// The texts of the safe dose (rich text, for labels and tooltips) and of one
// limit (plain text, also for the command line).

// What the safe dose means, for tooltips.
QString SafeDoseDefinition();
// Two lines of rich text: the doses without risk and with at most possible
// risk, per area and overall, with the current dose.
QString SafeDoseText(const TSafeDose& dose);
// The overall limits in one line, or which areas are not calculated.
QString SafeDoseSummary(const TSafeDose& dose);
// One area's line (a TTopicType).
QString SafeDoseAreaText(const TSafeDose& dose, int area);
// One limit in plain text: "up to 605 g/ha (Bees ETRBEE)", with ", above the
// largest dose M may take, 1E5 g/ha" when it exceeds the catalogue's bound,
// or why there is none ("not reached up to a million times the dose").
QString DoseLimitText(const TSafeDose& dose, const TDoseLimit& limit, bool withLimitedBy = true);

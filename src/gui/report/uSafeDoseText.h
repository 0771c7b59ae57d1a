#pragma once

#include <QString>

struct TSafeDose;

// What the safe dose means, for tooltips.
QString SafeDoseDefinition();
// Two lines of rich text: the doses without risk and with at most possible
// risk, per area and overall, with the current dose.
QString SafeDoseText(const TSafeDose& dose);
// The overall limits in two short lines.
QString SafeDoseSummary(const TSafeDose& dose);
// One area's line (a TTopicType).
QString SafeDoseAreaText(const TSafeDose& dose, int area);

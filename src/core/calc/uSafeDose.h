#pragma once

#include <QString>
#include <limits>
#include <optional>
#include <vector>

class TPRA;
class TVariableList;

// The largest dose per application at which an assessment stays below a
// line: for a factor f, the application's M and MSTACKED are multiplied by
// f (N, DT and the drifts unchanged) and all six areas are recalculated;
// every evaluation starts from the PRA as calculated at f = 1. For each ETR
// calculated at f = 1 the limit is M·f where the ETR reaches the line,
// found by bisection on the real models over f in [1e-6, 1e6] to a relative
// 1e-9 (ETRs need not be proportional to the dose). Assumes an ETR does not
// fall as the dose rises.

// What a limit is: a dose found, or why there is none.
enum class TDoseLimitKind {
  Found,         // Dose holds the limit
  NotReached,    // the ratio stays below the line up to a million times the dose
  AlwaysAbove,   // the ratio is above the line even at a millionth of the dose
  NotCalculated, // the ratio (or one of the area's ratios) is not calculated, or there is no dose to scale
};

// A limit, or why there is none.
struct TDoseLimit {
  std::optional<double> Dose; // in the unit of M
  TDoseLimitKind Kind = TDoseLimitKind::NotCalculated;
  QString Reason;    // when there is no dose: "not reached up to a million times the dose", ...
  QString LimitedBy; // the ETR that sets it
};

struct TAreaSafeDose {
  int Area = 0;            // a TTopicType
  bool Calculated = false; // every ETR of the area is calculated; otherwise the area has no limits
  TDoseLimit NoRisk;       // every ETR below 1
  TDoseLimit PossibleRisk; // every ETR at most 100
};

struct TSafeDose {
  double M = 0; // the current dose per application
  QString Unit;
  bool HasDose = false;                                      // M is defined and positive
  double LargestM = std::numeric_limits<double>::infinity(); // the catalogue's upper bound of M
  std::vector<TAreaSafeDose> Areas;                          // in the order of the Home page
  // Over all areas; without a dose (NotCalculated) unless every area is calculated.
  TDoseLimit NoRisk, PossibleRisk;
  std::vector<int> NotCalculated; // the areas not calculated (TTopicTypes, Home page order)
  int Evaluations = 0;            // recalculations it took
};

// Computes the safe dose of a calculated PRA of that catalogue; the PRA
// itself is not changed.
TSafeDose ComputeSafeDose(const TPRA& pra, const TVariableList& catalogue);

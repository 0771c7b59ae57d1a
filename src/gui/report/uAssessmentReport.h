#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class TPRA;
class TVariableList;

// What a report says about where its numbers come from.
struct TReportSources {
  QString MainDatabase, AIDatabase; // paths of the databases the PRAs were loaded from
  QDateTime When;                   // when the report was made
};

// The report of calculated assessments that a regulator can file and another
// person can reproduce: program version and date, the databases with a
// SHA-256 of each, then per PRA its items, every ETR with its class, the safe
// dose, the risk profile, the pesticide and application values and per area
// the scenario's inputs and the messages of the calculation. Several PRAs
// (the comparison) start with their ratios side by side.

// The report as HTML. With `charts` the risk profiles are inline SVG (a file
// on its own); without, each is an image named "riskprofile:N" (N counting
// the PRAs from 0) of the size ChartSize gives, drawn over by the PDF writer.
QString AssessmentReportHtml(const std::vector<const TPRA*>& pras, const TVariableList& catalogue,
                             const TReportSources& sources, bool charts);

// Writes the report as PDF (vector charts) or, for a path ending in .html or
// .htm, as HTML, through a temporary file. Needs a QGuiApplication. An empty
// text when written, else why not (naming the file).
QString WriteAssessmentReport(const QString& path, const std::vector<const TPRA*>& pras, const TVariableList& catalogue,
                              const TReportSources& sources);

// The SHA-256 of a file in hexadecimal, empty when it cannot be read.
QString FileSha256(const QString& path);

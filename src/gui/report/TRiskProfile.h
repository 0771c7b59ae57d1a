#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <vector>

class QPainter;
class TPRA;

// The ETRs of an assessment as horizontal bars on a logarithmic axis, over
// the bands of the risk classes (below 1 green, 1 to 100 orange, above 100
// red) with the two lines labelled. The axis keeps a window in which the
// bands stay readable; a ratio beyond it ends in an arrow at the edge, and
// every ratio's number stands in a column of its own. A forced calculation
// (inputs incomplete) is hatched and says so; a ratio not calculated keeps
// its labelled row, empty. The context menu copies the chart as an image or
// saves it as PNG or SVG, titled with the assessment it shows.
class TRiskProfile : public QWidget {
  Q_OBJECT
 public:
  struct TBar {
    QString Label;
    double Value;
    bool Forced;
    bool Calculated = true; // false: an empty row that says "not calculated"
  };
  // Where Paint puts things, for a rectangle: what tests check for overlaps.
  struct TLayout {
    QRectF Plot;
    int LowDecade = 0, HighDecade = 0; // the axis runs from 10^LowDecade to 10^HighDecade
    std::vector<double> Lines;         // x of ETR 1 and ETR 100
    std::vector<QRectF> Texts;         // every text drawn: title, line labels, ticks, row labels, values, legend
    std::vector<QString> TextStrings;  // the same texts
    std::vector<int> Beyond;           // per bar: -1 below the axis, 1 above it, 0 within
  };
  explicit TRiskProfile(QWidget* parent = nullptr);
  // The ratios of the areas given (TTopicTypes; all six when empty).
  void SetPRA(const TPRA& pra, const std::vector<int>& areas = {});
  // The bars as given, with the title's PRA, pesticide and scheme.
  void SetBars(std::vector<TBar> bars, const QString& title);
  const std::vector<TBar>& Bars() const { return bars_; }
  // What a saved chart says it shows: PRA, pesticide, application scheme and date.
  QString Title() const;
  TLayout Layout(const QRect& rect, bool withTitle = false) const;
  // Draws the chart into a rectangle (screen, image or SVG); saved charts carry the title.
  void Paint(QPainter& painter, const QRect& rect, bool withTitle = false) const;
  QImage Image() const;
  bool SaveSvg(const QString& path) const;
  // Saves as PNG or SVG by the path's extension, adding the format's
  // extension when the path has none of the two; returns the path written,
  // empty on failure.
  QString SaveChart(const QString& path, const QString& format) const;
  QSize sizeHint() const override { return {280, 60 + 22 * int(std::max<size_t>(bars_.size(), 2))}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize SavedSize() const;
  std::vector<TBar> bars_;
  QString title_;
};

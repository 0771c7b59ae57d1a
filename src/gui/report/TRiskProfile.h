#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QPainter;
class TPRA;

// The ETRs of an assessment as horizontal bars on a logarithmic axis, over
// the bands of the risk classes (below 1 green, 1 to 100 orange, above 100
// red) with the two lines labelled. A forced calculation (inputs incomplete)
// is hatched and says so; undefined ratios are left out and the tooltip says
// why. The context menu copies the chart as an image or saves it as PNG or
// SVG.
class TRiskProfile : public QWidget {
  Q_OBJECT
 public:
  struct TBar {
    QString Label;
    double Value;
    bool Forced;
  };
  explicit TRiskProfile(QWidget* parent = nullptr);
  // The ratios of the areas given (TTopicTypes; all six when empty).
  void SetPRA(const TPRA& pra, const std::vector<int>& areas = {});
  const std::vector<TBar>& Bars() const { return bars_; }
  // Draws the chart into a rectangle (screen, image or SVG).
  void Paint(QPainter& painter, const QRect& rect) const;
  QImage Image() const;
  bool SaveSvg(const QString& path) const;
  QSize sizeHint() const override { return {280, 60 + 22 * int(std::max<size_t>(bars_.size(), 2))}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<TBar> bars_;
};

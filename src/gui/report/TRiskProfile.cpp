#include "gui/report/TRiskProfile.h"

#include "core/calc/uCalc.h"
#include "core/model/TPRA.h"
#include "core/report/uValueText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPainter>
#include <QSvgGenerator>
#include <cmath>

namespace {

constexpr const auto& AllAreas = HomeAreaOrder;

// The axis runs over whole decades around the ratios and the two lines.
std::pair<double, double> Decades(const std::vector<TRiskProfile::TBar>& bars) {
  double lo = -2, hi = 4; // 0.01 .. 10,000 at least: both lines and room around them
  for (const auto& b : bars)
    if (b.Value > 0) {
      lo = std::min(lo, std::floor(std::log10(b.Value)));
      hi = std::max(hi, std::ceil(std::log10(b.Value)));
    }
  return {lo, hi};
}

} // namespace

TRiskProfile::TRiskProfile(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chtRiskProfile"));
  setMinimumHeight(80);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copy = new QAction(QStringLiteral("Copy chart"), this);
  connect(copy, &QAction::triggered, this, [this] { QApplication::clipboard()->setImage(Image()); });
  auto* png = new QAction(QStringLiteral("Save chart as PNG..."), this);
  connect(png, &QAction::triggered, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save chart"), QString(), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty()) Image().save(path, "PNG");
  });
  auto* svg = new QAction(QStringLiteral("Save chart as SVG..."), this);
  connect(svg, &QAction::triggered, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save chart"), QString(), QStringLiteral("SVG (*.svg)"));
    if (!path.isEmpty()) SaveSvg(path);
  });
  addActions({copy, png, svg});
}

void TRiskProfile::SetPRA(const TPRA& pra, const std::vector<int>& areas) {
  bars_.clear();
  QStringList absent;
  std::vector<int> which = areas;
  if (which.empty()) which.assign(std::begin(AllAreas), std::end(AllAreas));
  for (int area : which) {
    const TAssessment& a = *pra.GetAssessment(area);
    TInputDataRec input;
    a.GetInputData(input);
    const TResultNames names = ResultNames(area);
    for (const char* name : {names.Etr1, names.Etr2}) {
      if (!name) continue;
      const TVariableValue* v = a.Scenario->FindValue(name);
      const QString label = QStringLiteral("%1 %2").arg(TopicTypeToName(area), QLatin1String(name));
      if (!v || v->Value == UNDEFINED_VALUE || !std::isfinite(v->Value)) {
        absent << QStringLiteral("%1: not calculated (inputs incomplete)").arg(label);
        continue;
      }
      // Calculated although the inputs are incomplete: forced.
      bars_.push_back({label, v->Value, input.Status == 0});
    }
  }
  setToolTip(absent.isEmpty() ? QStringLiteral("Every ratio on a logarithmic scale; right-click to copy or save.")
                              : QStringLiteral("Not shown:\n") + absent.join(QLatin1Char('\n')));
  updateGeometry();
  update();
}

void TRiskProfile::Paint(QPainter& p, const QRect& rect) const {
  if (rect.width() < 220) {
    // Too narrow to read: say where the chart is.
    p.fillRect(rect, palette().window());
    p.setPen(palette().color(QPalette::Mid));
    p.drawText(rect.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Risk profile: widen the window"));
    return;
  }
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect, Qt::white);
  QFont font = p.font();
  font.setPixelSize(11);
  p.setFont(font);
  const QFontMetrics fm(font);
  int labelWidth = 0;
  for (const auto& b : bars_)
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(b.Label));
  const QRect plot(rect.left() + labelWidth + 10, rect.top() + 18, std::max(40, rect.width() - labelWidth - 20),
                   std::max(20, rect.height() - 40));
  const auto [lo, hi] = Decades(bars_);
  const auto x = [&, lo = lo, hi = hi](double v) {
    const double d = std::clamp(std::log10(std::max(v, 1e-300)), lo, hi);
    return plot.left() + (d - lo) / (hi - lo) * plot.width();
  };
  // The bands of the three classes.
  const QColor green(0xc8, 0xeb, 0xc0), orange(0xff, 0xdd, 0x99), red(0xff, 0xb3, 0xb3);
  p.fillRect(QRectF(plot.left(), plot.top(), x(1) - plot.left(), plot.height()), green);
  p.fillRect(QRectF(x(1), plot.top(), x(100) - x(1), plot.height()), orange);
  p.fillRect(QRectF(x(100), plot.top(), plot.right() - x(100), plot.height()), red);
  // Decades on the axis, the two lines labelled.
  p.setPen(QColor(0x80, 0x80, 0x80));
  // A tick per decade, a label where there is room for one.
  const double decadeWidth = plot.width() / std::max(1.0, hi - lo);
  const int every = std::max(1, int(std::ceil(40 / decadeWidth)));
  for (double d = lo; d <= hi; ++d) {
    const double at = x(std::pow(10.0, d));
    p.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + 3));
    if (int(d) % every == 0)
      p.drawText(QRectF(at - 30, plot.bottom() + 4, 60, 14), Qt::AlignHCenter | Qt::AlignTop,
                 QStringLiteral("1E%1").arg(int(d)));
  }
  p.setPen(QPen(Qt::black, 1.5));
  for (double line : {1.0, 100.0}) {
    p.drawLine(QPointF(x(line), plot.top()), QPointF(x(line), plot.bottom()));
    p.drawText(QRectF(x(line) - 50, rect.top(), 100, 16), Qt::AlignHCenter | Qt::AlignVCenter,
               line == 1 ? QStringLiteral("ETR 1") : QStringLiteral("ETR 100"));
  }
  // One bar per ratio.
  const int n = static_cast<int>(bars_.size());
  const double step = n > 0 ? double(plot.height()) / n : 0;
  for (int i = 0; i < n; ++i) {
    const TBar& b = bars_[i];
    const QRectF row(plot.left(), plot.top() + i * step + step * 0.2, 0, step * 0.6);
    const QRectF bar(plot.left(), row.top(), std::max(1.0, x(b.Value) - plot.left()), row.height());
    const QColor colour = b.Value < 1      ? QColor(0x2e, 0x9e, 0x3a)
                          : b.Value <= 100 ? QColor(0xf0, 0x9a, 0x1a)
                                           : QColor(0xd6, 0x2b, 0x2b);
    p.setPen(Qt::NoPen);
    p.setBrush(b.Forced ? QBrush(Qt::darkGray, Qt::BDiagPattern) : QBrush(colour));
    p.drawRect(bar);
    p.setPen(Qt::black);
    p.drawText(QRectF(rect.left() + 4, row.top() - 4, labelWidth, row.height() + 8), Qt::AlignLeft | Qt::AlignVCenter,
               b.Label);
    const QString value =
        b.Forced ? QStringLiteral("%1  forced: inputs incomplete").arg(FormatETR(b.Value)) : FormatETR(b.Value);
    // The value after the bar, or inside its end where the plot ends.
    const int textWidth = fm.horizontalAdvance(value);
    if (bar.right() + 4 + textWidth <= rect.right()) {
      p.drawText(QRectF(bar.right() + 4, row.top() - 4, textWidth + 2, row.height() + 8),
                 Qt::AlignLeft | Qt::AlignVCenter, value);
    } else {
      p.setPen(Qt::white);
      p.drawText(QRectF(bar.right() - textWidth - 4, row.top() - 4, textWidth + 2, row.height() + 8),
                 Qt::AlignLeft | Qt::AlignVCenter, value);
    }
  }
  if (n == 0) p.drawText(plot, Qt::AlignCenter, QStringLiteral("no ratio calculated"));
  p.restore();
}

void TRiskProfile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p, rect());
}

QImage TRiskProfile::Image() const {
  QImage image(size().expandedTo(QSize(320, 160)) * 2, QImage::Format_ARGB32);
  image.setDevicePixelRatio(2);
  QPainter p(&image);
  Paint(p, QRect(QPoint(0, 0), image.size() / 2));
  return image;
}

bool TRiskProfile::SaveSvg(const QString& path) const {
  QSvgGenerator svg;
  svg.setFileName(path);
  const QSize size = this->size().expandedTo(QSize(320, 160));
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QStringLiteral("Risk profile"));
  QPainter p;
  if (!p.begin(&svg)) return false;
  Paint(p, QRect(QPoint(0, 0), size));
  return p.end();
}

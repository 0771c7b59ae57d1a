/*
 * Draws ratios as horizontal bars on a base-10 logarithmic axis, to the screen, an image, a PNG
 * file or an SVG file. SetPRA turns an assessment's ETR results per area into bars for SetBars,
 * which stores them and repaints. Layout computes, for a target rectangle, the plot, the decade
 * window, the two class lines, every text box and whether each bar lies beyond the axis. Paint
 * draws from that layout. Image, SaveSvg and SaveChart paint into the size from SavedSize with the
 * title on top.
 */
#include "gui/report/TRiskProfile.h"

#include "core/calc/uCalc.h"
#include "core/model/TPRA.h"
#include "core/report/uValueText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// SetPRA makes bars for these areas, in this order, when it gets no area list.
constexpr const auto& AllAreas = HomeAreaOrder;
// The axis shows 1E-4 to 1E4, both lines with room around them; a ratio up
// to one decade outside widens it, anything further ends in an arrow.
constexpr int LowestDecade = -4, HighestDecade = 4, Widening = 1;
// Pixel sizes: Margin around the chart, Gap between the plot and the label and value columns,
// LineHeight for each text line above and below the plot.
constexpr int Margin = 4, Gap = 8, LineHeight = 16;
// Paint compares drawn strings with these two texts to choose the grey colour and to draw the
// legend swatch, so they must be the texts stored in the layout.
const QString ForcedText = QStringLiteral("forced: inputs incomplete");
const QString NotCalculatedText = QStringLiteral("not calculated");

QFont ChartFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(11);
  return font;
}

// The number shown right of a row; a forced 0.5 reads as FormatETR(0.5) followed by " forced".
QString ValueText(const TRiskProfile::TBar& b) {
  if (!b.Calculated) return NotCalculatedText;
  return b.Forced ? QStringLiteral("%1 forced").arg(FormatETR(b.Value)) : FormatETR(b.Value);
}

// Starts from decades -4 to 4 and widens an end only for a ratio within one decade outside it. For
// example, 3e-5 (log10 about -4.5) moves the low end to floor = -5, and 2e4 moves the high end to
// ceil = 5, while 1e-6 or 1e6 leaves the window as it is and is later drawn as an arrow.
// Non-positive and uncalculated values are ignored.
std::pair<int, int> Window(const std::vector<TRiskProfile::TBar>& bars) {
  int lo = LowestDecade, hi = HighestDecade;
  for (const auto& b : bars) {
    if (!b.Calculated || !(b.Value > 0)) continue;
    const double d = std::log10(b.Value);
    if (d < lo && d >= LowestDecade - Widening) lo = int(std::floor(d));
    if (d > hi && d <= HighestDecade + Widening) hi = int(std::ceil(d));
  }
  return {lo, hi};
}

} // namespace

// Qt::ActionsContextMenu makes the actions added below the right-click menu, so no context menu
// handler is needed.
TRiskProfile::TRiskProfile(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chtRiskProfile"));
  setMinimumHeight(80);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copy = new QAction(QStringLiteral("Copy chart"), this);
  // Copies the titled image at double resolution, not the widget as it is seen.
  connect(copy, &QAction::triggered, this, [this] { QApplication::clipboard()->setImage(Image()); });
  auto* png = new QAction(QStringLiteral("Save chart as PNG..."), this);
  connect(png, &QAction::triggered, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save chart"), QString(), QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty()) SaveChart(path, QStringLiteral("png"));
  });
  auto* svg = new QAction(QStringLiteral("Save chart as SVG..."), this);
  connect(svg, &QAction::triggered, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save chart"), QString(), QStringLiteral("SVG (*.svg)"));
    if (!path.isEmpty()) SaveChart(path, QStringLiteral("svg"));
  });
  addActions({copy, png, svg});
}

void TRiskProfile::SetPRA(const TPRA& pra, const std::vector<int>& areas) {
  std::vector<TBar> bars;
  // Copied so an empty list can be replaced by all areas without touching the caller's vector.
  std::vector<int> which = areas;
  if (which.empty()) which.assign(std::begin(AllAreas), std::end(AllAreas));
  for (int area : which) {
    const TAssessment& a = *pra.GetAssessment(area);
    TInputDataRec input;
    a.GetInputData(input);
    const TResultNames names = ResultNames(area);
    // An area may have fewer than two ETR names; a null name is skipped and yields no row.
    for (const char* name : {names.Etr1, names.Etr2}) {
      if (!name) continue;
      const TVariableValue* v = a.Scenario.FindValue(name);
      const QString label = QStringLiteral("%1 %2").arg(TopicTypeToName(area), QLatin1String(name));
      // A missing, undefined or non-finite value becomes an uncalculated row that keeps its label;
      // every other value takes Forced from the input status, set when the status is 0.
      if (!v || v->Value == UNDEFINED_VALUE || !std::isfinite(v->Value))
        bars.push_back({label, UNDEFINED_VALUE, false, false});
      else // calculated although the inputs are incomplete: forced
        bars.push_back({label, v->Value, input.Status == 0});
    }
  }
  // An empty name is shown as an en dash, so the title keeps all three parts.
  const auto orDash = [](const QString& s) { return s.isEmpty() ? QStringLiteral("\u2013") : s; };
  SetBars(std::move(bars), QStringLiteral("PRA: %1 \u00b7 Pesticide: %2 \u00b7 Application scheme: %3")
                               .arg(orDash(pra.PRAName), orDash(pra.PesticideName), orDash(pra.ApplicationName)));
}

void TRiskProfile::SetBars(std::vector<TBar> bars, const QString& title) {
  bars_ = std::move(bars);
  title_ = title;
  QStringList absent;
  // The tooltip lists each uncalculated row by its label; with none, it explains the scale and the
  // context menu instead.
  for (const TBar& b : bars_)
    if (!b.Calculated) absent << QStringLiteral("%1: not calculated (inputs incomplete)").arg(b.Label);
  setToolTip(absent.isEmpty() ? QStringLiteral("Every ratio on a logarithmic scale; right-click to copy or save.")
                              : QStringLiteral("Not calculated:\n") + absent.join(QLatin1Char('\n')));
  // sizeHint depends on the number of bars, so the layout is told to ask again.
  updateGeometry();
  update();
}

QString TRiskProfile::Title() const {
  // Dated with the day of the call, so a chart saved later carries the later date.
  return QStringLiteral("%1 \u00b7 %2").arg(title_, QDate::currentDate().toString(Qt::ISODate));
}

TRiskProfile::TLayout TRiskProfile::Layout(const QRect& rect, bool withTitle) const {
  TLayout l;
  const QFontMetrics fm(ChartFont(font()));
  const auto text = [&](const QRectF& r, const QString& s) {
    l.Texts.push_back(r);
    l.TextStrings.push_back(s);
  };
  // Texts are collected in drawing order with the title first, which Paint relies on when it
  // word-wraps index 0 as the title.
  int top = rect.top() + Margin;
  if (withTitle) {
    const QRect title =
        fm.boundingRect(QRect(rect.left() + Margin, top, rect.width() - 2 * Margin, 1000), Qt::TextWordWrap, Title());
    text(title, Title());
    top = title.bottom() + Margin;
  }
  const bool anyForced = std::any_of(bars_.begin(), bars_.end(), [](const TBar& b) { return b.Forced; });
  int labelWidth = 0, valueWidth = 0;
  for (const auto& b : bars_) {
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(b.Label));
    valueWidth = std::max(valueWidth, fm.horizontalAdvance(ValueText(b)));
  }
  // Leaves room below the plot for one line of tick labels and, when any bar is forced, one more
  // line for the legend.
  const int bottom = rect.bottom() - Margin - LineHeight - (anyForced ? LineHeight : 0);
  // The plot lies between the widest row label and the widest value text, with a LineHeight above
  // it for the ETR 1 and ETR 100 labels. Example: a 400 px rect with labels 80 and values 60 wide
  // gives a plot 400 - 8 - 80 - 60 - 16 = 236 px wide.
  l.Plot = QRectF(rect.left() + Margin + labelWidth + Gap, top + LineHeight,
                  rect.width() - 2 * Margin - labelWidth - valueWidth - 2 * Gap, bottom - top - LineHeight);
  std::tie(l.LowDecade, l.HighDecade) = Window(bars_);
  const double lo = l.LowDecade, hi = l.HighDecade;
  // This mapping does not clamp; 1 and 100 always fall inside, since the window never narrows
  // below decades -4 to 4.
  const auto x = [&](double v) { return l.Plot.left() + (std::log10(v) - lo) / (hi - lo) * l.Plot.width(); };
  // The lines, labelled outside each other: "ETR 1" ends at its line, "ETR 100" starts at its.
  l.Lines = {x(1), x(100)};
  const QString one = QStringLiteral("ETR 1"), hundred = QStringLiteral("ETR 100");
  text(QRectF(l.Lines[0] - 3 - fm.horizontalAdvance(one), top, fm.horizontalAdvance(one), LineHeight), one);
  text(QRectF(l.Lines[1] + 3, top, fm.horizontalAdvance(hundred), LineHeight), hundred);
  // Decade labels where there is room, kept inside the chart.
  const double decadeWidth = l.Plot.width() / std::max(1.0, hi - lo);
  int widest = 0;
  for (int d = l.LowDecade; d <= l.HighDecade; ++d)
    widest = std::max(widest, fm.horizontalAdvance(FormatETR(std::pow(10.0, d))));
  // Only every n-th decade is labelled, counted from LowDecade, so neighbouring labels do not
  // overlap. Example: a 160 px plot over -4 to 4 gives 20 px per decade; with the widest label 40
  // px, ceil(46 / 20) = 3, so decades -4, -1 and 2 are labelled.
  const int every = std::max(1, int(std::ceil((widest + 6) / std::max(1.0, decadeWidth))));
  for (int d = l.LowDecade; d <= l.HighDecade; ++d) {
    if ((d - l.LowDecade) % every != 0) continue;
    const QString tick = FormatETR(std::pow(10.0, d));
    const int w = fm.horizontalAdvance(tick);
    // Clamped so the first and last labels stay within the chart's margins instead of spilling
    // past its edges.
    const double left =
        std::clamp(x(std::pow(10.0, d)) - w / 2.0, double(rect.left() + Margin), double(rect.right() - Margin - w));
    text(QRectF(left, l.Plot.bottom() + 2, w, LineHeight - 2), tick);
  }
  // Each row: its label left of the plot, its number right of it.
  const int n = static_cast<int>(bars_.size());
  // Each bar gets an equal share of the plot height; with no bars the step is 0 and the loop does
  // nothing.
  const double step = n > 0 ? l.Plot.height() / n : 0;
  for (int i = 0; i < n; ++i) {
    const TBar& b = bars_[i];
    const double middle = l.Plot.top() + (i + 0.5) * step;
    // The text height is the smaller of the row height and the font height, so with many rows the
    // label boxes do not overlap.
    const double h = std::min<double>(step, fm.height());
    text(QRectF(rect.left() + Margin, middle - h / 2, fm.horizontalAdvance(b.Label), h), b.Label);
    const QString value = ValueText(b);
    text(QRectF(l.Plot.right() + Gap, middle - h / 2, fm.horizontalAdvance(value), h), value);
    int beyond = 0;
    if (b.Calculated) {
      // A non-positive value counts as below the axis and gets the left-pointing arrow.
      const double d = b.Value > 0 ? std::log10(b.Value) : -INFINITY;
      beyond = d < lo ? -1 : d > hi ? 1 : 0;
    }
    l.Beyond.push_back(beyond);
  }
  // Indented by 16 px to leave room for the hatched swatch that Paint draws left of this text.
  if (anyForced)
    text(QRectF(rect.left() + Margin + 16, bottom + LineHeight, fm.horizontalAdvance(ForcedText), LineHeight),
         ForcedText);
  return l;
}

void TRiskProfile::Paint(QPainter& p, const QRect& rect, bool withTitle) const {
  const TLayout l = Layout(rect, withTitle);
  // Below 60 px the bars cannot be read, so a notice replaces the whole chart.
  if (l.Plot.width() < 60) {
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
  p.setFont(ChartFont(font()));
  const QRectF& plot = l.Plot;
  const double lo = l.LowDecade, hi = l.HighDecade;
  const auto x = [&](double v) {
    // Clamped to the window, so values beyond it map to the plot edges; the floor of 1e-300 keeps
    // a zero or negative value out of the logarithm.
    const double d = std::clamp(std::log10(std::max(v, 1e-300)), lo, hi);
    return plot.left() + (d - lo) / (hi - lo) * plot.width();
  };
  // The bands of the three classes.
  const QColor green(0xc8, 0xeb, 0xc0), orange(0xff, 0xdd, 0x99), red(0xff, 0xb3, 0xb3);
  // Bands: green left of ETR 1, orange between the lines, red right of ETR 100.
  p.fillRect(QRectF(plot.left(), plot.top(), x(1) - plot.left(), plot.height()), green);
  p.fillRect(QRectF(x(1), plot.top(), x(100) - x(1), plot.height()), orange);
  p.fillRect(QRectF(x(100), plot.top(), plot.right() - x(100), plot.height()), red);
  p.setPen(QColor(0x80, 0x80, 0x80));
  for (int d = l.LowDecade; d <= l.HighDecade; ++d) {
    const double at = x(std::pow(10.0, d));
    p.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + 3));
  }
  p.setPen(QPen(Qt::black, 1.5));
  for (double line : l.Lines)
    p.drawLine(QPointF(line, plot.top()), QPointF(line, plot.bottom()));
  // One bar per ratio; beyond the axis it ends in an arrow at the edge.
  const int n = static_cast<int>(bars_.size());
  const double step = n > 0 ? plot.height() / n : 0;
  for (int i = 0; i < n; ++i) {
    const TBar& b = bars_[i];
    // The bar takes the middle 60 percent of its row, leaving 20 percent above and below as space
    // between bars.
    const QRectF row(plot.left(), plot.top() + i * step + step * 0.2, plot.width(), step * 0.6);
    // An uncalculated ratio is drawn as a dashed empty outline, with no value bar.
    if (!b.Calculated) {
      p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(row);
      continue;
    }
    // Same thresholds as the bands: green below 1, orange from 1 up to and including 100, red
    // above 100.
    const QColor colour = b.Value < 1      ? QColor(0x2e, 0x9e, 0x3a)
                          : b.Value <= 100 ? QColor(0xf0, 0x9a, 0x1a)
                                           : QColor(0xd6, 0x2b, 0x2b);
    // A forced ratio is hatched grey instead of filled with its class colour.
    const QBrush brush = b.Forced ? QBrush(Qt::darkGray, Qt::BDiagPattern) : QBrush(colour);
    const double arrow = std::min(8.0, row.height());
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    // Within the axis the bar runs from the left edge to the value's x, at least 1 px wide, so a
    // value at the low end stays visible.
    if (l.Beyond[i] == 0) {
      p.drawRect(QRectF(plot.left(), row.top(), std::max(1.0, x(b.Value) - plot.left()), row.height()));
    } else {
      // Above the axis the bar fills the plot up to an arrowhead at the right edge; below it, only
      // a black arrowhead points left from the left edge.
      const bool above = l.Beyond[i] > 0;
      if (above) p.drawRect(QRectF(plot.left(), row.top(), plot.width() - arrow, row.height()));
      const double tip = above ? plot.right() : plot.left(), base = above ? tip - arrow : tip + arrow;
      QPainterPath head;
      // The arrowhead reaches 2 px above and below the bar, so it stands out against it.
      head.moveTo(base, row.top() - 2);
      head.lineTo(tip, row.center().y());
      head.lineTo(base, row.bottom() + 2);
      head.closeSubpath();
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(above ? brush : QBrush(Qt::black));
      p.drawPath(head);
    }
  }
  if (n == 0) {
    p.setPen(Qt::black);
    p.drawText(plot, Qt::AlignCenter, QStringLiteral("no ratio"));
  }
  // Every text sits outside the plot, so no line crosses one.
  for (size_t i = 0; i < l.Texts.size(); ++i) {
    // Uncalculated row values are drawn grey; every other text is black.
    const bool grey = l.TextStrings[i] == NotCalculatedText;
    p.setPen(grey ? QColor(0x60, 0x60, 0x60) : QColor(Qt::black));
    int flags = int(Qt::AlignLeft | Qt::AlignVCenter);
    if (withTitle && i == 0) flags |= int(Qt::TextWordWrap);
    p.drawText(l.Texts[i], flags, l.TextStrings[i]);
    // The swatch goes 14 px left of the legend text, in the gap Layout left for it; it is filled
    // white first so the hatching is drawn on white.
    if (l.TextStrings[i] == ForcedText && l.Texts[i].left() > rect.left()) {
      p.fillRect(QRectF(l.Texts[i].left() - 14, l.Texts[i].top() + 3, 10, 10), Qt::white);
      p.setBrush(QBrush(Qt::darkGray, Qt::BDiagPattern));
      p.setPen(QPen(Qt::darkGray, 1));
      p.drawRect(QRectF(l.Texts[i].left() - 14, l.Texts[i].top() + 3, 10, 10));
    }
  }
  p.restore();
}

void TRiskProfile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p, rect());
}

QSize TRiskProfile::SavedSize() const {
  const QFontMetrics fm(ChartFont(font()));
  // At least 480 px wide, and tall enough for three text lines plus 18 px per bar, counting at
  // least two bars; five bars, for example, need 48 + 90 = 138 px. The wrapped title's height and
  // a margin are then added.
  const QSize size = this->size().expandedTo(QSize(480, 3 * LineHeight + 18 * int(std::max<size_t>(bars_.size(), 2))));
  const int title = fm.boundingRect(QRect(0, 0, size.width() - 2 * Margin, 1000), Qt::TextWordWrap, Title()).height();
  return {size.width(), size.height() + title + Margin};
}

QImage TRiskProfile::Image() const {
  const QSize size = SavedSize();
  // Twice the pixels at device pixel ratio 2, so Paint works in the logical size while the image
  // keeps double detail.
  QImage image(size * 2, QImage::Format_ARGB32);
  image.setDevicePixelRatio(2);
  QPainter p(&image);
  Paint(p, QRect(QPoint(0, 0), size), true);
  return image;
}

bool TRiskProfile::SaveSvg(const QString& path) const {
  QSvgGenerator svg;
  svg.setFileName(path);
  const QSize size = SavedSize();
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QStringLiteral("Risk profile: ") + Title());
  QPainter p;
  // A painter that cannot begin on the generator yields false without drawing; otherwise the
  // result is whatever end reports.
  if (!p.begin(&svg)) return false;
  Paint(p, QRect(QPoint(0, 0), size), true);
  return p.end();
}

QString TRiskProfile::SaveChart(const QString& path, const QString& format) const {
  QString target = path;
  const QString suffix = QFileInfo(path).suffix().toLower();
  // Any extension other than png or svg is kept and the format's extension appended: "chart"
  // becomes "chart.png" and "chart.jpg" becomes "chart.jpg.png", while "chart.PNG" stays as it is.
  if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) target += QLatin1Char('.') + format;
  // The format written follows the final extension, not the format argument: "chart.svg" with
  // format "png" is saved as SVG.
  const bool svg = QFileInfo(target).suffix().toLower() == QLatin1String("svg");
  const bool ok = svg ? SaveSvg(target) : Image().save(target, "PNG");
  // Empty on failure, so callers can tell that nothing was written.
  return ok ? target : QString();
}

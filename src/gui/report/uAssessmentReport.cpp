/*
 * Builds a report of one or more PRAs as HTML and writes it either as HTML or as PDF.
 * WriteAssessmentReport chooses the format from the suffix, then AssessmentReportHtml writes the
 * header, an optional side-by-side comparison and one PRASection per PRA. For HTML the risk
 * profiles are inline SVG. For PDF, PdfOf lays the HTML out with blank images named
 * "riskprofile:N" standing in for the charts. ChartPlaces then finds where those images landed,
 * and TRiskProfile paints over them as vectors. N is the PRA's index in `pras` in both places, so
 * the order of that vector must stay the same throughout.
 */
#include "gui/report/uAssessmentReport.h"

#include "core/calc/uCalc.h"
#include "core/calc/uSafeDose.h"
#include "core/model/TPRA.h"
#include "core/model/TVariableList.h"
#include "core/report/uSafeDoseText.h"
#include "core/report/uSafeWrite.h"
#include "core/report/uValueText.h"
#include "gui/app/uUtils.h"
#include "gui/report/TRiskProfile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace {

// The risk profile's place in the report, in the document's pixels (96 per inch).
const QSize ChartSize(640, 260);

QString Esc(const QString& text) {
  return text.toHtmlEscaped();
}

QString ItemName(const TPRA& pra, int type) {
  const TTopic* topic = pra.GetTopic(type);
  // An id of 0 means the item was not chosen. A missing topic for a nonzero id reads the same way.
  return pra.GetTopicId(type) == 0 || !topic ? QStringLiteral("(not chosen)") : topic->Name;
}

// A value counts as calculated only if it is neither the undefined marker nor infinite or NaN.
bool IsCalculated(double value) {
  return value != UNDEFINED_VALUE && std::isfinite(value);
}

// "calculated", "forced: inputs incomplete" or "not calculated".
QString AreaState(const TAssessment& a) {
  // The area's state is judged from its first ratio alone. If that ratio is missing or not
  // calculated, the area is "not calculated" whatever its inputs say. Otherwise an input status of
  // 0 makes it "forced".
  const TResultNames names = ResultNames(a.TopicType);
  const TVariableValue* v = a.Scenario.FindValue(QLatin1String(names.Etr1));
  if (!v || !IsCalculated(v->Value)) return QStringLiteral("not calculated");
  TInputDataRec input;
  a.GetInputData(input);
  return input.Status == 0 ? QStringLiteral("forced: inputs incomplete") : QStringLiteral("calculated");
}

// The ratio as the Home panel shows it, with its class.
QString RatioCells(const TAssessment& a, const char* name, int riskClass) {
  // An area without this ratio still gets two empty cells, so every row of the results table keeps
  // its six columns.
  if (!name) return QStringLiteral("<td></td><td></td>");
  const TVariableValue* v = a.Scenario.FindValue(QLatin1String(name));
  // The ratio's name is always written as given, whether or not a value could be computed for it.
  if (!v || !IsCalculated(v->Value)) return QStringLiteral("<td>%1: –</td><td>not calculated</td>").arg(name);
  return QStringLiteral("<td>%1 = %2</td><td>%3</td>")
      .arg(QLatin1String(name), FormatETR(v->Value), RiskClassText(riskClass));
}

QString ValuesTable(const std::vector<const TVariableValue*>& values) {
  QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                                "<tr><th>Name</th><th>Label</th><th>Value</th><th>Unit</th></tr>");
  for (const TVariableValue* v : values)
    html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td><td>%4</td></tr>")
                .arg(Esc(v->Variable->Name), Esc(v->Variable->Label), Esc(GridValueText(*v)), Esc(v->Variable->Unit));
  return html + QStringLiteral("</table>");
}

// The inputs of a topic: what the user or the catalogue gave, not what a model wrote.
std::vector<const TVariableValue*> Inputs(const TTopic& topic) {
  std::vector<const TVariableValue*> values;
  for (const TVariableValue& v : topic.Values)
    if (v.Variable->VarType == vtInput) values.push_back(&v);
  return values;
}

std::vector<const TVariableValue*> Results(const TTopic& topic) {
  std::vector<const TVariableValue*> values;
  for (const TVariableValue& v : topic.Values)
    if (v.Variable->VarType == vtInter || v.Variable->VarType == vtOutput) values.push_back(&v);
  return values;
}

QString ChartSvg(const TPRA& pra) {
  TRiskProfile profile;
  profile.SetPRA(pra);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(ChartSize);
  svg.setViewBox(QRect(QPoint(), ChartSize));
  {
    // The painter is scoped so that it ends, and the SVG is finished into the buffer, before the
    // buffer is read.
    QPainter painter(&svg);
    profile.Paint(painter, QRect(QPoint(), ChartSize));
  }
  QString text = QString::fromUtf8(buffer.data());
  // Inline: the XML declaration has no place inside HTML.
  if (const qsizetype start = text.indexOf(QLatin1String("<svg")); start > 0) text.remove(0, start);
  return text;
}

QString PRASection(const TPRA& pra, int index, const TVariableList& catalogue, bool charts) {
  QString html =
      QStringLiteral("<h2>%1</h2>").arg(Esc(pra.PRAName.isEmpty() ? QStringLiteral("(no saved PRA)") : pra.PRAName));
  html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
  const std::pair<int, const char*> items[] = {{ttPesticide, "Pesticide"},
                                               {ttApplication, "Application scheme"},
                                               {ttAquatic, "Aquatic scenario"},
                                               {ttTerrestrial, "Terrestrial scenario"},
                                               {ttBees, "Bees scenario"},
                                               {ttNTA, "NTA scenario"},
                                               {ttGroundwater, "Groundwater scenario"},
                                               {ttDietary, "Dietary scenario"}};
  for (const auto& [type, caption] : items)
    html +=
        QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(QLatin1String(caption), Esc(ItemName(pra, type)));
  html += QStringLiteral("</table>");

  html += QStringLiteral("<h3>Results</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                         "<tr><th>Area</th><th>State</th><th>ETR1</th><th>Class</th><th>ETR2</th><th>Class</th></tr>");
  for (TTopicType area : HomeAreaOrder) {
    // Dereferenced without a check: every area in HomeAreaOrder is expected to have an assessment.
    const TAssessment& a = *pra.GetAssessment(area);
    const TResultNames names = ResultNames(area);
    html += QStringLiteral("<tr><td>%1</td><td>%2</td>%3%4</tr>")
                .arg(TopicTypeToName(area), AreaState(a), RatioCells(a, names.Etr1, a.Result.RiskClass1),
                     RatioCells(a, names.Etr2, a.Result.RiskClass2));
  }
  html += QStringLiteral("</table>");
  html += QStringLiteral("<p>Classes: No Risk below 1, Possible Risk from 1 to 100, Risk above 100.</p>");

  html += QStringLiteral("<h3>Safe dose</h3><p>%1</p>").arg(SafeDoseText(ComputeSafeDose(pra, catalogue)));

  html += QStringLiteral("<h3>Risk profile</h3>");
  // With `charts` the SVG goes into the page itself. Without it, a placeholder image of exactly
  // ChartSize is left for PdfOf to find by its name.
  if (charts)
    html += QStringLiteral("<p>%1</p>").arg(ChartSvg(pra));
  else
    html += QStringLiteral("<p><img src=\"riskprofile:%1\" width=\"%2\" height=\"%3\"></p>")
                .arg(index)
                .arg(ChartSize.width())
                .arg(ChartSize.height());

  html += QStringLiteral("<h3>Pesticide: %1</h3>").arg(Esc(ItemName(pra, ttPesticide)));
  html += QStringLiteral("<p>Provenance of the values: not recorded in the pesticide database.</p>");
  html += ValuesTable(Inputs(pra.PesticideTopic));
  html += QStringLiteral("<h3>Application scheme: %1</h3>").arg(Esc(ItemName(pra, ttApplication)));
  html += ValuesTable(Inputs(pra.ApplicationTopic));

  for (TTopicType area : HomeAreaOrder) {
    const TAssessment& a = *pra.GetAssessment(area);
    html += QStringLiteral("<h3>%1: %2 (%3)</h3>").arg(TopicTypeToName(area), Esc(ItemName(pra, area)), AreaState(a));
    html += QStringLiteral("<p><b>Scenario inputs</b></p>") + ValuesTable(Inputs(a.Scenario));
    html += QStringLiteral("<p><b>Results</b></p>") + ValuesTable(Results(a.Scenario));
    QStringList messages;
    // The pesticide and application messages are repeated under every area, followed by that
    // area's own scenario messages.
    for (const QStringList* list : {&pra.PesticideTopic.Messages, &pra.ApplicationTopic.Messages, &a.Scenario.Messages})
      messages << *list;
    if (!messages.isEmpty())
      html +=
          QStringLiteral("<p><b>Messages of the calculation</b></p><ul><li>%1</li></ul>")
              .arg(Esc(messages.join(QStringLiteral("\n"))).replace(QLatin1Char('\n'), QStringLiteral("</li><li>")));
  }
  return html;
}

QString DatabaseRow(const QString& caption, const QString& path) {
  // The full path is shown next to its hash, so a reader can tell which copy of the database was
  // used.
  const QString hash = FileSha256(path);
  return QStringLiteral("<tr><td><b>%1</b></td><td>%2<br>SHA-256 <tt>%3</tt></td></tr>")
      .arg(caption, Esc(QFileInfo(path).absoluteFilePath()), hash.isEmpty() ? QStringLiteral("(unreadable)") : hash);
}

// Where each placeholder image of the document stands, in document coordinates.
std::vector<std::pair<int, QRectF>> ChartPlaces(QTextDocument& doc) {
  std::vector<std::pair<int, QRectF>> places;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Only image fragments named with the "riskprofile:" prefix count; any other image or text
      // is skipped.
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      const QTextImageFormat image = fragment.charFormat().toImageFormat();
      if (!image.name().startsWith(QLatin1String("riskprofile:"))) continue;
      const QTextLayout* layout = block.layout();
      // The line is looked up by the fragment's offset within its block, because QTextLayout
      // positions are relative to the block.
      const QTextLine line = layout->lineForTextPosition(fragment.position() - block.position());
      if (!line.isValid()) continue;
      const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft();
      const double x = line.cursorToX(fragment.position() - block.position());
      // An inline image stands on the baseline, so its top is the baseline minus its height. For
      // example, a line at y 40 with ascent 262 and an image 260 high gives a top of 42.
      const double top = line.y() + line.ascent() - image.height();
      places.push_back(
          {image.name().mid(12).toInt(), QRectF(origin.x() + x, origin.y() + top, image.width(), image.height())});
    }
  }
  return places;
}

QByteArray PdfOf(const QString& html, const std::vector<const TPRA*>& pras) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // At 96 dots per inch, the document's pixels match ChartSize and the writer's device pixels.
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Zelvan assessment report"));
    writer.setCreator(QStringLiteral("Zelvan ") + GetVersionText(true, false));
    QTextDocument doc;
    // The document is laid out for the PDF device, so its page count and the chart positions match
    // what is printed.
    doc.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    // No ligatures: a reader who copies "field" from the PDF must find it again.
    font.setStyleStrategy(QFont::PreferNoShaping);
    doc.setDefaultFont(font);
    QImage blank(ChartSize, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    // Transparent blanks of the chart size reserve the space in the layout. Nothing shows through
    // them where the profile is painted on top.
    for (size_t i = 0; i < pras.size(); ++i)
      doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("riskprofile:%1").arg(i)), blank);
    doc.setHtml(html);
    // A4 minus 15 mm margins on each side at 96 dpi. That is 180 mm by 267 mm, about 680 by 1009
    // pixels, so the 640-pixel-wide chart fits across the page.
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    doc.setPageSize(page.size());
    const auto places = ChartPlaces(doc);
    QPainter painter(&writer);
    const int pages = doc.pageCount();
    for (int p = 0; p < pages; ++p) {
      if (p > 0) writer.newPage();
      // Each page shows the next page-high strip of the one long document. For example, page 2
      // shows document y 1009 to 2018, shifted up to the page's top.
      const QRectF shown(0, p * page.height(), page.width(), page.height());
      painter.save();
      painter.translate(0, -shown.top());
      doc.drawContents(&painter, shown);
      // The profiles as vector drawings where their places fall on this page.
      for (const auto& [index, rect] : places) {
        // A chart is painted on every page whose strip it touches. An index outside `pras` is
        // skipped.
        if (!shown.intersects(rect) || index < 0 || index >= int(pras.size())) continue;
        TRiskProfile profile;
        profile.SetPRA(*pras[index]);
        profile.Paint(painter, rect.toRect());
      }
      painter.restore();
    }
  }
  // The scope above has closed the painter and the writer, so the buffer now holds the finished
  // PDF.
  return buffer.data();
}

} // namespace

QString FileSha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // The file is hashed as a stream. An empty string means it could not be opened or read.
  if (!hash.addData(&file)) return QString();
  return QString::fromLatin1(hash.result().toHex());
}

QString AssessmentReportHtml(const std::vector<const TPRA*>& pras, const TVariableList& catalogue,
                             const TReportSources& sources, bool charts) {
  QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Zelvan assessment report</title></head>"
                                "<body><h1>Pesticide risk assessment report</h1>");
  html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
  // The "t" pattern adds the time zone to the date and time.
  html += QStringLiteral("<tr><td><b>Made</b></td><td>%1</td></tr>")
              .arg(sources.When.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t")));
  html += QStringLiteral("<tr><td><b>Program</b></td><td>Zelvan %1</td></tr>").arg(GetVersionText(true, false));
  html += DatabaseRow(QStringLiteral("Main database"), sources.MainDatabase);
  html += DatabaseRow(QStringLiteral("Pesticide database"), sources.AIDatabase);
  html += QStringLiteral("</table>");
  html += QStringLiteral("<p>Every value is shown as the program shows it; ratios as the Home page shows them. "
                         "The same databases (same SHA-256) and the items named below give the same results.</p>");
  // A single PRA gets no comparison table; its ratios appear only in its own section.
  if (pras.size() > 1) {
    html += QStringLiteral("<h2>Comparison</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                           "width=\"100%\"><tr><th>Area</th>");
    for (const TPRA* pra : pras)
      html += QStringLiteral("<th>%1<br>%2</th>").arg(Esc(pra->PRAName), Esc(ItemName(*pra, ttPesticide)));
    html += QStringLiteral("</tr>");
    for (TTopicType area : HomeAreaOrder) {
      const TResultNames names = ResultNames(area);
      // Each area gets one row per ratio it has, and an area without a second ratio gets just one
      // row.
      for (const char* name : {names.Etr1, names.Etr2}) {
        if (!name) continue;
        html += QStringLiteral("<tr><td>%1 %2</td>").arg(TopicTypeToName(area), QLatin1String(name));
        for (const TPRA* pra : pras) {
          const TAssessment& a = *pra->GetAssessment(area);
          const TVariableValue* v = a.Scenario.FindValue(QLatin1String(name));
          // The class is chosen by which name this row is for: the first ratio takes RiskClass1
          // and the second RiskClass2.
          const int riskClass = name == names.Etr1 ? a.Result.RiskClass1 : a.Result.RiskClass2;
          html += v && IsCalculated(v->Value)
                      ? QStringLiteral("<td>%1 (%2)</td>").arg(FormatETR(v->Value), RiskClassText(riskClass))
                      : QStringLiteral("<td>not calculated</td>");
        }
        html += QStringLiteral("</tr>");
      }
    }
    html += QStringLiteral("</table>");
  }
  for (size_t i = 0; i < pras.size(); ++i)
    html += PRASection(*pras[i], int(i), catalogue, charts);
  return html + QStringLiteral("</body></html>");
}

QString WriteAssessmentReport(const QString& path, const std::vector<const TPRA*>& pras, const TVariableList& catalogue,
                              const TReportSources& sources) {
  // Empty input is turned down before anything is built or written.
  if (pras.empty()) return QStringLiteral("No PRA data selected for the report.");
  const QString suffix = QFileInfo(path).suffix().toLower();
  // The suffix test ignores case, so ".HTM" also gives HTML. Any other suffix, or none at all,
  // gives a PDF.
  const bool html = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
  const QByteArray data = html ? AssessmentReportHtml(pras, catalogue, sources, true).toUtf8()
                               : PdfOf(AssessmentReportHtml(pras, catalogue, sources, false), pras);
  QString error;
  if (!WriteWholeFile(path, data, &error)) return QStringLiteral("Cannot write \"%1\": %2").arg(path, error);
  return QString();
}

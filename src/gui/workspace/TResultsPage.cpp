/*
 * Shows the results of one assessment area and prints or exports them. TRollOut is a section that
 * folds under a checkable title button; the page uses it for the log, the summary grid and the
 * values grid. ShowResults refills everything from a TPRA: the identity rows, both grids, the
 * message log and the header colours. PrintoutHtml reads the grids and identity_ as they stand,
 * and Print and PrintSummary render that HTML. Export writes the values grid through RunExport on
 * the bar set by SetProgressBar. SetDatabaseFiles and SetProgressBar need to run first for the
 * printout to list files and for the export to show progress.
 */
#include "gui/workspace/TResultsPage.h"

#include "core/model/TPRA.h"
#include "core/model/TVariable.h"
#include "core/report/uSafeDoseText.h"
#include "core/report/uValueText.h"
#include "gui/app/uUtils.h"
#include "gui/report/TRiskProfile.h"
#include "gui/report/uExportUI.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Widths follow the column order of Captions. After ShowResults they also act as minimum widths.
const int ColumnWidths[] = {50, 50, 100, 100, 80, 80, 400};
const char* const Captions[] = {"type", "topic", "name", "label", "value", "unit", "description"};

// Seven columns with both headers hidden and editing off. Widths are set from ColumnWidths, and
// the last column stretches.
QTableWidget* MakeGrid(const QString& name, QWidget* parent) {
  auto* grid = new QTableWidget(0, 7, parent);
  grid->setObjectName(name);
  grid->horizontalHeader()->hide(); // row 0 holds the captions, as the printout and the export take them
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The description takes what is left: no empty band at the right.
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < 7; ++c)
    grid->setColumnWidth(c, ColumnWidths[c]);
  return grid;
}

// An existing item keeps its font and only its text changes, so the bold captions in row 0 survive
// being rewritten.
void SetCell(QTableWidget& grid, int row, int column, const QString& text) {
  if (QTableWidgetItem* item = grid.item(row, column))
    item->setText(text);
  else
    grid.setItem(row, column, new QTableWidgetItem(text));
}

// The cells of a grid as text, row by row.
TTextGrid GridTexts(const QTableWidget& grid) {
  // A cell without an item becomes an empty string, so every row has columnCount entries. Row 0,
  // the captions, is included.
  TTextGrid texts;
  for (int r = 0; r < grid.rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < grid.columnCount(); ++c)
      row << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
    texts.push_back(row);
  }
  return texts;
}

} // namespace

// The body is reparented into the roll-out. The toggled handler keeps the arrow and the body's
// visibility in step with clicks on the title. The section starts expanded.
TRollOut::TRollOut(const QString& name, const QString& title, QWidget* body, QWidget* parent)
    : QWidget(parent), button_(new QToolButton(this)), body_(body) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  button_->setObjectName(name + QStringLiteral("_button"));
  button_->setText(title);
  button_->setCheckable(true);
  button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont bold = button_->font();
  bold.setBold(true);
  button_->setFont(bold);
  body_->setParent(this);
  layout->addWidget(button_);
  layout->addWidget(body_, 1);
  connect(button_, &QToolButton::toggled, this, [this](bool on) {
    button_->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(on);
  });
  SetExpanded(true);
}

// setChecked emits toggled only when the state changes. The arrow and visibility are therefore set
// here too, so they are right even when the button already had this state.
void TRollOut::SetExpanded(bool expanded) {
  button_->setChecked(expanded);
  button_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  body_->setVisible(expanded);
}

// The button's checked state is the only record of whether the section is expanded.
bool TRollOut::IsExpanded() const {
  return button_->isChecked();
}

// Widgets are added top to bottom: the area title, the safe dose line, a 90-pixel risk profile,
// the log, the two grids in a splitter, and the buttons.
TResultsPage::TResultsPage(QWidget* parent)
    : TPage(QStringLiteral("tsResults"), QStringLiteral("Results"), QStringLiteral("Results: "), parent) {
  Header()->setObjectName(QStringLiteral("lblResults1"));
  lblResults2 = new QLabel(this);
  lblResults2->setObjectName(QStringLiteral("lblResults2"));
  lblResults2->setWordWrap(true);
  QFont f = Header()->font();
  f.setPixelSize(20);
  lblResults2->setFont(f);
  lblResults2->setMargin(6);
  lblResults2->setAutoFillBackground(true);
  PageLayout()->addWidget(lblResults2);
  lblSafeDose = new QLabel(this);
  lblSafeDose->setObjectName(QStringLiteral("lblSafeDose"));
  lblSafeDose->setWordWrap(true);
  lblSafeDose->setMargin(4);
  lblSafeDose->setToolTip(SafeDoseDefinition());
  PageLayout()->addWidget(lblSafeDose);
  riskProfile_ = new TRiskProfile(this);
  riskProfile_->setFixedHeight(90);
  PageLayout()->addWidget(riskProfile_);

  mmLog = new QPlainTextEdit;
  mmLog->setObjectName(QStringLiteral("mmLog"));
  mmLog->setReadOnly(true);
  JvRollOutLog = new TRollOut(QStringLiteral("JvRollOutLog"), QStringLiteral("Log"), mmLog, this);
  PageLayout()->addWidget(JvRollOutLog);

  sgOutputVarVals = MakeGrid(QStringLiteral("sgOutputVarVals"), this);
  // The summary grid takes the tooltip background colour, which sets it apart from the values
  // grid.
  QPalette tip = sgOutputVarVals->palette();
  tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
  sgOutputVarVals->setPalette(tip);
  auto* summary = new TRollOut(QStringLiteral("JvRollOutSummary"), QStringLiteral("Summary"), sgOutputVarVals, this);
  sgAllVarVals = MakeGrid(QStringLiteral("sgAllVarVals"), this);
  auto* values = new TRollOut(QStringLiteral("JvRollOutValues"), QStringLiteral("Values"), sgAllVarVals, this);
  // The summary and the values share the room; the values fill what is left.
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("pnlValueRollOut"));
  split->addWidget(summary);
  split->addWidget(values);
  // Only the values pane grows, so the summary keeps its share.
  split->setStretchFactor(1, 1);
  PageLayout()->addWidget(split, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(6, 6, 6, 6);
  auto* print = new QPushButton(QStringLiteral("Print"), this);
  print->setObjectName(QStringLiteral("Button1"));
  btnExportResults = new QPushButton(QStringLiteral("Export"), this);
  btnExportResults->setObjectName(QStringLiteral("btnExportResults"));
  bottom->addStretch();
  bottom->addWidget(print);
  bottom->addWidget(btnExportResults);
  PageLayout()->addLayout(bottom);
  connect(print, &QPushButton::clicked, this, &TResultsPage::Print);
  connect(btnExportResults, &QPushButton::clicked, this, &TResultsPage::Export);
  // Folded only now, because every TRollOut starts expanded.
  JvRollOutLog->SetExpanded(false);
}

// Adds one row. The grid is grown to at least row + 1 rows, and the bold captions in row 0 are
// rewritten on every call. After the row is filled, the count is set to exactly row + 1, which
// drops any rows below it. Callers therefore pass rising row numbers. Example: row 3 on a two-row
// grid gives four rows.
void TResultsPage::AddResultRow(QTableWidget& grid, int row, const TVariableValue& value) {
  grid.setColumnCount(7);
  if (grid.rowCount() < row + 1) grid.setRowCount(row + 1);
  for (int c = 0; c < 7; ++c) {
    SetCell(grid, 0, c, QLatin1String(Captions[c]));
    QFont bold = grid.font();
    bold.setBold(true);
    grid.item(0, c)->setFont(bold);
  }
  const TVariable& v = *value.Variable;
  // This order matches Captions: type, topic, name, label, value, unit, description.
  const QString texts[] = {VarTypeToStr(v), TopicToStr(v), v.Name, v.Label, GridValueText(value), v.Unit, v.Descr};
  for (int c = 0; c < 7; ++c)
    SetCell(grid, row, c, texts[c]);
  grid.setRowCount(row + 1);
}

void TResultsPage::ShowResults(const TPRA& pra, int area, const QString& areaTitle, const QColor& areaColour) {
  // clearContents empties the cells but keeps the row counts; the AddResultRow calls below trim
  // the counts again.
  for (QTableWidget* grid : {sgOutputVarVals, sgAllVarVals})
    grid->clearContents();
  const TAssessment* a = pra.GetAssessment(area);
  // With no assessment for the area, the page stops after clearing the grids. The header, log,
  // identity_ and profile keep what they showed before.
  if (!a) return;
  riskProfile_->SetPRA(pra, {area});
  const auto orDash = [](const QString& s) { return s.isEmpty() ? QStringLiteral("\u2013") : s; };
  // identity_ holds label and text pairs for the printout. An empty name is shown as an en dash.
  identity_ = QStringList{QStringLiteral("PRA"),
                          orDash(pra.PRAName),
                          QStringLiteral("Pesticide"),
                          orDash(pra.PesticideName),
                          QStringLiteral("Application scheme"),
                          orDash(pra.ApplicationName),
                          QStringLiteral("Scenario (%1)").arg(TopicTypeToName(area)),
                          orDash(a->Scenario.Name)};

  // The summary takes the scenario's hidden inputs and outputs. Because of ++row, the first one
  // lands in row 1, under the captions.
  int row = 0;
  for (const TVariableValue& v : a->Scenario.Values)
    if (v.Variable->VarType == vtInpHid || v.Variable->VarType == vtOutput) AddResultRow(*sgOutputVarVals, ++row, v);

  // Row 1 of the values grid is a "Pesticide:" line, with the name in the description column.
  // Because of ++row, the values start at row 2.
  row = 1;
  if (sgAllVarVals->rowCount() < 2) sgAllVarVals->setRowCount(2);
  SetCell(*sgAllVarVals, 1, 3, QStringLiteral("Pesticide:"));
  SetCell(*sgAllVarVals, 1, 6, pra.PesticideName);
  // A generic lambda, so it takes any range of pointers. The scenario's values are held by value,
  // which is why pointers to them are gathered into a vector below.
  const auto addValues = [&](auto&& values) {
    for (const TVariableValue* v : values)
      if (v->Variable->VarType == vtInput || v->Variable->VarType == vtInter || v->Variable->VarType == vtOutput)
        AddResultRow(*sgAllVarVals, ++row, *v);
  };
  addValues(a->PesticideValues);
  addValues(a->ApplicationValues);
  std::vector<const TVariableValue*> scenario;
  for (const TVariableValue& v : a->Scenario.Values)
    scenario.push_back(&v);
  addValues(scenario);

  // Every column as wide as its texts (the designed width at least), so no
  // label or value is cut; the description stretches over the rest.
  for (QTableWidget* grid : {sgOutputVarVals, sgAllVarVals})
    for (int c = 0; c + 1 < grid->columnCount(); ++c) {
      grid->resizeColumnToContents(c);
      grid->setColumnWidth(c, std::max(ColumnWidths[c], grid->columnWidth(c)));
    }

  // Two header lines. If the log still has fewer than three entries after the loop, no topic added
  // any messages.
  QStringList log = {QStringLiteral("Errors occured!"), QString(38, QLatin1Char('-'))};
  const std::pair<const char*, const QStringList*> topics[] = {{"Pesticide", &pra.PesticideTopic.Messages},
                                                               {"Application", &pra.ApplicationTopic.Messages},
                                                               {"Scenario", &a->Scenario.Messages}};
  // Each topic that has messages adds its caption, then its messages.
  for (const auto& [caption, messages] : topics)
    if (!messages->isEmpty()) log << QLatin1String(caption) << *messages;
  if (log.size() < 3) {
    mmLog->clear();
    JvRollOutLog->SetExpanded(false);
  } else {
    mmLog->setPlainText(log.join(QLatin1Char('\n')));
    // 15 pixels per line plus 20. For example, the header, one caption and two messages make 5
    // lines, giving 95 pixels.
    mmLog->setFixedHeight(15 * log.size() + 20);
    JvRollOutLog->SetExpanded(true);
  }

  lblResults2->setText(areaTitle);
  for (QLabel* label : {Header(), lblResults2}) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, areaColour);
    // The text turns white on an area colour whose lightness is below 110, and black otherwise.
    pal.setColor(QPalette::WindowText, areaColour.lightness() < 110 ? Qt::white : Qt::black);
    label->setPalette(pal);
  }
}

void TResultsPage::Print() {
  // Rendering at high resolution; the dialog may still change the printer before PrintSummary
  // runs.
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Result Summary"));
  if (dialog.exec() != QDialog::Accepted) return;
  PrintSummary(printer);
}

void TResultsPage::SetDatabaseFiles(const QStringList& files) {
  databaseFiles_ = files;
}

QString TResultsPage::PrintoutHtml() const {
  const auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
  QString html =
      QStringLiteral("<html><body style=\"font-size:10pt\"><h2>Result Summary: %1</h2>").arg(esc(lblResults2->text()));
  html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
  QStringList rows = identity_;
  rows << QStringLiteral("Date") << QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  rows << QStringLiteral("Program")
       << QStringLiteral("Zelvan %1 Build %2").arg(GetVersionText(false, false), GetVersionText(false, true));
  for (const QString& file : databaseFiles_)
    rows << QStringLiteral("Database file") << QDir::toNativeSeparators(file);
  // Rows are read as label and value pairs; an odd item at the end would be skipped.
  for (int i = 0; i + 1 < rows.size(); i += 2)
    html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(esc(rows[i]), esc(rows[i + 1]));
  html += QStringLiteral("</table>");
  // The safe dose label's text is escaped, so any markup in it prints as literal text.
  if (!lblSafeDose->text().isEmpty()) html += QStringLiteral("<p>%1</p>").arg(esc(lblSafeDose->text()));
  // The grids as they stand, captions first; every column but the type.
  const auto table = [&](const QString& caption, const QTableWidget& grid) {
    QString t = QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">")
                    .arg(caption);
    for (int r = 0; r < grid.rowCount(); ++r) {
      t += QStringLiteral("<tr>");
      // Starts at column 1, which leaves out the type column. Row 0 is printed as header cells.
      for (int c = 1; c < grid.columnCount(); ++c) {
        const QString cell = grid.item(r, c) ? esc(grid.item(r, c)->text()) : QString();
        t += r == 0 ? QStringLiteral("<th align=\"left\">%1</th>").arg(cell) : QStringLiteral("<td>%1</td>").arg(cell);
      }
      t += QStringLiteral("</tr>");
    }
    return t + QStringLiteral("</table>");
  };
  html += table(QStringLiteral("Summary"), *sgOutputVarVals);
  html += table(QStringLiteral("Values"), *sgAllVarVals);
  return html + QStringLiteral("</body></html>");
}

// The document's default font is 10 pt as well, to match the body style in PrintoutHtml.
// QTextDocument::print then lays the HTML out over the printer's pages.
void TResultsPage::PrintSummary(QPrinter& printer) const {
  printer.setDocName(QStringLiteral("Result Summary"));
  QTextDocument document;
  QFont font = document.defaultFont();
  font.setPointSize(10);
  document.setDefaultFont(font);
  document.setHtml(PrintoutHtml());
  // Breaks the pages and numbers them.
  document.print(&printer);
}

void TResultsPage::Export() {
  // The button stays disabled until the export ends, so it cannot be started twice.
  btnExportResults->setEnabled(false);
  const QString path = ChooseExportFile(this, QString());
  if (!path.isEmpty()) {
    // Only the values grid is exported. A cancelled dialog gives an empty path and skips the
    // export.
    const TTextGrid grid = GridTexts(*sgAllVarVals);
    // The user is offered to open the file only when RunExport reports that it was written.
    if (RunExport(progressBar_, [&](TProgress* p) { return ExportGridsToExcel({grid}, path, p); })) OfferToOpen(path);
  }
  // QPointer turns null when the bar is destroyed, and it is null until SetProgressBar runs;
  // either way, the reset is skipped.
  if (progressBar_) progressBar_->setValue(0);
  btnExportResults->setEnabled(true);
}

void TResultsPage::SetProgressBar(QProgressBar* bar) {
  progressBar_ = bar;
}

// The text is shown as given; PrintoutHtml also reads it back from the label.
void TResultsPage::ShowSafeDose(const QString& text) {
  lblSafeDose->setText(text);
}

/*
 * Shows one assessment area of a PRA as a three-column table (label, value text, unit) under a
 * coloured caption button that folds and unfolds it. ShowAssessment fills the table and records
 * how many leading rows are results, and those rows set the folded-open height. MarkRows then
 * highlights, counts or hides rows by index for the comparison. The context menu turns the same
 * cells into clipboard text, a CSV file or a workbook, and the file is chosen through the
 * replaceable ChooseFile.
 */
#include "gui/report/TfrCompareResults.h"

#include "core/data/TDialogs.h"
#include "core/model/TPRA.h"
#include "core/report/uSafeWrite.h"
#include "core/report/uValueText.h"
#include "gui/report/uExportUI.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int RowHeight = 20;

// Shows a save dialog whose default suffix is the one asked for. For "xlsx" the workbook filter is
// preselected, and the CSV filter is the first otherwise. An empty string means the user
// cancelled.
QString DefaultChooseFile(QWidget* parent, const QString& suffix) {
  QFileDialog dialog(
      parent, QStringLiteral("Save CSV file as"), QString(),
      QStringLiteral("csv (comma separated) (*.csv);;Excel workbook (*.xlsx);;xls Excel Spreadsheet (*.xls)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, suffix == QLatin1String("csv"));
  if (suffix == QLatin1String("xlsx")) dialog.selectNameFilter(QStringLiteral("Excel workbook (*.xlsx)"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

// A double-click on the caption shows the whole list.
class TCaptionButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  // Set by the panel's constructor; an empty function makes the double-click do nothing but accept
  // the event.
  std::function<void()> DoubleClicked;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (DoubleClicked) DoubleClicked();
    event->accept();
  }
};

} // namespace

// Static, so one replacement serves every panel at once; it must return an empty string for
// "cancelled".
std::function<QString(QWidget*, const QString&)> TfrCompareResults::ChooseFile = DefaultChooseFile;

TfrCompareResults::TfrCompareResults(const QString& caption, const QColor& colour, QWidget* parent)
    : QWidget(parent), caption_(caption) {
  setObjectName(QStringLiteral("frAsmt") + caption);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* button = new TCaptionButton(this);
  jvRollOut = button;
  jvRollOut->setObjectName(QStringLiteral("jvRollOut"));
  jvRollOut->setText(caption);
  jvRollOut->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  jvRollOut->setArrowType(Qt::DownArrow);
  jvRollOut->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  jvRollOut->setAutoFillBackground(true);
  QPalette pal = jvRollOut->palette();
  pal.setColor(QPalette::Button, colour);
  // Lightness runs from 0 to 255. A button colour below 110 gets white text and any lighter colour
  // gets black, so the caption stays readable.
  pal.setColor(QPalette::ButtonText, colour.lightness() < 110 ? Qt::white : Qt::black);
  jvRollOut->setPalette(pal);
  QFont bold = jvRollOut->font();
  bold.setBold(true);
  jvRollOut->setFont(bold);
  // Starts with no rows; ShowAssessment sets the row count each time an assessment is shown.
  sgData = new QTableWidget(0, 3, this);
  sgData->setObjectName(QStringLiteral("sgData"));
  sgData->horizontalHeader()->hide();
  sgData->verticalHeader()->hide();
  sgData->verticalHeader()->setDefaultSectionSize(RowHeight);
  sgData->horizontalHeader()->setDefaultSectionSize(70);
  // Value and unit as wide as their texts; the label takes what they leave.
  sgData->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  sgData->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  sgData->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  sgData->setShowGrid(false);
  sgData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgData->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont font(QStringLiteral("Trebuchet MS"));
  font.setPixelSize(11);
  sgData->setFont(font);
  sgData->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The three context-menu commands. The two save commands do nothing further when the file choice
  // comes back empty.
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"Copy To Clipboard", [this] { CopyToClipboard(); }},
      {"Save To CSV File",
       [this] {
         const QString path = ChooseFile(this, QStringLiteral("csv"));
         if (!path.isEmpty()) SaveToCsvFile(path);
       }},
      {"Save To Excel", [this] {
         const QString path = ChooseFile(this, QStringLiteral("xlsx")); // .xls when the name ends so
         if (!path.isEmpty()) SaveToExcel(path);
         if (progressBar_) progressBar_->setValue(0);
       }}};
  for (const auto& [text, run] : commands) {
    auto* action = new QAction(QLatin1String(text), sgData);
    // The context `this` disconnects the action if the panel is destroyed first, and the action,
    // parented to the grid, dies with it.
    connect(action, &QAction::triggered, this, run);
    sgData->addAction(action);
  }
  layout->addWidget(jvRollOut);
  layout->addWidget(sgData);
  // A single click toggles between the result rows only and the caption alone. It never unfolds
  // past the results, even after a double-click showed everything.
  connect(jvRollOut, &QToolButton::clicked, this, [this] {
    expanded_ = !expanded_;
    jvRollOut->setArrowType(expanded_ ? Qt::DownArrow : Qt::RightArrow);
    SetHeight(expanded_ ? ResultRowCount : -1);
  });
  // A double-click unfolds to every row, inputs included, and leaves the arrow pointing down.
  button->DoubleClicked = [this] {
    expanded_ = true;
    jvRollOut->setArrowType(Qt::DownArrow);
    SetHeight(sgData->rowCount());
  };
}

// Sizes the table to a fixed height in rows rather than letting it scroll. For example, 5 rows
// give (20 + 1) × 5 + 20 = 125 pixels.
void TfrCompareResults::SetHeight(int rows) {
  // -1: the caption only.
  sgData->setVisible(rows >= 0);
  if (rows >= 0) sgData->setFixedHeight((RowHeight + 1) * rows + 20);
}

void TfrCompareResults::ShowAssessment(const TPRA& pra, int area) {
  // Empties the table first, so an area without an assessment is left showing no rows and a result
  // count of 0.
  sgData->clearContents();
  sgData->setRowCount(0);
  ResultRowCount = 0;
  const TAssessment* a = pra.GetAssessment(area);
  if (!a) return;
  std::vector<const TVariableValue*> rows;
  // First pass: the results, meaning the hidden inputs and the outputs. Their count, taken before
  // any other row is added, marks where the bold rows end.
  for (const TVariableValue& v : a->Scenario.Values)
    if (v.Variable->VarType == vtInpHid || v.Variable->VarType == vtOutput) rows.push_back(&v);
  ResultRowCount = static_cast<int>(rows.size());
  // Pesticide and application values are listed by pointer and skip hidden inputs. The scenario's
  // own inputs and intermediates then follow in a second pass over the same list.
  for (const TVariableValue* v : a->PesticideValues)
    if (v->Variable->VarType != vtInpHid) rows.push_back(v);
  for (const TVariableValue* v : a->ApplicationValues)
    if (v->Variable->VarType != vtInpHid) rows.push_back(v);
  for (const TVariableValue& v : a->Scenario.Values)
    if (v.Variable->VarType == vtInput || v.Variable->VarType == vtInter) rows.push_back(&v);
  sgData->setRowCount(static_cast<int>(rows.size()));
  QFont bold = sgData->font();
  bold.setBold(true);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TVariable& var = *rows[r]->Variable;
    const QString texts[] = {var.Label, ValueText(*rows[r]), var.Unit};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      if (r < ResultRowCount) item->setFont(bold);
      sgData->setItem(r, c, item);
    }
  }
  // Each refill unfolds the panel to the results, whatever the caption state was before.
  expanded_ = true;
  jvRollOut->setArrowType(Qt::DownArrow);
  SetHeight(ResultRowCount);
}

void TfrCompareResults::MarkRows(const QSet<int>& rows, const QSet<int>& marked, bool mark, bool only) {
  const QColor highlight(0xff, 0xe0, 0x8a);
  for (int r = 0; r < sgData->rowCount(); ++r) {
    // A row is hidden only when marking is on, `only` is set and the row is not in `rows`. With
    // `mark` false, every row is shown again, every background is cleared and the plain caption
    // comes back.
    const bool differs = mark && rows.contains(r), marks = mark && marked.contains(r);
    for (int c = 0; c < 3; ++c)
      if (QTableWidgetItem* item = sgData->item(r, c)) item->setBackground(marks ? QBrush(highlight) : QBrush());
    sgData->setRowHidden(r, mark && only && !differs);
  }
  // For example, with 3 differing rows the caption "Bees" becomes "Bees (3 differ)".
  jvRollOut->setText(mark ? QStringLiteral("%1 (%2 differ)").arg(caption_).arg(rows.size()) : caption_);
}

// Reads every row, including rows that MarkRows has hidden. This means the clipboard and the CSV
// always hold the full list.
QString TfrCompareResults::GridText(QChar separator, bool csv) const {
  QString text;
  for (int r = 0; r < sgData->rowCount(); ++r) {
    for (int c = 0; c < sgData->columnCount(); ++c) {
      if (c > 0) text += separator;
      QString cell = sgData->item(r, c) ? sgData->item(r, c)->text() : QString();
      // Only cells holding a comma are quoted, and their quotes are doubled. For example, a,"b
      // becomes "a,""b". A cell with a quote but no comma is written as it stands.
      if (csv && cell.contains(QLatin1Char(',')))
        cell = QLatin1Char('"') + cell.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
      text += cell;
    }
    text += QLatin1String("\r\n");
  }
  return text;
}

void TfrCompareResults::CopyToClipboard() {
  QApplication::clipboard()->setText(GridText(QLatin1Char('\t'), false));
}

void TfrCompareResults::SaveToCsvFile(const QString& path) {
  QString error;
  // The text is written as UTF-8; a write failure is reported in a message box and nothing is
  // returned to the menu.
  if (!WriteWholeFile(path, GridText(QLatin1Char(','), true).toUtf8(), &error))
    ShowError(QStringLiteral("Cannot write \"%1\": %2").arg(path, error));
}

void TfrCompareResults::SaveToExcel(const QString& path) {
  // Builds one sheet of plain cell texts, again including hidden rows. OfferToOpen runs only when
  // RunExport reports the file as written.
  TTextGrid grid;
  for (int r = 0; r < sgData->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < sgData->columnCount(); ++c)
      row << (sgData->item(r, c) ? sgData->item(r, c)->text() : QString());
    grid.push_back(row);
  }
  if (RunExport(progressBar_, [&](TProgress* p) { return ExportGridsToExcel({grid}, path, p); })) OfferToOpen(path);
}

/*
 * Lays out a page that compares three PRAs side by side: a column of row captions beside a
 * splitter of three comparison columns, each with its own PRA held by the manager. CreateColumns
 * must run before the page is used; it rebuilds the columns and restores the difference choices
 * from the properties. PageEnter recalculates the columns and then marks differences between them.
 * Resizing keeps the columns equally wide and the captions level with the first column's rows, and
 * the export writes every compare PRA to a workbook, asking before replacing a file.
 */
#include "gui/report/TComparePage.h"

#include "core/data/TDialogs.h"
#include "core/data/TManager.h"
#include "core/model/TPRA.h"
#include "gui/app/TLookupCombo.h"
#include "gui/app/TPropertiesGUI.h"
#include "gui/report/TfrComparePRA.h"
#include "gui/report/TfrCompareResults.h"
#include "gui/report/uExportUI.h"
#include "gui/workspace/TfrSelectScenario.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

TComparePage::TComparePage(QWidget* parent)
    : TPage(QStringLiteral("tsCompare"), QStringLiteral("Compare"),
            QStringLiteral("Compare Pesticide Risk Assessments"), parent) {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 2, 6, 2);
  auto* exportButton = new QPushButton(QStringLiteral("Export PRAs to MS Excel"), this);
  exportButton->setObjectName(QStringLiteral("btnExportSelected"));
  // Columns are not added at run time: the button is there, hidden.
  auto* addButton = new QPushButton(QStringLiteral("Add PRA"), this);
  addButton->setObjectName(QStringLiteral("btnAddPRA"));
  addButton->hide();
  chkMarkDifferences = new QCheckBox(QStringLiteral("Mark differences"), this);
  chkMarkDifferences->setObjectName(QStringLiteral("chkMarkDifferences"));
  chkOnlyDifferences = new QCheckBox(QStringLiteral("Only differences"), this);
  chkOnlyDifferences->setObjectName(QStringLiteral("chkOnlyDifferences"));
  chkOnlyDifferences->setEnabled(false);
  auto* reportButton = new QPushButton(QStringLiteral("Report…"), this);
  reportButton->setObjectName(QStringLiteral("btnCompareReport"));
  bar->addWidget(exportButton);
  bar->addWidget(reportButton);
  bar->addSpacing(20);
  bar->addWidget(chkMarkDifferences);
  bar->addWidget(chkOnlyDifferences);
  bar->addStretch();
  PageLayout()->addLayout(bar);
  connect(exportButton, &QPushButton::clicked, this, &TComparePage::ExportSelected);
  // Only columns that hold a PRA are passed on to the report.
  connect(reportButton, &QPushButton::clicked, this, [this] {
    std::vector<const TPRA*> pras;
    for (const TfrComparePRA* column : columns_)
      if (column->PRA) pras.push_back(column->PRA);
    emit ReportRequested(pras);
  });
  // Only differences applies only while marking is on, so it is enabled with it; both choices are
  // stored in the properties once CreateColumns has set them.
  connect(chkMarkDifferences, &QCheckBox::toggled, this, [this](bool on) {
    chkOnlyDifferences->setEnabled(on);
    if (properties_) properties_->CompareMarkDifferences = on;
    MarkDifferences();
  });
  connect(chkOnlyDifferences, &QCheckBox::toggled, this, [this](bool on) {
    if (properties_) properties_->CompareOnlyDifferences = on;
    MarkDifferences();
  });

  scrlbxCompare = new QScrollArea(this);
  scrlbxCompare->setObjectName(QStringLiteral("scrlbxCompare"));
  scrlbxCompare->setWidgetResizable(true);
  area_ = new QWidget(scrlbxCompare);
  auto* row = new QHBoxLayout(area_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The label column beside the choices of the columns; the labels follow
  // the rows of the first column (AlignLabels).
  auto* labels = new QWidget(area_);
  labels->setObjectName(QStringLiteral("pnlCompareLabels"));
  const char* const captions[] = {"PRA (optional)", "Appl. scheme", "Pesticide",   "Aquatic", "Terrestrial",
                                  "Bees",           "NTA",          "Groundwater", "Dietary"};
  // At least the classic 75 pixels, and as wide as the longest caption in
  // the font in use, so none is cut.
  for (const char* caption : captions)
    labelWidth_ = std::max(labelWidth_, labels->fontMetrics().horizontalAdvance(QLatin1String(caption)) + 8);
  labels->setFixedWidth(labelWidth_);
  for (const char* caption : captions) {
    auto* label = new QLabel(QLatin1String(caption), labels);
    label->setObjectName(QStringLiteral("lblCompareRow"));
    // Two pixels narrower, since AlignLabels places each label two pixels in.
    label->setFixedWidth(labelWidth_ - 2);
    labels_.push_back(label);
  }
  row->addWidget(labels);
  scrlbxCompare->setWidget(area_);
  PageLayout()->addWidget(scrlbxCompare, 1);
}

void TComparePage::CreateColumns(Tdm& data, TManager& manager, TPropertiesGUI& properties) {
  manager_ = &manager;
  properties_ = &properties;
  {
    // Signals are blocked so restoring the stored choices neither writes them back nor marks
    // differences on columns about to be deleted.
    const QSignalBlocker a(chkMarkDifferences), b(chkOnlyDifferences);
    chkMarkDifferences->setChecked(properties.CompareMarkDifferences);
    chkOnlyDifferences->setChecked(properties.CompareOnlyDifferences);
    chkOnlyDifferences->setEnabled(properties.CompareMarkDifferences);
  }
  delete split_; // the columns of another catalogue go, with their PRAs after them
  columns_.clear();
  manager.ComparePRAs.clear();
  split_ = new QSplitter(Qt::Horizontal, area_);
  split_->setObjectName(QStringLiteral("splCompare"));
  split_->setHandleWidth(4);
  split_->setChildrenCollapsible(false);
  // Each of the three columns gets a new PRA over the service's variable list, owned by the
  // manager's ComparePRAs, and its result panels get the page's progress bar.
  for (int i = 0; i < 3; ++i) {
    manager.ComparePRAs.push_back(std::make_unique<TPRA>(manager.Service->VariableList));
    auto* column = new TfrComparePRA(i, split_);
    column->Setup(*manager.ComparePRAs.back(), data, manager);
    for (TfrCompareResults* panel : column->Panels())
      panel->SetProgressBar(progressBar_);
    // A recalculated column changes the values compared, so differences are marked again.
    connect(column, &TfrComparePRA::Recalculated, this, &TComparePage::MarkDifferences);
    connect(column, &TfrComparePRA::ShowItemRequested, this, &TComparePage::ShowItemRequested);
    split_->addWidget(column);
    columns_.push_back(column);
  }
  static_cast<QHBoxLayout*>(area_->layout())->addWidget(split_, 1);
  EqualWidths();
  AlignLabels();
}

void TComparePage::PageEnter() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  EqualWidths();
  for (TfrComparePRA* column : columns_) {
    column->Recalculate();
    if (manager_ && manager_->DataChanged) {
      column->RequeryLookups();
      manager_->DataChanged = false;
    }
  }
  MarkDifferences();
  AlignLabels();
  QApplication::restoreOverrideCursor();
}

void TComparePage::EqualWidths() {
  if (!split_ || columns_.empty()) return;
  // The viewport less the label column is shared equally, with at least 100 pixels each: 1000
  // pixels and labels of 95 give 301 per column.
  const int width = (scrlbxCompare->viewport()->width() - labelWidth_) / static_cast<int>(columns_.size());
  split_->setSizes(QList<int>(static_cast<int>(columns_.size()), std::max(100, width)));
}

void TComparePage::resizeEvent(QResizeEvent* event) {
  TPage::resizeEvent(event);
  EqualWidths();
  AlignLabels();
}

void TComparePage::showEvent(QShowEvent* event) {
  TPage::showEvent(event);
  AlignLabels();
}

void TComparePage::AlignLabels() {
  if (columns_.empty()) return;
  const TfrComparePRA& first = *columns_.front();
  const std::vector<QWidget*> rows = first.ChoiceRows();
  for (size_t i = 0; i < labels_.size() && i < rows.size(); ++i) {
    // Labels pair with the first column's choice rows by index and take their position in area_
    // coordinates and their height, so they stay level as rows show, hide or resize.
    const QPoint at = rows[i]->mapTo(area_, QPoint(0, 0));
    labels_[i]->setGeometry(2, at.y(), labelWidth_ - 2, rows[i]->height());
    labels_[i]->setVisible(rows[i]->isVisible());
  }
}

void TComparePage::MarkDifferences() {
  const bool mark = chkMarkDifferences->isChecked(), only = chkOnlyDifferences->isChecked();
  const size_t n = columns_.size();
  for (size_t p = 0; p < CompareAreas.size(); ++p) {
    // The columns share the catalogue, so a row holds the same variable in
    // each. The first column is the baseline: a cell of another column is
    // marked where it differs from the first; a cell of the first only where
    // every other column differs from it. A row differs where any cell does.
    QSet<int> differ;
    std::vector<QSet<int>> marked(n);
    if (mark && n > 1) {
      const QTableWidget* first = columns_.front()->Panels()[p]->Grid();
      for (int r = 0; r < first->rowCount(); ++r) {
        // Only the text in column 1 of each grid row is compared; a missing item, or a row past
        // another grid's end, counts as empty text.
        const QString value = first->item(r, 1) ? first->item(r, 1)->text() : QString();
        size_t differing = 0;
        for (size_t c = 1; c < n; ++c) {
          const QTableWidget* other = columns_[c]->Panels()[p]->Grid();
          const QString otherValue = r < other->rowCount() && other->item(r, 1) ? other->item(r, 1)->text() : QString();
          if (otherValue == value) continue;
          marked[c].insert(r);
          ++differing;
        }
        if (differing > 0) differ.insert(r);
        // With three columns, values A, B, A mark only the second column; A, B, C mark the second
        // and third, and the first too, since both others differ from it.
        if (differing == n - 1) marked[0].insert(r);
      }
    }
    // With marking off or a single column the sets stay empty, but MarkRows is still called, with
    // mark false.
    for (size_t c = 0; c < n; ++c)
      columns_[c]->Panels()[p]->MarkRows(differ, marked[c], mark, only);
  }
}

void TComparePage::ExportSelected() {
  if (!manager_) return;
  // An empty path, from a cancelled dialog, ends the export at once.
  QString path = ChooseExportFile(this, QString());
  while (!path.isEmpty()) {
    if (!QFile::exists(path)) {
      std::vector<const TPRA*> list;
      // Every PRA in the manager's compare list goes into the export.
      for (const auto& pra : manager_->ComparePRAs)
        list.push_back(pra.get());
      // The file is offered to open only when the export succeeds; either way the loop ends.
      if (RunExport(progressBar_,
                    [&](TProgress* p) { return ExportPRAsToExcel(list, nullptr, path, p, QStringLiteral("compare")); }))
        OfferToOpen(path);
      return;
    }
    const int answer = AskConfirmation(
        QStringLiteral("A file named '%1' already exists in this location. Do you want to replace it?").arg(path),
        mbYes | mbNo | mbCancel, mbNo);
    if (answer == mbCancel) return;
    // Yes removes the old file, so the next pass of the loop finds no file and exports.
    if (answer == mbYes) {
      if (!QFile::remove(path)) {
        ShowError(QStringLiteral("Cannot replace \"%1\".").arg(path));
        return;
      }
    } else {
      // No: the dialog again; cancelled, the same path is asked about again.
      const QString other = ChooseExportFile(this, path);
      if (!other.isEmpty()) path = other;
    }
  }
}

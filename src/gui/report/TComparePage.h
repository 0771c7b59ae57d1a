#pragma once

#include "core/model/TPRA.h"
#include "gui/app/TPage.h"

#include <QPointer>
#include <QProgressBar>
#include <vector>

class QCheckBox;
class QScrollArea;
class QSplitter;
class TManager;
class TPropertiesGUI;
class Tdm;
class TfrComparePRA;

// Three PRAs side by side, each with its own items and results, exported
// together; optionally with the values that differ between them marked.
class TComparePage : public TPage {
  Q_OBJECT
 public:
  explicit TComparePage(QWidget* parent = nullptr);
  // Once the main database is open: three columns on the catalogue, their
  // PRAs in the manager's ComparePRAs. Again after another main database
  // opened (the catalogue may differ).
  void CreateColumns(Tdm& data, TManager& manager, TPropertiesGUI& properties);
  void SetProgressBar(QProgressBar* bar) { progressBar_ = bar; }
  const std::vector<TfrComparePRA*>& Columns() const { return columns_; }

  // Every column recalculated (a visit of the page).
  void PageEnter() override;
  // (client width - label column) div number of columns, each.
  void EqualWidths();
  void ExportSelected();
  // Marks, in every panel, the values that differ from the first column's.
  void MarkDifferences();

  static constexpr int LabelColumnWidth = 75; // at least

 signals:
  // A lamp of a column was clicked: that item on its topic page.
  void ShowItemRequested(int topicType, int id);
  // The report of the columns' PRAs side by side.
  void ReportRequested(const std::vector<const TPRA*>& pras);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  int labelWidth_ = LabelColumnWidth; // the widest row caption's
  TManager* manager_ = nullptr;
  TPropertiesGUI* properties_ = nullptr;
  QScrollArea* scrlbxCompare;
  QWidget* area_;
  QSplitter* split_ = nullptr;
  QCheckBox* chkMarkDifferences;
  QCheckBox* chkOnlyDifferences;
  std::vector<TfrComparePRA*> columns_;
  std::vector<QWidget*> labels_;
  void AlignLabels();
  QPointer<QProgressBar> progressBar_;
};

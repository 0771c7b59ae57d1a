/*
 * Shows the pesticide reference list read from a data set in a read-only table, and exports it to
 * an Excel workbook. ShowList reopens the data set with the list's SQL and gives the table a fresh
 * model over it. Export copies every row of the open data set into plain values and hands them,
 * with the field names, to the export runner and its progress bar.
 */
#include "gui/report/TPesticideListPage.h"

#include "core/data/SqlTexts.h"
#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"
#include "gui/app/TDataSetModel.h"
#include "gui/report/uExportUI.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TPesticideListPage::TPesticideListPage(TDataSet* list, QWidget* parent)
    : TPage(QStringLiteral("tsPesticideList"), QStringLiteral("Pesticide list"),
            QStringLiteral("Pesticide reference list"), parent),
      list_(list) {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 0, 6, 0);
  auto* exportButton = new QPushButton(QStringLiteral("Export To Excel"), this);
  exportButton->setObjectName(QStringLiteral("btnExportToExcelPesticideList"));
  bar->addStretch();
  bar->addWidget(exportButton);
  PageLayout()->addLayout(bar);
  cxgrdPesticideList = new QTableView(this);
  cxgrdPesticideList->setObjectName(QStringLiteral("cxgrdPesticideList"));
  cxgrdPesticideList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxgrdPesticideList->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxgrdPesticideList->verticalHeader()->hide();
  cxgrdPesticideList->horizontalHeader()->setStretchLastSection(true);
  PageLayout()->addWidget(cxgrdPesticideList, 1);
  connect(exportButton, &QPushButton::clicked, this, &TPesticideListPage::Export);
}

bool TPesticideListPage::ShowList() {
  try {
    // Closed before the SQL is set, so every showing queries the database again instead of keeping
    // the rows of an earlier one.
    list_->Close();
    list_->SetSQL(QLatin1String(Sql::PesticideList));
    list_->Open();
  } catch (const EZelvanError& e) {
    ShowError(QStringLiteral("The pesticide reference list cannot be read.\n%1").arg(e.Message()));
    return false;
  }
  // One column per result column, rebuilt on every showing.
  QAbstractItemModel* old = cxgrdPesticideList->model();
  cxgrdPesticideList->setModel(new TDataSetModel(list_, {}, cxgrdPesticideList));
  // The old model is freed only after the view has its new one, so the view never refers to a
  // deleted model; on the first showing old is null and the delete does nothing.
  delete old;
  cxgrdPesticideList->resizeColumnsToContents();
  return true;
}

void TPesticideListPage::Export() {
  // Without an open data set there is nothing to export, so no file dialog is shown.
  if (!list_->Active()) return;
  const QString path = ChooseExportFile(this, lastExport_);
  if (path.isEmpty()) return;
  // Remembered so the next export dialog starts from the file last chosen.
  lastExport_ = path;
  // The rows are copied out in full before the export starts, so the export works on values and
  // not on the data set.
  std::vector<QVariantList> rows;
  rows.reserve(list_->RecordCount());
  for (int r = 0; r < list_->RecordCount(); ++r) {
    QVariantList row;
    for (int c = 0; c < list_->FieldCount(); ++c)
      row << list_->RowValue(r, c);
    rows.push_back(row);
  }
  const QStringList columns = list_->FieldNames();
  RunExport(progressBar_, [&](TProgress* p) { return ExportTableToExcel(columns, rows, path, p); });
}

void TPesticideListPage::SetProgressBar(QProgressBar* bar) {
  progressBar_ = bar;
}

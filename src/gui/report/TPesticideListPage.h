#pragma once

#include "gui/app/TPage.h"

#include <QPointer>

class QProgressBar;
class QTableView;
class TDataSet;

// Every pesticide of the pesticide database (id, name, CAS number), read
// only, with its export to a workbook.
class TPesticideListPage : public TPage {
  Q_OBJECT
 public:
  TPesticideListPage(TDataSet* list, QWidget* parent = nullptr);
  // Reads the list afresh; false (with a message) when the pesticide
  // database cannot give it.
  bool ShowList();
  void SetProgressBar(QProgressBar* bar);

 private:
  void Export();
  TDataSet* list_;
  QTableView* cxgrdPesticideList;
  QString lastExport_;
  QPointer<QProgressBar> progressBar_;
};

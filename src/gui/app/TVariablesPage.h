#pragma once

#include "gui/app/TPage.h"

class QTableView;
class Tdm;

// The variable definitions of the main database in a grid with a navigator;
// its query is open only while the page is shown.
class TVariablesPage : public TPage {
  Q_OBJECT
 public:
  TVariablesPage(Tdm& data, QWidget* parent = nullptr);
  void PageEnter() override;
  void PageExit() override;

 private:
  Tdm& data_;
  QTableView* dbgVariables;
};

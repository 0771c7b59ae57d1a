#pragma once

#include "gui/app/TPage.h"

// Every pesticide of the pesticide database, with its export to a workbook.
class TPesticideListPage : public TPage {
  Q_OBJECT
 public:
  explicit TPesticideListPage(QWidget* parent = nullptr);
};

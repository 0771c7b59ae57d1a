#pragma once

#include "gui/app/TPage.h"

// Three PRAs side by side, each with its own items and results.
class TComparePage : public TPage {
  Q_OBJECT
 public:
  explicit TComparePage(QWidget* parent = nullptr);
};

#pragma once

#include "gui/app/TPage.h"

// The outcome of one assessment of the Home PRA: its messages, its results
// and every value that went into it.
class TResultsPage : public TPage {
  Q_OBJECT
 public:
  explicit TResultsPage(QWidget* parent = nullptr);
  // Fills the page for an area (a TTopicType of the six areas).
  void ShowResults(int area);
};

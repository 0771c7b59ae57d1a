#pragma once

#include <QWidget>

// The Home page's "Application Scenario Batch" tab: many application cases
// from a spreadsheet or a monitoring database, run through all six models.
class TBatchPage : public QWidget {
  Q_OBJECT
 public:
  explicit TBatchPage(QWidget* parent = nullptr);
};

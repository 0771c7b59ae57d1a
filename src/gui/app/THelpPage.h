#pragma once

#include "gui/app/TPage.h"

class QTextBrowser;

// The Help page: the user guide shipped with the program, opened at the
// section of a page.
class THelpPage : public TPage {
  Q_OBJECT
 public:
  explicit THelpPage(QWidget* parent = nullptr);

  // Scrolls the guide to the section of the page with this object name
  // (tsHome, tsAquatic, tsResults, ...); the top for a page it does not know.
  void ShowSectionOf(const QString& pageName);
  // The guide's anchor for a page's object name; "top" when it has none.
  static QString SectionOf(const QString& pageName);

 private:
  QTextBrowser* tbGuide;
};

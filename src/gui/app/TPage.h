#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A page of the main window's page stack: a coloured header over the page's
// own body. The window tells a page when it is entered and left; the page
// reaches the window only through its own signals.
class TPage : public QWidget {
  Q_OBJECT
 public:
  // `name` is the page's object name (tsHome, tsAquatic, ...), which also
  // chooses its header colour; `caption` its short title.
  TPage(const QString& name, const QString& caption, const QString& header, QWidget* parent = nullptr);

  QLabel* Header() const { return header_; }
  void SetHeaderText(const QString& text);
  // Gives the header the page's colour, with a text colour that stays readable.
  void ColourHeader();

  // Called by the window when the page becomes the visible one, and when it
  // stops being it.
  virtual void PageEnter() {}
  virtual void PageExit() {}

  // For a page whose contents are still to come: one line saying what will be there.
  void AddPendingLine(const QString& text);

 protected:
  QVBoxLayout* PageLayout() const { return layout_; }

 private:
  QVBoxLayout* layout_;
  QLabel* header_;
};

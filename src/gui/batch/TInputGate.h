#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

// While the batch page reads, checks or exports on the window's thread, the
// window repaints and one widget (the page's button, to cancel) takes
// clicks; every other input waits, so nothing that work reads (databases,
// choices, the grid) changes under it.
class TInputGate : public QObject {
 public:
  explicit TInputGate(QWidget* open);
  ~TInputGate() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> open_;
};

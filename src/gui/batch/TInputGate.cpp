/*
 * Application-wide, from the gate's construction to its destruction, swallows mouse, key, wheel,
 * shortcut and close events unless they go to the open widget or one of its descendants; other
 * events such as paints pass.
 */
#include "gui/batch/TInputGate.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

TInputGate::TInputGate(QWidget* open) : open_(open) {
  qApp->installEventFilter(this);
}

TInputGate::~TInputGate() {
  qApp->removeEventFilter(this);
}

bool TInputGate::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::Wheel:
  case QEvent::Close:
  case QEvent::Shortcut:
  case QEvent::ShortcutOverride: {
    auto* w = qobject_cast<QWidget*>(watched);
    // Once the open widget is destroyed the pointer is null, and every such event is blocked.
    return !(open_ && w && (w == open_ || open_->isAncestorOf(w)));
  }
  default:
    return false;
  }
}

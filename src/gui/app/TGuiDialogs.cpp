/*
 * Implements the core's dialog interface with a modal QMessageBox parented to the active window.
 * The dialog kind picks the icon. The mb* flags in buttons are turned one by one into Qt standard
 * buttons, and the button clicked is mapped back to an mb* value.
 */
#include "gui/app/TGuiDialogs.h"

#include "gui/app/TLanguage.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Anything that is not Yes, No, Cancel or Retry, mbOK included, becomes Ok.
QMessageBox::StandardButton ToQt(int button) {
  switch (button) {
  case mbYes:
    return QMessageBox::Yes;
  case mbNo:
    return QMessageBox::No;
  case mbCancel:
    return QMessageBox::Cancel;
  case mbRetry:
    return QMessageBox::Retry;
  default:
    return QMessageBox::Ok;
  }
}

} // namespace

int TGuiDialogs::Show(TDialogKind kind, const QString& text, int buttons, int defaultButton) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QStringLiteral("Zelvan"));
  // The texts use "\n\r" as their line break; a message box wants "\n".
  QString shown = text;
  shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.setText(shown);
  switch (kind) {
  case TDialogKind::Information:
    box.setIcon(QMessageBox::Information);
    break;
  case TDialogKind::Warning:
    box.setIcon(QMessageBox::Warning);
    break;
  case TDialogKind::Error:
    box.setIcon(QMessageBox::Critical);
    break;
  case TDialogKind::Confirmation:
    box.setIcon(QMessageBox::Question);
    break;
  }
  QMessageBox::StandardButtons qtButtons;
  // buttons is a bit set, and each of the five flags present adds its Qt button, so mbYes|mbNo
  // gives a Yes/No box.
  for (int b : {mbOK, mbYes, mbNo, mbCancel, mbRetry})
    if (buttons & b) qtButtons |= ToQt(b);
  box.setStandardButtons(qtButtons);
  box.setDefaultButton(ToQt(defaultButton));
  switch (box.exec()) {
  case QMessageBox::Yes:
    return mbYes;
  case QMessageBox::No:
    return mbNo;
  case QMessageBox::Cancel:
    return mbCancel;
  case QMessageBox::Retry:
    return mbRetry;
  default:
    // Any other result, Ok among them, answers mbOK only when OK was offered; otherwise the
    // caller's default button comes back.
    return (buttons & mbOK) ? mbOK : defaultButton;
  }
}

/*
 * Sends every message and question of the program through one installed TDialogs object, which
 * writes to stderr unless SetDialogs puts another in place; each helper below fixes the kind and
 * buttons and returns what Show returns.
 */
#include "core/data/TDialogs.h"

#include <cstdio>

namespace {

TStderrDialogs DefaultDialogs;
TDialogs* Installed = &DefaultDialogs;

const char* KindName(TDialogKind kind) {
  switch (kind) {
  case TDialogKind::Information:
    return "Information";
  case TDialogKind::Warning:
    return "Warning";
  case TDialogKind::Error:
    return "Error";
  case TDialogKind::Confirmation:
    return "Confirmation";
  }
  return "Message";
}

} // namespace

int TStderrDialogs::Show(TDialogKind kind, const QString& text, int /*buttons*/, int defaultButton) {
  QString flat = text;
  // Line breaks written as "\n\r" or "\r\n" become spaces, so each message prints as one stderr
  // line; a lone "\n" stays.
  flat.replace(QStringLiteral("\n\r"), QStringLiteral(" ")).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  std::fprintf(stderr, "%s: %s\n", KindName(kind), qPrintable(flat));
  return defaultButton;
}

TDialogs& Dialogs() {
  return *Installed;
}

void SetDialogs(TDialogs* dialogs) {
  // Null puts the stderr writer back, so Dialogs always has an object to return.
  Installed = dialogs ? dialogs : &DefaultDialogs;
}

void ShowInformation(const QString& text) {
  Dialogs().Show(TDialogKind::Information, text, mbOK, mbOK);
}
void ShowWarning(const QString& text) {
  Dialogs().Show(TDialogKind::Warning, text, mbOK, mbOK);
}
void ShowError(const QString& text) {
  Dialogs().Show(TDialogKind::Error, text, mbOK, mbOK);
}
int AskConfirmation(const QString& text, int buttons, int defaultButton) {
  return Dialogs().Show(TDialogKind::Confirmation, text, buttons, defaultButton);
}

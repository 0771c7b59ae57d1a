/*
 * Routes every message through one TDialogs chosen per call: a thread-local override if set, else
 * the installed one, else the stderr default. TMessageBatch puts a collecting layer in front while
 * it lives and shows the held messages as one on destruction. Confirmations pass straight through
 * that layer.
 */
#include "core/base/TDialogs.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

TStderrDialogs DefaultDialogs;
TDialogs* Installed = &DefaultDialogs;
// Thread-local, so a TThreadDialogs scope on a worker thread redirects only that thread.
thread_local TDialogs* ThreadDialogs = nullptr;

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
  // Reached only for a value outside the four enumerators.
  return "Message";
}

} // namespace

int TStderrDialogs::Show(TDialogKind kind, const QString& text, int /*buttons*/, int defaultButton) {
  QString flat = text;
  // Both line-break pairs become spaces, so a batch summary (joined with "\n\r") prints as one
  // stderr line.
  flat.replace(QStringLiteral("\n\r"), QStringLiteral(" ")).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  std::fprintf(stderr, "%s: %s\n", KindName(kind), qPrintable(flat));
  // Returning the default button makes every confirmation take its default answer without asking.
  return defaultButton;
}

namespace {

// Collects what the batch holds back, and passes confirmations on.
class TCollectingDialogs : public TDialogs {
 public:
  explicit TCollectingDialogs(TDialogs& next) : Next(next) {}
  int Show(TDialogKind kind, const QString& text, int buttons, int defaultButton) override {
    if (kind == TDialogKind::Confirmation) return Next.Show(kind, text, buttons, defaultButton);
    Texts << text;
    // The enum order Information < Warning < Error keeps Kind at the most severe message held.
    if (static_cast<int>(kind) > static_cast<int>(Kind)) Kind = kind;
    return defaultButton;
  }
  TDialogs& Next;
  QStringList Texts;
  TDialogKind Kind = TDialogKind::Information;
};

TCollectingDialogs* ActiveBatch = nullptr;

} // namespace

TMessageBatch::TMessageBatch() {
  // A nested batch owns nothing, so its destructor returns early and its messages stay in the
  // outer batch.
  if (ActiveBatch) return; // joins the outer batch
  owner_ = true;
  ActiveBatch = new TCollectingDialogs(Dialogs());
  SetDialogs(ActiveBatch);
}

TMessageBatch::~TMessageBatch() {
  if (!owner_) return;
  TCollectingDialogs* batch = ActiveBatch;
  ActiveBatch = nullptr;
  // The previous dialogs are restored before the summary is shown, so the summary does not go back
  // into this collector; a default Next is passed as nullptr, which SetDialogs maps back to the
  // default.
  if (Installed == batch) SetDialogs(&batch->Next == &DefaultDialogs ? nullptr : &batch->Next);
  const QStringList& texts = batch->Texts;
  if (texts.size() == 1) {
    Dialogs().Show(batch->Kind, texts.first(), mbOK, mbOK);
  } else if (texts.size() > 1) {
    QString summary = QStringLiteral("%1 messages:").arg(texts.size());
    // E.g. 30 texts give "30 messages:", the first 25 texts, then "... and 5 more.".
    for (int i = 0; i < std::min<int>(texts.size(), ListedAtMost); ++i)
      summary += QStringLiteral("\n\r") + texts[i];
    if (texts.size() > ListedAtMost) summary += QStringLiteral("\n\r... and %1 more.").arg(texts.size() - ListedAtMost);
    Dialogs().Show(batch->Kind, summary, mbOK, mbOK);
  }
  delete batch;
}

TDialogs& Dialogs() {
  return ThreadDialogs ? *ThreadDialogs : *Installed;
}

// Saves the enclosing scope's dialogs, which the destructor puts back, so scopes nest.
TThreadDialogs::TThreadDialogs(TDialogs& dialogs) : outer_(ThreadDialogs) {
  ThreadDialogs = &dialogs;
}

TThreadDialogs::~TThreadDialogs() {
  ThreadDialogs = outer_;
}

void SetDialogs(TDialogs* dialogs) {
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

int TKeepingDialogs::Show(TDialogKind kind, const QString& text, int /*buttons*/, int defaultButton) {
  // Confirmations are answered with the default and not kept.
  if (kind != TDialogKind::Confirmation) Messages.push_back({kind, text});
  return defaultButton;
}

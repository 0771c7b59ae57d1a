#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

// The four kinds of modal message the system shows. The core never draws a
// window: it talks to whichever TDialogs is installed (message boxes in the
// GUI, stderr in the command-line tool, a script in the tests).
enum class TDialogKind { Information, Warning, Error, Confirmation };

enum TDialogButton : int { mbOK = 1, mbYes = 2, mbNo = 4, mbCancel = 8, mbRetry = 16 };

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // Shows the text and returns the button chosen (one of `buttons`).
  virtual int Show(TDialogKind kind, const QString& text, int buttons, int defaultButton) = 0;
};

// While it lives, the messages of the calling thread go to `dialogs` (not
// owned) instead of the installed ones: a worker thread must never reach
// the window's dialogs. Scopes nest.
class TThreadDialogs {
 public:
  explicit TThreadDialogs(TDialogs& dialogs);
  ~TThreadDialogs();
  TThreadDialogs(const TThreadDialogs&) = delete;
  TThreadDialogs& operator=(const TThreadDialogs&) = delete;

 private:
  TDialogs* outer_;
};

// A message kept to be shown later, by the thread that shows messages.
struct TKeptMessage {
  TDialogKind Kind;
  QString Text;
};

// Keeps the information, warnings and errors shown through it instead of
// showing them; a confirmation takes its default answer. For work on a
// thread of its own, with a TThreadDialogs.
class TKeepingDialogs : public TDialogs {
 public:
  int Show(TDialogKind kind, const QString& text, int buttons, int defaultButton) override;
  std::vector<TKeptMessage> Messages;
};

// Writes every message to stderr and takes the default answer.
class TStderrDialogs : public TDialogs {
 public:
  int Show(TDialogKind kind, const QString& text, int buttons, int defaultButton) override;
};

// The installed dialogs; a TStderrDialogs until SetDialogs is called. Not owned.
// On a thread inside a TThreadDialogs scope, that scope's dialogs instead.
TDialogs& Dialogs();
void SetDialogs(TDialogs* dialogs); // nullptr restores the stderr dialogs

void ShowInformation(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
// Returns the button chosen.
int AskConfirmation(const QString& text, int buttons, int defaultButton);

// While it lives, the information, warning and error messages of one
// operation are collected instead of shown; when it ends they are shown as
// one message that lists them (with their count), of the kind of the most
// severe. Confirmations still ask at once. A batch inside another joins it.
class TMessageBatch {
 public:
  TMessageBatch();
  ~TMessageBatch();
  TMessageBatch(const TMessageBatch&) = delete;
  TMessageBatch& operator=(const TMessageBatch&) = delete;

  // How many messages one summary lists before "... and N more.".
  static constexpr int ListedAtMost = 25;

 private:
  bool owner_ = false;
};

// An error raised by the system itself with one of its fixed texts.
class EZelvanError : public std::runtime_error {
 public:
  explicit EZelvanError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

 private:
  QString message_;
};

// A failure of the database engine (connection, statement, edit of a row).
class EDatabaseError : public EZelvanError {
 public:
  using EZelvanError::EZelvanError;
};

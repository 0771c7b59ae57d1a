/*
 * Starts the application: the splash shows while the main window's constructor runs start-up, and
 * then the event loop runs until the window closes.
 */
#include "core/data/Tdm.h"
#include "gui/app/TGuiDialogs.h"
#include "gui/app/TZelvanApplication.h"
#include "gui/app/TfrmMain.h"
#include "gui/app/TfrmSplash.h"

#include <QTimer>

int main(int argc, char* argv[]) {
  TZelvanApplication app(argc, argv);
  TZelvanApplication::setApplicationName(QStringLiteral("Zelvan3"));
  TGuiDialogs dialogs;
  SetDialogs(&dialogs);
  int code = 0;
  {
    auto* splash = new TfrmSplash;
    splash->show();
    splash->repaint();
    Tdm data;
    TfrmMain window(data, splash);
    // The splash is needed only during construction.
    delete splash;
    // A second running instance ends here without showing the window.
    if (window.TerminateRequested()) {
      SetDialogs(nullptr);
      return 0;
    }
    window.show();
    code = TZelvanApplication::exec();
  }
  SetDialogs(nullptr);
  return code;
}

#pragma once

#include <QRect>
#include <functional>

class QSettings;

#include <QString>

class QWidget;

// The user's settings, one field per key of section [Properties] in
// "zelvan.ini". Every operation opens the file afresh; a missing file or key,
// or a value of the wrong type, gives the default; a file that cannot be
// written is left as it was, silently.
class TPropertiesGUI {
 public:
  TPropertiesGUI() = default;

  int vert = 0;
  int hor = 0;
  int fontsize = 0;
  QString fontname;
  bool enabletaskbaranimations = false;
  bool savefilesperiodically = false;
  bool MinimizeOnCloseButton = false;
  bool showtime = false;
  bool showdate = false;
  QString Language;
  int Actioncount = 0;
  bool KeepInForeground = false;
  int Pos_LeftPanelWidth = 0;
  bool LoadInputDatabase = false;
  bool UseApplicationScenarioBatchFile = false;
  bool CompareMarkDifferences = false; // the Compare page marks values that differ between columns
  bool CompareOnlyDifferences = false; // ... and shows only those
  int ApplicationScenarioBatchFileType = 0;
  QString DatabaseNameZELVAN;
  QString DatabaseNameAI;
  QString DatabaseNameTavex_ASB;
  QString ExcelName_ASB;
  QString BatchChoices; // the batch page's step-3 ids, "ap,aq,te,be,nt,gw,di"; empty: never chosen
  int LastPRAId = 0;    // the saved PRA on the Home page at the last close (0: none)
  QString LastPage;     // object name of the page shown at the last close

  // Remembers the program folder (with a trailing separator) and loads the settings.
  void SetProgramFolder(const QString& folder);
  const QString& ProgramFolder() const { return programFolder_; }
  // The program folder when it holds a "zelvan.ini", else the per-user folder
  // "Zelvan" (with a trailing separator).
  QString GetSettingsFolder() const;
  QString SettingsFile() const;

  void LoadSettings();
  // Writes the file whole or not at all; false (with a line on stderr) when
  // it could not be written, the old file then unchanged.
  bool SaveSettings() const;

  struct TWindowPosition {
    int Left, Top, Width, Height;
    QString State; // "wsNormal", "wsMinimized", "wsMaximized" or whatever the file holds
  };
  TWindowPosition ReadWindowPosition() const;
  // The stored placement, held within the screen the window is on.
  void ApplyWindowPosition(QWidget& window) const;
  // The bounds when the window is in its normal state, and the state: the
  // window's own, or `state` ("wsNormal", "wsMaximized") when given (the
  // state before minimising, for instance).
  bool SaveWindowPosition(const QWidget& window, const QString& state = QString()) const;
  // `bounds` moved and shrunk, as little as needed, to lie within the
  // available area of the window's screen (never below its minimum size).
  static QRect FitToScreen(const QWidget& window, const QRect& bounds);

 private:
  void WriteAll(QSettings& settings) const;
  // Applies `write` to a scratch copy of the settings file, then replaces the
  // file with it whole.
  bool UpdateSettingsFile(const std::function<void(QSettings&)>& write) const;

  QString programFolder_;
};

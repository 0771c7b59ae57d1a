/*
 * Keeps the program's user settings in an INI file, under a Properties group. The file sits beside
 * the program if one exists there, otherwise in the user's configuration folder. LoadSettings
 * fills every field, with defaults for missing keys. SaveSettings and SaveWindowPosition both go
 * through UpdateSettingsFile, which composes the new file in a temporary copy and writes it back
 * whole only when that copy came out complete. SetProgramFolder must run first, since the folder
 * decides which file is read. Window bounds are read from the file on demand rather than kept in
 * fields, and are fitted to the screen before they are applied.
 */
#include "gui/app/TPropertiesGUI.h"

#include "core/report/uSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>

namespace {

const QString SettingsFileName = QStringLiteral("zelvan.ini");
// The slash makes QSettings file every key under the [Properties] group.
const QString Section = QStringLiteral("Properties/");

QString WithSeparator(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Either owns a QSettings on a file or wraps one the caller passes in. Every value is stored as
// text.
class TIni {
 public:
  // own_ is declared before settings_, so it is built first and the reference binds to a live
  // object. Under the other constructor own_ is default-built and never used.
  explicit TIni(const QString& file) : own_(file, QSettings::IniFormat), settings_(own_) {}
  explicit TIni(QSettings& settings) : settings_(settings) {}

  int ReadInteger(const QString& key, int def) {
    bool ok = false;
    // The text is trimmed and then parsed: " 12 " gives 12, while "12px", an empty value or a
    // missing key gives def.
    const int v = settings_.value(Section + key).toString().trimmed().toInt(&ok);
    return ok ? v : def;
  }
  // Any nonzero integer reads as true.
  bool ReadBool(const QString& key, bool def) { return ReadInteger(key, def ? 1 : 0) != 0; }
  QString ReadString(const QString& key, const QString& def) {
    const QVariant v = settings_.value(Section + key);
    if (!v.isValid()) return def;
    // An unquoted text with commas comes back as a list; give it back whole.
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
  }
  // Numbers are written as decimal text, the same form ReadInteger parses.
  void WriteInteger(const QString& key, int v) { settings_.setValue(Section + key, QString::number(v)); }
  void WriteBool(const QString& key, bool v) { WriteInteger(key, v ? 1 : 0); }
  void WriteString(const QString& key, const QString& v) { settings_.setValue(Section + key, v); }

 private:
  QSettings own_;
  QSettings& settings_;
};

// Minimised is tested first, so a window that is both minimised and maximised reports wsMinimized.
const char* StateName(const QWidget& w) {
  if (w.isMinimized()) return "wsMinimized";
  if (w.isMaximized()) return "wsMaximized";
  return "wsNormal";
}

} // namespace

void TPropertiesGUI::SetProgramFolder(const QString& folder) {
  // Reloads at once, so the fields match the file of the new folder.
  programFolder_ = WithSeparator(folder);
  LoadSettings();
}

QString TPropertiesGUI::GetSettingsFolder() const {
  // A settings file already in the program folder wins. Otherwise the file goes in a Zelvan
  // subfolder of the user config location, or under the program folder when Qt reports no such
  // location.
  if (QFileInfo::exists(programFolder_ + SettingsFileName)) return programFolder_;
  const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (userFolder.isEmpty()) return programFolder_ + QStringLiteral("Zelvan/");
  return WithSeparator(userFolder) + QStringLiteral("Zelvan/");
}

QString TPropertiesGUI::SettingsFile() const {
  return GetSettingsFolder() + SettingsFileName;
}

// A missing or unreadable file leaves every field at its default. The window position keys are not
// read here.
void TPropertiesGUI::LoadSettings() {
  TIni ini(SettingsFile());
  vert = ini.ReadInteger(QStringLiteral("vert"), 200);
  hor = ini.ReadInteger(QStringLiteral("hor"), 209);
  fontsize = ini.ReadInteger(QStringLiteral("fontsize"), 9);
  fontname = ini.ReadString(QStringLiteral("fontname"), QStringLiteral("Tahoma"));
  enabletaskbaranimations = ini.ReadBool(QStringLiteral("enabletaskbaranimations"), true);
  savefilesperiodically = ini.ReadBool(QStringLiteral("savefilesperiodically"), true);
  MinimizeOnCloseButton = ini.ReadBool(QStringLiteral("MinimizeOnCloseButton"), false);
  showtime = ini.ReadBool(QStringLiteral("showtime"), true);
  showdate = ini.ReadBool(QStringLiteral("showdate"), true);
  Language = ini.ReadString(QStringLiteral("Language"), QStringLiteral("english"));
  Actioncount = ini.ReadInteger(QStringLiteral("Actioncount"), 0);
  KeepInForeground = ini.ReadBool(QStringLiteral("KeepInForeground"), true);
  Pos_LeftPanelWidth = ini.ReadInteger(QStringLiteral("Pos_LeftPanelWidth"), 100);
  LoadInputDatabase = ini.ReadBool(QStringLiteral("LoadInputDatabase"), true);
  UseApplicationScenarioBatchFile = ini.ReadBool(QStringLiteral("UseApplicationScenarioBatchFile"), true);
  CompareMarkDifferences = ini.ReadBool(QStringLiteral("CompareMarkDifferences"), false);
  CompareOnlyDifferences = ini.ReadBool(QStringLiteral("CompareOnlyDifferences"), false);
  ApplicationScenarioBatchFileType = ini.ReadInteger(QStringLiteral("ApplicationScenarioBatchFileType"), -1);
  DatabaseNameZELVAN = ini.ReadString(QStringLiteral("DatabaseNameZELVAN"), QString());
  DatabaseNameAI = ini.ReadString(QStringLiteral("DatabaseNameAI"), QString());
  DatabaseNameTavex_ASB = ini.ReadString(QStringLiteral("DatabaseNameTavex_ASB"), QString());
  ExcelName_ASB = ini.ReadString(QStringLiteral("ExcelName_ASB"), QString());
  BatchChoices = ini.ReadString(QStringLiteral("BatchChoices"), QString());
  LastPRAId = ini.ReadInteger(QStringLiteral("LastPRAId"), 0);
  LastPage = ini.ReadString(QStringLiteral("LastPage"), QString());
}

bool TPropertiesGUI::UpdateSettingsFile(const std::function<void(QSettings&)>& write) const {
  // QSettings writes its file buffered and reports no full disk: compose the
  // file in a scratch copy, then replace the real one whole.
  QTemporaryDir scratch;
  const QString work = scratch.filePath(SettingsFileName);
  const QString target = SettingsFile();
  // The existing file is copied first so that keys the callback does not write survive. If that
  // copy fails, nothing is written. With no existing file, the scratch copy starts empty.
  if (QFileInfo::exists(target) && !QFile::copy(target, work)) {
    qWarning("Cannot save the settings: %s cannot be read.", qPrintable(target));
    return false;
  }
  // Starts as a failure, so a scratch directory that could not be made counts as one.
  QSettings::Status status = QSettings::AccessError;
  if (scratch.isValid()) {
    QSettings settings(work, QSettings::IniFormat);
    write(settings);
    settings.sync();
    status = settings.status();
  }
  QFile composed(work);
  // The composed file is read back; an unreadable file gives empty data, which fails the check
  // below.
  const QByteArray data = composed.open(QIODevice::ReadOnly) ? composed.readAll() : QByteArray();
  QString error = QStringLiteral("no room for a scratch copy");
  // The write needs a clean sync and a [Properties] group in the composed bytes, so empty or
  // cut-off output never replaces the real file. mkpath creates the folder the first time the file
  // goes to the user location.
  if (status == QSettings::NoError && data.contains("[Properties]")) {
    QDir().mkpath(GetSettingsFolder());
    if (WriteWholeFile(target, data, &error)) return true;
  }
  // error is the text above when the scratch step failed; otherwise it is whatever WriteWholeFile
  // reported.
  qWarning("Cannot save the settings to %s: %s", qPrintable(target), qPrintable(error));
  return false;
}

bool TPropertiesGUI::SaveSettings() const {
  // Writes every field over the copy, leaving the window position keys already in the file
  // untouched.
  return UpdateSettingsFile([this](QSettings& settings) { WriteAll(settings); });
}

void TPropertiesGUI::WriteAll(QSettings& settings) const {
  // The keys and their order match LoadSettings, so every saved field reads back under the same
  // name.
  TIni ini(settings);
  ini.WriteInteger(QStringLiteral("vert"), vert);
  ini.WriteInteger(QStringLiteral("hor"), hor);
  ini.WriteInteger(QStringLiteral("fontsize"), fontsize);
  ini.WriteString(QStringLiteral("fontname"), fontname);
  ini.WriteBool(QStringLiteral("enabletaskbaranimations"), enabletaskbaranimations);
  ini.WriteBool(QStringLiteral("savefilesperiodically"), savefilesperiodically);
  ini.WriteBool(QStringLiteral("MinimizeOnCloseButton"), MinimizeOnCloseButton);
  ini.WriteBool(QStringLiteral("showtime"), showtime);
  ini.WriteBool(QStringLiteral("showdate"), showdate);
  ini.WriteString(QStringLiteral("Language"), Language);
  ini.WriteInteger(QStringLiteral("Actioncount"), Actioncount);
  ini.WriteBool(QStringLiteral("KeepInForeground"), KeepInForeground);
  ini.WriteInteger(QStringLiteral("Pos_LeftPanelWidth"), Pos_LeftPanelWidth);
  ini.WriteBool(QStringLiteral("LoadInputDatabase"), LoadInputDatabase);
  ini.WriteBool(QStringLiteral("UseApplicationScenarioBatchFile"), UseApplicationScenarioBatchFile);
  ini.WriteBool(QStringLiteral("CompareMarkDifferences"), CompareMarkDifferences);
  ini.WriteBool(QStringLiteral("CompareOnlyDifferences"), CompareOnlyDifferences);
  ini.WriteInteger(QStringLiteral("ApplicationScenarioBatchFileType"), ApplicationScenarioBatchFileType);
  ini.WriteString(QStringLiteral("DatabaseNameZELVAN"), DatabaseNameZELVAN);
  ini.WriteString(QStringLiteral("DatabaseNameAI"), DatabaseNameAI);
  ini.WriteString(QStringLiteral("DatabaseNameTavex_ASB"), DatabaseNameTavex_ASB);
  ini.WriteString(QStringLiteral("ExcelName_ASB"), ExcelName_ASB);
  ini.WriteString(QStringLiteral("BatchChoices"), BatchChoices);
  ini.WriteInteger(QStringLiteral("LastPRAId"), LastPRAId);
  ini.WriteString(QStringLiteral("LastPage"), LastPage);
}

// Read fresh from the file on each call. With no stored values the window is 680 by 480 at
// 195,140, in the normal state.
TPropertiesGUI::TWindowPosition TPropertiesGUI::ReadWindowPosition() const {
  TIni ini(SettingsFile());
  return {ini.ReadInteger(QStringLiteral("Pos_WindowLeft"), 195), ini.ReadInteger(QStringLiteral("Pos_WindowTop"), 140),
          ini.ReadInteger(QStringLiteral("Pos_WindowWidth"), 680),
          ini.ReadInteger(QStringLiteral("Pos_WindowHeight"), 480),
          ini.ReadString(QStringLiteral("Pos_WindowState"), QStringLiteral("wsNormal"))};
}

// The size is capped at the screen's available area and then raised to the window's minimum size.
// The position is then clamped so the rectangle stays on that area. Example: an area of 0,0
// 1920x1040 and bounds of 1800,100 680x480 give a left of 1919-680+1 = 1240, while the top of 100
// already lies in 0..560. The max() keeps the clamp's upper limit from falling below its lower one
// when the minimum size is larger than the area.
QRect TPropertiesGUI::FitToScreen(const QWidget& window, const QRect& bounds) {
  const QScreen* screen = window.screen();
  // A window with no screen gets its bounds unchanged.
  if (!screen) return bounds;
  const QRect area = screen->availableGeometry();
  QRect r(bounds.topLeft(), bounds.size().boundedTo(area.size()).expandedTo(window.minimumSize()));
  r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width() + 1)));
  r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height() + 1)));
  return r;
}

void TPropertiesGUI::ApplyWindowPosition(QWidget& window) const {
  const TWindowPosition pos = ReadWindowPosition();
  const bool normal = pos.State == QLatin1String("wsNormal");
  const bool minimized = pos.State == QLatin1String("wsMinimized");
  const bool maximized = pos.State == QLatin1String("wsMaximized");
  // An unknown state string applies nothing, and the window keeps its geometry.
  if (!normal && !minimized && !maximized) return;
  // showNormal can show a hidden window, so its visibility is saved here and restored at the end.
  const bool visible = window.isVisible();
  // Back to the normal state first, so the stored bounds are the ones the
  // window returns to from a maximised or minimised state.
  if (window.isMinimized() || window.isMaximized()) window.showNormal();
  // The geometry is set while the window is in the normal state. The state is set afterwards, so
  // the window returns to these bounds when it leaves that state.
  window.setGeometry(FitToScreen(window, QRect(pos.Left, pos.Top, pos.Width, pos.Height)));
  if (minimized) window.setWindowState(Qt::WindowMinimized);
  if (maximized) window.setWindowState(Qt::WindowMaximized);
  window.setVisible(visible);
}

// The callback runs inside UpdateSettingsFile before that call returns, so capturing by reference
// is enough. Bounds are written only in the normal state, so a maximised or minimised geometry
// never replaces the stored normal bounds. An empty state saves the window's current state.
bool TPropertiesGUI::SaveWindowPosition(const QWidget& window, const QString& state) const {
  return UpdateSettingsFile([&](QSettings& settings) {
    TIni ini(settings);
    if (!window.isMinimized() && !window.isMaximized()) {
      const QRect r = window.geometry();
      ini.WriteInteger(QStringLiteral("Pos_WindowLeft"), r.left());
      ini.WriteInteger(QStringLiteral("Pos_WindowTop"), r.top());
      ini.WriteInteger(QStringLiteral("Pos_WindowWidth"), r.width());
      ini.WriteInteger(QStringLiteral("Pos_WindowHeight"), r.height());
    }
    ini.WriteString(QStringLiteral("Pos_WindowState"), state.isEmpty() ? QLatin1String(StateName(window)) : state);
  });
}

/*
 * Carries out the start sequence that needs no window and answers the window's questions about
 * what to open at start. Run fills, in order, the lock, the settings object and the manager. The
 * query methods and OpenDatabase read and write the settings through properties_ and connect
 * through manager_, so they rely on Run having been called first. Reference databases are looked
 * up in a fixed list of folders, and they are copied only on a first start of the instance that
 * holds the lock.
 */
#include "gui/app/TStartup.h"

#include "core/base/TDialogs.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"
#include "gui/app/TLanguage.h"
#include "gui/app/TPropertiesGUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// The single-instance lock, named after the application title in the
// runtime folder; nullptr when another instance holds it.
std::unique_ptr<QLockFile> AcquireSingleInstanceLock() {
  // The runtime location can be empty on some platforms; the temporary folder then holds the lock
  // instead.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  QDir().mkpath(folder);
  // The lock file is "<folder>/Zelvan3.lock", so every instance looks for the same file whatever
  // its program folder.
  auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + APPLICATION_TITLE + QStringLiteral(".lock"));
  // A lock left by a crashed instance is taken over; a live one is not.
  lock->setStaleLockTime(0);
  // The attempt waits up to 100 ms. A null result is what SecondInstance() later reports as true.
  if (!lock->tryLock(100)) return nullptr;
  return lock;
}

} // namespace

TStartup::TStartup(Tdm& data) : data_(data) {}

TStartup::~TStartup() = default;

QString TStartup::SingleInstanceMessage() {
  return QStringLiteral("You can only have one instance of ") + APPLICATION_TITLE +
         QStringLiteral(" running at one time.");
}

// Any kind other than dkMain or dkAI, dkTavex included, gets the Tavex sample name.
QString TStartup::ReferenceFileName(int kind) {
  switch (kind) {
  case dkMain:
    return QStringLiteral("zelvan-main.sqlite");
  case dkAI:
    return QStringLiteral("zelvan-ai.sqlite");
  default:
    return QStringLiteral("tavex-sample.sqlite");
  }
}

QString TStartup::ReferenceDatabaseFolder() {
  const QString fromEnvironment = qEnvironmentVariable("ZELVAN_REFERENCE_DIR");
  const QString appDir = QCoreApplication::applicationDirPath();
  // The folders are tried in this order, and the first that holds the main reference file wins. An
  // unset ZELVAN_REFERENCE_DIR gives an empty entry, which is skipped.
  for (const QString& folder :
       {fromEnvironment, appDir + QStringLiteral("/reference"), appDir + QStringLiteral("/../share/zelvan/reference"),
        appDir + QStringLiteral("/../../reference"), QStringLiteral(ZELVAN_REFERENCE_BUILD_DIR)}) {
    if (!folder.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + ReferenceFileName(dkMain)))
      return QDir(folder).absolutePath();
  }
  return QString();
}

void TStartup::Run(const QString& programFolder) {
  lock_ = AcquireSingleInstanceLock();
  properties_ = std::make_unique<TPropertiesGUI>();
  properties_->SetProgramFolder(programFolder);
  // This is checked before the settings folder is made, so the mkpath below cannot make a first
  // start look like a later one.
  firstStart_ = !QFileInfo::exists(properties_->SettingsFile());
  const QString settingsFolder = properties_->GetSettingsFolder();
  // A folder that cannot be made leaves the defaults: nothing to say.
  QDir().mkpath(settingsFolder);
  // The very first start opens copies of the reference databases; a second
  // instance leaves that to the first.
  if (firstStart_ && !SecondInstance()) CopyReferenceDatabases();
  const QString translation = settingsFolder + QStringLiteral("translation.lng");
  // A failed load counts the same as a missing file: the window then keeps its own texts and
  // Language keeps its stored value.
  translationLoaded_ = QFileInfo::exists(translation) && TLanguage::LoadTranslation(translation);
  if (translationLoaded_) properties_->Language = TLanguage::CurrentLanguage();
  manager_ = std::make_unique<TManager>(data_);
}

void TStartup::CopyReferenceDatabases() {
  const QString reference = ReferenceDatabaseFolder();
  if (reference.isEmpty()) return;
  const QString settingsFolder = properties_->GetSettingsFolder();
  for (int kind : {dkMain, dkAI}) {
    const QString target = settingsFolder + ReferenceFileName(kind);
    // QFile::copy does not overwrite, so a database already in the settings folder keeps its data.
    if (!QFileInfo::exists(target)) QFile::copy(reference + QLatin1Char('/') + ReferenceFileName(kind), target);
    // A copy of a read-only reference file is made writable, and so is a kept file, so the program
    // can write to it.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    (kind == dkMain ? properties_->DatabaseNameZELVAN : properties_->DatabaseNameAI) = target;
  }
}

QString TStartup::DatabaseToOpen(int kind) const {
  const QString& name = kind == dkMain ? properties_->DatabaseNameZELVAN : properties_->DatabaseNameAI;
  // A name of only blanks counts as no name. LoadInputDatabase off hides even a valid name.
  if (!properties_->LoadInputDatabase || name.trimmed().isEmpty()) return QString();
  return name;
}

TStartup::TBatchSourceChoice TStartup::BatchSourceToOpen() const {
  // The batch source needs both switches on. If either is off, the choice keeps the default empty
  // File and bkNone.
  if (!properties_->UseApplicationScenarioBatchFile || !properties_->LoadInputDatabase) return {};
  const int kind = properties_->ApplicationScenarioBatchFileType;
  // The cast below relies on this check: only bkSpreadsheet and bkTavex reach it.
  if (kind != bkSpreadsheet && kind != bkTavex) return {};
  const QString& source = kind == bkSpreadsheet ? properties_->ExcelName_ASB : properties_->DatabaseNameTavex_ASB;
  // A source file that is gone by now is dropped without a message, as the header promises.
  if (!QFileInfo::exists(source)) return {};
  return {source, static_cast<TBatchSourceKind>(kind)};
}

bool TStartup::OpenDatabase(const QString& fileName, int kind) {
  // Whatever connecting finds wrong is said in one message.
  const TMessageBatch messages;
  const bool opened = kind == dkMain ? manager_->ConnectMainDatabase(fileName)
                      : kind == dkAI ? manager_->ConnectAIDatabase(fileName)
                                     : manager_->ConnectTavexDatabase(fileName);
  if (!opened) {
    // Say what was refused and why.
    if (!manager_->LastFailure.isEmpty())
      ShowWarning(QStringLiteral("Cannot use \"%1\" as %2 database: %3.")
                      .arg(fileName,
                           kind == dkMain ? QStringLiteral("ZELVAN")
                           : kind == dkAI ? QStringLiteral("AI")
                                          : QStringLiteral("Tavex result"),
                           manager_->LastFailure));
    return false;
  }
  (kind == dkMain ? properties_->DatabaseNameZELVAN
   : kind == dkAI ? properties_->DatabaseNameAI
                  : properties_->DatabaseNameTavex_ASB) = fileName;
  return true;
}

#pragma once

#include "core/batch/TBatchSource.h"

#include <QString>
#include <memory>

class QLockFile;
class TManager;
class TPropertiesGUI;
class Tdm;

// The application title; also the name of the single-instance lock.
inline const QString APPLICATION_TITLE = QStringLiteral("Zelvan3");

// What the program does at start that needs no window: the single-instance
// lock, the settings, the first-start copies of the reference databases, the
// translation table, the manager, and which databases and batch source the
// settings ask for. The main window builds its pages and shows what this
// reports. It holds the lock, the settings and the manager for the life of
// the window; it includes nothing of QtGui or QtWidgets, so it runs (and is
// tested) without a window.
class TStartup {
 public:
  explicit TStartup(Tdm& data);
  ~TStartup();
  TStartup(const TStartup&) = delete;
  TStartup& operator=(const TStartup&) = delete;

  // In this order: takes the single-instance lock; reads the settings found
  // from `programFolder` (its "zelvan.ini", else the user's settings folder);
  // makes the settings folder; on the very first start (no settings file
  // anywhere) of the only instance, copies the reference databases into it
  // (a file already there is kept, made writable) and names them in the
  // settings; loads "translation.lng" of the settings folder when there is
  // one; creates the manager. Nothing of it shows a message.
  void Run(const QString& programFolder);

  // True when another instance holds the lock: the window says so with
  // SingleInstanceMessage() and the program ends once its loop starts.
  bool SecondInstance() const { return !lock_; }
  static QString SingleInstanceMessage();
  // No settings file existed when Run read the settings.
  bool FirstStart() const { return firstStart_; }
  // "translation.lng" was read: the window translates its texts.
  bool TranslationLoaded() const { return translationLoaded_; }
  TPropertiesGUI& Properties() const { return *properties_; }
  TManager& Manager() const { return *manager_; }

  // The file of the main or AI database the settings open at start; empty
  // when they name none or say not to load (the window then asks for the
  // main database; the AI database stays closed).
  QString DatabaseToOpen(int kind) const;
  // The batch source the settings open at start; an empty file when the
  // batch is off, the settings say not to load, the kind is none or the file
  // is missing (nothing is said then).
  struct TBatchSourceChoice {
    QString File;
    TBatchSourceKind Kind = bkNone;
  };
  TBatchSourceChoice BatchSourceToOpen() const;

  // Connects the file as the database of its kind (dkMain, dkAI, dkTavex)
  // and, on success, names it in the settings. What connecting finds wrong,
  // and why a file was refused, is said in one warning; false when refused
  // (a database that was open before stays open).
  bool OpenDatabase(const QString& fileName, int kind);

  // Where the reference databases of a first start come from (the folder
  // ZELVAN_REFERENCE_DIR names, beside the program, or the build's); empty
  // when none holds the main database.
  static QString ReferenceDatabaseFolder();
  // The file name of a kind's reference database ("zelvan-main.sqlite", ...).
  static QString ReferenceFileName(int kind);

 private:
  void CopyReferenceDatabases();

  Tdm& data_;
  // Declared so that the manager goes first: it frees the PRAs while the
  // settings and the lock still exist.
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<TPropertiesGUI> properties_;
  std::unique_ptr<TManager> manager_;
  bool firstStart_ = false;
  bool translationLoaded_ = false;
};

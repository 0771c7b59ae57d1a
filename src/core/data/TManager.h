#pragma once

#include "core/model/TPRA.h"
#include "core/model/TService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TBatchRun;
class Tdm;

// Opens the three databases by path, owns the catalogue service and the PRAs,
// and keeps the names of the open files.
class TManager {
 public:
  explicit TManager(Tdm& data);
  ~TManager();

  std::unique_ptr<TPRA> CurrentPRA;               // the home page's PRA
  std::unique_ptr<TPRA> EditPRA;                  // the PRA behind the item pages
  std::vector<std::unique_ptr<TPRA>> ComparePRAs; // one per comparison column
  std::shared_ptr<const TBatchRun> BatchRun;      // the last finished batch run: its cases and results
  std::unique_ptr<TService> Service;
  QString ZelvanDatabaseName;
  QString AIDatabaseName;
  QString TavexDatabaseName;
  bool DataChanged = false; // items created or deleted, a PRA saved: lists need refreshing
  QString LastFailure;      // why the last Open*/Connect* refused its file, when it showed no message

  // Each returns false when the file is missing, cannot be opened (with the
  // data module's message), lacks its table or an item table lacks a column
  // every item has (the connection stays on the file, its datasets closed);
  // LastFailure says why in
  // the cases without a message of their own. Other failures show "Cannot
  // connect to ... database" and return false.
  bool OpenZelvanDatabase(const QString& path);
  bool OpenAIDatabase(const QString& path);
  bool OpenTavexDatabase(const QString& path);
  void CreatePRAs();
  bool IsReady() const;
  // True when the kind's connection is on the file this manager accepted: a
  // refused file may hold the connection, but it is not open for use.
  bool IsOpen(int kind) const;

  // The data side of connecting a database, as start-up and the database
  // actions do it: open, then the datasets (and, for the AI database, the
  // backup table before anything is added). Failures of the datasets are
  // reported as warnings; the result tells whether the database is usable.
  bool ConnectMainDatabase(const QString& path);
  bool ConnectAIDatabase(const QString& path);
  bool ConnectTavexDatabase(const QString& path);

 private:
  void ReplaceService();
  bool Refused(int kind, const QString& path);
  bool Refuse(const QString& reason);
  // The one way a database of any kind is opened (dkMain, dkAI, dkTavex).
  bool OpenDatabaseOfKind(int kind, const QString& path);

  Tdm& data_;
};

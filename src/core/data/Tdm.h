#pragma once

#include "core/data/TDataSet.h"
#include "core/model/TTopicType.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <array>

class TVariableList;

// The kinds of database the data module connects.
enum TDatabaseKind : int { dkMain = 0, dkAI = 1, dkTavex = 2 };

inline constexpr char PESTICIDE_TABLE[] = "EXPORT_0";
inline constexpr char PESTICIDE_RESTORE_TABLE[] = "EXPORT_0_ORG";
inline constexpr char TAVEX_TABLE[] = "FLOW_PESTICIDE_AI";

// True for a plain SQL identifier (letters, digits, underscore; no leading
// digit): the only table and column names put into statement texts.
bool IsPlainIdentifier(const QString& name);

// The data module: the three connections (SQLite files) and the named
// datasets the whole program shares. Whoever needs it is given it; there is
// no global instance.
class QSqlDatabase;

// Why a database file could not be opened, in the user's words with what to
// do: missing, a folder, not readable, locked by another program, or not a
// database; `error` is the engine's text.
QString OpenFailureCause(const QString& path, const QString& error);

class Tdm : public QObject {
  Q_OBJECT

 public:
  Tdm();
  ~Tdm() override;

  // QSqlDatabase connection names of the three kinds.
  QString GetConnection(int kind) const; // throws EZelvanError "ZELVAN: Unknown Database Type."
  bool IsConnected(int kind) const;
  // Points the connection at a new, empty in-memory database (a spreadsheet
  // batch source is copied there); its datasets are closed first.
  void OpenInMemory(int kind);
  // Closes the connection and its datasets.
  void CloseDatabase(int kind);
  QString DatabaseFile(int kind) const; // the file the connection points at

  // Points the kind's connection at the file and connects; false (with the
  // message of the failure) when the file cannot be made writable or opened.
  bool OpenDatabase(int kind, const QString& path);
  // A file tried as a database of the kind on a connection of its own, so
  // that the one open stays as it is: accepted, or why not (Reason, in the
  // words OpenDatabase and the manager use; empty when the file is no
  // database at all, which was then reported as OpenDatabase reports it).
  struct TTrial {
    bool Accepted = false;
    QString Reason;
  };
  TTrial TryDatabase(int kind, const QString& path);
  // The engine's text of the last OpenDatabase that failed.
  const QString& LastOpenError() const { return lastOpenError_; }
  // Runs one statement in a transaction. A failing statement is reported and
  // rolled back; a transaction that cannot begin raises EDatabaseError.
  void ExecuteSQL(const QString& connection, const QString& statement);
  // False (reported) when the column could not be added.
  bool AddRealColumn(const QString& connection, const QString& table, const QString& column);
  // Adds the missing value columns of type `varType` to the table.
  void CheckTable(int kind, const QString& table, const TVariableList& catalogue, int varType, int topicType);
  // Opens `dataset` on the statement over the kind's connection. Errors pass on.
  void OpenQueryInto(int kind, const QString& statement, TDataSet& dataset);

  bool HasVariableTable() const;
  bool HasPesticideTable() const;
  bool HasTavexTable() const;
  bool HasRestoreTable() const;

  void EnsurePesticideReadonlyColumn();
  void BackupPesticideTable();
  // Copies a pesticide's original values (all but ID and READONLY) back
  // from the restore table; asks nothing (the GUI asks first and says how
  // it went).
  enum class TRestore { NoRestoreTable, NotOriginal, Restored };
  TRestore RestorePesticide(int id);
  void OpenMainDatasets();
  void OpenPesticideDatasets();

  // The browse dataset of a topic type (the data source the lookups, item
  // lists and value editors share), and the second dataset used for loading
  // by id. nullptr outside 0..7.
  TDataSet* GetDataSource(int topicType) const;
  TDataSet* GetLoadDataSet(int topicType) const;
  // The second dataset of an item kind (0..7 topic types, 8 saved PRAs),
  // opened, and read again when its browse dataset changed the table since
  // it was last read. nullptr outside 0..8.
  TDataSet* LoadDataSet(int itemType);

  // "table T has no column C" for the first item table of the kind's database
  // that lacks a column every item needs (id, name, description); empty when
  // all are there.
  QString MissingItemColumn(int kind) const;
  static QString MissingItemColumnOf(const QSqlDatabase& db, int kind);

  // Browse datasets and their second datasets. Those of the topic types are
  // made from the table of topic types, by topic type; the names are theirs.
 private:
  std::array<TDataSet*, TOPIC_TYPE_COUNT> browse_{};
  std::array<TDataSet*, TOPIC_TYPE_COUNT> load_{};

 public:
  TDataSet* aqryPRA;
  TDataSet* aqryPRA2;
  TDataSet* const& aqryAI = browse_[ttPesticide];
  TDataSet* const& aqryAI2 = load_[ttPesticide];
  TDataSet* const& aqryAP = browse_[ttApplication];
  TDataSet* const& aqryAP2 = load_[ttApplication];
  TDataSet* const& aqryAQ = browse_[ttAquatic];
  TDataSet* const& aqryAQ2 = load_[ttAquatic];
  TDataSet* const& aqryTE = browse_[ttTerrestrial];
  TDataSet* const& aqryTE2 = load_[ttTerrestrial];
  TDataSet* const& aqryGW = browse_[ttGroundwater];
  TDataSet* const& aqryGW2 = load_[ttGroundwater];
  TDataSet* const& aqryDI = browse_[ttDietary];
  TDataSet* const& aqryDI2 = load_[ttDietary];
  TDataSet* const& aqryBE = browse_[ttBees];
  TDataSet* const& aqryBE2 = load_[ttBees];
  TDataSet* const& aqryNT = browse_[ttNTA];
  TDataSet* const& aqryNT2 = load_[ttNTA];
  // Further datasets.
  TDataSet* aqrySOREL_meta;
  TDataSet* aqryVariables;
  TDataSet* aqryAIlist;
  TDataSet* aqryAPSbatch;
  TDataSet* mdBatch; // selected cases of a batch run, in memory

 private:
  void ShowOpenFailure(const QString& path, const QString& failure);
  QString lastOpenError_;
  bool HasTable(int kind, const QString& table) const;
  void CloseDatasetsOf(const QString& connection);
  TDataSet* MakeDataSet(const char* name, int kind, const QString& sql, const QString& table);

  QString connections_[3];
  QSet<TDataSet*> staleLoadDataSets_;
  QString memoryConnection_;
};

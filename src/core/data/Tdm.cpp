/*
 * Holds the program's three SQLite connections (main, pesticide, Tavex), plus an in-memory one for
 * batch data, and owns every dataset as a QObject child. Opening a file closes the datasets of its
 * connection, points the connection at the file and reads the schema to check it; TryDatabase
 * checks a file on a separate read-only connection and leaves the working one alone. The schema
 * helpers add missing REAL columns for catalogue variables and keep a backup of the pesticide
 * table for RestorePesticide. Browse datasets mark their paired load datasets stale, so
 * LoadDataSet reads those again before handing them out.
 */
#include "core/data/Tdm.h"

#include "core/base/TDialogs.h"
#include "core/data/SqlTexts.h"
#include "core/model/TVariableList.h"
#include "core/report/uSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Numbers each Tdm so that its connection names differ from those of another instance;
// QSqlDatabase names are shared across the whole process.
int InstanceCounter = 0;

constexpr const char* ConnectionBaseNames[3] = {"aconnZelvan", "aconnAI", "aconnTavex"};

// Both of Qt's owner write flags, added together when OpenDatabase clears a read-only attribute.
const QFileDevice::Permissions WriteBits = QFileDevice::WriteOwner | QFileDevice::WriteUser;

bool HasReadOnlyAttribute(const QString& path) {
  QFileInfo info(path);
  // Read-only here means the file exists but lacks owner write permission; a missing file is not
  // read-only, so the open reports it as missing instead.
  return info.exists() && (QFile::permissions(path) & QFileDevice::WriteOwner) == 0;
}

} // namespace

bool IsPlainIdentifier(const QString& name) {
  // Only ASCII letters, digits and underscores pass, and the first character may not be a digit:
  // "AI_NAME" passes, while "my col" and "1x" fail.
  static const QRegularExpression Identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return Identifier.match(name).hasMatch();
}

Tdm::Tdm() {
  const int n = ++InstanceCounter;
  for (int k = 0; k < 3; ++k) {
    connections_[k] = QStringLiteral("%1#%2").arg(QLatin1String(ConnectionBaseNames[k])).arg(n);
    // The connections are only registered here; OpenDatabase or OpenInMemory sets their file and
    // opens them.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connections_[k]);
  }

  aqryPRA = MakeDataSet("aqryPRA", dkMain, QLatin1String(Sql::PraBrowse), QStringLiteral("pra"));
  aqryPRA2 = MakeDataSet("aqryPRA2", dkMain, QLatin1String(Sql::PraBrowse), QStringLiteral("pra"));
  // The pesticide's statement is set when its table is known.
  for (int t : {ttPesticide, ttApplication, ttAquatic, ttTerrestrial, ttGroundwater, ttDietary, ttBees, ttNTA}) {
    const TTopicTypeInfo& info = *TopicTypeInfoOf(t);
    // Every item type reads the main database except the pesticide, which reads the AI database.
    const int kind = t == ttPesticide ? dkAI : dkMain;
    browse_[t] = MakeDataSet(info.BrowseDataSet, kind, QLatin1String(Sql::ItemBrowse[t]), QLatin1String(info.Table));
    load_[t] = MakeDataSet(info.LoadDataSet, kind, QLatin1String(Sql::ItemLoad[t]), QLatin1String(info.Table));
  }
  // The pesticide datasets write to the pesticide table by the upper-case key ID; their fields
  // name and descr are written to the columns AI_NAME and CASNR.
  for (TDataSet* ds : {aqryAI, aqryAI2}) {
    ds->SetUpdateTable(QLatin1String(PESTICIDE_TABLE), QStringLiteral("ID"));
    ds->SetFieldAlias(QStringLiteral("name"), QStringLiteral("AI_NAME"));
    ds->SetFieldAlias(QStringLiteral("descr"), QStringLiteral("CASNR"));
  }
  aqrySOREL_meta = MakeDataSet("aqrySOREL_meta", dkMain, QLatin1String(Sql::SorelMeta), QStringLiteral("sorel_meta"));
  // Gets no statement here; of its fields, id, type, topic and name may never be changed through
  // it.
  aqryVariables = MakeDataSet("aqryVariables", dkMain, QString(), QStringLiteral("variable"));
  aqryVariables->SetReadOnlyFields(
      {QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("topic"), QStringLiteral("name")});
  aqryAIlist = MakeDataSet("aqryAIlist", dkAI, QLatin1String(Sql::PesticideList), QString());
  aqryAPSbatch = MakeDataSet("aqryAPSbatch", dkTavex, QString(), QString());

  memoryConnection_ = QStringLiteral("mdBatch#%1").arg(n);
  QSqlDatabase memory = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), memoryConnection_);
  memory.setDatabaseName(QStringLiteral(":memory:"));
  // The batch table is created once, in a private in-memory database; if that database does not
  // open, the table is never created.
  if (memory.open()) QSqlQuery(memory).exec(QLatin1String(Sql::BatchTable));
  mdBatch = new TDataSet(this);
  mdBatch->setObjectName(QStringLiteral("mdBatch"));
  mdBatch->SetConnectionName(memoryConnection_);
  mdBatch->SetSQL(QLatin1String(Sql::BatchSelect));

  // A second dataset is read again after its browse dataset changed the table
  // (a value edited, an item added or removed, a PRA saved), so a load by id
  // sees the table as it is.
  std::vector<std::pair<TDataSet*, TDataSet*>> pairs = {{aqryPRA, aqryPRA2}};
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    pairs.emplace_back(browse_[t], load_[t]);
  for (const auto& [browse, load] : pairs) {
    // The init-capture copies this pair's load dataset into the lambda; LoadDataSet reads the
    // stale set and removes entries from it.
    const auto stale = [this, load = load] { staleLoadDataSets_.insert(load); };
    connect(browse, &TDataSet::DataChanged, this, stale);
    connect(browse, &TDataSet::RowsChanged, this, stale);
  }
}

Tdm::~Tdm() {
  ForgetReadFiles(this);
  // Datasets hold no statements between calls; the connections can go.
  const QList<TDataSet*> datasets = findChildren<TDataSet*>();
  for (TDataSet* ds : datasets)
    ds->Close();
  QStringList names(std::begin(connections_), std::end(connections_));
  names << memoryConnection_;
  for (const QString& name : names) {
    {
      QSqlDatabase db = QSqlDatabase::database(name, false);
      if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
}

TDataSet* Tdm::MakeDataSet(const char* name, int kind, const QString& sql, const QString& table) {
  auto* ds = new TDataSet(this);
  ds->setObjectName(QLatin1String(name));
  ds->SetConnectionName(connections_[kind]);
  ds->SetSQL(sql);
  if (!table.isEmpty()) ds->SetUpdateTable(table);
  return ds;
}

QString Tdm::GetConnection(int kind) const {
  // A kind outside dkMain..dkTavex throws, so no caller indexes connections_ out of range.
  if (kind < dkMain || kind > dkTavex) throw EZelvanError(QStringLiteral("ZELVAN: Unknown Database Type."));
  return connections_[kind];
}

bool Tdm::IsConnected(int kind) const {
  // Passing false looks the connection up without opening it, so asking never connects.
  return QSqlDatabase::database(GetConnection(kind), false).isOpen();
}

void Tdm::OpenInMemory(int kind) {
  const QString connection = GetConnection(kind);
  SetReadFile(this, kind, QString(), QString());
  // The datasets of the connection are closed before its file changes, so none keeps rows of the
  // former database.
  CloseDatasetsOf(connection);
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  db.close();
  // Connect options are cleared so that the Tavex read-only option does not carry over to the
  // memory database.
  db.setConnectOptions(QString());
  db.setDatabaseName(QStringLiteral(":memory:"));
  if (!db.open()) throw EDatabaseError(db.lastError().text());
}

void Tdm::CloseDatabase(int kind) {
  const QString connection = GetConnection(kind);
  SetReadFile(this, kind, QString(), QString());
  CloseDatasetsOf(connection);
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  db.close();
}

QString Tdm::DatabaseFile(int kind) const {
  return QSqlDatabase::database(GetConnection(kind), false).databaseName();
}

void Tdm::CloseDatasetsOf(const QString& connection) {
  const QList<TDataSet*> datasets = findChildren<TDataSet*>();
  for (TDataSet* ds : datasets)
    if (ds->ConnectionName() == connection) ds->Close();
}

// Picks the likeliest cause of a failed open by checking, in order, for a missing file, a folder,
// an unreadable file, an unwritable file, and an engine error that mentions "locked"; anything
// else counts as a foreign or damaged file.
QString OpenFailureCause(const QString& path, const QString& error) {
  const QFileInfo info(path);
  const QString name = QDir::toNativeSeparators(path);
  if (!info.exists()) return QStringLiteral("\"%1\" does not exist: choose the file again.").arg(name);
  if (info.isDir()) return QStringLiteral("\"%1\" is a folder: choose a database file in it.").arg(name);
  if (!info.isReadable())
    return QStringLiteral("You may not read \"%1\" (it belongs to another user or its permissions forbid it): "
                          "ask its owner, or copy it to a folder of your own.")
        .arg(name);
  if (!info.isWritable())
    return QStringLiteral("\"%1\" is write-protected and could not be made writable: copy it to a folder of your "
                          "own and open the copy.")
        .arg(name);
  if (error.contains(QLatin1String("locked"), Qt::CaseInsensitive))
    return QStringLiteral("Another program holds \"%1\" locked: close it there (or wait until it is done), then "
                          "open the file again.")
        .arg(name);
  return QStringLiteral("\"%1\" is not a database of this program, or it is damaged: choose another file.").arg(name);
}

Tdm::TTrial Tdm::TryDatabase(int kind, const QString& path) {
  // The trial uses a connection name of its own, such as "aconnAI#1 trial", and opens read only,
  // so the working connection and its datasets are left untouched.
  const QString connection = GetConnection(kind) + QStringLiteral(" trial");
  TTrial trial;
  QString failure;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // A missing file becomes the trial's reason rather than an engine failure, so no warning is
    // shown for it.
    if (!QFileInfo::exists(path)) {
      trial.Reason = QStringLiteral("the file does not exist");
    } else if (!db.open()) {
      failure = db.lastError().text();
    } else if (QSqlQuery probe(db); !probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
      failure = probe.lastError().text();
    } else {
      const QStringList tables = db.tables(QSql::Tables);
      // This is the same table per kind that TManager requires of an opened file; for Tavex,
      // MissingItemColumnOf returns an empty text, so the table alone decides.
      const QString table = kind == dkMain ? QStringLiteral("variable")
                            : kind == dkAI ? QLatin1String(PESTICIDE_TABLE)
                                           : QLatin1String(TAVEX_TABLE);
      if (!tables.contains(table, Qt::CaseInsensitive))
        trial.Reason = QStringLiteral("it has no table %1").arg(table);
      else
        trial.Reason = MissingItemColumnOf(db, kind);
      trial.Accepted = trial.Reason.isEmpty();
    }
    // The handle is closed and goes out of scope before removeDatabase, as in the destructor.
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  if (!failure.isEmpty()) {
    // Only engine failures are kept in lastOpenError_ and shown; a missing file, table or column
    // is left for the caller to report.
    lastOpenError_ = failure;
    ShowOpenFailure(path, failure);
  }
  return trial;
}

void Tdm::ShowOpenFailure(const QString& path, const QString& failure) {
  ShowWarning(QStringLiteral("Error db1: Cannot open Database ") + QFileInfo(path).fileName() + QStringLiteral("\n\r") +
              QStringLiteral("Windows system message: ") + failure + QStringLiteral("\n\r") +
              OpenFailureCause(path, failure));
}

bool Tdm::OpenDatabase(int kind, const QString& path) {
  const QString connection = GetConnection(kind);
  lastOpenError_.clear();
  // The user is told and the attribute is cleared; if it is still set afterwards, the open gives
  // up with no further message.
  if (HasReadOnlyAttribute(path)) {
    ShowInformation(
        QStringLiteral("Database (%1) is write-protected. The read-only attribute will be removed.").arg(path) +
        QStringLiteral("\n\r") +
        QStringLiteral("If this fails, copy the file to writeable media (hard disk) and set to readable."));
    QFile::setPermissions(path, QFile::permissions(path) | WriteBits);
  }
  if (HasReadOnlyAttribute(path)) return false;

  // The datasets close before the connection is pointed elsewhere, so none reads the old file
  // through it.
  CloseDatasetsOf(connection);
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  db.close();
  db.setDatabaseName(path);
  // The Tavex connection only reads; the others may share the file with
  // other programs, as SQLite does by default.
  db.setConnectOptions(kind == dkTavex ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
  QString failure;
  // A missing path fails here with its own text and never reaches db.open.
  if (!QFileInfo::exists(path)) {
    failure = QStringLiteral("The file does not exist.");
  } else if (!db.open()) {
    failure = db.lastError().text();
  } else {
    // SQLite opens any file lazily; reading the schema tells a database from
    // another kind of file.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) failure = probe.lastError().text();
  }
  if (failure.isEmpty()) {
    // An open database is never the target of an export.
    SetReadFile(this, kind, path,
                kind == dkMain ? QStringLiteral("the main database")
                : kind == dkAI ? QStringLiteral("the pesticide database")
                               : QStringLiteral("the Tavex database"));
    return true;
  }
  // On failure the connection is closed again, so IsConnected reports false and the datasets of
  // the connection stay closed.
  SetReadFile(this, kind, QString(), QString());
  db.close();
  lastOpenError_ = failure;
  ShowOpenFailure(path, failure);
  return false;
}

void Tdm::ExecuteSQL(const QString& connection, const QString& statement) {
  QSqlDatabase db = QSqlDatabase::database(connection, false);
  // Each statement runs in a transaction of its own; without an open connection, or when no
  // transaction can begin, the call throws instead of showing an error.
  if (!db.isOpen() || !db.transaction())
    throw EDatabaseError(db.isOpen() ? db.lastError().text() : QStringLiteral("Database connection is not open"));
  QSqlQuery command(db);
  QString failure;
  if (!command.exec(statement)) {
    failure = command.lastError().text();
  } else {
    // The statement is finished before the commit, so no active query is left on the connection.
    command.finish();
    if (!db.commit()) failure = db.lastError().text();
  }
  if (failure.isEmpty()) return;
  command.finish();
  // A failure is shown and rolled back without an exception, so a caller can only tell it from the
  // unchanged schema.
  ShowError(QStringLiteral("Error updating database due to:\r\n") + failure);
  db.rollback();
}

bool Tdm::AddRealColumn(const QString& connection, const QString& table, const QString& column) {
  const auto cannotAdd = [&] {
    ShowError(QStringLiteral("Error: Adding fields to table\r\nCannot add field %1 to table %2.").arg(column, table));
    return false;
  };
  // Both names are checked before they are placed into the statement text; a refused name is
  // reported like any other failed add.
  if (!IsPlainIdentifier(table) || !IsPlainIdentifier(column)) return cannotAdd();
  try {
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    const int before = db.record(table).count();
    ExecuteSQL(connection, QLatin1String(Sql::AddColumn).arg(table, column, QStringLiteral("REAL")));
    // ExecuteSQL reports a failing statement itself; a column count that did not grow tells it here.
    return db.record(table).count() > before;
  } catch (const EZelvanError&) {
    return cannotAdd();
  }
}

void Tdm::CheckTable(int kind, const QString& table, const TVariableList& catalogue, int varType, int topicType) {
  const QString connection = GetConnection(kind);
  QStringList columns;
  // A missing table is reported, but the loop still runs against an empty list, so its first add
  // fails and ends the loop.
  if (HasTable(kind, table)) {
    const QSqlRecord rec = QSqlDatabase::database(connection, false).record(table);
    for (int i = 0; i < rec.count(); ++i)
      columns << rec.fieldName(i);
  } else {
    ShowError(
        QStringLiteral("Error: Adding fields to table\r\nCannot open table %1 or table does not exist.").arg(table));
  }
  const int topic = TopicTypeToVariableTopic(topicType);
  for (const TVariable* v : catalogue.Items()) {
    // Only variables of the wanted type and of this table's topic are added, and a column present
    // under any letter case counts as present.
    if (v->VarType != varType || v->Topic != topic || columns.contains(v->Name, Qt::CaseInsensitive)) continue;
    // Of the scenario variables, only those whose Required set holds this table's topic type are
    // added.
    if (topic == toScenario && !v->Required.Contains(topicType)) continue;
    // One failure is reported; the table gets no further column after it.
    if (!AddRealColumn(connection, table, v->Name)) return;
    // The name is added to the list, so a repeated name later in the catalogue is not added twice.
    columns << v->Name;
  }
}

void Tdm::OpenQueryInto(int kind, const QString& statement, TDataSet& dataset) {
  // Closing first makes the new connection and statement take effect at Open.
  dataset.Close();
  dataset.SetConnectionName(GetConnection(kind));
  dataset.SetSQL(statement);
  dataset.Open();
}

bool Tdm::HasTable(int kind, const QString& table) const {
  const QSqlDatabase db = QSqlDatabase::database(GetConnection(kind), false);
  if (!db.isOpen()) return false;
  return db.tables(QSql::Tables).contains(table, Qt::CaseInsensitive);
}

bool Tdm::HasVariableTable() const {
  return HasTable(dkMain, QStringLiteral("variable"));
}
bool Tdm::HasPesticideTable() const {
  return HasTable(dkAI, QLatin1String(PESTICIDE_TABLE));
}
bool Tdm::HasTavexTable() const {
  return HasTable(dkTavex, QLatin1String(TAVEX_TABLE));
}
bool Tdm::HasRestoreTable() const {
  return HasTable(dkAI, QLatin1String(PESTICIDE_RESTORE_TABLE));
}

void Tdm::EnsurePesticideReadonlyColumn() {
  QSqlDatabase db = QSqlDatabase::database(connections_[dkAI], false);
  QSqlQuery probe(db);
  if (!probe.exec(QLatin1String(Sql::PesticideProbe).arg(QLatin1String(PESTICIDE_TABLE))))
    throw EDatabaseError(DatabaseFailure(db, probe.lastError()));
  const bool hasReadonly = probe.record().indexOf(QStringLiteral("readonly")) >= 0;
  probe.finish();
  if (hasReadonly) return;
  QSqlQuery command(db);
  // The second statement runs only when the first succeeded; either failure throws with the
  // engine's text.
  if (!command.exec(QLatin1String(Sql::PesticideAddReadonly).arg(QLatin1String(PESTICIDE_TABLE))) ||
      !command.exec(QLatin1String(Sql::PesticideInsertPlaceholder).arg(QLatin1String(PESTICIDE_TABLE))))
    throw EDatabaseError(DatabaseFailure(db, command.lastError()));
}

void Tdm::BackupPesticideTable() {
  const QSqlDatabase db = QSqlDatabase::database(connections_[dkAI], false);
  QSqlQuery command(db);
  // ConnectAIDatabase calls this only when there is no restore table yet, and before the pesticide
  // datasets open.
  if (!command.exec(QLatin1String(Sql::PesticideBackup)
                        .arg(QLatin1String(PESTICIDE_RESTORE_TABLE), QLatin1String(PESTICIDE_TABLE))))
    throw EDatabaseError(DatabaseFailure(db, command.lastError()));
}

Tdm::TRestore Tdm::RestorePesticide(int id) {
  if (!HasRestoreTable()) return TRestore::NoRestoreTable;
  TDataSet backup;
  OpenQueryInto(dkAI, QLatin1String(Sql::PesticideRestoreSource).arg(QLatin1String(PESTICIDE_RESTORE_TABLE)), backup);
  // An id absent from the backup table gives NotOriginal and changes nothing.
  if (!backup.Locate(QStringLiteral("ID"), id)) return TRestore::NotOriginal;
  // Edit works on aqryAI's current row, because only the backup is located by id: the caller must
  // already have made the item with this id current.
  aqryAI->Edit();
  try {
    for (int i = 0; i < backup.FieldCount(); ++i) {
      // Upper-casing skips ID and READONLY in any letter case, so the key and the protection flag
      // are never restored.
      const QString name = backup.FieldNames()[i].toUpper();
      if (name == QLatin1String("ID") || name == QLatin1String("READONLY")) continue;
      if (aqryAI->HasField(name)) aqryAI->SetValue(name, backup.Value(i));
    }
    aqryAI->Post();
  } catch (...) {
    aqryAI->Cancel();
    throw;
  }
  return TRestore::Restored;
}

void Tdm::OpenMainDatasets() {
  // Update criteria of the original engine (key columns only) is how every
  // dataset here writes anyway.
  for (TDataSet* ds : {aqryPRA, aqryAP, aqryAQ, aqryTE, aqryBE, aqryNT, aqryGW, aqryDI, aqrySOREL_meta, aqryPRA2,
                       aqryAP2, aqryAQ2, aqryTE2, aqryBE2, aqryNT2, aqryGW2, aqryDI2}) {
    try {
      ds->Open();
    } catch (const EDatabaseError& e) {
      // The dataset's name is put first, as in "aqryAP: ...", so the message tells which one
      // failed; the datasets after it stay unopened.
      throw EDatabaseError(QStringLiteral("%1: %2").arg(ds->objectName(), e.Message()));
    }
  }
}

void Tdm::OpenPesticideDatasets() {
  // Runs before the statements are set, so the table has its readonly column when the datasets
  // open.
  EnsurePesticideReadonlyColumn();
  const QString sql = QLatin1String(Sql::PesticideBrowse).arg(QLatin1String(PESTICIDE_TABLE));
  for (TDataSet* ds : {aqryAI, aqryAI2}) {
    ds->SetSQL(sql);
    ds->Open();
  }
}

TDataSet* Tdm::GetDataSource(int topicType) const {
  return topicType >= 0 && topicType < TOPIC_TYPE_COUNT ? browse_[topicType] : nullptr;
}

TDataSet* Tdm::LoadDataSet(int itemType) {
  // Item type 8 reads aqryPRA2; any other type reads its topic's load dataset, and an unknown type
  // gives null.
  TDataSet* ds = itemType == 8 ? aqryPRA2 : GetLoadDataSet(itemType);
  if (!ds) return nullptr;
  if (!ds->Active()) {
    // A dataset marked stale by its browse dataset is read again, so a load by id sees the edits;
    // it then leaves the set, so unchanged data is not read twice.
    ds->Open();
  } else if (staleLoadDataSets_.contains(ds)) {
    ds->Requery();
  }
  staleLoadDataSets_.remove(ds);
  return ds;
}

QString Tdm::MissingItemColumn(int kind) const {
  return MissingItemColumnOf(QSqlDatabase::database(GetConnection(kind), false), kind);
}

QString Tdm::MissingItemColumnOf(const QSqlDatabase& db, int kind) {
  static const char* const MainTables[] = {"application", "sc_aquatic", "sc_terrestrial", "sc_groundwater",
                                           "sc_dietary",  "sc_bees",    "sc_nta",         "pra"};
  const auto missing = [&](const QString& table, std::initializer_list<const char*> columns) -> QString {
    // An absent table counts as nothing missing; only the tables that are present must have the
    // columns.
    if (!db.tables(QSql::Tables).contains(table, Qt::CaseInsensitive)) return QString();
    const QSqlRecord rec = db.record(table);
    for (const char* c : columns)
      if (rec.indexOf(QLatin1String(c)) < 0) return QStringLiteral("table %1 has no column %2").arg(table, c);
    return QString();
  };
  // For example, a pesticide table without CASNR gives "table ... has no column CASNR"; only the
  // first missing column is reported.
  if (kind == dkAI) return missing(QLatin1String(PESTICIDE_TABLE), {"ID", "AI_NAME", "CASNR"});
  if (kind != dkMain) return QString();
  for (const char* table : MainTables)
    if (QString m = missing(QLatin1String(table), {"id", "name", "descr"}); !m.isEmpty()) return m;
  return QString();
}

TDataSet* Tdm::GetLoadDataSet(int topicType) const {
  return topicType >= 0 && topicType < TOPIC_TYPE_COUNT ? load_[topicType] : nullptr;
}

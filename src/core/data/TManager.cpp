#include "core/data/TManager.h"

#include "core/base/TDialogs.h"
#include "core/data/TCatalogueLoader.h"
#include "core/data/TDataSet.h"
#include "core/data/Tdm.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <iterator>

TManager::TManager(Tdm& data) : data_(data) {}

TManager::~TManager() = default;

void TManager::ReplaceService() {
  // PRAs made over the former catalogue keep it alive by their share.
  Service = std::make_unique<TService>(LoadCatalogue(data_));
}

bool TManager::Refuse(const QString& reason) {
  LastFailure = reason;
  return false;
}

namespace {

// What opening a database differs in by its kind.
struct TKindFacts {
  int Kind;
  const char* Label; // for the warning when the connection fails
  const char* Table; // a table the file must have
  bool (Tdm::*HasTable)() const;
  bool ItemTables;         // its item tables must have the columns every item has
  QString TManager::*Name; // where the open file's path is kept
};

const TKindFacts KindFacts[] = {
    {dkMain, "ZELVAN database", "variable", &Tdm::HasVariableTable, true, &TManager::ZelvanDatabaseName},
    {dkAI, "AI database", PESTICIDE_TABLE, &Tdm::HasPesticideTable, true, &TManager::AIDatabaseName},
    {dkTavex, "Tavex RDB", TAVEX_TABLE, &Tdm::HasTavexTable, false, &TManager::TavexDatabaseName}};

} // namespace

bool TManager::OpenZelvanDatabase(const QString& path) {
  return OpenDatabaseOfKind(dkMain, path);
}

bool TManager::OpenAIDatabase(const QString& path) {
  return OpenDatabaseOfKind(dkAI, path);
}

bool TManager::OpenTavexDatabase(const QString& path) {
  return OpenDatabaseOfKind(dkTavex, path);
}

bool TManager::OpenDatabaseOfKind(int kind, const QString& path) {
  const TKindFacts& k =
      *std::find_if(std::begin(KindFacts), std::end(KindFacts), [kind](const TKindFacts& d) { return d.Kind == kind; });
  LastFailure.clear();
  try {
    if (!QFileInfo::exists(path)) {
      LastFailure = QStringLiteral("the file does not exist");
      return false;
    }
    if (!data_.OpenDatabase(kind, path)) return false;
    if (!(data_.*k.HasTable)()) return Refuse(QStringLiteral("it has no table %1").arg(QLatin1String(k.Table)));
    // A table without the columns every item has would fail at the first row
    // shown: refuse the file as a whole instead.
    if (k.ItemTables)
      if (QString missing = data_.MissingItemColumn(kind); !missing.isEmpty()) return Refuse(missing);
    this->*k.Name = path;
    // The catalogue is the main database's; the PRAs need both databases.
    if (kind == dkMain) ReplaceService();
    if (k.ItemTables && IsOpen(dkMain) && IsOpen(dkAI)) {
      if (kind == dkAI) ReplaceService();
      CreatePRAs();
    }
    return true;
  } catch (const std::exception&) {
    ShowWarning(QStringLiteral("Cannot connect to %1 \"%2\".").arg(QLatin1String(k.Label), path));
    return false;
  }
}

void TManager::CreatePRAs() {
  const TVariableList& catalogue = Service->VariableList;
  CurrentPRA = std::make_unique<TPRA>(catalogue);
  EditPRA = std::make_unique<TPRA>(catalogue);
  const struct {
    int Kind;
    const char* Table;
    TTopicType Topic;
  } tables[] = {{dkAI, PESTICIDE_TABLE, ttPesticide},      {dkMain, "application", ttApplication},
                {dkMain, "sc_aquatic", ttAquatic},         {dkMain, "sc_groundwater", ttGroundwater},
                {dkMain, "sc_terrestrial", ttTerrestrial}, {dkMain, "sc_dietary", ttDietary}};
  for (const auto& t : tables)
    data_.CheckTable(t.Kind, QLatin1String(t.Table), catalogue, vtInput, t.Topic);
}

bool TManager::IsOpen(int kind) const {
  const QString& name = kind == dkMain ? ZelvanDatabaseName : kind == dkAI ? AIDatabaseName : TavexDatabaseName;
  return !name.isEmpty() && data_.IsConnected(kind) && data_.DatabaseFile(kind) == name;
}

bool TManager::IsReady() const {
  return CurrentPRA && Service && Service->VariableList.Count() > 0;
}

namespace {

// Datasets opened before CheckTable added columns would not show them.
void RequeryOpen(std::initializer_list<TDataSet*> datasets) {
  for (TDataSet* ds : datasets)
    if (ds->Active()) ds->Requery();
}

// A failure (a file another program holds locked, say) is the refusal's
// reason, which the caller shows.
bool OpenDatasets(QString& failure, const std::function<void()>& open) {
  try {
    open();
    return true;
  } catch (const EZelvanError& e) {
    failure = QStringLiteral("its tables cannot be read. ") + e.Message();
    return false;
  }
}

} // namespace

namespace {

// What was open on a connection before another file was tried on it.
struct TWorking {
  QString Path;
  std::vector<std::pair<TDataSet*, int>> Datasets; // each with its current row
};

TWorking Working(Tdm& data, int kind, const QString& path) {
  TWorking working{path, {}};
  const QString connection = data.GetConnection(kind);
  for (TDataSet* ds : data.findChildren<TDataSet*>())
    if (ds->Active() && ds->ConnectionName() == connection) working.Datasets.emplace_back(ds, ds->RecNo());
  return working;
}

// A refused file leaves the database that was working open again, its
// datasets on the rows they were on; the refusal's reason stays.
bool Restore(Tdm& data, int kind, const TWorking& working) {
  if (working.Path.isEmpty()) return false;
  if (data.IsConnected(kind) && data.DatabaseFile(kind) == working.Path) return false; // never left
  if (!data.OpenDatabase(kind, working.Path)) return false;
  try {
    for (const auto& [ds, row] : working.Datasets) {
      ds->Open();
      if (row >= 0 && row < ds->RecordCount()) ds->MoveTo(row);
    }
  } catch (const EZelvanError&) {
    // The file changed meanwhile: what opened is what there is.
  }
  return false;
}

} // namespace

// With a database of the kind open, a file is tried on a connection of its
// own first: a refused one never closes the working database, nor resets
// what shows it.
bool TManager::Refused(int kind, const QString& path) {
  if (!IsOpen(kind)) return false;
  LastFailure.clear();
  const Tdm::TTrial trial = data_.TryDatabase(kind, path);
  if (trial.Accepted) return false;
  LastFailure = trial.Reason;
  return true;
}

bool TManager::ConnectMainDatabase(const QString& path) {
  if (Refused(dkMain, path)) return false;
  const TWorking working = Working(data_, dkMain, IsOpen(dkMain) ? ZelvanDatabaseName : QString());
  if (!OpenZelvanDatabase(path)) return Restore(data_, dkMain, working);
  return OpenDatasets(LastFailure, [&] {
    data_.OpenMainDatasets();
    if (data_.aqryAI->Active()) RequeryOpen({data_.aqryAI, data_.aqryAI2});
  });
}

bool TManager::ConnectAIDatabase(const QString& path) {
  if (Refused(dkAI, path)) return false;
  const TWorking working = Working(data_, dkAI, IsOpen(dkAI) ? AIDatabaseName : QString());
  if (!OpenAIDatabase(path)) return Restore(data_, dkAI, working);
  return OpenDatasets(LastFailure, [&] {
    if (!data_.HasRestoreTable()) data_.BackupPesticideTable();
    data_.OpenPesticideDatasets();
    RequeryOpen({data_.aqryAP, data_.aqryAP2, data_.aqryAQ, data_.aqryAQ2, data_.aqryTE, data_.aqryTE2, data_.aqryGW,
                 data_.aqryGW2, data_.aqryDI, data_.aqryDI2});
  });
}

bool TManager::ConnectTavexDatabase(const QString& path) {
  return OpenTavexDatabase(path);
}

/*
 * Looks up items and PRAs in the data module's item datasets and loads a PRA's topics from them.
 * Each lookup gets its dataset through LoadDataSet, opens it if needed and moves its current row,
 * so the fields read afterwards are those of the row left current. A topic whose stored item is
 * not found falls back to the table's first row marked readonly.
 */
#include "core/data/TPRALoader.h"

#include "core/data/TTopicLoader.h"
#include "core/data/Tdm.h"
#include "core/model/TPRA.h"

TDataSet* TPRALoader::ItemList(int itemType) const {
  return data_.LoadDataSet(itemType);
}

int TPRALoader::FindItem(int itemType, const QString& nameOrId) const {
  TDataSet* ds = ItemList(itemType);
  if (!ds) return 0;
  if (!ds->Active()) ds->Open();
  const QString key = nameOrId.trimmed();
  // "#12" names an item by its id; when the text after the '#' is not a whole number, the result
  // is 0.
  if (key.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    const int id = key.mid(1).toInt(&ok);
    return ok && ds->Locate(QStringLiteral("id"), id) ? id : 0;
  }
  // Every row is first searched for an exact match and only then for one that differs in case, so
  // the key "Soil" finds a later "Soil" before an earlier "soil".
  for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
    for (int row = 0; row < ds->RecordCount(); ++row) {
      ds->MoveTo(row);
      if (ds->AsString(QStringLiteral("name")).compare(key, cs) == 0) return ds->AsInteger(QStringLiteral("id"));
    }
  }
  return 0;
}

bool TPRALoader::SelectPRA(TPRA& pra, int praId) const {
  TDataSet* ds = ItemList(PRA_ITEM_TYPE);
  if (!ds->Active()) ds->Open();
  if (praId == 0 || !ds->Locate(QStringLiteral("id"), praId)) return false;
  pra.PraId = praId;
  pra.PRAName = ds->AsString(QStringLiteral("name"));
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t) {
    const QString column = TopicTypeToPRAColumn(t);
    // A PRA table without a topic's column gives that topic the id 0.
    pra.SetTopicId(t, ds->HasField(column) ? ds->AsInteger(column) : 0);
  }
  return true;
}

namespace {

bool LocateFirstReadOnly(TDataSet& ds) {
  if (!ds.HasField(QStringLiteral("readonly"))) return false;
  for (int row = 0; row < ds.RecordCount(); ++row) {
    ds.MoveTo(row);
    if (ds.AsFloat(QStringLiteral("readonly")) != 0) return true;
  }
  return false;
}

} // namespace

int TPRALoader::FirstReadOnlyId(int itemType) const {
  TDataSet* ds = ItemList(itemType);
  if (!ds) return 0;
  if (!ds->Active()) ds->Open();
  return LocateFirstReadOnly(*ds) ? ds->AsInteger(QStringLiteral("id")) : 0;
}

void TPRALoader::LoadItems(TPRA& pra) const {
  for (int t : {ttPesticide, ttApplication, ttAquatic, ttTerrestrial, ttBees, ttNTA, ttGroundwater, ttDietary}) {
    TDataSet* ds = ItemList(t);
    if (!ds->Active()) ds->Open();
    const int id = pra.GetTopicId(t);
    // An id of 0, or one no longer in the table, falls back to the first readonly row; with
    // neither, the topic's id is set to 0 and its values stay as they were.
    const bool found = (id != 0 && ds->Locate(QStringLiteral("id"), id)) || LocateFirstReadOnly(*ds);
    if (!found) {
      pra.SetTopicId(t, 0);
      continue;
    }
    TTopic* topic = pra.GetTopic(t);
    topic->ClearValues({vtAll});
    TTopicLoader::LoadFromRow(*topic, *ds);
    pra.SetTopicId(t, ds->AsInteger(QStringLiteral("id")));
    pra.*TopicTypeInfoOf(t)->NameField = topic->Name;
  }
}

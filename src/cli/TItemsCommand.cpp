/*
 * Implements items. Execute opens both databases and walks nine item kinds in a fixed order. For
 * each kind it prints a caption line, then one indented line per record: id, a tab, the name, and
 * a tab with "(read only)" for read-only rows.
 */
#include "cli/TItemsCommand.h"

#include "cli/TSession.h"
#include "core/data/TPRALoader.h"

QString TItemsCommand::Description() const {
  return QStringLiteral("Lists every item of the main and pesticide databases.");
}

void TItemsCommand::AddOptions(QCommandLineParser& parser) {
  AddDatabaseOptions(parser);
}

int TItemsCommand::Execute(const QCommandLineParser& parser) {
  if (const int code = CheckRequired(parser); code != 0) return code;
  TSession session;
  if (const int code = OpenDatabases(parser, session); code != 0) return code;
  TPRALoader loader(session.Data);
  // The order of this table is the order of the output sections.
  const std::pair<int, const char*> kinds[] = {
      {PRA_ITEM_TYPE, "pra"}, {ttPesticide, "pesticide"},     {ttApplication, "application"},
      {ttAquatic, "aquatic"}, {ttTerrestrial, "terrestrial"}, {ttBees, "bees"},
      {ttNTA, "nta"},         {ttGroundwater, "groundwater"}, {ttDietary, "dietary"}};
  for (const auto& [kind, caption] : kinds) {
    TDataSet* ds = loader.ItemList(kind);
    Out() << caption << '\n';
    // A kind with no records still prints its caption line, with nothing under it.
    for (int row = 0; row < ds->RecordCount(); ++row) {
      ds->MoveTo(row);
      // Lists without a readonly column count as writable. A nonzero value gives, for example, "
      // 12<tab>Spray<tab>(read only)".
      const bool ro = ds->HasField(QStringLiteral("readonly")) && ds->AsFloat(QStringLiteral("readonly")) != 0;
      Out() << "  " << ds->AsInteger(QStringLiteral("id")) << '\t' << ds->AsString(QStringLiteral("name"))
            << (ro ? "\t(read only)" : "") << '\n';
    }
  }
  return 0;
}

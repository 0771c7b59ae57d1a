#include "cli/TItemsCommand.h"

#include "cli/TSession.h"
#include "core/data/TPRALoader.h"

QString TItemsCommand::Description() const {
  return QStringLiteral("Lists every item of the main and pesticide databases.");
}

void TItemsCommand::AddOptions(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("main"), QStringLiteral("Main database file."), QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("ai"), QStringLiteral("Pesticide database file."), QStringLiteral("FILE")});
}

int TItemsCommand::Execute(const QCommandLineParser& parser) {
  if (!parser.isSet(QStringLiteral("main")) || !parser.isSet(QStringLiteral("ai")))
    return Fail(2, QStringLiteral("items: --main FILE and --ai FILE are required"));
  TSession session;
  if (const QString error = session.Open(parser, true); !error.isEmpty()) return Fail(1, error);
  TPRALoader loader(session.Data);
  const std::pair<int, const char*> kinds[] = {
      {PRA_ITEM_TYPE, "pra"}, {ttPesticide, "pesticide"},     {ttApplication, "application"},
      {ttAquatic, "aquatic"}, {ttTerrestrial, "terrestrial"}, {ttBees, "bees"},
      {ttNTA, "nta"},         {ttGroundwater, "groundwater"}, {ttDietary, "dietary"}};
  for (const auto& [kind, caption] : kinds) {
    TDataSet* ds = loader.ItemList(kind);
    Out() << caption << '\n';
    for (int row = 0; row < ds->RecordCount(); ++row) {
      ds->MoveTo(row);
      const bool ro = ds->HasField(QStringLiteral("readonly")) && ds->AsFloat(QStringLiteral("readonly")) != 0;
      Out() << "  " << ds->AsInteger(QStringLiteral("id")) << '\t' << ds->AsString(QStringLiteral("name"))
            << (ro ? "\t(read only)" : "") << '\n';
    }
  }
  return 0;
}

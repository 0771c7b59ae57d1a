/*
 * Tests loading the variable catalogue from a main database with OpenZelvanDatabase. Each test
 * builds a TFixtureFile from MainFixtureSql, sometimes with extra variable rows appended, and
 * opens it through its own Tdm and TManager instead of the connected fixture. The checks cover the
 * order of the loaded list, lookup by name in any letter case, the values put in place of NULL
 * columns, warnings for missing texts that still keep the variable, and refusal of the whole
 * database when a type text is unknown.
 */
#include "TestSupport.h"
#include "core/data/TManager.h"
#include "core/data/Tdm.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Members are constructed in declaration order, so the recording dialogs exist before the data
// module and manager and outlive them.
struct Catalogue : ::testing::Test {
  TRecordingDialogs dialogs;
  Tdm data;
  TManager manager{data};
};

} // namespace

TEST_F(Catalogue, LoadsTypedRowsInTypeTopicNameOrderWithTheirNullReplacements) {
  TFixtureFile main(MainFixtureSql);
  ASSERT_TRUE(manager.OpenZelvanDatabase(main.Path()));
  const TVariableList& list = manager.Service->VariableList;
  QStringList order;
  for (const TVariable* v : list.Items())
    order << v->Name;
  // INPHID before INPUT before INTER before OUTPUT; then AP, PE, SC; then name.
  EXPECT_EQ(order, QStringList({"PECGW_GW", "APOPT", "M", "N", "DT50S", "KOC", "KOM", "MMOL", "UNUSED", "BEEF", "CONV",
                                "DIETX", "FOC", "GWDEPTH", "NTAF", "V", "TMPX", "PECSW"}));
  // Neither of these names reaches the loaded list.
  EXPECT_EQ(list.FindByName("EMPTYTYPE"), nullptr);
  EXPECT_EQ(list.FindByName("NULLTYPE"), nullptr);

  const TVariable* koc = list.FindByName("koc"); // other letter case still finds it
  ASSERT_NE(koc, nullptr);
  EXPECT_EQ(koc->Name, "KOC");
  EXPECT_EQ(koc->ChoiceId, 1);
  EXPECT_EQ(koc->Decimals, 2);
  EXPECT_EQ(koc->Precision, 4);
  EXPECT_TRUE(koc->Required.Contains(ttAquatic));
  EXPECT_TRUE(koc->Required.Contains(ttGroundwater));
  EXPECT_FALSE(koc->Required.Contains(ttTerrestrial));

  const TVariable* mmol = list.FindByName("MMOL");
  EXPECT_EQ(mmol->OptionId, 1);
  // NULL columns become fixed replacements: -9999 for ChoiceId, 255 for Decimals and Precision,
  // minus and plus infinity for the range, and UNDEFINED_VALUE for Constant and Default.
  EXPECT_EQ(mmol->ChoiceId, -9999);
  EXPECT_EQ(mmol->Decimals, 255);
  EXPECT_EQ(mmol->Precision, 255);
  EXPECT_TRUE(std::isinf(mmol->RangeMin) && mmol->RangeMin < 0);
  EXPECT_TRUE(std::isinf(mmol->RangeMax) && mmol->RangeMax > 0);
  EXPECT_EQ(mmol->Constant, UNDEFINED_VALUE);
  EXPECT_EQ(mmol->Default, UNDEFINED_VALUE);
  // Columns that do have values keep them, such as CONV's constant of 1000 and N's default of 1.
  EXPECT_EQ(list.FindByName("CONV")->Constant, 1000);
  EXPECT_EQ(list.FindByName("N")->Default, 1);
  EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(Catalogue, MissingTextsWarnAndKeepTheVariable) {
  // Row 500 lacks a topic, label and unit; row 501 lacks a name and can only be identified by its
  // id.
  TFixtureFile main(QString::fromLatin1(MainFixtureSql) +
                    "INSERT INTO variable (id, type, topic, name, label, descr, unit) VALUES "
                    "(500, 'INPUT', NULL, 'BARE', NULL, 'd', NULL);\n"
                    "INSERT INTO variable (id, type, topic, name, label, descr, unit) VALUES "
                    "(501, 'INPUT', 'SC', NULL, 'l', 'd', 'u');\n");
  ASSERT_TRUE(manager.OpenZelvanDatabase(main.Path()));
  // One warning per missing text, in column order for BARE, and the nameless row is named by its
  // id.
  EXPECT_EQ(dialogs.Texts(TDialogKind::Warning),
            QStringList({"Table \"variable\": TOPIC undefined for variable \"BARE\".",
                         "Table \"variable\": LABEL undefined for variable \"BARE\".",
                         "Table \"variable\": UNIT undefined for variable \"BARE\".",
                         "Table \"variable\": NAME undefined for variable id 501."}));
  const TVariable* bare = manager.Service->VariableList.FindByName("BARE");
  ASSERT_NE(bare, nullptr);
  // The variable is kept, with its missing topic taken as scenario and an empty label.
  EXPECT_EQ(bare->Topic, toScenario);
  EXPECT_TRUE(bare->Label.isEmpty());
}

TEST_F(Catalogue, UnknownTypeTextStopsTheLoadAndTheConnection) {
  // INPUTX is not an exact type text, so the load stops and the only warning is the failed
  // connection.
  TFixtureFile main(QString::fromLatin1(MainFixtureSql) +
                    "INSERT INTO variable (type, topic, name, label, descr, unit) VALUES "
                    "('INPUTX', 'SC', 'ODD', 'l', 'd', 'u');\n");
  EXPECT_FALSE(manager.OpenZelvanDatabase(main.Path()));
  EXPECT_EQ(dialogs.Texts(TDialogKind::Warning),
            QStringList({QStringLiteral("Cannot connect to ZELVAN database \"%1\".").arg(main.Path())}));
}

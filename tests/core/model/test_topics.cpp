/*
 * Tests how a PRA's topics hold their variable values: catalogue order, starting values, loading
 * from a dataset row or by id, clearing by value type, and exact lookup by name with recorded
 * messages and dialogs. They also cover editors bound to values, which get a colour and write each
 * change through to the row in the database file. The Topics fixture connects before each test,
 * and aquatic() reaches the current PRA's aquatic scenario. TFakeControl records its colour and,
 * when destroyed, detaches from every topic it was attached to, so tests can check which side lets
 * go when a PRA goes away. The last two tests build their own setup: one has another program put
 * text and binary data into number columns, the other checks that a TPRA cannot be copied or moved
 * and that TUpdatingScope resets Updating when an exception passes through.
 */
#include "TOtherProgram.h"
#include "TestSupport.h"
#include "core/data/TFieldValueControl.h"
#include "core/data/TManager.h"
#include "core/data/TTopicLoader.h"
#include "core/data/Tdm.h"

#include <cstring>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

struct Topics : TConnectedFixture {
  void SetUp() override { Connect(); }
  // Returns a reference, so every edit made through it lands in the topic held by pra() for the
  // rest of the test.
  TTopic& aquatic() { return pra().Aquatic.Scenario; }

  // Lists the names in the order of Values, so tests can compare that order with the catalogue
  // order.
  static QStringList NamesOf(const TTopic& topic) {
    QStringList names;
    for (const TVariableValue& v : topic.Values)
      names << v.Variable->Name;
    return names;
  }
};

// A value editor stand-in: a field of a dataset, and the colour it was given.
struct TFakeControl : TFieldValueControl {
  // The dataset and field that DataSet() and FieldName() report, which tell the topic where a
  // bound value is written.
  TDataSet* ds;
  QString field;
  // Returned by Tag(); the tests set it to 1 for an editor that does its own colouring.
  int tag = 0;
  TValueColour colour = TValueColour::Undefined;
  // Counts every call to SetValueColour, so a repeated colour can be told apart from no colouring
  // at all.
  int colourings = 0;
  // Kept in step with topics: index i of both lists is one attachment, so every removal must take
  // the same index from each.
  QList<TVariableValue*> values;
  QList<TTopic*> topics; // of each value
  TFakeControl(TDataSet* d, QString f) : ds(d), field(std::move(f)) {}
  // Like the real editor, it leaves its values when it goes.
  ~TFakeControl() override {
    // Each pair detaches through the topic it was attached to; a topic destroyed first must
    // already have emptied these lists through DetachValue.
    for (qsizetype i = 0; i < values.size(); ++i)
      topics[i]->DetachControl(*values[i], this);
  }
  // Records the pair before calling AttachControl, so the lists match every attachment the topic
  // holds.
  void Attach(TTopic& topic, TVariableValue* v) {
    values << v;
    topics << &topic;
    topic.AttachControl(*v, this);
  }
  // The topic calls this when it lets go; a value this editor does not hold is ignored.
  void DetachValue(const TVariableValue* v) override {
    // The const_cast is needed because the list holds non-const pointers, and indexOf only
    // compares addresses.
    const qsizetype i = values.indexOf(const_cast<TVariableValue*>(v));
    if (i < 0) return;
    values.removeAt(i);
    topics.removeAt(i);
  }
  TDataSet* DataSet() const override { return ds; }
  QString FieldName() const override { return field; }
  int Tag() const override { return tag; }
  void SetValueColour(TValueColour c) override {
    colour = c;
    ++colourings;
  }
};

} // namespace

// Of the five pesticide variables, UNUSED is in no assessment, so Aquatic needs the other four;
// ScenarioCount 5 matches the five names in the aquatic topic.
TEST_F(Topics, EachTopicHoldsItsVariablesInCatalogueOrder) {
  EXPECT_EQ(NamesOf(pra().PesticideTopic), QStringList({"DT50S", "KOC", "KOM", "MMOL", "UNUSED"}));
  EXPECT_EQ(NamesOf(pra().ApplicationTopic), QStringList({"APOPT", "M", "N"}));
  EXPECT_EQ(NamesOf(aquatic()), QStringList({"CONV", "FOC", "V", "TMPX", "PECSW"}));
  EXPECT_EQ(NamesOf(pra().Bees.Scenario), QStringList({"BEEF"}));
  EXPECT_EQ(NamesOf(pra().Dietary.Scenario), QStringList({"PECGW_GW", "DIETX"}));
  // A pesticide variable no area requires is in the topic but in no assessment.
  for (TAssessment* a : pra().Assessments())
    for (const TVariableValue* v : a->PesticideValues)
      EXPECT_NE(v->Variable->Name, "UNUSED");
  EXPECT_EQ(pra().Aquatic.PesticideCount, 4);
  EXPECT_EQ(pra().Terrestrial.PesticideCount, 1);
  EXPECT_EQ(pra().Aquatic.ScenarioCount, 5);
}

// CONV has a constant (1000) and is defined from the start; FOC takes its default 0.05; V has
// neither, so it holds UNDEFINED_VALUE and is not Defined.
TEST_F(Topics, NewValuesStartWithConstantThenDefaultThenUndefined) {
  EXPECT_EQ(aquatic().FindValue("CONV")->Value, 1000);
  EXPECT_TRUE(aquatic().FindValue("CONV")->Defined);
  EXPECT_EQ(aquatic().FindValue("FOC")->Value, 0.05);
  EXPECT_EQ(aquatic().FindValue("V")->Value, UNDEFINED_VALUE);
  EXPECT_FALSE(aquatic().FindValue("V")->Defined);
}

TEST_F(Topics, LoadFromRowTakesDefaultsForNullAndKeepsConstants) {
  ASSERT_TRUE(data.aqryAQ->Locate("name", "Ditch"));
  // LoadFromRow reads the dataset's current row, so the Locate before it chooses which scenario is
  // loaded; it also records the row's id in pra().AqId.
  TTopicLoader::LoadFromRow(aquatic(), *data.aqryAQ);
  EXPECT_EQ(aquatic().Name, "Ditch");
  EXPECT_EQ(aquatic().Descr, "edge of field");
  EXPECT_EQ(pra().AqId, data.aqryAQ->AsInteger("id"));
  EXPECT_EQ(aquatic().GetValue("V"), 30);
  EXPECT_EQ(aquatic().GetValue("FOC"), 0.05); // NULL column with a default
  EXPECT_TRUE(aquatic().FindValue("FOC")->Defined);
  EXPECT_EQ(aquatic().GetValue("CONV"), 1000); // the row holds 5; the constant wins

  ASSERT_TRUE(data.aqryAQ->Locate("name", "Pond"));
  TTopicLoader::LoadFromRow(aquatic(), *data.aqryAQ);
  // Pond's V column is NULL and V has no default, so the value becomes undefined, while FOC takes
  // 0.1 from the row.
  EXPECT_TRUE(aquatic().IsUndefined("V")); // NULL without default
  EXPECT_EQ(aquatic().GetValue("FOC"), 0.1);
  EXPECT_EQ(aquatic().GetValue("CONV"), 1000);

  // SetValue on a constant is ignored, and ClearValues with vtAll leaves the constant but does not
  // restore FOC's default.
  aquatic().SetValue("CONV", 7);
  EXPECT_EQ(aquatic().GetValue("CONV"), 1000);
  aquatic().ClearValues({vtAll});
  EXPECT_EQ(aquatic().GetValue("CONV"), 1000);
  EXPECT_TRUE(aquatic().IsUndefined("FOC"));
}

// Only PECSW is an output, so clearing vtOutput leaves V and TMPX as they were set.
TEST_F(Topics, ClearValuesTouchesOnlyTheTypesAsked) {
  aquatic().SetValue("V", 12);
  aquatic().SetValue("PECSW", 3);
  aquatic().SetValue("TMPX", 4);
  aquatic().ClearValues({vtOutput});
  EXPECT_EQ(aquatic().GetValue("V"), 12);
  EXPECT_EQ(aquatic().GetValue("TMPX"), 4);
  EXPECT_TRUE(aquatic().IsUndefined("PECSW"));
}

TEST_F(Topics, LookupsByNameAreExactAndReportWhatIsMissing) {
  // Lookup is case-sensitive; an unknown name shows one error dialog and records the same text
  // without the trailing line break.
  EXPECT_EQ(aquatic().GetValue("v"), UNDEFINED_VALUE); // other case: not found
  ASSERT_EQ(dialogs.Shown.size(), 1);
  EXPECT_EQ(dialogs.Shown[0].first, TDialogKind::Error);
  EXPECT_TRUE(dialogs.Shown[0].second.startsWith("GetValue: Variable v not defined as part of \"Aquatic\".\n\r"));
  EXPECT_EQ(aquatic().Messages, QStringList({"GetValue: Variable v not defined as part of \"Aquatic\"."}));

  // Clears the recorded messages so the next check sees only what the two calls below add: neither
  // an unset value nor an unknown name in SetValue shows a dialog.
  aquatic().ClearMessages();
  EXPECT_EQ(aquatic().GetValue("V"), UNDEFINED_VALUE);
  aquatic().SetValue("NOPE", 1);
  EXPECT_TRUE(aquatic().IsUndefined("NOPE"));
  EXPECT_EQ(aquatic().Messages, QStringList({"GetValue: No value defined for V, part of \"Aquatic\".",
                                             "SetValue: Variable NOPE not defined as part of \"Aquatic\"."}));
  EXPECT_EQ(dialogs.Shown.size(), 1); // neither of these shows a dialog

  // Names are remembered by the address of their characters: a buffer that
  // later holds another name of the same length finds the other value.
  aquatic().SetValue("TMPX", 2);
  char bytes[] = "CONV";
  QChar chars[] = {u'C', u'O', u'N', u'V'};
  // fromRawData shares chars instead of copying it, so text and bytes both see the changes made
  // below.
  const QString text = QString::fromRawData(chars, 4);
  EXPECT_EQ(aquatic().GetValue(bytes), 1000);
  EXPECT_EQ(aquatic().GetValue(text), 1000);
  // Only the four letters are overwritten; the terminating zero of bytes stays in place.
  std::memcpy(bytes, "TMPX", 4);
  std::copy_n(u"TMPX", 4, chars);
  EXPECT_EQ(aquatic().GetValue(bytes), 2);
  EXPECT_EQ(aquatic().GetValue(text), 2);
  // A string with characters of its own, changed after it was looked up.
  QString built = QStringLiteral("CO") + QStringLiteral("NV");
  EXPECT_EQ(aquatic().GetValue(built), 1000);
  built.replace(0, 4, QStringLiteral("TMPX"));
  EXPECT_EQ(aquatic().GetValue(built), 2);
}

TEST_F(Topics, LoadByIdUsesTheSecondDatasetAndLeavesAnUnknownIdAlone) {
  // Records the row position so the test can show that loading by id leaves aqryAQ where it was.
  const int before = data.aqryAQ->RecNo();
  const int pondId = QueryFile(main.Path(), "SELECT id FROM sc_aquatic WHERE name = 'Pond'").toInt();
  ASSERT_TRUE(TTopicLoader(data).LoadById(aquatic(), pondId));
  EXPECT_EQ(aquatic().Name, "Pond");
  EXPECT_EQ(pra().AqId, 0); // loading by id records nothing in the PRA
  EXPECT_EQ(data.aqryAQ->RecNo(), before);

  // An id with no row returns false and leaves the topic's name and values as the Pond load left
  // them.
  EXPECT_FALSE(TTopicLoader(data).LoadById(aquatic(), 424242));
  EXPECT_EQ(aquatic().Name, "Pond");
  EXPECT_EQ(aquatic().GetValue("FOC"), 0.1);

  // The same loader fills the pesticide topic; id 1 is the Mobilin row, with KOC 20.
  ASSERT_TRUE(TTopicLoader(data).LoadById(pra().PesticideTopic, 1));
  EXPECT_EQ(pra().PesticideTopic.Name, "Mobilin");
  EXPECT_EQ(pra().PesticideTopic.Descr, "1-1-1");
  EXPECT_EQ(pra().PesticideTopic.GetValue("KOC"), 20);
}

TEST_F(Topics, BoundValueWritesThroughToTheFileAndClearsToNull) {
  TPRA& edit = *manager.EditPRA;
  ASSERT_TRUE(data.aqryAQ->Locate("name", "Ditch"));
  TTopicLoader::LoadFromRow(edit.Aquatic.Scenario, *data.aqryAQ);
  TVariableValue* v = edit.Aquatic.Scenario.FindValue("V");
  // Binds V to aqryAQ's field V on the Ditch row located above, in the PRA being edited.
  TFakeControl control(data.aqryAQ, "V");
  control.Attach(edit.Aquatic.Scenario, v);

  edit.Aquatic.Scenario.SetValue("V", 42.5);
  EXPECT_TRUE(v->Defined);
  EXPECT_EQ(control.colour, TValueColour::Defined);
  EXPECT_EQ(data.aqryAQ->AsFloat("V"), 42.5);

  // Close everything, then read the file through another connection.
  const QString path = main.Path();
  // Detaching and emptying the lists first keeps the control's destructor away from a topic freed
  // by EditPRA.reset().
  edit.Aquatic.Scenario.DetachControl(*v, &control);
  control.values.clear();
  control.topics.clear();
  manager.CurrentPRA.reset();
  manager.EditPRA.reset();
  // With the PRAs and the dataset closed, reading through a separate connection shows the 42.5 was
  // posted to the file, not only held in the dataset.
  data.aqryAQ->Close();
  EXPECT_EQ(QueryFile(path, "SELECT V FROM sc_aquatic WHERE name = 'Ditch'").toDouble(), 42.5);
}

TEST_F(Topics, ClearingABoundValueWritesNullNeverTheSentinel) {
  TPRA& edit = *manager.EditPRA;
  ASSERT_TRUE(data.aqryAQ->Locate("name", "Ditch"));
  TTopic& topic = edit.Aquatic.Scenario;
  TTopicLoader::LoadFromRow(topic, *data.aqryAQ);
  TFakeControl control(data.aqryAQ, "V");
  control.Attach(topic, topic.FindValue("V"));
  topic.ClearValues({vtInput});
  EXPECT_FALSE(topic.FindValue("V")->Defined);
  EXPECT_EQ(control.colour, TValueColour::Undefined);
  EXPECT_TRUE(QueryFile(main.Path(), "SELECT V FROM sc_aquatic WHERE name = 'Ditch'").isNull());
  // The second query checks that no row holds -9999 in place of NULL.
  EXPECT_EQ(QueryFile(main.Path(), "SELECT count(*) FROM sc_aquatic WHERE V = -9999").toInt(), 0);

  // An undefined member of a choice group gets the lighter colour.
  TPRA& editPra = *manager.EditPRA;
  TFakeControl kom(data.aqryAI, "KOM");
  // The write for KOM goes to the row aqryAI stands on, so Mobilin is located before the value
  // changes.
  ASSERT_TRUE(data.aqryAI->Locate("name", "Mobilin"));
  kom.Attach(editPra.PesticideTopic, editPra.PesticideTopic.FindValue("KOM"));
  editPra.PesticideTopic.SetValue("KOM", UNDEFINED_VALUE);
  EXPECT_EQ(kom.colour, TValueColour::UndefinedChoice);
  // With a tag set the colour stays as it was, yet the new value still reaches EXPORT_0 in the
  // pesticide file.
  kom.tag = 1; // editors that colour themselves are left alone
  editPra.PesticideTopic.SetValue("KOM", 11.6);
  EXPECT_EQ(kom.colour, TValueColour::UndefinedChoice);
  EXPECT_EQ(QueryFile(ai.Path(), "SELECT KOM FROM EXPORT_0 WHERE AI_NAME = 'Mobilin'").toDouble(), 11.6);
}

TEST_F(Topics, ABoundValueWhoseRowCannotBeWrittenKeepsTheField) {
  TPRA& edit = *manager.EditPRA;
  TTopic& topic = edit.Aquatic.Scenario;
  ASSERT_TRUE(data.aqryAQ->Locate("name", "Ditch"));
  TTopicLoader::LoadFromRow(topic, *data.aqryAQ);
  TFakeControl control(data.aqryAQ, "V");
  control.Attach(topic, topic.FindValue("V"));
  // A trigger that refuses updates makes the engine fail the write.
  QueryFile(main.Path(), "CREATE TRIGGER no_v BEFORE UPDATE ON sc_aquatic BEGIN SELECT RAISE(ABORT, 'locked'); END");
  topic.SetValue("V", 99);
  // After the refused update the dataset is back in browse state, holding the field's old 30, and
  // the value stays defined.
  EXPECT_EQ(data.aqryAQ->State(), TDataSet::dsBrowse);
  EXPECT_EQ(data.aqryAQ->AsFloat("V"), 30);
  EXPECT_TRUE(topic.FindValue("V")->Defined);
  EXPECT_EQ(QueryFile(main.Path(), "SELECT V FROM sc_aquatic WHERE name = 'Ditch'").toDouble(), 30);
}

TEST_F(Topics, APRAGoingAwayLetsGoOfItsEditorsOnlyAndLoadingThroughAWritingEditorReadsTheRowAnew) {
  // A constant bound to its own item list: loading writes the constant into
  // the row, and the values after it still come from the row.
  TPRA& edit = *manager.EditPRA;
  ASSERT_TRUE(data.aqryAQ->Locate("name", "Ditch"));
  TFakeControl conv(data.aqryAQ, "CONV");
  // CONV is attached before the row is loaded, so loading writes the constant 1000 into the row's
  // CONV field.
  conv.Attach(edit.Aquatic.Scenario, edit.Aquatic.Scenario.FindValue("CONV"));
  TTopicLoader::LoadFromRow(edit.Aquatic.Scenario, *data.aqryAQ);
  EXPECT_EQ(edit.Aquatic.Scenario.GetValue("CONV"), 1000);
  EXPECT_EQ(edit.Aquatic.Scenario.GetValue("V"), 30);
  EXPECT_EQ(edit.Aquatic.Scenario.GetValue("FOC"), 0.05); // NULL: the default
  EXPECT_EQ(data.aqryAQ->AsFloat("CONV"), 1000);

  // Editors on two topics of one PRA and on another PRA's value.
  auto other = std::make_unique<TPRA>(manager.Service->VariableList);
  TFakeControl kept(data.aqryAQ, "V"), gone(data.aqryAI, "KOM");
  kept.Attach(pra().Aquatic.Scenario, pra().Aquatic.Scenario.FindValue("V"));
  gone.Attach(other->PesticideTopic, other->PesticideTopic.FindValue("KOM"));
  gone.Attach(other->Aquatic.Scenario, other->Aquatic.Scenario.FindValue("V"));
  // Destroying the other PRA calls DetachValue for both of gone's values, and leaves kept and conv
  // alone.
  other.reset();
  EXPECT_TRUE(gone.values.isEmpty());
  ASSERT_EQ(kept.values.size(), 1);
  EXPECT_EQ(kept.topics.first()->Controls(*kept.values.first()), QList<TValueControl*>({&kept}));
  EXPECT_EQ(conv.topics.first()->Controls(*conv.values.first()), QList<TValueControl*>({&conv}));
}

TEST_F(Topics, OutOfRangeTopicTypesShowTheirMessageAndGiveNothing) {
  // ttPesticide has a topic but no assessment, and 8 has neither; both calls return nullptr and
  // each shows its own error.
  EXPECT_EQ(pra().GetAssessment(ttPesticide), nullptr);
  EXPECT_EQ(pra().GetTopic(8), nullptr);
  EXPECT_EQ(dialogs.Texts(TDialogKind::Error),
            QStringList({"error: Can not get Assessment for this TopicType: function TPRA.GetAssessment(TopicType : "
                         "TTopicType): TAssessment;",
                         "error: function TPRA.GetTopic(TopicType : TTopicType): TAssessment;"}));
  EXPECT_EQ(pra().GetTopic(ttPesticide), &pra().PesticideTopic);
  EXPECT_EQ(pra().GetTopic(ttBees), &pra().Bees.Scenario);
}

TEST(TopicLoad, TextInANumberColumnIsUndefinedWithAMessageThatOutlivesCalculation) {
  TRecordingDialogs dialogs;
  TFixtureFile main(MainFixtureSql, "main.sqlite");
  TFixtureFile ai(PesticideFixtureSql, "ai.sqlite");
  // Another program wrote text and binary data into number columns.
  ASSERT_TRUE(
      TOtherProgram(main.Path()).Run("UPDATE application SET M = 'abc', N = x'00ff' WHERE name = 'Zeta spray'"));
  Tdm data;
  TManager manager(data);
  ASSERT_TRUE(manager.ConnectMainDatabase(main.Path()));
  ASSERT_TRUE(manager.ConnectAIDatabase(ai.Path()));
  ASSERT_TRUE(data.aqryAP->Locate("name", "Zeta spray"));
  TTopic& ap = manager.CurrentPRA->ApplicationTopic;
  TTopicLoader::LoadFromRow(ap, *data.aqryAP);
  // Text counts as undefined rather than being read as 0, while binary data is read as NULL and
  // gets the default; both add a message.
  EXPECT_EQ(ap.FindValue("M")->Value, UNDEFINED_VALUE);                      // not 0
  EXPECT_EQ(ap.FindValue("N")->Value, ap.FindValue("N")->Variable->Default); // as NULL: the default
  const QStringList expected = {
      "Application \"Zeta spray\": M holds \"abc\", which is not a number; it counts as undefined.",
      "Application \"Zeta spray\": N holds \"<2 bytes of binary data>\", which is not a number; it counts as "
      "undefined."};
  EXPECT_EQ(ap.Messages, expected);
  // After calculation the two messages still begin the topic's list and any assessment's
  // ApplicationMessages.
  manager.CurrentPRA->CalculateAll(false);
  for (int area : {ttAquatic, ttTerrestrial}) {
    const TCalcResultRec& r = manager.CurrentPRA->GetAssessment(area)->Result;
    if (r.ApplicationMessages) {
      EXPECT_EQ(r.ApplicationMessages->mid(0, 2), expected);
    }
  }
  EXPECT_EQ(ap.Messages.mid(0, 2), expected);
}

TEST(PRA, StaysWhereItWasMadeAndItsUpdatingFlagSurvivesAThrow) {
  // Its topics keep a pointer to it: a moved PRA would leave them dangling.
  static_assert(!std::is_move_constructible_v<TPRA> && !std::is_move_assignable_v<TPRA>);
  static_assert(!std::is_copy_constructible_v<TPRA>);
  TCalcFixture fixture;
  TPRA& pra = fixture.pra();
  try {
    // The scope sets Updating, and its destructor clears it again while the exception unwinds.
    const TUpdatingScope updating(pra);
    EXPECT_TRUE(pra.Updating);
    throw EZelvanError(QStringLiteral("a failing handler"));
  } catch (const EZelvanError&) {
  }
  EXPECT_FALSE(pra.Updating);
}

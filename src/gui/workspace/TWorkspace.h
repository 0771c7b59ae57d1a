#pragma once

#include "core/model/TTopicType.h"

#include <QObject>
#include <QString>
#include <array>
#include <vector>

class QWidget;
class TDataSet;
class TLookupCombo;
class TManager;
class TPRA;
class TTopic;
class TVariable;
class TVariableValue;
class TframeAssessment;
class TframeManageItem;
class TframeSubTopicData;
class TframeVariableData;
class TfrmEditItem;
class THomePage;
class TTopicPage;
class Tdm;

// The topic pages by TTopicType.
using TTopicPages = std::array<TTopicPage*, TOPIC_TYPE_COUNT>;

// The assessment workspace: the value editors built from the catalogue, the
// Home page lookups and their recalculation, saved PRAs, the item frames and
// the assessment panels. It works on the pages it is given and asks for
// navigation through its signals.
class TWorkspace : public QObject {
  Q_OBJECT
 public:
  // `dialogParent` is the window the item dialog belongs to.
  TWorkspace(THomePage& home, const TTopicPages& pages, Tdm& data, TManager& manager, QWidget* dialogParent);

  // Gives the item frames and the assessment panels their topic, dataset and texts.
  void SetupFrames();
  void BuildVariableFrames();
  std::vector<TframeSubTopicData*> CollectSubTopicFrames(const TVariable& variable);
  TframeSubTopicData* FindOrCreateSubTopicFrame(int topic, TTopicType area, QWidget* box, const TVariable& variable);
  static TframeVariableData* FindVariableFrame(QWidget* group, const QString& name);
  void BindVariableFrames(TPRA* pra);
  void BindValues(TTopic* topic, const std::vector<TVariableValue*>& values, QWidget* box);
  static void BindValue(TTopic* topic, TVariableValue* value, QWidget* control);

  void lkpSelectionChange(TDataSet* dataset, int topicType);
  void SyncLookupsFromPRA();
  void RefreshLkpDatasets();
  void UpdateAssessmentInfo();
  // Id 0 clears the lookup without running its change handler.
  static void SelectLookupItem(TLookupCombo* lookup, int id);

  // A new user's first view: the items of the first read-only saved PRA.
  void SelectReferenceItems();
  void frameManagePRAdbLkpChange();
  void btnSavePRAClick();

  // The choices on the Home page differ from what the chosen PRA holds:
  // Save would change its row (a read-only PRA: Save would offer a copy).
  bool HasUnsavedChanges() const;
  // Before the choices on screen are dropped (another PRA, New, closing):
  // with unsaved changes asks Save / Discard / Cancel. False when the user
  // cancels or the save fails; the choices are then as they were.
  bool ConfirmUnsavedChanges();
  // The choices are saved as they change (a read-only PRA excepted), and
  // nothing is asked.
  void SetSaveAutomatically(bool on);
  // Loads a saved PRA by id, a read-only one with its items as well; false
  // when it is gone.
  bool ShowSavedPRA(int praId);
  int ShownPRAId() const;
  void btnRestoreClick();
  void btnCopyClick();

  // The box of the editors of a variable topic (toScenario, toPesticide,
  // toApplication) for an area.
  QWidget* BoxFor(int topic, int area) const;
  TLookupCombo* HomeLookup(int topicType) const;
  TframeManageItem* ItemFrame(int topicType) const;
  TframeAssessment* AssessmentFrame(int area) const;

 signals:
  // Show the page of a topic on the item of that id (0: as it is).
  void ShowTopicRequested(int topicType, int id);
  // Show the results of an area of the Home PRA.
  void ShowResultsRequested(int area);
  // The Home choices became different from the saved PRA, or equal again.
  void UnsavedChangesChanged(bool unsaved);
  // One line for the status bar about an operation that finished.
  void StatusMessage(const QString& text);

 private:
  TfrmEditItem* EditItemDialog; // one for every item list
  THomePage& home_;
  TTopicPages pages_;
  Tdm& data_;
  TManager& manager_;

  // Writes the non-zero item ids of the Home PRA into the PRA row of that id.
  bool WritePRARow(int praId);
  // Saves the choices as a new PRA under a name the user gives.
  bool SaveAsNewPRA();
  // What the chosen PRA held when it was loaded or last saved.
  void RememberSaved(bool readOnly);
  // After every change of the choices: save them (automatic saving) or mark them.
  void NoteChoices();

  std::array<int, TOPIC_TYPE_COUNT> savedIds_{};
  int savedPraId_ = 0;
  bool savedReadOnly_ = false;
  bool unsaved_ = false;
  bool saveAutomatically_ = false;
  // Set while the PRA list goes back to the PRA on screen: nothing is loaded.
  bool restoringList_ = false;
};

#pragma once

#include "core/model/TTopicType.h"
#include "gui/app/TPage.h"

#include <array>
#include <vector>

class QAction;
class QLineEdit;
class QTabWidget;
class TDataSet;
class TLookupCombo;
class TframeAssessment;
class TframeManageItem;
class Tdm;

// The actions the Home page's buttons stand for; the window owns them.
struct THomePageActions {
  QAction* SelectMainDatabase = nullptr;
  QAction* SelectAIDatabase = nullptr;
  std::array<QAction*, TOPIC_TYPE_COUNT> TopicPages{}; // by TTopicType
};

// The Home page: the open databases, the saved PRAs, the eight item lookups
// and the six assessment panels; a second tab holds the batch page.
class QLabel;

struct TSafeDose;

class THomePage : public TPage {
  Q_OBJECT
 public:
  THomePage(Tdm& data, const THomePageActions& actions, QWidget* parent = nullptr);

  TLookupCombo* Lookup(int topicType) const { return lookups_.at(topicType); }
  // Aquatic, terrestrial, bees, NTA, groundwater, dietary.
  const std::vector<TframeAssessment*>& AssessmentFrames() const { return assessments_; }
  // The largest doses without risk, per area and overall, under the panels.
  void ShowSafeDose(const TSafeDose& dose);
  // Every ratio of the PRA as a chart beside the panels.
  void ShowRiskProfile(const class TPRA& pra);
  TframeManageItem* PRAFrame() const { return frameManagePRA; }
  QAction* TopicAction(int topicType) const { return actions_.TopicPages.at(topicType); }
  // The path box of a database kind (main or AI); empty: none is open.
  void SetDatabaseText(int kind, const QString& path);
  void SetBatchPage(QWidget* page);
  void SetBatchPageVisible(bool visible);

 signals:
  void SavePRARequested();
  void ReportRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildDatabaseGroup(QWidget* parent);
  QWidget* BuildScenarioSelection(Tdm& data);

  THomePageActions actions_;
  QLineEdit *edtDatabaseZELVAN, *edtDatabaseAI;
  TframeManageItem* frameManagePRA;
  QTabWidget* pcApplication;
  QWidget* batchPage_ = nullptr;
  std::array<TLookupCombo*, TOPIC_TYPE_COUNT> lookups_{};
  std::vector<TframeAssessment*> assessments_;
  QLabel* lblSafeDose = nullptr;
  class TRiskProfile* riskProfile_ = nullptr;
};

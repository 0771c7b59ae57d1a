#pragma once

#include "core/model/TTopicType.h"

#include <QWidget>
#include <array>

class QPushButton;
class TDataSet;
class TLookupCombo;
class TManager;
class TPRA;
class TVariableList;
class Tdm;
class TfrCompareResults;
class TfrSelectScenario;

// One column of the Compare page: a PRA of its own, chosen item by item (or
// from a saved PRA), recalculated after every pick, with six result panels.
class TfrComparePRA : public QWidget {
  Q_OBJECT
 public:
  TfrComparePRA(int columnIndex, QWidget* parent = nullptr);
  // Binds the choices to the item lists and the panels to the PRA (owned by
  // the manager's ComparePRAs).
  void Setup(TPRA& pra, Tdm& data, TManager& manager);

  TPRA* PRA = nullptr;
  int ColumnIndex;
  TLookupCombo *lkpPRA, *lkpAP, *lkpAI;
  std::array<TfrSelectScenario*, 6> frSel{};  // aquatic, terrestrial, bees, NTA, groundwater, dietary
  std::array<TfrCompareResults*, 6> frAsmt{}; // in the same order
  QPushButton* btnClear;

  void Recalculate();
  void SelectItems();
  void ClearSelection();
  void RequeryLookups();

 signals:
  void Recalculated();
  void ShowItemRequested(int topicType, int id);

 private:
  void SelectItem(TLookupCombo& lookup, int& id);
  void PRAChanged();
  void ItemChanged(TLookupCombo& lookup, int topicType, int& id);
  TManager* manager_ = nullptr;
  Tdm* data_ = nullptr;
};

// The six areas in their order on the page.
inline constexpr const auto& CompareAreas = HomeAreaOrder;

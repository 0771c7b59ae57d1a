#pragma once

#include "core/model/TTopicType.h"

#include <QWidget>
#include <array>
#include <vector>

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
  // The six result panels: aquatic, terrestrial, bees, NTA, groundwater, dietary.
  const std::array<TfrCompareResults*, 6>& Panels() const { return frAsmt; }
  // The rows of the choices, top to bottom: PRA, scheme, pesticide and the
  // six scenarios in the panels' order (the page's labels line up with them).
  std::vector<QWidget*> ChoiceRows() const;

  void Recalculate();
  void SelectItems();
  void ClearSelection();
  void RequeryLookups();

 signals:
  void Recalculated();
  void ShowItemRequested(int topicType, int id);

 private:
  TLookupCombo *lkpPRA, *lkpAP, *lkpAI;
  std::array<TfrSelectScenario*, 6> frSel{}; // in the order of the panels
  std::array<TfrCompareResults*, 6> frAsmt{};
  QPushButton* btnClear;
  void SelectItem(TLookupCombo& lookup, int& id);
  void PRAChanged();
  void ItemChanged(TLookupCombo& lookup, int topicType, int& id);
  TManager* manager_ = nullptr;
  Tdm* data_ = nullptr;
};

// The six areas in their order on the page.
inline constexpr const auto& CompareAreas = HomeAreaOrder;

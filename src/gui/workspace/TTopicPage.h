#pragma once

#include "core/model/TTopicType.h"
#include "gui/app/TPage.h"

class QLineEdit;
class TframeManageItem;
class Tdm;

// The page of one topic (pesticide, application or an area's scenarios): the
// item list and the boxes that hold the value editors built from the
// catalogue. The pesticide page adds "Restore values", the groundwater page
// the metamodel panel, the dietary page the values derived from other areas.
class TTopicPage : public TPage {
  Q_OBJECT
 public:
  TTopicPage(TTopicType topic, Tdm& data, QWidget* parent = nullptr);

  TTopicType Topic() const { return topic_; }
  TframeManageItem* ItemFrame() const { return itemFrame_; }
  // The box that holds this page's editors of the variables an area needs;
  // nullptr when the page shows none for that area.
  QWidget* BoxFor(int area) const;
  // Dietary page: the concentrations derived from the groundwater and
  // aquatic scenarios; an undefined value leaves the previous text.
  void ShowDerivedValues(double pecGroundwater, double pecSurfaceWater);

 signals:
  void RestoreRequested();
  void CopySorelRequested();
  void SorelChosen();

 private:
  QWidget* MakeBox(const QString& name, QWidget* parent);
  QWidget* BuildSorelPanel(Tdm& data, QWidget* parent);
  QWidget* BuildDerivedPanel(QWidget* parent);
  QWidget* BuildPicturePanel(QWidget* parent);

  TTopicType topic_;
  TframeManageItem* itemFrame_;
  QWidget* left_ = nullptr;  // the one box of a scenario page, the left box otherwise
  QWidget* right_ = nullptr; // pesticide and application pages only
  QLineEdit* edtPECGW_gw = nullptr;
  QLineEdit* edtPECnwater_aq = nullptr;
};

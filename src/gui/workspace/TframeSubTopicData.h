#pragma once

#include "core/model/TTopicType.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;

// A titled group of value editors for one area on a topic page.
class TframeSubTopicData : public QFrame {
  Q_OBJECT
 public:
  explicit TframeSubTopicData(QWidget* parent = nullptr);
  TTopicType AreaType = ttAquatic;
  int ItemCount = 0;
  void SetTitle(const QString& title);
  // Places an editor below the others and grows the group.
  void AddEditor(QWidget* editor);

 private:
  QWidget* pnlTop;
  QLabel* lblTitle;
  QVBoxLayout* layout_;
};

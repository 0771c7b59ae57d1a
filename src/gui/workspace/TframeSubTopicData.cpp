/*
 * Builds a vertical group: a header row fixed at 24 pixels holds a bold, underlined title label,
 * and every editor passed to AddEditor is appended beneath it, with ItemCount counting how many
 * were added. SetTitle only changes the header text.
 */
#include "gui/workspace/TframeSubTopicData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TframeSubTopicData::TframeSubTopicData(QWidget* parent) : QFrame(parent) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // One pixel between rows keeps the editors packed tightly under the title.
  layout_->setSpacing(1);
  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setFixedHeight(24);
  auto* top = new QHBoxLayout(pnlTop);
  top->setContentsMargins(2, 0, 2, 0);
  lblTitle = new QLabel(pnlTop);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont f(QStringLiteral("Trebuchet MS"));
  f.setPixelSize(19);
  f.setBold(true);
  f.setUnderline(true);
  lblTitle->setFont(f);
  top->addWidget(lblTitle);
  layout_->addWidget(pnlTop);
  // As high as its editors need: a wrapped label makes its row higher.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TframeSubTopicData::AddEditor(QWidget* editor) {
  layout_->addWidget(editor);
  ++ItemCount;
}

void TframeSubTopicData::SetTitle(const QString& title) {
  lblTitle->setText(title);
}

#include "gui/batch/TBatchPage.h"

#include <QLabel>
#include <QVBoxLayout>

TBatchPage::TBatchPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tsASB"));
  auto* layout = new QVBoxLayout(this);
  auto* pending = new QLabel(QStringLiteral("The application cases of the batch source, their validation and the "
                                            "batch run will be shown here."),
                             this);
  pending->setObjectName(QStringLiteral("lblPending_tsASB"));
  pending->setWordWrap(true);
  layout->addWidget(pending);
  layout->addStretch();
}

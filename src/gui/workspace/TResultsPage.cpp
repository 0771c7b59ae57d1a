#include "gui/workspace/TResultsPage.h"

#include "core/model/TTopicType.h"

TResultsPage::TResultsPage(QWidget* parent)
    : TPage(QStringLiteral("tsResults"), QStringLiteral("Results"), QStringLiteral("Results: "), parent) {
  AddPendingLine(QStringLiteral("The calculation log, the result summary and every value that went into the "
                                "assessment will be shown here."));
}

void TResultsPage::ShowResults(int area) {
  SetHeaderText(QStringLiteral("Results: ") + TopicTypeToName(area));
}

#include "gui/report/TComparePage.h"

TComparePage::TComparePage(QWidget* parent)
    : TPage(QStringLiteral("tsCompare"), QStringLiteral("Compare"),
            QStringLiteral("Compare Pesticide Risk Assessments"), parent) {
  AddPendingLine(QStringLiteral("Three assessments side by side, each with its own pesticide, application and "
                                "scenarios, and their results, will be shown here."));
}

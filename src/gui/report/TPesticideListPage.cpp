#include "gui/report/TPesticideListPage.h"

TPesticideListPage::TPesticideListPage(QWidget* parent)
    : TPage(QStringLiteral("tsPesticideList"), QStringLiteral("Pesticide list"),
            QStringLiteral("Pesticide reference list"), parent) {
  AddPendingLine(QStringLiteral("The id, name and CAS number of every pesticide of the pesticide database, with "
                                "its export to a workbook, will be shown here."));
}

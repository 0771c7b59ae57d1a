/*
 * Builds the Help page as a text browser loaded with the guide from the program's Qt resources. It
 * also maps page object names to anchors in that guide, so ShowSectionOf can scroll to the part
 * that matches a page. The lookup is a linear scan of a fixed table, and several topic pages share
 * one anchor.
 */
#include "gui/app/THelpPage.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const GuideAddress = "qrc:/guide/guide.html";
}

THelpPage::THelpPage(QWidget* parent)
    : TPage(QStringLiteral("tsHelp"), QStringLiteral("Help"), QStringLiteral("Help"), parent) {
  tbGuide = new QTextBrowser(this);
  tbGuide->setObjectName(QStringLiteral("tbGuide"));
  // Links to other sites open in the browser; the guide's own stay here.
  tbGuide->setOpenExternalLinks(true);
  tbGuide->setSource(QUrl(QLatin1String(GuideAddress)));
  // A stretch of 1 lets the browser take all the height left under the header.
  PageLayout()->addWidget(tbGuide, 1);
}

QString THelpPage::SectionOf(const QString& pageName) {
  static const struct {
    const char* Page;
    const char* Section;
  } sections[] = {{"tsHome", "home"},
                  {"tsASB", "batch"},
                  {"tsPesticide", "topics"},
                  {"tsApplication", "topics"},
                  {"tsAquatic", "topics"},
                  {"tsTerrestrial", "topics"},
                  {"tsBees", "topics"},
                  {"tsNTA", "topics"},
                  {"tsGroundwater", "topics"},
                  {"tsDietary", "topics"},
                  {"tsResults", "results"},
                  {"tsCompare", "compare"},
                  {"tsConfigVars", "variables"},
                  {"tsPesticideList", "pesticidelist"}};
  // The match is exact and case-sensitive. tsAquatic, tsBees and the other topic pages all land on
  // the shared "topics" anchor.
  for (const auto& s : sections)
    if (pageName == QLatin1String(s.Page)) return QLatin1String(s.Section);
  return QStringLiteral("top");
}

void THelpPage::ShowSectionOf(const QString& pageName) {
  tbGuide->scrollToAnchor(SectionOf(pageName));
}

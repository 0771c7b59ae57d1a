/*
 * Lays out every page as a vertical box whose first item is a large header label; subclasses add
 * their bodies to PageLayout under it. ColourHeader takes the page's colour by object name and
 * picks white or black text to go with it.
 */
#include "gui/app/TPage.h"

#include "gui/app/TArtwork.h"

#include <QLabel>
#include <QVBoxLayout>

TPage::TPage(const QString& name, const QString& caption, const QString& header, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  setWindowTitle(caption);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  header_ = new QLabel(header, this);
  // The page name is appended so each page's header has its own object name.
  header_->setObjectName(QStringLiteral("lblHeader_") + name);
  header_->setProperty("header", true);
  QFont f(QStringLiteral("Trebuchet MS"));
  f.setPixelSize(32);
  header_->setFont(f);
  header_->setMargin(6);
  header_->setAutoFillBackground(true);
  // A long title wraps rather than losing its end.
  header_->setWordWrap(true);
  // A Maximum vertical policy keeps the header from growing past its text's height.
  header_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  layout_->addWidget(header_);
}

void TPage::SetHeaderText(const QString& text) {
  header_->setText(text);
}

void TPage::ColourHeader() {
  const QColor colour = TArtwork::PageColour(objectName());
  if (!colour.isValid()) return;
  QPalette pal = header_->palette();
  pal.setColor(QPalette::Window, colour);
  // Lightness runs from 0 to 255: a colour of lightness 100 gets white text, and one of 200 gets
  // black.
  pal.setColor(QPalette::WindowText, colour.lightness() < 110 ? Qt::white : Qt::black);
  header_->setPalette(pal);
}

void TPage::AddPendingLine(const QString& text) {
  auto* pending = new QLabel(text, this);
  pending->setObjectName(QStringLiteral("lblPending_") + objectName());
  pending->setAlignment(Qt::AlignCenter);
  pending->setWordWrap(true);
  layout_->addWidget(pending);
  // The stretch after the line keeps it just under the header rather than centred in the page.
  layout_->addStretch();
}

/*
 * A frameless, always-on-top window shown while the program closes, with the splash picture and a
 * progress bar of seven steps. The closing code calls Step once per stage to move the bar on.
 */
#include "gui/app/TfrmAppClosing.h"

#include "gui/app/TArtwork.h"
#include "gui/app/TLanguage.h"

#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmAppClosing::TfrmAppClosing(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmAppClosing"));
  setWindowTitle(QStringLiteral("Zelvan is cleaning up"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  auto* picture = new QLabel(this);
  picture->setPixmap(TArtwork::SplashPicture(QSize(360, 195)));
  layout->addWidget(picture);
  auto* text = new QLabel(QStringLiteral("...is closing up"), this);
  text->setObjectName(QStringLiteral("lblClosing"));
  text->setAlignment(Qt::AlignRight);
  layout->addWidget(text);
  progress_ = new QProgressBar(this);
  // The range 0 to 7 means seven Step calls fill the bar.
  progress_->setRange(0, 7);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  TLanguage::TranslateForm(this);
  adjustSize();
  // The window is centred on its screen. For example, a 1920×1080 screen at (0,0) with a 380×260
  // window moves it to (959−189, 539−129) = (770, 410).
  if (const QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

void TfrmAppClosing::Step() {
  // Calls past the seventh are clamped, so extra steps leave the bar full.
  progress_->setValue(std::min(progress_->value() + 1, progress_->maximum()));
  // Painting happens at once, because the closing work may not return to the event loop between
  // steps.
  repaint();
}

/*
 * Helpers for the windows, each standing on its own. They share no state beyond the compiled-in
 * version numbers, which the two version functions format in different ways. TLed keeps its lit
 * state and colour between SetLit, or SetLedStatus, and paintEvent.
 */
#include "gui/app/uUtils.h"

#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>
#include <QUrl>

namespace {
const int VersionNumbers[4] = {ZELVAN_VERSION_MAJOR, ZELVAN_VERSION_MINOR, ZELVAN_VERSION_PATCH, ZELVAN_BUILD_NUMBER};
}

QString GetVersionString(int count) {
  if (count <= 0 || count > 4) count = 4;
  QString text = QString::number(VersionNumbers[0]);
  for (int i = 1; i < count; ++i)
    text += QStringLiteral(".%1").arg(VersionNumbers[i], 2, 10, QLatin1Char('0'));
  return text;
}

QString GetVersionText(bool full, bool buildOnly) {
  if (full)
    return QStringLiteral("%1.%2.%3.%4")
        .arg(VersionNumbers[0])
        .arg(VersionNumbers[1])
        .arg(VersionNumbers[2])
        .arg(VersionNumbers[3]);
  if (buildOnly) return QString::number(VersionNumbers[3]);
  return QStringLiteral("%1.%2").arg(VersionNumbers[0]).arg(VersionNumbers[1]);
}

void CopyCurrentRecord(TDataSet& dataset, const QString& excluded) {
  const QString skip = excluded.toUpper();
  // The values are read before Append, which moves the dataset to the new, empty row.
  QList<std::pair<QString, QVariant>> values;
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    const QString name = dataset.FieldNames()[i];
    // A containment test on upper case: excluded "ID;NAME" skips the fields ID and NAME.
    if (skip.contains(name.toUpper())) continue;
    values.append({name, dataset.Value(i)});
  }
  dataset.Append();
  try {
    for (const auto& [name, value] : values)
      if (!dataset.IsReadOnlyField(name)) {
        try {
          dataset.SetValue(name, value);
        } catch (const EDatabaseError&) {
          // A computed field of the statement has no column to copy into.
        }
      }
    dataset.Post();
  } catch (...) {
    dataset.Cancel();
    throw;
  }
}

TWaitCursor::TWaitCursor() {
  // Qt stacks override cursors, so nested waits restore in turn; the destructor removes the one
  // pushed here.
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor() {
  QApplication::restoreOverrideCursor();
}

void PrintStringGrid(const QTableWidget& grid, const QString& title, QPrinter& printer) {
  printer.setDocName(title);
  QPainter p;
  if (!p.begin(&printer)) return;
  // Layout in units of 1/1000 of the page width, as the printer units of the
  // original layout; scaled to the device.
  const double scale = printer.pageRect(QPrinter::DevicePixel).width() / 4000.0;
  p.scale(scale, scale);
  p.setPen(Qt::black);
  QFont titleFont(QStringLiteral("Times New Roman"));
  titleFont.setPixelSize(60);
  titleFont.setBold(true);
  titleFont.setUnderline(true);
  p.setFont(titleFont);
  p.drawText(QPointF(0, 100 + 60), title);
  QFont cell(QStringLiteral("Times New Roman"));
  cell.setPixelSize(35);
  QFont header = cell;
  header.setBold(true);
  int left = 0;
  // Column 0 is skipped and its width is not counted. Example: columns 1 and 2 with widths 80 and
  // 120 print at x 0 to 370 and x 400 to 970. Each row is 150 high, starting at 300, and row 0
  // uses the bold header font.
  for (int c = 1; c < grid.columnCount(); ++c) {
    const int x1 = 5 * left;
    left += grid.columnWidth(c);
    const int x2 = 5 * left - 30;
    for (int r = 0; r < grid.rowCount(); ++r) {
      const QTableWidgetItem* item = grid.item(r, c);
      p.setFont(r == 0 ? header : cell);
      p.save();
      // The clip keeps long text out of the next column and row.
      p.setClipRect(QRect(x1, 300 + 150 * r, x2 - x1, 150));
      p.drawText(QPointF(x1 + 50, 350 + 150 * r + 35), item ? item->text() : QString());
      p.restore();
    }
  }
  p.end();
}

void BindButtonToAction(QAbstractButton* button, QAction* action, const QString& caption) {
  button->setText(caption);
  const auto follow = [button, action] {
    button->setIcon(action->icon());
    button->setToolTip(action->toolTip()); // the text without its access letter
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
  };
  // Runs once so the button starts in the action's state, and then on every change. Because the
  // button is the context, the connection ends when the button is destroyed.
  follow();
  QObject::connect(action, &QAction::changed, button, follow);
  QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

bool OpenWithRegisteredProgram(const QString& target) {
  const QString t = target.trimmed();
  // An existing path opens as a local file by its absolute path; anything else is read as a user
  // would type it into an address bar.
  const QUrl url = QFileInfo::exists(t) ? QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath()) : QUrl::fromUserInput(t);
  return QDesktopServices::openUrl(url);
}

int PosFrom(const QString& needle, const QString& text, int start) {
  if (start < 1) start = 1;
  // Example: needle "b" in "abcb" from start 3 searches from index 2 and returns 4. A start below
  // 1 searches from the beginning.
  const int i = text.indexOf(needle, start - 1);
  return i < 0 ? 0 : i + 1;
}

TLed::TLed(QWidget* parent) : QWidget(parent) {
  setFixedSize(16, 16);
}

void TLed::SetLit(bool lit, const QColor& colour) {
  lit_ = lit;
  colour_ = colour;
  update();
}

void TLed::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset so the 1-pixel outline stays inside the 16-pixel widget.
  const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  const QColor base = lit_ ? colour_ : QColor(70, 70, 70);
  // The gradient's centre sits up and to the left of the middle, giving the lamp a highlight. An
  // unlit lamp is drawn grey whatever its colour.
  QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.7);
  g.setColorAt(0, base.lighter(lit_ ? 170 : 140));
  g.setColorAt(1, base.darker(lit_ ? 120 : 160));
  p.setBrush(g);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.drawEllipse(r);
}

void SetLedStatus(TLed& led, int status) {
  // Status 0 still stores blue, but the lamp is drawn unlit.
  const QColor colour = status == 1 ? QColor(0, 255, 0) : status == 2 ? QColor(255, 255, 0) : QColor(0, 0, 255);
  led.SetLit(status != 0, colour);
}

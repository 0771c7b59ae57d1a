/*
 * Gives menu captions access letters, keeping existing ones and avoiding letters already used in
 * the same bar or menu.
 */
#include "gui/app/uAccessLetters.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The character after a single '&' ("&&" is a literal ampersand), or a null character.
QChar ExistingLetter(const QString& caption) {
  // Stops one short of the end, because a trailing '&' has no letter after it. Example: "Save &&
  // &Load" skips the "&&" and gives 'l'.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1].toLower();
  }
  return QChar();
}

} // namespace

QString WithAccessLetter(const QString& caption, QString& taken) {
  if (const QChar existing = ExistingLetter(caption); !existing.isNull()) {
    taken.append(existing);
    return caption;
  }
  const auto free = [&](qsizetype i) { return caption[i].isLetterOrNumber() && !taken.contains(caption[i].toLower()); };
  qsizetype chosen = -1;
  for (qsizetype i = 0; i < caption.size() && chosen < 0; ++i)
    if ((i == 0 || caption[i - 1].isSpace()) && free(i)) chosen = i;
  for (qsizetype i = 0; i < caption.size() && chosen < 0; ++i)
    if (free(i)) chosen = i;
  if (chosen < 0) return caption;
  taken.append(caption[chosen].toLower());
  QString result = caption;
  result.insert(chosen, QLatin1Char('&'));
  return result;
}

void AssignAccessLetters(QMenuBar* bar) {
  QString barLetters;
  for (QAction* entry : bar->actions()) {
    QMenu* menu = entry->menu();
    if (!menu) continue;
    menu->setTitle(WithAccessLetter(menu->title(), barLetters));
    // Fresh for each menu, so items of different menus may share a letter, while the menu titles
    // all share barLetters.
    QString itemLetters;
    for (QAction* item : menu->actions())
      if (!item->isSeparator() && !item->text().isEmpty()) item->setText(WithAccessLetter(item->text(), itemLetters));
  }
}

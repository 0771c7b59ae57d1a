/*
 * Holds one process-wide list of text/translation pairs, read from the [Texts] section of a UTF-8
 * INI-style file, and applies it to the visible texts of windows. LoadTranslation replaces the
 * list and Translate looks a text up in it. TranslateForm walks a window's child widgets and
 * actions and rewrites each text in place, and TranslateApplication does this for every parentless
 * top-level window. Lookup is by the text currently shown, so a second pass looks up texts that
 * are already translated.
 */
#include "gui/app/TLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <QWidget>

// A function-local static, built on first use and shared by every caller.
QList<std::pair<QString, QString>>& TLanguage::Table() {
  static QList<std::pair<QString, QString>> table;
  return table;
}

void TLanguage::Clear() {
  Table().clear();
}

bool TLanguage::LoadTranslation(const QString& path) {
  // Cleared before the file is opened, so a file that cannot be opened leaves no translations at
  // all and every text shows as written.
  Clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString text = QString::fromUtf8(file.readAll());
  bool inTexts = false;
  for (QString line : text.split(QLatin1Char('\n'))) {
    line.remove(QLatin1Char('\r'));
    const QString trimmed = line.trimmed();
    // A [Section] header decides whether the lines after it are read; only Texts, in any letter
    // case, is.
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      inTexts = trimmed.mid(1, trimmed.size() - 2).trimmed().compare(QLatin1String("Texts"), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inTexts || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) continue;
    // Every double quote on the line is removed, wherever it sits, before the line is split.
    line.remove(QLatin1Char('"'));
    const int eq = line.indexOf(QLatin1Char('='));
    // The split is at the first '=', so a value may itself contain '='. A line with no key is
    // skipped. Neither side is trimmed: the line "Save = Keep" gives the key "Save " and the value
    // " Keep".
    if (eq <= 0) continue;
    Table().append({line.left(eq), line.mid(eq + 1)});
  }
  return true;
}

QString TLanguage::Translate(const QString& text) {
  // Linear scan where the first equal key wins, so a duplicate key later in the file is ignored.
  // An empty value keeps the original text.
  for (const auto& [key, value] : Table())
    if (key == text) return value.isEmpty() ? text : value;
  return text;
}

void TLanguage::TranslateForm(QWidget* form) {
  if (!form) return;
  form->setWindowTitle(Translate(form->windowTitle()));
  const auto hint = [](QWidget* w) {
    if (!w->toolTip().isEmpty()) w->setToolTip(Translate(w->toolTip()));
  };
  // findChildren searches recursively, so nested widgets are included. The else-if chain gives
  // each widget at most one of these treatments, while every widget gets its tooltip translated.
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // Rich-text labels are skipped.
      if (label->textFormat() != Qt::RichText) label->setText(Translate(label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      // Buttons of an action follow the action's own text.
      button->setText(Translate(button->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      group->setTitle(Translate(group->title()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->setText(Translate(edit->text()));
      edit->setPlaceholderText(Translate(edit->placeholderText()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, Translate(tabs->tabText(i)));
    } else if (auto* box = qobject_cast<QToolBox*>(w)) {
      for (int i = 0; i < box->count(); ++i)
        box->setItemText(i, Translate(box->itemText(i)));
    } else if (auto* menu = qobject_cast<QMenu*>(w)) {
      menu->setTitle(Translate(menu->title()));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
      // Only the first column of each tree item, nested items included, is translated.
      for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setText(0, Translate((*it)->text(0)));
    }
    hint(w);
  }
  // Actions are not widgets, so they get a pass of their own. Their tips are translated only when
  // set.
  for (QAction* action : form->findChildren<QAction*>()) {
    action->setText(Translate(action->text()));
    if (!action->toolTip().isEmpty()) action->setToolTip(Translate(action->toolTip()));
    if (!action->statusTip().isEmpty()) action->setStatusTip(Translate(action->statusTip()));
  }
}

void TLanguage::TranslateApplication() {
  // Windows that have a parent widget are left out here.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!w->parentWidget()) TranslateForm(w);
}

/*
 * A dialog that edits a toolbar live. The left list holds every action offered, and the right list
 * mirrors the toolbar, with a null action standing for a separator. Each add, remove or move
 * changes the right list and then calls Apply, which rebuilds the toolbar from that list, so no OK
 * step is needed. Refill loads both lists from the actions and the toolbar as they are.
 */
#include "gui/app/TfrmCustomizeToolbar.h"

#include "gui/app/TLanguage.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The action is stored under this role as a QObject pointer. Null marks a separator.
constexpr int ActionRole = Qt::UserRole + 1;
const QString SeparatorText = QStringLiteral("— separator —");
} // namespace

TfrmCustomizeToolbar::TfrmCustomizeToolbar(QToolBar* toolbar, const QList<QAction*>& actions, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), toolbar_(toolbar), actions_(actions) {
  setObjectName(QStringLiteral("frmCustomizeToolbar"));
  setWindowTitle(QStringLiteral("Customize toolbar"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Available actions"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Toolbar"), this), 0, 2);
  available_ = new QListWidget(this);
  available_->setObjectName(QStringLiteral("lbAvailable"));
  shown_ = new QListWidget(this);
  shown_->setObjectName(QStringLiteral("lbToolbar"));
  grid->addWidget(available_, 1, 0);
  grid->addWidget(shown_, 1, 2);
  auto* middle = new QVBoxLayout;
  const auto button = [&](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    middle->addWidget(b);
    return b;
  };
  QPushButton* add = button("btnAdd", QStringLiteral("Add >"));
  QPushButton* separator = button("btnSeparator", QStringLiteral("Separator >"));
  QPushButton* remove = button("btnRemove", QStringLiteral("< Remove"));
  QPushButton* up = button("btnUp", QStringLiteral("Up"));
  QPushButton* down = button("btnDown", QStringLiteral("Down"));
  middle->addStretch();
  grid->addLayout(middle, 1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Changes are already applied, so closing the dialog counts as accepting it.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
  grid->addWidget(buttons, 2, 0, 1, 3);

  // The new item goes just after the selected row, or at the end when no row is selected. For
  // example, with row 2 selected it lands at row 3 and becomes the selection.
  const auto insertItem = [this](QAction* action) {
    auto* item = new QListWidgetItem(action ? action->icon() : QIcon(), action ? action->iconText() : SeparatorText);
    item->setData(ActionRole, QVariant::fromValue(static_cast<QObject*>(action)));
    const int row = shown_->currentRow() < 0 ? shown_->count() : shown_->currentRow() + 1;
    shown_->insertItem(row, item);
    shown_->setCurrentRow(row);
    Apply();
  };
  connect(add, &QPushButton::clicked, this, [this, insertItem] {
    if (QListWidgetItem* item = available_->currentItem())
      insertItem(qobject_cast<QAction*>(item->data(ActionRole).value<QObject*>()));
  });
  connect(available_, &QListWidget::itemDoubleClicked, add, &QPushButton::click);
  connect(separator, &QPushButton::clicked, this, [insertItem] { insertItem(nullptr); });
  connect(remove, &QPushButton::clicked, this, [this] {
    // With nothing selected, takeItem(-1) returns null, so nothing is deleted, and Apply rebuilds
    // the toolbar unchanged.
    delete shown_->takeItem(shown_->currentRow());
    Apply();
  });
  const auto move = [this](int delta) {
    const int row = shown_->currentRow(), to = row + delta;
    // A move past either end does nothing. For example, Up on row 0 gives to = −1.
    if (row < 0 || to < 0 || to >= shown_->count()) return;
    shown_->insertItem(to, shown_->takeItem(row));
    shown_->setCurrentRow(to);
    Apply();
  };
  connect(up, &QPushButton::clicked, this, [move] { move(-1); });
  connect(down, &QPushButton::clicked, this, [move] { move(1); });
  // The lists are filled before translation, so only the labels and buttons, not the action texts,
  // go through TranslateForm.
  Refill();
  TLanguage::TranslateForm(this);
}

void TfrmCustomizeToolbar::Refill() {
  available_->clear();
  for (QAction* a : actions_) {
    auto* item = new QListWidgetItem(a->icon(), a->iconText(), available_);
    item->setData(ActionRole, QVariant::fromValue(static_cast<QObject*>(a)));
  }
  shown_->clear();
  for (QAction* a : toolbar_->actions()) {
    auto* item = new QListWidgetItem(a->isSeparator() ? QIcon() : a->icon(),
                                     a->isSeparator() ? SeparatorText : a->iconText(), shown_);
    // A toolbar separator is stored as null, like one added here, so Apply makes a fresh separator
    // for it.
    item->setData(ActionRole, QVariant::fromValue(static_cast<QObject*>(a->isSeparator() ? nullptr : a)));
  }
}

void TfrmCustomizeToolbar::Apply() {
  // The toolbar is cleared and refilled in list order, so its order always matches the right list.
  toolbar_->clear();
  for (int i = 0; i < shown_->count(); ++i) {
    auto* action = qobject_cast<QAction*>(shown_->item(i)->data(ActionRole).value<QObject*>());
    if (action)
      toolbar_->addAction(action);
    else
      toolbar_->addSeparator();
  }
}

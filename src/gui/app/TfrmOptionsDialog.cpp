/*
 * Shows the settings listed by Options() as a tree of check boxes and writes the ticks back on OK.
 * The constructor reads each row's current value through Setting and stores the option id on its
 * row. accept walks the tree, finds each setting again by that id and copies the tick into the
 * TPropertiesGUI it was given. Nothing is written before accept, so Cancel leaves the settings as
 * they were.
 */
#include "gui/app/TfrmOptionsDialog.h"

#include "gui/app/TLanguage.h"
#include "gui/app/TPropertiesGUI.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The item data role that carries an option's id; group rows never get it, which is how accept
// tells them apart from options.
constexpr int IdRole = Qt::UserRole + 1;
}

const std::vector<TfrmOptionsDialog::TAppOption>& TfrmOptionsDialog::Options() {
  // Built once on the first call and kept; the -1 row opens the group that the next three options
  // belong to.
  static const std::vector<TAppOption> options = {
      {-1, "Options"},
      {2000, "Load previously used input database on startup"},
      {3070, "Save PRA settings periodically to database"},
      {3080, "Use Application Scenario Batch file - Excel (template) or Access (Tavex)"}};
  return options;
}

// Maps an option id to its flag in the settings. An unknown id gives nullptr, so its row starts
// unticked and its tick is never saved.
bool* TfrmOptionsDialog::Setting(int id) const {
  switch (id) {
  case 2000:
    return &properties_.LoadInputDatabase;
  case 3070:
    return &properties_.savefilesperiodically;
  case 3080:
    return &properties_.UseApplicationScenarioBatchFile;
  default:
    return nullptr;
  }
}

TfrmOptionsDialog::TfrmOptionsDialog(TPropertiesGUI& properties, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), properties_(properties) {
  setObjectName(QStringLiteral("frmOptionsDialog"));
  setWindowTitle(QStringLiteral("Zelvan properties"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* pages = new QTabWidget(this);
  auto* general = new QWidget(pages);
  general->setObjectName(QStringLiteral("tsGeneral"));
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->addWidget(new QLabel(QStringLiteral("Settings"), general));
  tree_ = new QTreeWidget(general);
  tree_->setObjectName(QStringLiteral("tvOptions"));
  tree_->setHeaderHidden(true);
  tree_->setItemsExpandable(false); // collapsing a group is refused
  tree_->setRootIsDecorated(false);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  generalLayout->addWidget(tree_);
  pages->addTab(general, QStringLiteral("General"));
  layout->addWidget(pages);

  // The latest group row; each option row goes under the group opened before it.
  QTreeWidgetItem* group = nullptr;
  for (const TAppOption& option : Options()) {
    const QString caption = TLanguage::Translate(QLatin1String(option.Caption));
    if (option.Id < 0) {
      group = new QTreeWidgetItem(tree_, {caption});
      continue;
    }
    if (!group) continue; // an option before any group is not shown
    auto* item = new QTreeWidgetItem(group, {caption});
    item->setData(0, IdRole, option.Id);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    const bool* setting = Setting(option.Id);
    // A row whose id has no setting shows unticked.
    item->setCheckState(0, setting && *setting ? Qt::Checked : Qt::Unchecked);
  }
  // Needed after building: rows added under a group start collapsed, and the tree refuses to let
  // the user expand them.
  tree_->expandAll();
  if (tree_->topLevelItemCount() > 0) tree_->scrollToItem(tree_->topLevelItem(0));
  tree_->setMinimumWidth(480);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Translates the captions last, once every child widget exists.
  TLanguage::TranslateForm(this);
}

void TfrmOptionsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Placed now that its size is known: placed before, its corner landed at
  // the window's centre.
  if (QWidget* owner = parentWidget()) move(owner->window()->geometry().center() - rect().center());
}

void TfrmOptionsDialog::accept() {
  // OK stores the current language as well as the ticks.
  properties_.Language = TLanguage::CurrentLanguage();
  // The iterator visits the group rows too; they hold no id and are skipped. Example: a ticked row
  // with id 3070 sets savefilesperiodically to true.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    const QVariant id = (*it)->data(0, IdRole);
    if (!id.isValid()) continue;
    if (bool* setting = Setting(id.toInt())) *setting = (*it)->checkState(0) == Qt::Checked;
  }
  QDialog::accept();
}

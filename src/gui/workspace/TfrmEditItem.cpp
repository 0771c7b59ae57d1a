/*
 * Edits the name and description of the current row of a TDataSet in a modal dialog. Execute first
 * puts the dataset into append or edit state according to the mode and fills both edits, showing a
 * placeholder text where a field is empty. accept then writes name, descr and, where the table has
 * it, readonly before posting; reject cancels. In copy mode the row being edited is the copy, so
 * reject and a failed accept delete it. accept works on the dataset handed to Execute, so Execute
 * must run first.
 */
#include "gui/workspace/TfrmEditItem.h"

#include "core/data/TDataSet.h"
#include "core/data/TDialogs.h"
#include "gui/app/TLanguage.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString NamePlaceholder = QStringLiteral("<add name here>");
const QString DescrPlaceholder = QStringLiteral("<add description here>");
} // namespace

TfrmEditItem::TfrmEditItem(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmEditItem"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  lblName = new QLabel(QStringLiteral("Name :"), this);
  lblName->setObjectName(QStringLiteral("lblName"));
  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  edtName->installEventFilter(this);
  lblDescr = new QLabel(QStringLiteral("Description :"), this);
  lblDescr->setObjectName(QStringLiteral("lblDescr"));
  mmDescr = new QPlainTextEdit(this);
  mmDescr->setObjectName(QStringLiteral("mmDescr"));
  // Mouse presses on a QPlainTextEdit arrive at its viewport, so the filter watches the viewport
  // and not the editor itself.
  mmDescr->viewport()->installEventFilter(this);
  form->addRow(lblName, edtName);
  form->addRow(lblDescr, mmDescr);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmEditItem::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmEditItem::reject);
  layout->addWidget(buttons);
  resize(420, 220);
  TLanguage::TranslateForm(this);
}

int TfrmEditItem::Execute(int mode, TDataSet* dataset, const QString& descrLabel, const QString& nameLabel,
                          const QString& caption) {
  dataset_ = dataset;
  mode_ = mode;
  // New appends an empty row. Copy first empties name and descr of the current row and posts that,
  // then edits it again, so the dialog always starts from both placeholders. Edit just opens the
  // row as it is.
  if (mode == emNew) {
    dataset->Append();
  } else if (mode == emCopy) {
    dataset->Edit();
    dataset->SetValue(QStringLiteral("name"), QVariant());
    dataset->SetValue(QStringLiteral("descr"), QVariant());
    dataset->Post();
    dataset->Edit();
  } else {
    dataset->Edit();
  }
  setWindowTitle(caption);
  lblName->setText(nameLabel);
  lblDescr->setText(descrLabel);
  const QString name = dataset->AsString(QStringLiteral("name"));
  const QString descr = dataset->AsString(QStringLiteral("descr"));
  edtName->setText(name.isEmpty() ? NamePlaceholder : name);
  mmDescr->setPlainText(descr.isEmpty() ? DescrPlaceholder : descr);
  return exec();
}

void TfrmEditItem::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The OK button takes the focus. It is found by the object name set in the constructor.
  if (auto* ok = findChild<QPushButton*>(QStringLiteral("btnOK"))) ok->setFocus();
}

bool TfrmEditItem::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    // Only a press while the placeholder is still shown clears a field: once its text differs from
    // the placeholder, it is kept.
    if (watched == edtName && edtName->text() == NamePlaceholder) edtName->clear();
    if (watched == mmDescr->viewport() && mmDescr->toPlainText() == DescrPlaceholder) mmDescr->clear();
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmEditItem::accept() {
  // The placeholders only invite a text; they are never stored.
  if (edtName->text() == NamePlaceholder) edtName->clear();
  if (mmDescr->toPlainText() == DescrPlaceholder) mmDescr->clear();
  // Returning without closing leaves the dialog open and the row still in its edit or append
  // state.
  if (edtName->text().trimmed().isEmpty()) {
    ShowInformation(QStringLiteral("Enter a name first or cancel."));
    return;
  }
  try {
    dataset_->SetValue(QStringLiteral("name"), edtName->text());
    dataset_->SetValue(QStringLiteral("descr"), mmDescr->toPlainText());
    // The stored row is marked not read-only in tables that have that column.
    if (dataset_->HasField(QStringLiteral("readonly"))) dataset_->SetValue(QStringLiteral("readonly"), 0);
    dataset_->Post();
  } catch (const EDatabaseError& e) {
    dataset_->Cancel();
    // A copy that cannot take its own name must not stay as a second original.
    if (mode_ == emCopy) {
      try {
        // A failing delete is ignored, so the message shown below still reports the error of the
        // post.
        dataset_->Delete();
      } catch (const EDatabaseError&) {
      }
    }
    ShowError(QStringLiteral("Cannot update item %1.").arg(edtName->text()) + QStringLiteral("\n\r") + e.Message());
  }
  QDialog::accept();
}

void TfrmEditItem::reject() {
  if (dataset_) {
    if (mode_ == emCopy) {
      dataset_->Cancel();
      dataset_->Delete(); // the copy New made
    } else {
      dataset_->Cancel();
    }
  }
  QDialog::reject();
}

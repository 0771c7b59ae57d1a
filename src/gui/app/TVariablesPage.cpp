/*
 * Shows the main database's variable definitions in a read-only grid, with buttons that drive the
 * shared query aqryVariables. A click on the grid moves the query, and a move of the query selects
 * the grid row, so the two stay in step. PageEnter opens the query and PageExit closes it, and the
 * buttons do nothing while it is closed.
 */
#include "gui/app/TVariablesPage.h"

#include "core/data/SqlTexts.h"
#include "core/data/TDialogs.h"
#include "core/data/Tdm.h"
#include "gui/app/TDataSetModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

TVariablesPage::TVariablesPage(Tdm& data, QWidget* parent)
    : TPage(QStringLiteral("tsConfigVars"), QStringLiteral("Variables"), QStringLiteral("Variable Definition"), parent),
      data_(data) {
  dbgVariables = new QTableView(this);
  dbgVariables->setObjectName(QStringLiteral("dbgVariables"));
  // The model shows these ten fields of the query in this order.
  dbgVariables->setModel(new TDataSetModel(
      data_.aqryVariables,
      {"name", "label", "unit", "descr", "constant", "default", "range_min", "range_max", "decimals", "precision"},
      dbgVariables));
  dbgVariables->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgVariables->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgVariables->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgVariables->horizontalHeader()->setStretchLastSection(true);
  // A click moves the query's current record to the clicked row. CurrentChanged below then selects
  // that row.
  connect(dbgVariables, &QTableView::clicked, this,
          [this](const QModelIndex& i) { data_.aqryVariables->MoveTo(i.row()); });
  PageLayout()->addWidget(dbgVariables);
  auto* navigator = new QWidget(this);
  navigator->setObjectName(QStringLiteral("navVariables"));
  auto* nav = new QHBoxLayout(navigator);
  TDataSet* ds = data_.aqryVariables;
  // This array is local to the constructor, so each button's handler must hold its own copy of the
  // function; that is why `run = run` is used below.
  const std::pair<const char*, std::function<void()>> buttons[] = {
      {"First", [ds] { ds->First(); }},   {"Prior", [ds] { ds->Prior(); }},    {"Next", [ds] { ds->Next(); }},
      {"Last", [ds] { ds->Last(); }},     {"Edit", [ds] { ds->Edit(); }},      {"Post", [ds] { ds->Post(); }},
      {"Cancel", [ds] { ds->Cancel(); }}, {"Refresh", [ds] { ds->Requery(); }}};
  for (const auto& [caption, run] : buttons) {
    auto* b = new QPushButton(QLatin1String(caption), navigator);
    b->setObjectName(QStringLiteral("nav") + QLatin1String(caption));
    // While the page is hidden the query is closed, so a press then does nothing.
    connect(b, &QPushButton::clicked, this, [ds, run = run] {
      if (ds->Active()) run();
    });
    nav->addWidget(b);
  }
  nav->addStretch();
  // A RecNo below zero means no current record, and the selection is then left as it is.
  connect(ds, &TDataSet::CurrentChanged, dbgVariables, [this, ds] {
    if (ds->RecNo() >= 0) dbgVariables->selectRow(ds->RecNo());
  });
  PageLayout()->addWidget(navigator);
}

void TVariablesPage::PageEnter() {
  TDataSet* ds = data_.aqryVariables;
  if (!data_.IsConnected(dkMain)) return;
  // The grid's SQL is set once, on the first visit, and kept for later visits.
  if (ds->SQL().isEmpty()) ds->SetSQL(QLatin1String(Sql::VariableGrid));
  try {
    // A failed open shows its message and the page stays up, with an empty grid.
    ds->Open();
  } catch (const EDatabaseError& e) {
    ShowWarning(e.Message());
  }
  // Columns are sized after every open, so they fit the data just read.
  dbgVariables->resizeColumnsToContents();
}

void TVariablesPage::PageExit() {
  // Closing on exit is what keeps the query open only while the page is shown.
  data_.aqryVariables->Close();
}

/*
 * Builds the widget tree of one topic page and keeps handles to the parts that other code fills
 * later. The constructor lays out a fixed-width left column and an "Input data" group. The left
 * column holds the item frame and a notice that follows the protected state of the topic's current
 * row. The input group holds one scrollable box, or two in a splitter for pesticide and
 * application, and the topic decides which side panel is added. MakeBox records the boxes in left_
 * and right_, and BoxFor maps an area to one of them so editors can be placed there.
 */
#include "gui/workspace/TTopicPage.h"

#include "core/data/Tdm.h"
#include "gui/app/TArtwork.h"
#include "gui/app/TLookupCombo.h"
#include "gui/workspace/TframeManageItem.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Per-topic strings for a page: the name and header handed to TPage, the item frame's object name
// and its group caption. Pages is indexed directly by the topic value, so its entries must stay in
// TTopicType order.
struct TTopicPageInfo {
  const char* Name;
  const char* Header;
  const char* FrameName;
  const char* GroupCaption;
};

// By TTopicType.
const TTopicPageInfo Pages[TOPIC_TYPE_COUNT] = {
    {"tsAquatic", "Physical Scenario: Aquatic assessment input data", "frameManageItemAquatic",
     "Select and Manage Aquatic Scenarios"},
    {"tsTerrestrial", "Physical Scenario: Terrestrial assessment input data", "frameManageItemTerrestrial",
     "Select and Manage Terrestrial Scenarios"},
    {"tsGroundwater", "Physical Scenario: Groundwater assessment input data", "frameManageItemGroundwater",
     "Select and Manage Groundwater Scenarios"},
    {"tsDietary", "Physical Scenario: Dietary assessment input data", "frameManageItemDietary",
     "Select and Manage Dietary Scenarios"},
    {"tsBees", "Physical Scenario: Bees assessment input data", "frameManageItemBees",
     "Select and Manage Bee Scenarios"},
    {"tsNTA", "Physical Scenario: Non-Target Anthropod assessment input data", "frameManageItemNTA",
     "Select and Manage NTA Scenarios"},
    {"tsPesticide", "Pesticide Characteristics", "frameManageItemAI", "Select and Manage Active Ingredients"},
    {"tsApplication", "Application Scheme", "frameManageItemApplication", "Select and Manage Application Scenarios"},
};

// Which of the two boxes of the pesticide and application pages holds the
// values an area needs (by TTopicType of the area): true for the right one.
const bool PesticideRight[AREA_COUNT] = {false, true, true, true, false, true};
// BoxFor on the application page returns right_ where the entry is true and left_ otherwise; area
// 0 goes to the left box on both pages.
const bool ApplicationRight[AREA_COUNT] = {false, false, true, true, true, true};

} // namespace

TTopicPage::TTopicPage(TTopicType topic, Tdm& data, QWidget* parent)
    : TPage(QLatin1String(Pages[topic].Name), TopicTypeToName(topic), QLatin1String(Pages[topic].Header), parent),
      topic_(topic) {
  const TTopicPageInfo& info = Pages[topic];
  auto* body = new QWidget(this);
  auto* layout = new QHBoxLayout(body);
  auto* left = new QVBoxLayout;
  itemFrame_ = new TframeManageItem(body);
  itemFrame_->setObjectName(QLatin1String(info.FrameName));
  itemFrame_->setTitle(QLatin1String(info.GroupCaption));
  // Wide enough for its title ("Select and Manage Groundwater Scenarios").
  const int frameWidth = std::max(250, itemFrame_->fontMetrics().horizontalAdvance(itemFrame_->title()) + 30);
  // The notice below takes the same width, so the left column keeps one width whatever the title.
  itemFrame_->setFixedWidth(frameWidth);
  itemFrame_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
  left->addWidget(itemFrame_);
  // A protected item (reference or placeholder) says why its values do not change.
  auto* notice = new QLabel(QStringLiteral("This item is protected: its values cannot be changed. To change "
                                           "them, make a copy with New and edit the copy."),
                            body);
  notice->setObjectName(QStringLiteral("lblProtected"));
  notice->setWordWrap(true);
  notice->setFixedWidth(frameWidth);
  notice->setStyleSheet(QStringLiteral("QLabel { background: #fff8b3; border: 1px solid #cfb64e; padding: 4px; }"));
  notice->hide();
  left->addWidget(notice);
  left->addStretch();
  TDataSet* items = data.GetDataSource(topic);
  // The notice shows only while the topic's data set is active and its current row is protected.
  // It stays hidden until the data set first reports a new current row or changed rows; with
  // notice as context, both connections end when the notice is destroyed.
  const auto follow = [items, notice] { notice->setVisible(items->Active() && items->IsProtectedRow()); };
  connect(items, &TDataSet::CurrentChanged, notice, follow);
  connect(items, &TDataSet::RowsChanged, notice, follow);
  layout->addLayout(left);
  auto* input = new QGroupBox(QStringLiteral("Input data"), body);
  input->setObjectName(QStringLiteral("gbInput_") + objectName());
  auto* inputLayout = new QHBoxLayout(input);
  const QString code = TopicTypeToCode(topic);

  // MakeBox sets left_ on its first call and right_ on its second, so the order of these two calls
  // decides which box is which.
  if (topic == ttPesticide || topic == ttApplication) {
    auto* splitter = new QSplitter(input);
    splitter->setObjectName(QStringLiteral("spl") + code);
    splitter->addWidget(MakeBox(code + QStringLiteral("_box_left"), splitter));
    splitter->addWidget(MakeBox(code + QStringLiteral("_box_right"), splitter));
    inputLayout->addWidget(splitter);
  } else {
    QWidget* box = MakeBox(code + QStringLiteral("_box"), input);
    box->setMinimumWidth(360);
    // Groundwater puts the Sorel panel above its single box and gives the box all extra height.
    if (topic == ttGroundwater) {
      auto* column = new QVBoxLayout;
      column->addWidget(BuildSorelPanel(data, input));
      column->addWidget(box, 1);
      inputLayout->addLayout(column, 1);
    } else if (topic == ttDietary) {
      inputLayout->addWidget(box, 1);
      inputLayout->addWidget(BuildDerivedPanel(input));
    } else {
      // The other scenario pages raise the minimum to 380 and give the extra width to the picture
      // panel instead.
      box->setMinimumWidth(380);
      inputLayout->addWidget(box);
      inputLayout->addWidget(BuildPicturePanel(input), 1);
    }
  }
  layout->addWidget(input, 1);
  PageLayout()->addWidget(body);

  if (topic == ttPesticide) {
    auto* restore = new QPushButton(QStringLiteral("Restore values"), itemFrame_);
    restore->setObjectName(QStringLiteral("btnRestore"));
    restore->setToolTip(QStringLiteral("Restore the original parameter values as in database"));
    connect(restore, &QPushButton::clicked, this, &TTopicPage::RestoreRequested);
    // Row 4 of the item frame's layout, spanning four columns; the static_cast requires that
    // layout to be a QGridLayout.
    static_cast<QGridLayout*>(itemFrame_->layout())->addWidget(restore, 4, 0, 1, 4);
  }
}

// Returns the scroll area to place in a layout, while left_ or right_ keeps the inner box that
// BoxFor hands out. FindOrCreateSubTopicFrame inserts groups in front of the closing stretch added
// here.
QWidget* TTopicPage::MakeBox(const QString& name, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(name + QStringLiteral("_scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With a resizable widget and no horizontal bar, the box always takes the viewport's width and
  // scrolls only vertically.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* box = new QWidget(scroll);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  layout->addStretch();
  scroll->setWidget(box);
  (left_ ? right_ : left_) = box;
  return scroll;
}

// On a scenario page the area is compared with the page's own topic, so the groundwater page
// returns left_ for the groundwater area and nullptr for every other area.
QWidget* TTopicPage::BoxFor(int area) const {
  if (area < 0 || area >= AREA_COUNT) return nullptr;
  switch (topic_) {
  case ttPesticide:
    return PesticideRight[area] ? right_ : left_;
  case ttApplication:
    return ApplicationRight[area] ? right_ : left_;
  default:
    return area == topic_ ? left_ : nullptr;
  }
}

QWidget* TTopicPage::BuildPicturePanel(QWidget* parent) {
  auto* side = new QGroupBox(QStringLiteral("Input parameters physical description"), parent);
  side->setObjectName(QStringLiteral("gbPicture"));
  auto* sideLayout = new QVBoxLayout(side);
  auto* picture = new QLabel(side);
  picture->setObjectName(QStringLiteral("imgScenario"));
  // The picture is chosen by the page's object name at 200 x 140; the zero minimum widths let the
  // panel shrink below it.
  picture->setPixmap(TArtwork::ScenarioPicture(objectName(), QSize(200, 140)));
  picture->setMinimumWidth(0);
  side->setMinimumWidth(0);
  picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  sideLayout->addWidget(picture);
  sideLayout->addStretch();
  return side;
}

QWidget* TTopicPage::BuildDerivedPanel(QWidget* parent) {
  auto* side = new QGroupBox(QStringLiteral("values derived from other scenarios"), parent);
  side->setObjectName(QStringLiteral("gbDerived"));
  auto* sideLayout = new QVBoxLayout(side);
  auto* form = new QFormLayout;
  // Each row holds the label, the note beside the field, the member that receives the new editor
  // and its object name; writing through that pointer fills edtPECGW_gw and edtPECnwater_aq.
  const std::tuple<const char*, const char*, QLineEdit**, const char*> rows[] = {
      {"PECgw", "(GW)", &edtPECGW_gw, "edtPECGW_gw"}, {"PECn water", "(AQ)", &edtPECnwater_aq, "edtPECnwater_aq"}};
  for (const auto& [label, note, edit, objectName] : rows) {
    auto* row = new QHBoxLayout;
    *edit = new QLineEdit(QStringLiteral("undefined"), side);
    (*edit)->setObjectName(QLatin1String(objectName));
    (*edit)->setReadOnly(true);
    row->addWidget(*edit);
    row->addWidget(new QLabel(QLatin1String(note), side));
    form->addRow(QLatin1String(label), row);
  }
  sideLayout->addLayout(form);
  auto* hint = new QLabel(QStringLiteral("User defined values will over-rule these calculated values."), side);
  hint->setWordWrap(true);
  sideLayout->addWidget(hint);
  sideLayout->addStretch();
  return side;
}

void TTopicPage::ShowDerivedValues(double pecGroundwater, double pecSurfaceWater) {
  const auto show = [](QLineEdit* edit, double value) {
    // On pages other than dietary both editors are null, so nothing happens there. A defined value
    // gets four decimals in the current locale; for example, 0.012345 reads "0.0123" in an English
    // locale.
    if (edit && value != UNDEFINED_VALUE) edit->setText(QLocale().toString(value, 'f', 4));
  };
  show(edtPECGW_gw, pecGroundwater);
  show(edtPECnwater_aq, pecSurfaceWater);
}

// The combo is bound to the metamodel data set by its "label" field. The description and the
// coefficient labels follow that data set's current row.
QWidget* TTopicPage::BuildSorelPanel(Tdm& data, QWidget* parent) {
  auto* panel = new QGroupBox(QStringLiteral("Sorel metamodel"), parent);
  panel->setObjectName(QStringLiteral("gbSorel"));
  auto* layout = new QHBoxLayout(panel);
  auto* form = new QFormLayout;
  auto* lookup = new TLookupCombo(panel);
  lookup->setObjectName(QStringLiteral("dblkpSorelMeta"));
  lookup->SetDataSet(data.aqrySOREL_meta, QStringLiteral("label"));
  form->addRow(QStringLiteral("meta model"), lookup);
  auto* descr = new QPlainTextEdit(panel);
  descr->setObjectName(QStringLiteral("mmRegionDescr"));
  descr->setReadOnly(true);
  descr->setMaximumHeight(48);
  form->addRow(QStringLiteral("Description"), descr);
  layout->addLayout(form, 1);
  auto* values = new QGroupBox(QStringLiteral("Resulting values"), panel);
  auto* valuesLayout = new QFormLayout(values);
  QList<QLabel*> labels;
  for (const char* c : {"a0", "a1", "a2"}) {
    auto* l = new QLabel(values);
    l->setObjectName(QStringLiteral("lbl") + QLatin1String(c));
    valuesLayout->addRow(QLatin1String(c), l);
    labels << l;
  }
  auto* copy = new QPushButton(QStringLiteral("Copy >>"), values);
  copy->setObjectName(QStringLiteral("btnCopy"));
  connect(copy, &QPushButton::clicked, this, &TTopicPage::CopySorelRequested);
  valuesLayout->addRow(copy);
  layout->addWidget(values);
  TDataSet* ds = data.aqrySOREL_meta;
  const auto show = [ds, descr, labels, lookup] {
    // A row counts only when the data set is active and has a current record; otherwise the combo,
    // the description and the labels are cleared.
    const bool row = ds->Active() && ds->RecNo() >= 0;
    // The list shows the set in use (it only lists, it keys nothing).
    if (lookup->currentIndex() != ds->RecNo()) lookup->setCurrentIndex(row ? ds->RecNo() : -1);
    descr->setPlainText(row ? ds->AsString(QStringLiteral("region_descr")) : QString());
    const char* columns[] = {"a0", "a1", "a2"};
    // Each coefficient shows two decimals (0.5 reads "0.50"), or nothing when its column is null.
    for (int i = 0; i < 3; ++i)
      labels[i]->setText(row && !ds->IsNull(QLatin1String(columns[i]))
                             ? QLocale().toString(ds->AsFloat(QLatin1String(columns[i])), 'f', 2)
                             : QString());
  };
  // Only the current-row signal drives the panel, so it stays empty until the data set first
  // moves.
  connect(ds, &TDataSet::CurrentChanged, panel, show);
  connect(lookup, &TLookupCombo::KeyChanged, this, &TTopicPage::SorelChosen);
  return panel;
}

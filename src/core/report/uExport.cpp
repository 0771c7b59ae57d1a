/*
 * Writes PRAs, text grids and plain tables to Excel workbooks, using the .xlsx writer or the .xls
 * writer depending on the path's name. For PRAs, a row plan built from the first PRA fixes which
 * topic value stands on each row below the case header. Each case fills one column, cases are
 * split over sheets of CasesPerSheet columns, and a unit and a description column follow them.
 * Sheets stand in the reverse of the order they are added, so the extra table is added first and
 * the metadata sheet last. Texts that repeat are stored once through the TCaseHeader and TRowTexts
 * caches, and Save runs only after every sheet has been written.
 */
#include "core/report/uExport.h"

#include "core/base/TDialogs.h"
#include "core/model/TPRA.h"
#include "core/report/TXlsxWriter.h"
#include "core/report/uValueText.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// One assessment area, with the title written on its title row and the fill and font colours of
// that row's banner.
struct TAreaBlock {
  TTopicType Area;
  const char* Title;
  TXlsColour Fill, Font;
};

// The six assessments, always in this order, with their title rows.
constexpr std::array<TAreaBlock, AREA_COUNT> Blocks = {{
    {ttAquatic, "Aquatic", TXlsColour::Blue, TXlsColour::White},
    {ttTerrestrial, "Terrestrial", TXlsColour::Maroon, TXlsColour::White},
    {ttBees, "Bees", TXlsColour::Yellow, TXlsColour::Black},
    {ttNTA, "NTA", TXlsColour::Olive, TXlsColour::White},
    {ttGroundwater, "Groundwater", TXlsColour::Navy, TXlsColour::White},
    {ttDietary, "Dietary", TXlsColour::Red, TXlsColour::White},
}};

// Rows (0-based) of the case header and where the first title row stands.
constexpr int FirstTitleRow = 15;

// One row of an assessment block: which topic of the PRA, which value of it.
struct TPlanRow {
  int Topic; // a topic type 0..7
  int Index; // into the topic's values
};

// The rows of the six blocks, title rows as Index -1 with the area as Topic.
// Every PRA of one catalogue shares it.
std::vector<TPlanRow> RowPlan(const TPRA& pra) {
  // For each area the plan is the title row, then the scenario outputs, then the pesticide and
  // application values that the area requires (hidden inputs skipped), then the scenario inputs
  // and intermediates. For example, 2 outputs, 3 pesticide values, 1 application value and 4
  // inputs give 1+2+3+1+4 = 11 rows. Scenario rows carry the area as Topic, so they are later read
  // through GetTopic(area).
  std::vector<TPlanRow> plan;
  for (const TAreaBlock& block : Blocks) {
    plan.push_back({block.Area, -1});
    const TAssessment& a = *pra.GetAssessment(block.Area);
    const TTopic& sc = a.Scenario;
    const auto addScenario = [&](auto keep) {
      for (int i = 0; i < sc.Count; ++i)
        if (keep(sc.Values[i].Variable->VarType)) plan.push_back({block.Area, i});
    };
    addScenario([](int t) { return t == vtOutput; });
    const auto addList = [&](int topic, const std::vector<int>& indexes) {
      const TTopic& t = *pra.GetTopic(topic);
      for (int i : indexes)
        if (t.Values[i].Variable->VarType != vtInpHid) plan.push_back({topic, i});
    };
    // RequiredBy gives indexes into the topic's values, and their order is kept in the plan.
    addList(ttPesticide, pra.PesticideTopic.Layout->RequiredBy(block.Area));
    addList(ttApplication, pra.ApplicationTopic.Layout->RequiredBy(block.Area));
    addScenario([](int t) { return t == vtInput || t == vtInter; });
  }
  return plan;
}

// Compares the layout pointers of every topic type, by identity and not by content. Equal layouts
// let b use a's plan and the per-row text caches.
bool SameLayouts(const TPRA& a, const TPRA& b) {
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    if (a.GetTopic(t)->Layout != b.GetTopic(t)->Layout) return false;
  return true;
}

// Does no bounds check: the row must come from a plan built for a PRA with these layouts, and it
// must not be a title row (Index -1).
const TVariableValue& ValueOf(const std::array<const TTopic*, TOPIC_TYPE_COUNT>& topics, const TPlanRow& row) {
  return topics[row.Topic]->Values[row.Index];
}

// Writes column A, or the unit or description column, from one PRA.
void WriteRowLabels(TWorkbookWriter& w, const TPRA& pra, const std::vector<TPlanRow>& plan, int unitColumn) {
  // Labels rows 1 to 13 in the same order in which TCaseHeader::Write fills its texts. Row 0 of
  // column A stays empty.
  static const char* const header[] = {"PRA name",
                                       "Application",
                                       "Pesticide",
                                       "sc. Aquatic",
                                       "sc. Terrestrial",
                                       "sc. Bees",
                                       "sc. NTA",
                                       "sc. Groundwater",
                                       "sc. Dietary",
                                       "Location",
                                       "Farm",
                                       "Plot",
                                       "Crop"};
  for (int i = 0; i < 13; ++i)
    w.SetText(1 + i, 0, QLatin1String(header[i]));
  std::array<const TTopic*, TOPIC_TYPE_COUNT> topics{};
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    topics[t] = pra.GetTopic(t);
  int row = FirstTitleRow;
  for (const TPlanRow& r : plan) {
    // A title row writes the title of its area; an area missing from Blocks writes nothing but
    // still takes a row.
    if (r.Index < 0) {
      for (const TAreaBlock& b : Blocks)
        if (b.Area == r.Topic) w.SetText(row, 0, QLatin1String(b.Title));
    } else {
      const TVariable& v = *ValueOf(topics, r).Variable;
      w.SetText(row, 0, v.Label);
      // unitColumn is perSheet + 1, just past the last case column of a full sheet. With 250 cases
      // to a sheet, units go to column 251 and descriptions to column 252.
      w.SetText(row, unitColumn, v.Unit);
      w.SetText(row, unitColumn + 1, v.Descr);
    }
    ++row;
  }
}

// The texts of the case header (rows 1 to 14). Neighbouring cases mostly
// share their names, location, farm and crop: each row keeps the text it
// wrote last and stores a text again only when it changes.
class TCaseHeader {
 public:
  // Row 0 gets "case n" for every column. One TCaseHeader serves the whole export, so its cache
  // carries over from one sheet to the next.
  void Write(TWorkbookWriter& w, int column, int caseNumber, const TPRA& pra) {
    w.SetShared(0, column, w.Share(QStringLiteral("case %1").arg(caseNumber)));
    if (pra.AiId != lastAiId_ || pra.PesticideName != lastPesticide_) {
      lastAiId_ = pra.AiId;
      lastPesticide_ = pra.PesticideName;
      // Rebuilt only when the AiId or the pesticide name changes, so an unchanged pesticide keeps
      // its text and the comparison below finds it unchanged.
      pesticide_ = QStringLiteral("(%1) %2").arg(pra.AiId).arg(pra.PesticideName);
    }
    const QString* texts[] = {&pra.PRAName,
                              &pra.ApplicationName,
                              &pesticide_,
                              &pra.AquaticName,
                              &pra.TerrestrialName,
                              &pra.BeesName,
                              &pra.NTAName,
                              &pra.GroundwaterName,
                              &pra.DietaryName,
                              &pra.Location,
                              &pra.Farm,
                              &pra.Plot,
                              &pra.Crop};
    for (int i = 0; i < 13; ++i) {
      TLast& last = last_[i];
      // Used tells a row that was never written from one whose last text was empty, so the first
      // case always shares its texts.
      if (!last.Used || last.Text != *texts[i]) last = {true, *texts[i], w.Share(*texts[i])};
      w.SetShared(1 + i, column, last.Shared);
    }
  }

 private:
  struct TLast {
    bool Used = false;
    QString Text;
    TWorkbookWriter::TShared Shared;
  };
  std::array<TLast, 13> last_{};
  int lastAiId_ = -1;
  QString lastPesticide_, pesticide_;
};

// The texts of the values of one row, each formatted and stored once while
// it repeats (pesticide and scenario inputs repeat from case to case). A
// small direct-mapped table: a result row, with a value of its own in every
// case, costs one probe and no allocation.
class TRowTexts {
 public:
  // Keys on the raw bits of the double, so the lookup matches exact bit patterns: 0.0 and -0.0 are
  // different entries. Folding in the high bits spreads values that differ only in the exponent or
  // the top of the mantissa over the 61 slots. A collision replaces the entry and costs one more
  // Share. Each plan row has its own table, so one variable is behind every lookup and the text
  // depends only on the value.
  TWorkbookWriter::TShared Text(TWorkbookWriter& w, const TVariableValue& v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v.Value, sizeof bits);
    TEntry& e = entries_[(bits ^ (bits >> 29) ^ (bits >> 47)) % entries_.size()];
    if (!e.Used || e.Bits != bits) e = {true, bits, w.Share(ValueText(v))};
    return e.Text;
  }

 private:
  struct TEntry {
    bool Used = false;
    std::uint64_t Bits = 0;
    TWorkbookWriter::TShared Text;
  };
  std::array<TEntry, 61> entries_{};
};

// The metadata sheet is added after the case sheets, so it stands before them. The lines go into
// column A, with a banner on row 0.
void WriteMetadata(TWorkbookWriter& w, const QStringList& lines) {
  w.AddSheet(QStringLiteral("meta data"));
  for (int i = 0; i < lines.size(); ++i)
    w.SetText(i, 0, lines[i]);
  w.FitColumns(0, 1);
  w.FormatRow(0, TXlsStyle::Banner(TXlsColour::Green, TXlsColour::White));
  w.FormatColumn(0, TXlsStyle::MakeBold());
}

// A table from the top left of the sheet being written: the column names
// in bold, then the rows. False when the progress reports a cancel.
bool WriteTable(TWorkbookWriter& w, const QStringList& columns, const std::vector<QVariantList>& rows,
                TProgress* progress) {
  // The header goes in row 0 and the data from row 1. Cells beyond the column count are dropped
  // and null cells stay blank. Int, LongLong and Double become numbers, where a LongLong above
  // 2^53 is rounded to the nearest double; every other type is written as its toString text.
  for (int c = 0; c < columns.size(); ++c)
    w.SetText(0, c, columns[c]);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    if (progress) {
      // Cancel is checked before each row, and the position is the row index, matching a maximum
      // of rows - 1.
      if (progress->Cancelled()) return false;
      progress->SetPosition(r);
    }
    for (int c = 0; c < rows[r].size() && c < columns.size(); ++c) {
      const QVariant& cell = rows[r][c];
      const int type = cell.typeId();
      if (cell.isNull())
        continue;
      else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double)
        w.SetNumber(r + 1, c, cell.toDouble());
      else
        w.SetText(r + 1, c, cell.toString());
    }
  }
  w.FormatRow(0, TXlsStyle::MakeBold());
  // std::max keeps the range valid when there are no columns.
  w.FitColumns(0, std::max(0, static_cast<int>(columns.size()) - 1));
  return true;
}

} // namespace

// A title row switches `inside` on for the requested area and off for every other one. The
// pointers point into pra's topics and stay valid only while pra lives. The result is empty for an
// area that has no block.
std::vector<TBlockValue> AssessmentBlock(const TPRA& pra, int area) {
  std::vector<TBlockValue> values;
  bool inside = false;
  for (const TPlanRow& r : RowPlan(pra)) {
    if (r.Index < 0)
      inside = r.Topic == area;
    else if (inside)
      values.push_back({r.Topic, &pra.GetTopic(r.Topic)->Values[r.Index]});
  }
  return values;
}

TExportOutcome ExportPRAsToExcel(const std::vector<const TPRA*>& pras, const QStringList* metadata, const QString& path,
                                 TProgress* progress, const QString& prefix, const TSheetTable* extra) {
  // Held by the caller: shared without an owner.
  const auto at = [&pras](int index) { return std::shared_ptr<const TPRA>(std::shared_ptr<void>(), pras[index]); };
  return ExportPRAsToExcel(static_cast<int>(pras.size()), at, metadata, path, progress, prefix, extra);
}

TExportOutcome ExportPRAsToExcel(int count, const TPRAAt& praAt, const QStringList* metadata, const QString& path,
                                 TProgress* progress, const QString& prefix, const TSheetTable* extra) {
  // Returns before any writer is opened.
  if (count <= 0) {
    ShowInformation(QStringLiteral("No PRA data selected for export."));
    return TExportOutcome::NothingToExport;
  }
  if (progress) {
    progress->SetPosition(0);
    // Positions are case indexes 0 to count - 1.
    progress->SetMaximum(count - 1);
  }
  const std::unique_ptr<TWorkbookWriter> writer = OpenWorkbookWriter(path);
  TWorkbookWriter& w = *writer;
  // 250 cases to a sheet in an .xls, as the original; an .xlsx holds more.
  const int perSheet = w.CasesPerSheet(), unitColumn = perSheet + 1;
  // Kept for the whole export: its plan labels every sheet and sizes the per-row text caches.
  const std::shared_ptr<const TPRA> firstPRA = praAt(0); // its rows label every sheet
  const TPRA& first = *firstPRA;
  const std::vector<TPlanRow> firstPlan = RowPlan(first);
  // For example, a plan of 200 rows puts the last row at 214, which has to lie below MaxRows.
  if (FirstTitleRow + static_cast<int>(firstPlan.size()) > w.MaxRows())
    throw EXlsError(QStringLiteral("The catalogue has more variables than the rows of a sheet hold."));
  std::vector<TRowTexts> rowTexts(firstPlan.size());
  TCaseHeader header;
  // Sheets stand in the workbook in the reverse of the order they are
  // added: added first, the extra table follows the case sheets.
  if (extra) {
    // The +1 counts the header row. The limits come from the path's format, and WriteTable gets no
    // progress, so the extra table cannot be cancelled.
    if (!FitsOnSheet(path, static_cast<qsizetype>(extra->Rows.size()) + 1, extra->Columns.size()))
      throw EXlsError(QStringLiteral("The sheet \"%1\" would have %2 rows, more than a sheet of this workbook "
                                     "holds (%3): write an .xlsx workbook, or make the table shorter.")
                          .arg(extra->Name)
                          .arg(extra->Rows.size() + 1)
                          .arg(w.MaxRows()));
    w.AddSheet(extra->Name);
    WriteTable(w, extra->Columns, extra->Rows, nullptr);
  }

  // With 250 cases to a sheet and a count of 600, the sheets k = 1..3 hold cases 0-249, 250-499
  // and 500-599, and the first is named "<prefix> 1, case 1 - 250".
  for (int sheetFirst = 0, k = 1; sheetFirst < count; sheetFirst += perSheet, ++k) {
    const int sheetLast = std::min(count, sheetFirst + perSheet) - 1;
    w.AddSheet(CaseSheetName(prefix, k, sheetFirst + 1, sheetLast + 1));
    WriteRowLabels(w, first, firstPlan, unitColumn);
    w.FormatRow(0, TXlsStyle::Banner(TXlsColour::Green, TXlsColour::White));
    w.FormatColumn(0, TXlsStyle::MakeBold());
    {
      // Walks the same plan as WriteRowLabels, so each area banner lands on its title row.
      int row = FirstTitleRow;
      for (const TPlanRow& r : firstPlan) {
        if (r.Index < 0)
          for (const TAreaBlock& b : Blocks)
            if (b.Area == r.Topic) w.FormatRow(row, TXlsStyle::Banner(b.Fill, b.Font));
        ++row;
      }
    }
    for (int c = sheetFirst; c <= sheetLast; ++c) {
      if (progress) {
        if (progress->Cancelled()) return TExportOutcome::Cancelled;
        progress->SetPosition(c);
      }
      // Case 0 reuses firstPRA instead of calling praAt again; `held` keeps each PRA alive while
      // its column is written.
      const std::shared_ptr<const TPRA> held = c == 0 ? firstPRA : praAt(c);
      const TPRA& pra = *held;
      const int column = 1 + (c - sheetFirst);
      header.Write(w, column, c + 1, pra);
      // A PRA of another catalogue has rows of its own; the labels stay the
      // first PRA's, as every PRA of one run shares the catalogue.
      const bool shared = SameLayouts(first, pra);
      // Another layout cannot use rowTexts, whose slots follow the first plan, so each of its
      // texts is shared directly.
      const std::vector<TPlanRow> ownPlan = shared ? std::vector<TPlanRow>() : RowPlan(pra);
      const std::vector<TPlanRow>& plan = shared ? firstPlan : ownPlan;
      std::array<const TTopic*, TOPIC_TYPE_COUNT> topics{};
      for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
        topics[t] = pra.GetTopic(t);
      int row = FirstTitleRow;
      // The row < MaxRows check stops a PRA's own plan, when it is longer than the first one, from
      // running past the sheet; only the first plan was checked up front.
      for (size_t i = 0; i < plan.size() && row < w.MaxRows(); ++i, ++row) {
        if (plan[i].Index < 0) continue;
        const TVariableValue& v = ValueOf(topics, plan[i]);
        w.SetValue(row, column, v.Value, shared ? rowTexts[i].Text(w, v) : w.Share(ValueText(v)));
      }
    }
    w.FormatColumn(unitColumn, TXlsStyle::MakeItalic());
    w.FormatColumn(unitColumn + 1, TXlsStyle::MakeItalic());
    // Widths are fitted up to the unit column; the description column is left out.
    w.FitColumns(0, unitColumn);
  }
  if (metadata) WriteMetadata(w, *metadata);
  // A cancel after the last case still returns before Save.
  if (progress && progress->Cancelled()) return TExportOutcome::Cancelled;
  w.Save();
  return TExportOutcome::Written;
}

// Progress counts rows across all grids. A grid whose rows are all empty gets no sheet. Rows are
// checked before the sheet is added and columns as each row is written; a throw comes before Save.
TExportOutcome ExportGridsToExcel(const std::vector<TTextGrid>& grids, const QString& path, TProgress* progress) {
  int total = 0;
  for (const TTextGrid& g : grids)
    total += static_cast<int>(g.size());
  if (progress) {
    progress->SetPosition(0);
    progress->SetMaximum(std::max(0, total - 1));
  }
  const std::unique_ptr<TWorkbookWriter> writer = OpenWorkbookWriter(path);
  TWorkbookWriter& w = *writer;
  int done = 0;
  for (const TTextGrid& grid : grids) {
    const bool anyCell = std::any_of(grid.begin(), grid.end(), [](const QStringList& r) { return !r.isEmpty(); });
    if (!anyCell) continue;
    if (static_cast<int>(grid.size()) > w.MaxRows())
      throw EXlsError(
          QStringLiteral("A grid of %1 rows does not fit on a sheet (at most %2).").arg(grid.size()).arg(w.MaxRows()));
    w.AddSheet();
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
      if (progress) {
        if (progress->Cancelled()) return TExportOutcome::Cancelled;
        progress->SetPosition(done++);
      }
      const QStringList& cells = grid[r];
      if (cells.size() > w.MaxColumns())
        throw EXlsError(QStringLiteral("A grid of %1 columns does not fit on a sheet (at most %2).")
                            .arg(cells.size())
                            .arg(w.MaxColumns()));
      for (int c = 0; c < cells.size(); ++c)
        w.SetText(r, c, cells[c]);
    }
    w.FormatRow(0, TXlsStyle::Banner(TXlsColour::Grey, TXlsColour::White));
  }
  w.Save();
  return TExportOutcome::Written;
}

// For example, prefix "PRA", sheet 3 and cases 501 to 750 give "PRA 3, case 501 - 750".
QString CaseSheetName(const QString& prefix, int sheet, int firstCase, int lastCase) {
  const QString name = QStringLiteral("%1 %2, case %3 - %4").arg(prefix).arg(sheet).arg(firstCase).arg(lastCase);
  if (name.size() <= TXlsWriter::MaxSheetNameChars) return name;
  // Past some 250,000 cases the name outgrows what a sheet name may hold;
  // without "case" it still names the sheet and its cases.
  return QStringLiteral("%1 %2, %3 - %4").arg(prefix).arg(sheet).arg(firstCase).arg(lastCase);
}

// The limits are judged from the file name, and the row count the caller passes includes the
// header row.
bool FitsOnSheet(const QString& path, qsizetype rows, qsizetype columns) {
  const int maxRows = IsXlsxName(path) ? TXlsxWriter::Rows : TXlsWriter::MaxRows;
  const int maxColumns = IsXlsxName(path) ? TXlsxWriter::Columns : TXlsWriter::MaxColumns;
  return rows <= maxRows && columns <= maxColumns;
}

TExportOutcome ExportTableToExcel(const QStringList& columns, const std::vector<QVariantList>& rows,
                                  const QString& path, TProgress* progress) {
  // Checked before any writer is opened.
  if (!FitsOnSheet(path, static_cast<qsizetype>(rows.size()) + 1, columns.size()))
    throw EXlsError(QStringLiteral("A table of %1 rows and %2 columns does not fit on a sheet.")
                        .arg(rows.size())
                        .arg(columns.size()));
  if (progress) {
    progress->SetPosition(0);
    progress->SetMaximum(std::max(0, static_cast<int>(rows.size()) - 1));
  }
  const std::unique_ptr<TWorkbookWriter> writer = OpenWorkbookWriter(path);
  TWorkbookWriter& w = *writer;
  w.AddSheet();
  if (!WriteTable(w, columns, rows, progress)) return TExportOutcome::Cancelled;
  w.Save();
  return TExportOutcome::Written;
}

namespace {

// The .xls writer behind the common calls.
class TXlsWorkbook : public TWorkbookWriter {
 public:
  // Forwards the common calls to a TXlsWriter, with the .xls limits and case count.
  explicit TXlsWorkbook(const QString& path) : w_(path) {}
  int MaxRows() const override { return TXlsWriter::MaxRows; }
  int MaxColumns() const override { return TXlsWriter::MaxColumns; }
  int CasesPerSheet() const override { return ::CasesPerSheet; }
  void AddSheet(const QString& name) override { w_.AddSheet(name); }
  TShared Share(const QString& text) override { return w_.Share(text); }
  void SetText(int row, int column, const QString& text) override { w_.SetText(row, column, text); }
  void SetShared(int row, int column, const TShared& text) override { w_.SetShared(row, column, text); }
  void SetNumber(int row, int column, double value) override { w_.SetNumber(row, column, value); }
  // The value text, as the original writes it.
  void SetValue(int row, int column, double, const TShared& text) override { w_.SetShared(row, column, text); }
  void FormatRow(int row, const TXlsStyle& style) override { w_.FormatRow(row, style); }
  void FormatColumn(int column, const TXlsStyle& style) override { w_.FormatColumn(column, style); }
  void FitColumns(int first, int last) override { w_.FitColumns(first, last); }
  void Save() override { w_.Save(); }

 private:
  TXlsWriter w_;
};

} // namespace

// The file name alone decides the format; any name that is not an .xlsx name gets the .xls writer.
std::unique_ptr<TWorkbookWriter> OpenWorkbookWriter(const QString& path) {
  if (IsXlsxName(path)) return std::make_unique<TXlsxWriter>(path);
  return std::make_unique<TXlsWorkbook>(path);
}

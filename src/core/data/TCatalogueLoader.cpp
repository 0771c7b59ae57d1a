/*
 * Builds the variable catalogue from one query on the main database, turning each result row into
 * a TVariable. Small helpers read a column and fall back to a default when the column is absent or
 * NULL. Missing topic, name, label, descr or unit texts raise a warning and leave that member
 * unset. Numbers default to open ranges, 255 digits or UNDEFINED_VALUE, and each non-zero
 * requirement column adds its area to Required. The filled vector is handed to
 * TVariableList::Make.
 */
#include "core/data/TCatalogueLoader.h"

#include "core/base/TDialogs.h"
#include "core/data/SqlTexts.h"
#include "core/data/Tdm.h"

namespace {

// The fallback covers both an absent column and a NULL cell. Any other value goes through AsFloat,
// for example a NULL range_min yields -infinity.
double FloatOr(const TDataSet& ds, const char* field, double whenNull) {
  return ds.HasField(QLatin1String(field)) && !ds.IsNull(QLatin1String(field)) ? ds.AsFloat(QLatin1String(field))
                                                                               : whenNull;
}

bool Flag(const TDataSet& ds, const char* field) {
  // Yes/No columns: any non-zero value is true.
  return ds.HasField(QLatin1String(field)) && !ds.IsNull(QLatin1String(field)) &&
         ds.AsFloat(QLatin1String(field)) != 0.0;
}

// 255 stands for "not given" and also replaces anything outside 0..255. For example, -1 or 300
// both give 255, and 2.7 is truncated to 2.
std::uint8_t DigitsOr255(const TDataSet& ds, const char* field) {
  const double v = FloatOr(ds, field, 255);
  return v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 255;
}

} // namespace

std::shared_ptr<const TVariableList> LoadCatalogue(Tdm& data) {
  TDataSet ds;
  data.OpenQueryInto(dkMain, QLatin1String(Sql::VariableCatalogue), ds);
  // A missing text column reads as NULL, so it is reported like an empty cell.
  const auto text = [&](const char* field) {
    return ds.HasField(QLatin1String(field)) ? ds.Value(QLatin1String(field)) : QVariant();
  };
  std::vector<TVariable> variables;
  variables.reserve(ds.RecordCount());
  for (int row = 0; row < ds.RecordCount(); ++row) {
    ds.MoveTo(row);
    TVariable v;
    v.Id = ds.AsInteger(QStringLiteral("id"));
    // The type is only set when its text is present, so a NULL type keeps TVariable's own default.
    if (!text("type").isNull()) v.VarType = StrToVarType(text("type").toString());
    // The name is read before its NULL check, so the topic and text warnings can cite it. A NULL
    // name shows as an empty string in them.
    const QString rowName = text("name").toString();
    if (text("topic").isNull())
      ShowWarning(QStringLiteral("Table \"variable\": TOPIC undefined for variable \"%1\".").arg(rowName));
    else
      v.Topic = StrToTopic(text("topic").toString());
    if (text("name").isNull())
      ShowWarning(QStringLiteral("Table \"variable\": NAME undefined for variable id %1.").arg(v.Id));
    else
      v.Name = rowName;
    // Each entry pairs a column, its caption in the warning and the TVariable member it fills, so
    // one loop handles all three texts.
    const struct {
      const char* Field;
      const char* Caption;
      QString TVariable::*Member;
    } texts[] = {{"label", "LABEL", &TVariable::Label},
                 {"descr", "DESCR", &TVariable::Descr},
                 {"unit", "UNIT", &TVariable::Unit}};
    for (const auto& t : texts) {
      if (text(t.Field).isNull())
        ShowWarning(QStringLiteral("Table \"variable\": %1 undefined for variable \"%2\".")
                        .arg(QLatin1String(t.Caption), rowName));
      else
        v.*t.Member = text(t.Field).toString();
    }
    v.RangeMin = FloatOr(ds, "range_min", -std::numeric_limits<double>::infinity());
    v.RangeMax = FloatOr(ds, "range_max", std::numeric_limits<double>::infinity());
    v.Decimals = DigitsOr255(ds, "decimals");
    v.Precision = DigitsOr255(ds, "precision");
    v.Constant = FloatOr(ds, "constant", UNDEFINED_VALUE);
    v.Default = FloatOr(ds, "default", UNDEFINED_VALUE);
    const struct {
      const char* Field;
      TTopicType Area;
    } flags[] = {{"req_aq", ttAquatic}, {"req_te", ttTerrestrial}, {"req_be", ttBees},
                 {"req_nt", ttNTA},     {"req_gw", ttGroundwater}, {"req_di", ttDietary}};
    for (const auto& f : flags)
      if (Flag(ds, f.Field)) v.Required.Include(f.Area);
    // choice_id defaults to UNDEFINED_VALUE converted to int, while option_id defaults to 0.
    v.ChoiceId = static_cast<int>(FloatOr(ds, "choice_id", UNDEFINED_VALUE));
    v.OptionId = static_cast<int>(FloatOr(ds, "option_id", 0));
    variables.push_back(std::move(v));
  }
  return TVariableList::Make(std::move(variables));
}

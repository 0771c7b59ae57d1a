/*
 * Prints every variable of the main database's catalogue, one per row as tab-separated text or
 * CSV, or as a JSON array of objects. Execute checks the required options, opens the databases,
 * then formats each variable with small lambdas shared by both table formats.
 */
#include "cli/TCatalogueCommand.h"

#include "cli/TSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

QString TCatalogueCommand::Description() const {
  return QStringLiteral("Lists the variable catalogue of a main database.");
}

QStringList TCatalogueCommand::Formats() const {
  return {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")};
}

void TCatalogueCommand::AddOptions(QCommandLineParser& parser) {
  AddDatabaseOptions(parser);
}

int TCatalogueCommand::Execute(const QCommandLineParser& parser) {
  if (const int code = CheckRequired(parser); code != 0) return code;
  TSession session;
  if (const int code = OpenDatabases(parser, session); code != 0) return code;

  // An infinite range bound prints as an empty field; finite bounds go through NumberText.
  const auto bound = [](double v) { return std::isinf(v) ? QString() : NumberText(v); };
  const auto optional = [](double v) { return v == UNDEFINED_VALUE ? QString() : NumberText(v); };
  // Gives the codes of the areas whose index Required contains, e.g. two codes for areas 0 and 2;
  // the tables join them with spaces, and JSON makes them an array.
  const auto areas = [](const TVariable& v) {
    QStringList codes;
    for (int t = 0; t < AREA_COUNT; ++t)
      if (v.Required.Contains(t)) codes << TopicTypeToCode(t);
    return codes;
  };
  const auto& items = session.Manager.Service->VariableList.Items();
  if (Format() == QLatin1String("json")) {
    QJsonArray list;
    // In JSON, infinite bounds and a missing choice become null, and constant and default go
    // through JsonNumber, so -9999 also becomes null.
    for (const TVariable* v : items)
      list.append(QJsonObject{{"name", v->Name},
                              {"type", VarTypeToStr(*v)},
                              {"topic", TopicToStr(*v)},
                              {"label", v->Label},
                              {"unit", v->Unit},
                              {"descr", v->Descr},
                              {"constant", JsonNumber(v->Constant)},
                              {"default", JsonNumber(v->Default)},
                              {"rangeMin", std::isinf(v->RangeMin) ? QJsonValue() : QJsonValue(v->RangeMin)},
                              {"rangeMax", std::isinf(v->RangeMax) ? QJsonValue() : QJsonValue(v->RangeMax)},
                              {"required", QJsonArray::fromStringList(areas(*v))},
                              {"choiceId", v->HasChoice() ? QJsonValue(v->ChoiceId) : QJsonValue()},
                              {"optionId", v->OptionId}});
    // The whole catalogue is written at once as one document, while the text and CSV paths below
    // write row by row.
    Out() << QJsonDocument(list).toJson(QJsonDocument::Indented);
    return 0;
  }
  const bool csv = Format() == QLatin1String("csv");
  const QString sep = csv ? QStringLiteral(",") : QStringLiteral("\t");
  Out() << QStringList(
               {"type", "topic", "name", "unit", "default", "constant", "range_min", "range_max", "required", "label"})
               .join(sep)
        << '\n';
  for (const TVariable* v : items) {
    QString label = v->Label;
    // Only the label is quoted for CSV, and only when it holds a comma or quote; the other fields
    // are written as they are.
    if (csv && (label.contains(',') || label.contains('"')))
      label = QLatin1Char('"') + label.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    Out() << QStringList({VarTypeToStr(*v), TopicToStr(*v), v->Name, v->Unit, optional(v->Default),
                          optional(v->Constant), bound(v->RangeMin), bound(v->RangeMax), areas(*v).join(' '), label})
                 .join(sep)
          << '\n';
  }
  return 0;
}

#include "core/model/TService.h"

// Initialises VariableList from the given data module alone.
TService::TService(Tdm& data, const QString& /*databasePath*/) : VariableList(data) {}

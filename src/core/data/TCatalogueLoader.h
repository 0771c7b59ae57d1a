#pragma once

#include "core/model/TVariableList.h"

#include <memory>

class Tdm;

// Reads the catalogue from the main database of `data`: every row of table
// `variable` with a type, in the order type, topic, name. Rows with missing
// texts are reported with a warning and kept; an unknown type or topic text
// raises EZelvanError and the load stops. Database errors raise EDatabaseError.
std::shared_ptr<const TVariableList> LoadCatalogue(Tdm& data);

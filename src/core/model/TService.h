#pragma once

#include "core/model/TVariableList.h"

#include <memory>

// Holder of the catalogue the manager's PRAs are made over.
class TService {
 public:
  explicit TService(std::shared_ptr<const TVariableList> catalogue)
      : Catalogue(std::move(catalogue)), VariableList(*Catalogue) {}
  const std::shared_ptr<const TVariableList> Catalogue;
  const TVariableList& VariableList;
};

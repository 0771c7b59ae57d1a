/*
 * Builds the catalogue and finds variables in it. Each variable is moved into its own heap object,
 * so its address stays fixed for whatever points to it, while items_ lists them in the given
 * order. Make stores a weak reference to the catalogue so that Share can hand out owning pointers.
 */
#include "core/model/TVariableList.h"

std::shared_ptr<const TVariableList> TVariableList::Make(std::vector<TVariable> variables) {
  std::shared_ptr<TVariableList> catalogue(new TVariableList(std::move(variables)));
  // Only possible once the shared_ptr exists, which is why it happens here and not in the
  // constructor; without it Share returns an empty pointer.
  catalogue->self_ = catalogue;
  return catalogue;
}

TVariableList::TVariableList(std::vector<TVariable> variables) {
  owned_.reserve(variables.size());
  items_.reserve(variables.size());
  for (TVariable& v : variables) {
    owned_.push_back(std::make_unique<TVariable>(std::move(v)));
    items_.push_back(owned_.back().get());
  }
  // Made after items_ is complete, since each layout is built over the whole catalogue.
  for (int t = 0; t < TOPIC_TYPE_COUNT; ++t)
    layouts_[t] = std::make_unique<TTopicLayout>(*this, static_cast<TTopicType>(t));
}

// A linear search; with duplicate names the first in catalogue order wins, and no match gives
// nullptr.
const TVariable* TVariableList::FindByName(const QString& name) const {
  for (const TVariable* v : items_)
    if (v->Name.compare(name, Qt::CaseInsensitive) == 0) return v;
  return nullptr;
}

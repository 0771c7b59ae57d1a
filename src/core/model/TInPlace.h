#pragma once

#include <utility>

// An object a PRA or an assessment holds in place, used like the owning
// pointer it replaces (`->`, `*`, `get()`), without a heap block of its own.
// Its address never changes, so the pointers the topics and editors keep
// stay valid.
template <class T> class TInPlace {
 public:
  template <class... TArgs> explicit TInPlace(TArgs&&... args) : object_(std::forward<TArgs>(args)...) {}
  TInPlace(const TInPlace&) = delete;
  TInPlace& operator=(const TInPlace&) = delete;

  // Const like an owning pointer: the holder's constness is not the object's.
  T* get() const { return &object_; }
  T* operator->() const { return &object_; }
  T& operator*() const { return object_; }

 private:
  mutable T object_;
};

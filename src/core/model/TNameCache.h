#pragma once

#include <QString>
#include <algorithm>

// Names a caller asks for again and again (mostly literals), remembered by
// the address and length of their characters. A name whose characters the
// string owns is kept by a shared copy: while the cache holds it, nobody can
// change or free those characters, so the address alone identifies it.
// Other characters (a literal's, raw data) may later hold another name at
// the same address: a copy of the text is kept and checked on every hit.
// A few names recur, so a short list scanned in order beats hashing them.
template <int Size> class TNameCache {
 public:
  // True, with the index remembered for the name, when it is known.
  bool Find(const QString& name, int& index) const {
    const QChar* address = name.constData();
    const qsizetype size = name.size();
    for (const TEntry& e : entries_)
      if (e.Address == address && e.Text.size() == size &&
          (e.Shared || std::equal(address, address + size, e.Text.constData()))) {
        index = e.Index;
        return true;
      }
    return false;
  }
  void Remember(const QString& name, int index) {
    const bool owned = name.data_ptr().isMutable(); // characters of its own, not a literal's or raw data
    entries_[next_] = {name.constData(), owned ? name : QString(name.constData(), name.size()), owned, index};
    next_ = (next_ + 1) % Size;
  }
  void Clear() {
    for (TEntry& e : entries_)
      e = {};
    next_ = 0;
  }

 private:
  struct TEntry {
    const QChar* Address = nullptr;
    QString Text;
    bool Shared = false; // Text shares the characters at Address
    int Index = -1;
  };
  TEntry entries_[Size];
  int next_ = 0;
};

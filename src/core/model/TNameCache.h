#pragma once

#include <QString>
#include <algorithm>

// Names a caller asks for again and again (mostly literals), remembered by
// the address and length of their characters, with a copy of the text that a
// hit is checked against: the same address may later hold another name. A
// few names recur, so a short list scanned in order beats hashing them.
template <int Size> class TNameCache {
 public:
  // True, with the index remembered for the name, when it is known.
  bool Find(const QString& name, int& index) const {
    const QChar* address = name.constData();
    const qsizetype size = name.size();
    for (const TEntry& e : entries_)
      if (e.Address == address && e.Text.size() == size && std::equal(address, address + size, e.Text.constData())) {
        index = e.Index;
        return true;
      }
    return false;
  }
  // A deep copy of the text: the characters at the address may change.
  void Remember(const QString& name, int index) {
    entries_[next_] = {name.constData(), QString(name.constData(), name.size()), index};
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
    int Index = -1;
  };
  TEntry entries_[Size];
  int next_ = 0;
};

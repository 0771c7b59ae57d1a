#pragma once

class TDataSet;
class Tdm;
class TTopic;

// Loads items into topics: the item's name, description and values, from a
// row of its table. Values are read by the topic layout's names, each column
// found once per layout and dataset reading, not per row.
class TTopicLoader {
 public:
  explicit TTopicLoader(Tdm& data) : data_(data) {}

  // Fills name, description and values from the dataset's current row; an
  // area topic also records the row's id in its PRA. A NULL cell gives the
  // variable's default (else undefined), a constant always wins, text in a
  // number column counts as undefined; what the row holds wrong (text, a
  // value outside its range) becomes the topic's load messages.
  static void LoadFromRow(TTopic& topic, const TDataSet& dataset);
  // Fills from the row of that id in the topic type's second dataset; false
  // (nothing changed) when there is no such row.
  bool LoadById(TTopic& topic, int id) const;

 private:
  Tdm& data_;
};

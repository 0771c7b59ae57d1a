#pragma once

#include "core/model/TTopicLayout.h"
#include "core/model/TVariableValue.h"

#include <QList>
#include <QStringList>
#include <map>
#include <memory>
#include <span>
#include <vector>

class TPRA;
class TValueControl;
class TVariableList;

// The storage of all values of one PRA: one block, handed out to its topics
// in turn. The topics construct and destroy their values; the block only
// holds the memory.
class TValueBlock {
 public:
  explicit TValueBlock(int count)
      : storage_(static_cast<TVariableValue*>(::operator new(sizeof(TVariableValue) * count))), free_(count) {}
  ~TValueBlock() { ::operator delete(storage_); }
  TValueBlock(const TValueBlock&) = delete;
  TValueBlock& operator=(const TValueBlock&) = delete;
  // Room for the next count values.
  TVariableValue* Take(int count) {
    Q_ASSERT(count <= free_);
    TVariableValue* first = storage_ + used_;
    used_ += count;
    free_ -= count;
    return first;
  }

 private:
  TVariableValue* storage_;
  int used_ = 0;
  int free_;
};

// Gives `to` the text or list `from` holds, unless it holds that very data
// already: a topic given the same item case after case then counts no
// reference on memory that every thread of a run reads.
inline void AssignText(QString& to, const QString& from) {
  if (!(to.data_ptr() == from.data_ptr())) to = from;
}
inline void AssignText(QStringList& to, const QStringList& from) {
  if (!to.isSharedWith(from)) to = from;
}

// The values one item contributes to an assessment: one pesticide, one
// application, or one scenario of one area. Values are addressed by the
// variable's name, compared exactly; the first of a name wins.
class TTopic {
 public:
  // Holds every catalogue variable of the topic type, in catalogue order:
  // "PE" variables for the pesticide, "AP" for the application, and the "SC"
  // variables required by the area for an area's scenario.
  // The values are placed in the PRA's block.
  TTopic(TPRA* pra, const TVariableList& catalogue, TTopicType topicType, TValueBlock& block);
  ~TTopic();
  TTopic(const TTopic&) = delete;
  TTopic& operator=(const TTopic&) = delete;

  TPRA* PRA;                  // not owned
  const TTopicLayout* Layout; // the catalogue's, shared by every topic of the type
  // The values, in the layout's order, in the PRA's block: a value stays
  // where it is for the topic's life.
  std::span<TVariableValue> Values;
  TTopicType TopicType;
  int Count;
  QStringList Messages;
  QString Name;
  QString Descr;

  TVariableValue* FindValue(const QString& name) const; // nullptr when absent
  // The value, or -9999 with a message (and an error dialog when the topic
  // does not hold the name).
  double GetValue(const QString& name);
  void SetValue(const QString& name, double value);
  bool IsUndefined(const QString& name) const;
  // The same by a name's characters, as the models name their values: each
  // name is resolved once for all topics of the type, with no string made.
  TVariableValue* FindValue(const char* name) const;
  double GetValue(const char* name);
  void SetValue(const char* name, double value);
  bool IsUndefined(const char* name) const;
  // Stores x into one of the topic's values (a constant always wins). A
  // value bound to editors is written to the first one's place at once: an
  // empty place gives the variable's default, a write that fails is not
  // passed on, and Defined follows what the place holds afterwards; the
  // editors that show the value's state are coloured by it.
  void StoreValue(TVariableValue& value, double x) { StoreValue(value, x, *value.Variable); }
  // The same when the caller already holds the value's variable (a layout
  // does): one look-up less on the paths that load and clear values.
  void StoreValue(TVariableValue& value, double x, const TVariable& variable) {
    if (value.bound_)
      StoreBoundValue(value, x);
    else
      value.StoreUnbound(x, variable);
  }
  // The editors bound to the topic's values (not owned). An editor leaves by
  // DetachControl; a topic that goes first tells each one (DetachValue).
  void AttachControl(TVariableValue& value, TValueControl* control);
  void DetachControl(TVariableValue& value, TValueControl* control);
  QList<TValueControl*> Controls(const TVariableValue& value) const;
  void ClearValues(const TVariableTypeSet& types);
  // ClearValues of the OUTPUT values, as every calculation starts.
  void ClearOutputs();
  // Back to what a new PRA holds: no name, every value its constant, default
  // or undefined, no messages. Writes nothing to any row.
  void Reset();
  // What the load of an item found wrong with its row (text in a number
  // column, a value outside its range): the messages each calculation
  // starts with, until the next load.
  void SetLoadMessages(QStringList problems);
  // Takes what another topic of the same layout loaded: name, description,
  // values and load messages, as if this topic had loaded the same row. For
  // topics without editors (a batch copies one loaded item into every case).
  void CopyLoaded(const TTopic& other);
  void AddMessage(const QString& text) { Messages.append(text); }
  // Back to the messages of the last load.
  void ClearMessages() {
    if (loadMessages_)
      Messages = *loadMessages_;
    else
      Messages.clear();
  }

 private:
  void StoreBoundValue(TVariableValue& value, double x);
  // The controls of the values that have any: few values ever have one.
  std::map<const TVariableValue*, QList<TValueControl*>> bindings_;
  // What the last load found wrong with the row (text in a number column, a
  // value outside its range); each calculation starts its messages with
  // them. Mostly there are none: no list is kept then.
  std::unique_ptr<QStringList> loadMessages_;
};

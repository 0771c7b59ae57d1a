#pragma once

class TVariableValue;

// How a bound editor shows the state of its value.
enum class TValueColour { Defined, UndefinedChoice, Undefined };

// A value editor bound to one value of a topic: the place where the value is
// kept (a field of a row, for the GUI's editors), written at once whenever
// the value is stored. The value knows only this interface; how and where
// the editor writes is the editor's business.
class TValueControl {
 public:
  virtual ~TValueControl() = default;
  // True when the editor's place holds no value (also when there is none).
  virtual bool FieldIsNull() const = 0;
  // Writes the number there (UNDEFINED_VALUE empties it). A write that fails
  // is undone and not passed on: the place keeps what it held.
  virtual void WriteField(double value) = 0;
  // 0: the colour follows the value's state; other tags keep their own colour.
  virtual int Tag() const = 0;
  virtual void SetValueColour(TValueColour colour) = 0;
  // The value object is being destroyed: forget it.
  virtual void DetachValue(const TVariableValue* /*value*/) {}
};

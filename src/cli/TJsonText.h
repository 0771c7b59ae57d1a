#pragma once

#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

// JSON text laid out exactly as QJsonDocument::Indented lays it out: four
// spaces a level, one member or element a line, an empty object or array on
// two lines, numbers as QJsonDocument writes them. It is written straight
// into a buffer, with no QJsonObject built: a batch prints hundreds of
// thousands of cases, and building and printing those objects was most of
// its time. A QJsonObject holds its keys sorted: callers give them sorted.
class TJsonText {
 public:
  // Appends to `out`; the first value starts where `out` ends, as if it
  // stood `depth` levels in.
  explicit TJsonText(std::string& out, int depth = 0) : out_(out), depth_(depth) {}

  // The name of the next member of the open object.
  TJsonText& Key(const char* key);
  TJsonText& Key(QStringView key);
  // The same with the key's text escaped beforehand, without its quotes.
  TJsonText& EscapedKey(std::string_view key);
  // The escaped text of a key or string, without quotes.
  static std::string Escape(QStringView text);

  void BeginObject() { Begin('{'); }
  void EndObject() { End('}'); }
  void BeginArray() { Begin('['); }
  void EndArray() { End(']'); }
  void Null();
  void Bool(bool value);
  void Integer(qint64 value);
  // A double as QJsonDocument writes one held in an object or array: a whole
  // number as an integer, null for what is not finite.
  void Number(double value);
  void String(QStringView text);
  void Latin1(const char* text); // a text of plain ASCII characters

 private:
  std::string& out_;
  int depth_;
  std::vector<int> members_; // per open container: the members written so far
  bool keyed_ = false;       // a key was written, its value follows

  void Separate(); // what comes before a member: a comma, a line break, the indent
  void Begin(char bracket);
  void End(char bracket);
  void Indent(int depth);
  static void Escaped(std::string& out, QStringView text);
};

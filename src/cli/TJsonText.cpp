/*
 * Writes indented JSON into a caller's std::string one token at a time. Every value call starts
 * with Separate, which reads keyed_ and members_ (one counter per open object or array) to decide
 * between nothing, or a comma, a line break and the indent. Begin pushes a counter and End pops
 * it. Calls have to nest as the JSON does: a Key before each member of an object, and one End for
 * every Begin.
 */
#include "cli/TJsonText.h"

#include <QLocale>
#include <charconv>
#include <cmath>

TJsonText& TJsonText::Key(const char* key) {
  // The text of a const char* key is copied unescaped.
  return EscapedKey(key); // the program's own keys need no escaping
}

TJsonText& TJsonText::Key(QStringView key) {
  Separate();
  out_ += '"';
  Escaped(out_, key);
  // The value follows on the key's line; keyed_ makes the next Separate add nothing.
  out_ += "\": ";
  keyed_ = true;
  return *this;
}

TJsonText& TJsonText::EscapedKey(std::string_view key) {
  Separate();
  out_ += '"';
  out_ += key;
  out_ += "\": ";
  keyed_ = true;
  return *this;
}

std::string TJsonText::Escape(QStringView text) {
  std::string escaped;
  Escaped(escaped, text);
  return escaped;
}

void TJsonText::Null() {
  Separate();
  out_ += "null";
}

void TJsonText::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
}

void TJsonText::Integer(qint64 value) {
  Separate();
  char text[24];
  // 24 characters hold any qint64, whose longest text is 20 characters including the sign.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out_.append(text, static_cast<size_t>(end - text));
}

void TJsonText::Number(double value) {
  // NaN and infinities are written as null.
  if (!std::isfinite(value)) return Null();
  // A QJsonObject keeps a whole number within 64 bits as an integer, and
  // writes it so: 1000000, not 1e+06 (and 0 for -0).
  constexpr double limit = 9223372036854775808.0; // 2^63
  // The range keeps the cast defined, and -0 equals its trunc, so it is written as 0. For example,
  // 1e6 becomes 1000000, while 2.5 falls through.
  if (value >= -limit && value < limit && value == std::trunc(value)) return Integer(static_cast<qint64>(value));
  Separate();
  // The shortest text that reads back to the same double, such as 0.1 for 0.1.
  const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
  out_.append(text.data(), static_cast<size_t>(text.size()));
}

void TJsonText::String(QStringView text) {
  Separate();
  out_ += '"';
  Escaped(out_, text);
  out_ += '"';
}

void TJsonText::Latin1(const char* text) {
  Separate();
  out_ += '"';
  out_ += text;
  out_ += '"';
}

void TJsonText::Separate() {
  if (keyed_) {
    keyed_ = false;
    return;
  }
  // Nothing is open, so the top-level value is written with no separator or indent.
  if (members_.empty()) return; // the first value: where the text stands
  // The post-increment counts the member now being written. The first member gets no comma; before
  // the third the counter reads 2, so ",\n" is added.
  if (members_.back()++ > 0) out_ += ",\n";
  // The indent is four spaces for each level: depth_ plus the containers open.
  Indent(depth_ + static_cast<int>(members_.size()));
}

void TJsonText::Begin(char bracket) {
  Separate();
  out_ += bracket;
  out_ += '\n';
  members_.push_back(0);
}

void TJsonText::End(char bracket) {
  // An empty container gets no extra break, so Begin's line break alone puts the closing bracket
  // on the next line.
  if (members_.back() > 0) out_ += '\n';
  members_.pop_back();
  // The closing bracket is indented to the level of the line that opened the container.
  Indent(depth_ + static_cast<int>(members_.size()));
  out_ += bracket;
}

void TJsonText::Indent(int depth) {
  out_.append(static_cast<size_t>(4 * depth), ' ');
}

// Quotes, backslashes and control characters escaped, the rest as UTF-8; a
// surrogate without its pair becomes \uXXXX (UTF-8 cannot hold it).
void TJsonText::Escaped(std::string& out, QStringView text) {
  static const char hex[] = "0123456789abcdef";
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  while (p != end) {
    const char16_t u = *p++;
    if (u < 0x80) {
      // Printable ASCII other than quote and backslash is copied as it is.
      if (u >= 0x20 && u != '"' && u != '\\') {
        out += static_cast<char>(u);
        continue;
      }
      out += '\\';
      switch (u) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '\b':
        out += 'b';
        break;
      case '\f':
        out += 'f';
        break;
      case '\n':
        out += 'n';
        break;
      case '\r':
        out += 'r';
        break;
      case '\t':
        out += 't';
        break;
      default:
        out += "u00";
        out += hex[u >> 4];
        out += hex[u & 0xf];
      }
    } else if (u < 0x800) {
      out += static_cast<char>(0xc0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3f));
    } else if (u < 0xd800 || u >= 0xe000) {
      out += static_cast<char>(0xe0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (u & 0x3f));
    } else if (u < 0xdc00 && p != end && *p >= 0xdc00 && *p < 0xe000) {
      const char32_t c = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(*p++) - 0xdc00);
      out += static_cast<char>(0xf0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      out += "\\u";
      out += hex[u >> 12];
      out += hex[(u >> 8) & 0xf];
      out += hex[(u >> 4) & 0xf];
      out += hex[u & 0xf];
    }
  }
}

#pragma once
// The response header of one HTTP/1.x exchange, parsed as HTTP reads it:
// a status line, then field lines "name:value" whose names compare without
// regard to case and whose values lose the blanks around them. Anything else
// (a line without a colon, a blank before the colon, a folded line, control
// bytes) makes the whole header invalid. Pure text in, fields out; no I/O.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CHttpHeader {
 public:
  enum class Field { Absent, Valid, Invalid };

  // Parses `text`: the header up to and including its empty line. Line ends
  // may be CR LF or a bare LF.
  bool Parse(std::string_view text);

  int Status() const { return m_nStatus; }
  // The value of the first field named `name` (any case), or nullptr.
  const std::string* Find(std::string_view name) const;

  // "Content-Length": decimal digits only, no sign, no overflow; repeated
  // fields must agree.
  Field ContentLength(int64_t& length) const;
  // "Content-Range: bytes first-last/complete" with first <= last < complete;
  // complete is -1 when the server gives "*".
  Field ContentRange(int64_t& first, int64_t& last, int64_t& complete) const;

  // A decimal number of digits only that fits in int64_t.
  static bool ParseDecimal(std::string_view text, int64_t& value);

 private:
  int m_nStatus = 0;
  std::vector<std::pair<std::string, std::string>> m_fields;
};

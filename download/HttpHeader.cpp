/*
 * Turns header text into a status code and a list of name/value pairs, and reads numbers out of
 * that list on request. Parse drops the previous result and fills the list line by line; the
 * lookups work on whatever it left, even after a failure, so its result must be checked first.
 * ContentLength and ContentRange write their outputs only when they return Valid.
 */
#include "download/HttpHeader.h"

#include <cctype>
#include <limits>

namespace {

bool IsTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool CHttpHeader::ParseDecimal(std::string_view text, int64_t& value) {
  if (text.empty()) return false;
  int64_t v = 0;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return false;
    const int d = c - '0';
    // Checks before multiplying, since signed overflow is undefined. With v at 922337203685477580
    // a next digit of 7 still fits, giving exactly the maximum; an 8 is refused.
    if (v > (std::numeric_limits<int64_t>::max() - d) / 10) return false;
    v = v * 10 + d;
  }
  value = v;
  return true;
}

bool CHttpHeader::Parse(std::string_view text) {
  m_nStatus = 0;
  m_fields.clear();
  bool first = true;
  bool ended = false;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    if (nl == std::string_view::npos) return false;  // no line end: cut short
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    // Removes a single '\r'; one left anywhere else in the line fails the control-byte check
    // below.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (unsigned char c : line) {
      if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
    if (first) {
      // "HTTP/1.x ddd reason"
      if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || !std::isdigit(static_cast<unsigned char>(line[7])) ||
          line[8] != ' ')
        return false;
      int code = 0;
      for (size_t i = 9; i < 12; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
        code = code * 10 + (line[i] - '0');
      }
      // "HTTP/1.1 200" without a reason passes, while "HTTP/1.1 2000" is refused.
      if (line.size() > 12 && line[12] != ' ') return false;
      if (code < 100) return false;
      m_nStatus = code;
      first = false;
      continue;
    }
    if (line.empty()) {
      ended = true;
      break;
    }
    if (line.front() == ' ' || line.front() == '\t') return false;  // folded line
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view name = line.substr(0, colon);
    for (unsigned char c : name) {
      if (!IsTokenChar(c)) return false;
    }
    m_fields.emplace_back(std::string(name), std::string(Trim(line.substr(colon + 1))));
  }
  // Text behind the empty line also fails, so the caller must pass exactly the header, as
  // CHttpConnection::ReadHeader does.
  return ended && text.empty();
}

// The pointer refers into m_fields and is invalid once Parse runs again.
const std::string* CHttpHeader::Find(std::string_view name) const {
  for (const auto& f : m_fields) {
    if (EqualsNoCase(f.first, name)) return &f.second;
  }
  return nullptr;
}

CHttpHeader::Field CHttpHeader::ContentLength(int64_t& length) const {
  bool seen = false;
  int64_t value = 0;
  for (const auto& f : m_fields) {
    if (!EqualsNoCase(f.first, "Content-Length")) continue;
    int64_t v = 0;
    if (!ParseDecimal(f.second, v)) return Field::Invalid;
    if (seen && v != value) return Field::Invalid;
    seen = true;
    value = v;
  }
  if (!seen) return Field::Absent;
  length = value;
  return Field::Valid;
}

CHttpHeader::Field CHttpHeader::ContentRange(int64_t& first, int64_t& last, int64_t& complete) const {
  const std::string* v = Find("Content-Range");
  if (!v) return Field::Absent;
  std::string_view s = *v;
  if (s.size() < 6 || !EqualsNoCase(s.substr(0, 5), "bytes") || (s[5] != ' ' && s[5] != '\t'))
    return Field::Invalid;
  // For "bytes 204800-409599/1000000" this leaves "204800-409599/1000000", with the dash at 6 and
  // the slash at 13, so a, b and c become 204800, 409599 and 1000000.
  s = Trim(s.substr(6));
  const auto dash = s.find('-');
  const auto slash = s.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return Field::Invalid;
  int64_t a = 0, b = 0, c = -1;
  if (!ParseDecimal(s.substr(0, dash), a) || !ParseDecimal(s.substr(dash + 1, slash - dash - 1), b))
    return Field::Invalid;
  const std::string_view total = s.substr(slash + 1);
  if (total != "*" && !ParseDecimal(total, c)) return Field::Invalid;
  // `b` is the last byte itself, so it must lie below the total. With "*" c stays -1 and only the
  // order of a and b is checked.
  if (b < a || (c >= 0 && b >= c)) return Field::Invalid;
  first = a;
  last = b;
  complete = c;
  return Field::Valid;
}

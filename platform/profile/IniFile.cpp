/*
 * Keeps an INI file as a flat list of lines, each with its text and the section or key parsed from
 * it, so an edit touches single lines and the rest is written from the stored text. Parse picks
 * the encoding and line end and fills the list. Lookups go from FindSection to FindKey, linear
 * scans that return line indexes, and SetString uses the same scans to replace or insert a line.
 * An insertion shifts the indexes after it, so they are not kept between calls.
 */
#include "platform/profile/IniFile.h"

namespace platform {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v'; }

WString Trim(WStringView s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return WString(s.substr(b, e - b));
}

// A value enclosed in matching quotes loses them, as the profile functions do.
WString StripQuotes(WString v) {
  // The length check keeps a lone quote, which is both first and last, from counting as a pair.
  // One pair is removed, so quotes nested inside stay.
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// Each break becomes one blank, so the length stays the same and CR LF gives two blanks.
WString NoLineBreaks(WStringView s) {
  WString out(s);
  for (auto& c : out) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return out;
}

}  // namespace

// A blank line gets neither flag, so no lookup matches it. Text that does not start with a bracket
// becomes a key line, even one starting with a semicolon: "; a=b" has the key "; a".
IniFile::Line IniFile::ParseLine(WString text) {
  Line line;
  line.text = std::move(text);
  const WString t = Trim(line.text);
  if (t.empty()) return line;
  if (t.front() == u'[') {
    // The last closing bracket counts, so "[a]b]" names the section "a]b"; text after it is
    // ignored but stays in line.text.
    const size_t close = t.rfind(u']');
    if (close == WString::npos || close == 0) return line;  // not a header: ignored
    line.isSection = true;
    line.name = Trim(WStringView(t).substr(1, close - 1));
    return line;
  }
  line.hasKey = true;
  // The first equals sign splits the line: "a=b=c" is the key "a" with the value "b=c".
  const size_t eq = t.find(u'=');
  if (eq == WString::npos) {
    line.name = t;  // a key without a value reads as empty
  } else {
    line.name = Trim(WStringView(t).substr(0, eq));
    line.value = Trim(WStringView(t).substr(eq + 1));
  }
  return line;
}

void IniFile::Parse(std::string_view bytes) {
  lines_.clear();
  utf16_ = false;
  crlf_ = true;
  WString text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    utf16_ = true;
    // Units are stored low byte first, so 41 00 becomes 0x0041. An odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } else {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    text = Utf8ToWide(bytes);
    // Text that is not UTF-8 is taken as a file written in the ANSI code page.
    if (WideToUtf8(text) != bytes) text = AnsiToWide(bytes);
  }
  if (text.empty()) return;
  bool sawLf = false, sawBareLf = false;
  size_t start = 0;
  // The <= lets the loop see the piece after the final line feed. For "a\nb\n" that third piece is
  // empty and is dropped, giving two lines, while an empty line in the middle is kept.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    const bool last = end == WString::npos;
    if (last) end = text.size();
    WString line = text.substr(start, end - start);
    if (!last) {
      sawLf = true;
      if (line.empty() || line.back() != u'\r') sawBareLf = true;
    }
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (!(last && line.empty())) lines_.push_back(ParseLine(std::move(line)));
    if (last) break;
    start = end + 1;
  }
  // One flag serves the whole file: a single bare LF makes every line end LF on writing, and text
  // without any LF keeps the CR LF default.
  crlf_ = !(sawLf && sawBareLf);
}

ReadStatus IniFile::Load(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  const ReadStatus st = ReadFileBytes(path, bytes, error);
  if (st != ReadStatus::Ok) {
    // Parsing nothing resets the lines, encoding and line end, so a failed load leaves no content
    // from an earlier one.
    Parse({});
    return st;
  }
  Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return st;
}

std::optional<long> IniFile::FindSection(WStringView section) const {
  if (section.empty()) {
    if (lines_.empty() || !lines_.front().isSection) return -1;
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].isSection && EqualsNoCase(lines_[i].name, section)) return static_cast<long>(i);
  }
  return std::nullopt;
}

long IniFile::SectionEnd(long header) const {
  size_t i = static_cast<size_t>(header + 1);
  while (i < lines_.size() && !lines_[i].isSection) ++i;
  return static_cast<long>(i);
}

std::optional<long> IniFile::FindKey(long header, WStringView key) const {
  const long end = SectionEnd(header);
  for (long i = header + 1; i < end; ++i) {
    const Line& l = lines_[static_cast<size_t>(i)];
    if (l.hasKey && EqualsNoCase(l.name, key)) return i;
  }
  return std::nullopt;
}

std::optional<WString> IniFile::Find(WStringView section, WStringView key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const auto at = FindKey(*header, key);
  if (!at) return std::nullopt;
  // Quotes come off only here; the stored line keeps them, so saving does not change it.
  return StripQuotes(lines_[static_cast<size_t>(*at)].value);
}

WString IniFile::GetString(WStringView section, WStringView key, WStringView def) const {
  auto v = Find(section, key);
  return v ? *v : WString(def);
}

size_t IniFile::GetString(WStringView section, WStringView key, WStringView def, char16_t* buffer,
                          size_t capacity) const {
  return CopyToBuffer(buffer, capacity, GetString(section, key, def));
}

// Reads leading blanks, a sign, a base prefix and then digits up to the first unit that is not a
// digit of that base. "-0x1F" sets negative, switches to base 16 and gives 1 * 16 + 15 = 31, so
// -31; "12abc" stops at "a" and gives 12. The sum is unsigned because its overflow wraps by
// definition: "4294967295" gives -1.
int32_t IniFile::ParseProfileInt(WStringView s) {
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  unsigned base = 10;
  // Needs a unit after the zero, so a plain "0" stays decimal.
  if (i + 1 < s.size() && s[i] == u'0') {
    const char16_t p = s[i + 1];
    if (p == u'x' || p == u'X') base = 16;
    if (p == u'o' || p == u'O') base = 8;
    if (p == u'b' || p == u'B') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    unsigned d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    if (d >= base) break;
    value = value * base + d;
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

int32_t IniFile::GetInt(WStringView section, WStringView key, int32_t def) const {
  auto v = Find(section, key);
  // The default covers an absent key and an empty value, including a pair of quotes with nothing
  // between. Text without digits goes on and gives 0.
  if (!v || v->empty()) return def;
  // The profile functions read an integer's text into a 30-unit buffer.
  return ParseProfileInt(WStringView(*v).substr(0, 29));
}

void IniFile::SetString(WStringView section, WStringView key, WStringView value) {
  const WString v = NoLineBreaks(value);
  const WString k = Trim(NoLineBreaks(key));
  auto found = FindSection(section);
  if (!found) {
    // A blank line sets the new section apart, unless the file is empty or already ends in one.
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(ParseLine({}));
    WString header = u"[";
    header += NoLineBreaks(section);
    header += u']';
    lines_.push_back(ParseLine(std::move(header)));
    found = static_cast<long>(lines_.size()) - 1;
  }
  const long header = *found;
  if (const auto at = FindKey(header, k)) {
    Line& l = lines_[static_cast<size_t>(*at)];
    // Built from the stored name, so the file's spelling of the key survives: setting "PORT" to 5
    // on "Port = 3" gives "Port=5".
    l = ParseLine(l.name + u"=" + v);
    return;
  }
  // After the section's last non-blank line.
  long pos = SectionEnd(header);
  while (pos - 1 > header && Trim(lines_[static_cast<size_t>(pos - 1)].text).empty()) --pos;
  // Blank lines that close the section stay below the new key. With the header at 0, a key at 1, a
  // blank at 2 and the next header at 3, pos moves from 3 to 2. It stops just below the header, so
  // an empty section works too.
  lines_.insert(lines_.begin() + pos, ParseLine(k + u"=" + v));
}

void IniFile::SetInt(WStringView section, WStringView key, int32_t value) {
  SetString(section, key, WFormat("%d", value));
}

std::string IniFile::Serialize() const {
  WString text;
  for (const auto& l : lines_) {
    text += l.text;
    // The last line gets a line end as well, even if the file had none there.
    if (crlf_) text += u'\r';
    text += u'\n';
  }
  if (!utf16_) return WideToUtf8(text);
  std::string out("\xFF\xFE", 2);
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

bool IniFile::Save(const std::string& path, std::string* error) const {
  return ReplaceFileAtomically(path, std::string_view(Serialize()), error);
}

}  // namespace platform

/*
 * Turns names between the wire, the disk and the far end by plain string work. NameFromWire
 * settles the encoding and FolderSafeName then reduces the result to one directory entry; the
 * character counts and cuts rely on that UTF-8. The dated and numbered makers never look at a disk
 * themselves but ask the exists callback, so a free name is free only at the time of asking.
 */
#include "terminal/transfer/files/FileNames.h"

#include "terminal/mac/PString.h"

namespace terminal {

namespace {

bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t more = 0;
    if (c < 0x80) more = 0;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2) more = 1;
    else if ((c & 0xF0) == 0xE0) more = 2;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4) more = 3;
    else return false;
    // A sequence cut off by the end of the text makes the whole text count as not UTF-8.
    if (i + more >= s.size()) return more == 0;
    for (size_t k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

bool Unsafe(unsigned char c) {
  return c < 32 || c == ' ' || c == '*' || c == '/' || c == '<' || c == '>' || c == '?' ||
         c == '\\' || c >= 127;
}

}  // namespace

size_t CharCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string CutChars(std::string_view utf8, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Only a byte that starts a character is counted, so the cut never falls inside a multi-byte
    // character.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (chars == n) return std::string(utf8.substr(0, i));
      ++chars;
    }
  }
  return std::string(utf8);
}

std::string NameFromWire(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  return MacRomanToUtf8(bytes);
}

std::optional<std::string> FolderSafeName(std::string_view name) {
  const size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string out;
  out.reserve(name.size());
  // "a/b:c" has become "b:c" by now and leaves as "b;c"; "dir/" has become empty and gives
  // nullopt.
  for (char c : name) {
    if (c == '\0') continue;
    out.push_back(c == ':' ? ';' : c);
  }
  if (out.empty() || out == "." || out == "..") return std::nullopt;
  return out;
}

std::string NameForSending(std::string_view name, int form) {
  if (form == 3) return std::string(name);
  std::string out;
  // The test works on bytes, so in form 1 a two-byte character becomes two underscores. What
  // remains in forms 0 to 2 is ASCII, which lets the 8.3 cut count bytes.
  for (unsigned char c : name) {
    if (!Unsafe(c)) out.push_back(static_cast<char>(c));
    else if (form == 1) out.push_back('_');
  }
  if (form != 2) return out;
  // 8.3: only the last '.' is kept, at most 8 characters before it and 3 after.
  const size_t dot = out.rfind('.');
  std::string stem, ext;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i == dot) continue;
    if (dot != std::string::npos && i > dot) ext.push_back(out[i]);
    else if (out[i] != '.') stem.push_back(out[i]);
  }
  // "My.Long Name.text" has lost its space and inner dot here: the stem "MyLongName" is cut to
  // "MyLongNa" and the result is "MyLongNa.tex".
  stem = stem.substr(0, 8);
  if (dot == std::string::npos) return stem;
  return stem + "." + ext.substr(0, 3);
}

std::string ShortDate(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

std::string MakeDatedName(const std::string& base, std::time_t now, const NameExists& exists) {
  std::string name = base + ShortDate(now);
  if (!exists(name)) return name;
  name += " A";
  // The letter must stay the last character, because the loop raises it in place. The final letter
  // is returned without being asked about.
  for (int tries = 1; tries < 40 && exists(name); ++tries) ++name.back();
  return name;
}

std::string MakeNumberedName(const std::string& name, const NameExists& exists) {
  // 27 characters, " #" and two digits make 31 at most. "notes" becomes "notes #1"; a longer name
  // gets the digits directly.
  const std::string stem = CharCount(name) <= 27 ? name + " #" : name;
  for (int n = 1; n < 99; ++n) {
    const std::string candidate = stem + std::to_string(n);
    if (!exists(candidate)) return candidate;
  }
  return stem + "99";
}

}  // namespace terminal

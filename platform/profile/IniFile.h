#pragma once
// A private profile (INI) file read and written with the rules of the Windows
// profile functions: sections and keys compare without regard to case, the
// first matching section and, inside it, the first matching key win; keys and
// values are trimmed of blanks; a value enclosed in matching single or double
// quotes loses them when read; a missing file is an empty profile. Writing a
// key replaces its line in place or adds it at the end of its section (a new
// section goes at the end of the file); every other line is kept as it stands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/text/WideText.h"

namespace platform {

class IniFile {
 public:
  // Reads `path`. A missing file gives an empty profile and Missing; an
  // unreadable one gives an empty profile and Unreadable.
  ReadStatus Load(const std::string& path, std::string* error = nullptr);
  // Parses file bytes: UTF-16LE with its byte-order mark, UTF-8 (with or
  // without a mark), or else text in the ANSI code page.
  void Parse(std::string_view bytes);

  // The value as GetPrivateProfileString gives it (trimmed, outer quotes
  // removed); nullopt when the key is absent.
  std::optional<WString> Find(WStringView section, WStringView key) const;
  WString GetString(WStringView section, WStringView key, WStringView def) const;
  // Into a fixed buffer of `capacity` units: cut to capacity-1 and terminated.
  size_t GetString(WStringView section, WStringView key, WStringView def, char16_t* buffer,
                   size_t capacity) const;
  // As GetPrivateProfileInt: an absent or empty value gives `def`; otherwise
  // the leading number of the value (sign, "0x"/"0o"/"0b" prefixes), 0 when
  // it has no digits, wrapped to 32 bits.
  int32_t GetInt(WStringView section, WStringView key, int32_t def) const;

  // Sets a key (line breaks in the value become blanks so a value can never
  // add lines of its own).
  void SetString(WStringView section, WStringView key, WStringView value);
  void SetInt(WStringView section, WStringView key, int32_t value);

  // The file's bytes: the encoding it was read in (UTF-8 for a new file), and
  // its line ends (CR LF for a new file).
  std::string Serialize() const;
  // Writes the profile to `path` through an atomic replacement.
  bool Save(const std::string& path, std::string* error = nullptr) const;

  // Parses the leading integer of a text as GetPrivateProfileInt does.
  static int32_t ParseProfileInt(WStringView text);

 private:
  struct Line {
    WString text;         // the line as it stands in the file (no line end)
    bool isSection = false;
    WString name;         // section name or key, trimmed
    bool hasKey = false;  // a key line (with or without '=')
    WString value;        // the raw value, trimmed
  };
  static Line ParseLine(WString text);
  // The first section called `section`: the index of its header line, -1
  // for the lines before any header (the section ""), nullopt when absent.
  std::optional<long> FindSection(WStringView section) const;
  // One past the last line of the section whose header is at `header`.
  long SectionEnd(long header) const;
  std::optional<long> FindKey(long header, WStringView key) const;

  std::vector<Line> lines_;
  bool utf16_ = false;
  bool crlf_ = true;
};

}  // namespace platform

// A private profile (INI) file's bytes, in any of the encodings a profile
// may be read in, through the profile reader: lookups of the sections and
// keys the dashboard and the themes use, numbers, a key set, and the file
// written again. Invariants: a file written reads back to the same values,
// and a key that was set reads back as set.

#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/profile/IniFile.h"

using platform::IniFile;

namespace {

// A value without the carriage returns that end it: a CR before a line's
// LF is read as part of the line end, so a line whose text ends in CR (a
// file with mixed line ends) loses it when written and read again.
std::optional<platform::WString> WithoutEndCr(std::optional<platform::WString> value) {
  while (value && !value->empty() && value->back() == u'\r') value->pop_back();
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniFile ini;
  ini.Parse(bytes);
  static const char16_t* const kSections[] = {u"", u"Personality", u"Button0", u"Colours", u"Buttons",
                                              u"Platform", u"Internet", u"a"};
  static const char16_t* const kKeys[] = {u"", u"TopTopHeight", u"XCoord", u"TitleText", u"AnsiCodePage",
                                          u"Password", u"a", u"=", u"[a]"};
  char16_t buffer[16];
  for (const char16_t* section : kSections) {
    for (const char16_t* key : kKeys) {
      ini.Find(section, key);
      ini.GetInt(section, key, -1);
      const size_t n = ini.GetString(section, key, u"default", buffer, std::size(buffer));
      fuzz::Check(n < std::size(buffer) && buffer[n] == 0, "a value overran its buffer");
    }
  }
  IniFile::ParseProfileInt(platform::Utf8ToWide(bytes.substr(0, 64)));

  IniFile again;
  again.Parse(ini.Serialize());
  for (const char16_t* section : kSections) {
    for (const char16_t* key : kKeys) {
      fuzz::Check(WithoutEndCr(ini.Find(section, key)) == WithoutEndCr(again.Find(section, key)),
                  "a written profile reads back to other values");
    }
  }

  again.SetString(u"Fuzz Section", u"Key", u"value\r\nwith=breaks");
  again.SetInt(u"Personality", u"TopTopHeight", -12);
  IniFile third;
  third.Parse(again.Serialize());
  fuzz::Check(third.GetInt(u"Personality", u"TopTopHeight", 0) == -12, "a number set does not read back");
  return 0;
}

// os-release files as distributions write them, with quotes, escapes,
// comments and missing keys, and the OS text made of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/registry/OsRelease.h"
#include "tests/support/TempDir.h"

namespace {

// Each line of the sample tests one rule of the format. NAME ends in a carriage return that must
// not stay in the value, and VERSION has blanks before the key and after the closing quote.
TEST(OsRelease, ValuesAndQuoting) {
  const auto v = platform::ParseOsRelease(
      "# comment\n"
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "NAME=\"Debian GNU/Linux\"\r\n"
      "VERSION_ID='12'\n"
      "  VERSION=\"12 (\\\"bookworm\\\") \\$HOME \\\\ `x`\"  \n"
      "ID=debian\n"
      "BARE=a\\ b\n"
      "SINGLE='it''s'\n"
      "BROKEN=\"unterminated\n"
      "not an assignment\n"
      "BAD-KEY=x\n"
      "=novalue\n"
      "EMPTY=\n");
  EXPECT_EQ(v.at("NAME"), "Debian GNU/Linux");
  EXPECT_EQ(v.at("VERSION_ID"), "12");
  // In double quotes a backslash is dropped before a quote, a dollar sign or another backslash,
  // and nothing is expanded: $HOME stays as text. Backticks without a backslash are kept as they
  // stand.
  EXPECT_EQ(v.at("VERSION"), "12 (\"bookworm\") $HOME \\ `x`");
  EXPECT_EQ(v.at("ID"), "debian");
  EXPECT_EQ(v.at("BARE"), "a b");
  // Quoted pieces that touch are joined as a shell would join them, so 'it' and 's' give its.
  EXPECT_EQ(v.at("SINGLE"), "its");
  EXPECT_EQ(v.at("EMPTY"), "");
  EXPECT_EQ(v.count("BROKEN"), 0u);
  EXPECT_EQ(v.count("BAD-KEY"), 0u);
  // PRETTY_NAME, NAME, VERSION_ID, VERSION, ID, BARE, SINGLE and EMPTY make eight. The exact count
  // also shows that the comment, the line without an equals sign and the one without a key left
  // nothing behind.
  EXPECT_EQ(v.size(), 8u);
}

TEST(OsRelease, TextFromTheKeys) {
  struct Case {
    std::map<std::string, std::string> values;
    const char* text;
  };
  const std::string longName(60, 'n');
  // The text is name, version and labelled id, split by line breaks. A missing VERSION leaves its
  // line empty, a missing VERSION_ID drops the label too, and without NAME there is no text at
  // all.
  const Case cases[] = {
      {{{"NAME", "Debian GNU/Linux"}, {"VERSION", "12 (bookworm)"}, {"VERSION_ID", "12"}},
       "Debian GNU/Linux\n12 (bookworm)\nOS Version:12"},
      {{{"NAME", "Arch Linux"}, {"VERSION_ID", "rolling"}}, "Arch Linux\n\nOS Version:rolling"},
      {{{"NAME", "Mini"}, {"VERSION", "1"}}, "Mini\n1\n"},
      {{{"VERSION", "1"}, {"VERSION_ID", "1"}}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::OsVersionText(c.values), c.text);
  EXPECT_EQ(platform::OsVersionText({{"NAME", longName}, {"VERSION_ID", "1"}}),
            std::string(49, 'n') + "\n\nOS Version:1");
  // 49 units: a character outside the basic plane is not split.
  std::string emoji = std::string(48, 'a') + "\xF0\x9F\x98\x80";
  // The emoji takes two UTF-16 units, so 48 + 2 = 50 is over the limit and the whole character
  // goes, leaving 48 letters.
  EXPECT_EQ(platform::OsVersionText({{"NAME", emoji}}), std::string(48, 'a') + "\n\n");
}

TEST(OsRelease, ReadFromTheFileOrItsFallback) {
  testsupport::TempDir dir("osrelease");
  std::filesystem::create_directories(dir.path / "usr/lib");
  std::ofstream(dir.path / "usr/lib/os-release") << "NAME=Fallback\nVERSION_ID=2\n";
  // etc/os-release does not exist yet, so the copy under usr/lib is read. Once both exist, the one
  // in etc wins.
  EXPECT_EQ(platform::ReadOsVersionText(dir.path.string()), "Fallback\n\nOS Version:2");
  std::filesystem::create_directories(dir.path / "etc");
  std::ofstream(dir.path / "etc/os-release") << "NAME=\"Etc OS\"\nVERSION=\"3 (x)\"\nVERSION_ID=3\n";
  EXPECT_EQ(platform::ReadOsVersionText(dir.path.string()), "Etc OS\n3 (x)\nOS Version:3");
  EXPECT_EQ(platform::ReadOsVersionText((dir.path / "none").string()), "");
}

}  // namespace

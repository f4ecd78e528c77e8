/*
 * Checks the settings through two things they share: the process-wide globals and HSDPA.ini in a
 * scratch folder. The fixture loads with no file present, so each of its tests starts from the
 * defaults. A test then either writes file text, loads it and looks at the globals, or changes
 * globals, saves and looks at the file text. Removing the protection key between a save and a load
 * plays the part of another user. The last test needs no file and works on the environment alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/settings/Settings.h"
#include "platform/crypto/DataProtection.h"
#include "platform/crypto/PasswordHash.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as stored, since some tests look for CR LF and others for a bare LF.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

class SettingsTest : public ::testing::Test {
 protected:
  // The folder has to be set before LoadSettings, which finds the file through g_strAppDir. The
  // load also clears what an earlier test left in the globals.
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("settings-test");
    setenv("XDG_CONFIG_HOME", (dir_ / "cfg").c_str(), 1);
    g_strAppDir = dir_.string();
    LoadSettings();  // no file: every default
  }
  void TearDown() override {
    g_strAppDir.clear();
    fs::remove_all(dir_);
  }
  fs::path Ini() const { return dir_ / "HSDPA.ini"; }
  fs::path dir_;
};

}  // namespace

TEST_F(SettingsTest, MissingFileGivesDefaultsAndFirstSaveWritesAll91Keys) {
  // Each table entry points at its global and carries the default, so a key added to a table is
  // checked here without a change to the loops.
  for (const auto& k : g_IniStringKeys) EXPECT_EQ(FromBuffer(k.buffer, k.size), WString(k.def)) << WideToUtf8(k.key);
  for (const auto& k : g_IniIntKeys) EXPECT_EQ(*k.value, k.def) << WideToUtf8(k.key);
  EXPECT_EQ(Internet_dwfOptions, 1027408664);
  EXPECT_EQ(WString(General_szSkinFile), u"skin\\neostyle\\theme.ini");
  EXPECT_EQ(WString(g_szIniFile), Utf8ToWide(Ini().string()));
  ASSERT_EQ(SaveSettings(), 0);
  // The built-in password's sealed form differs at every sealing.
  std::string text = ReadText(Ini());
  const std::string key = "Internet_szBuiltInPassword=";
  const size_t at = text.find(key + "dp1:");
  ASSERT_NE(at, std::string::npos);
  // Cuts from just after the equals sign up to the CR, leaving key and line end in place, so that
  // the rest of the file can be compared byte for byte with the fixture.
  text.replace(at + key.size(), text.find('\r', at) - at - key.size(), "<sealed>");
  EXPECT_EQ(text, ReadText(fs::path(DASH_SOURCE_DIR) / "core/settings/tests/fixtures/HSDPA-defaults.ini"));
}

TEST_F(SettingsTest, EveryKeyRoundTripsThroughTheFile) {
  int n = 0;
  // The counter runs on through both tables, giving each key a value of its own, so two keys that
  // were swapped would show. The accented letter tests the encoding and the negative numbers the
  // sign.
  for (const auto& k : g_IniStringKeys) CopyToBuffer(k.buffer, k.size, WFormat("v%d\u00e9", n++));
  for (const auto& k : g_IniIntKeys) *k.value = -1000 * n++;
  ASSERT_EQ(SaveSettings(), 0);
  const std::string text = ReadText(Ini());
  // Other values go in before the load; without them a key that LoadSettings skipped would still
  // hold the expected value and pass.
  for (const auto& k : g_IniStringKeys) CopyToBuffer(k.buffer, k.size, u"x");
  for (const auto& k : g_IniIntKeys) *k.value = 1;
  LoadSettings();
  n = 0;
  for (const auto& k : g_IniStringKeys) {
    const WString expected = WFormat("v%d\u00e9", n++);
    EXPECT_EQ(FromBuffer(k.buffer, k.size), expected) << WideToUtf8(k.key);
    const std::string line = WideToUtf8(k.key) + "=" + WideToUtf8(expected) + "\r\n";
    // The dial-up passwords alone are not in the file as written.
    const bool password = WString(k.key) == u"Internet_szPassword" || WString(k.key) == u"Internet_szBuiltInPassword";
    // The comparison turns round for the two passwords: their readable line must be absent, while
    // for the other keys it must be present.
    EXPECT_EQ(text.find(line) != std::string::npos, !password) << line;
  }
  for (const auto& k : g_IniIntKeys) {
    EXPECT_EQ(*k.value, -1000 * n++) << WideToUtf8(k.key);
    EXPECT_NE(text.find(WideToUtf8(k.key) + "=" + std::to_string(*k.value) + "\r\n"), std::string::npos);
  }
}

TEST_F(SettingsTest, HandEditedFileWithOddSpacingCaseAndDuplicates) {
  WriteText(Ini(),
            "# kept comment\n"
            "[main]\n"
            "  main_szprefixname =  0123456789012345678901234567890123456789  \n"
            "MAIN_NLANGUAGE=\t 2\n"
            "Main_nLanguage=3\n"
            "Main_szURL=\"http://example.com/\"\n"
            "Extra=kept\n"
            "[ MESSAGES ]\n"
            "Messages_szAutoReplace = 0\n"
            "[Main]\n"
            "Main_nCompany=5\n"
            "[Setup]\n"
            "Setup_nNDIS=garbage\n"
            "Setup_nModemLock=\n");
  chmod(Ini().c_str(), 0444);
  LoadSettings();
  // The buffer has 32 units and one is the terminator, so 31 of the 40 digits stay. Blanks around
  // the value are dropped first, and the key matches in any case.
  EXPECT_EQ(WString(Main_szPrefixName), u"0123456789012345678901234567890");  // cut to 31
  EXPECT_EQ(Main_nLanguage, 2);  // first of the duplicates
  // The pair of double quotes around the value is not part of it.
  EXPECT_EQ(WString(Main_szURL), u"http://example.com/");
  EXPECT_EQ(Messages_szAutoReplace, 0);  // an integer key
  EXPECT_EQ(Main_nCompany, 1);  // only the first [Main] counts
  EXPECT_EQ(Setup_nNDIS, 0);
  EXPECT_EQ(Setup_nModemLock, 0);  // empty: the default
  Main_nCall = 0;
  ASSERT_EQ(SaveSettings(), 0);  // a read-only file is made writable and written
  struct stat st {};
  ASSERT_EQ(stat(Ini().c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  const std::string text = ReadText(Ini());
  EXPECT_NE(text.find("# kept comment"), std::string::npos);
  EXPECT_NE(text.find("Extra=kept"), std::string::npos);
  // Saving rewrites the value in its cut form but keeps the key as the file spelled it, and the
  // bare LF line end too.
  EXPECT_NE(text.find("main_szprefixname=0123456789012345678901234567890\n"), std::string::npos);
  // The first [main] had no such key, so saving has to add the line.
  EXPECT_NE(text.find("Main_nCall=0\n"), std::string::npos);
  LoadSettings();
  EXPECT_EQ(Main_nCall, 0);
  EXPECT_EQ(Main_nLanguage, 2);
}

TEST_F(SettingsTest, MalformedOrUnreadableFileGivesDefaultsAndIsNotLost) {
  std::string junk(3000, '\0');
  // 131 and 251 have no common factor, so the bytes pass through 0 to 250 in scattered order,
  // including NUL, line ends, brackets and equals signs, and are the same at every run.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 131 % 251);
  // The last line has no line end and must still be read.
  WriteText(Ini(), junk + "\n[Main]\nMain_nCall=0");
  LoadSettings();
  EXPECT_EQ(Main_nCall, 0);  // the readable part still counts
  EXPECT_EQ(Main_nCompany, 1);

  fs::remove(Ini());
  fs::create_directory(Ini());  // exists, cannot be read as a file
  // Set away from the default of 1, so the check below proves that the failed read put the default
  // back.
  Main_nCall = 0;
  LoadSettings();
  EXPECT_EQ(Main_nCall, 1);
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "HSDPA.ini.bad"));  // kept aside, not overwritten
  EXPECT_TRUE(fs::is_regular_file(Ini()));
}

TEST_F(SettingsTest, CodePagesComeFromThePlatformSection) {
  WriteText(Ini(), "[Platform]\nAnsiCodePage=CP1251\nOemCodePage=CP866\n");
  LoadSettings();
  EXPECT_EQ(AnsiCodePage(), "CP1251");
  EXPECT_EQ(OemCodePage(), "CP866");
  // The OEM line is gone from this file as well, so both pages must return to their defaults and
  // not linger from the load before.
  WriteText(Ini(), "[Platform]\nAnsiCodePage=NO-SUCH-PAGE\n");
  LoadSettings();
  EXPECT_EQ(AnsiCodePage(), "CP1252");
  EXPECT_EQ(OemCodePage(), "CP437");
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_NE(ReadText(Ini()).find("AnsiCodePage=NO-SUCH-PAGE"), std::string::npos);  // read only, kept
}

TEST_F(SettingsTest, ReadingTheSettingsAgainNeverShowsOtherThreadsTheDefaultCodePages) {
  WriteText(Ini(), "[Platform]\nAnsiCodePage=CP1251\nOemCodePage=CP866\n");
  LoadSettings();
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread converter([&] {
    while (!stop) {
      // A load that first reset the pages and then set them would let this thread catch CP1252 or
      // CP437 in between.
      if (AnsiCodePage() != "CP1251" || OemCodePage() != "CP866") ++wrong;
    }
  });
  for (int i = 0; i < 300; ++i) LoadSettings();  // as every dialog opening does
  // Must come before the join, or the loop in the thread would never end.
  stop = true;
  converter.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(SettingsTest, ApplicationPasswordForms) {
  // The numbers match each byte XORed with 255 as a signed int, written in decimal, with 255 at
  // the end: 97 gives 158, while 0x80 is -128 and gives -129.
  EXPECT_EQ(DecimalScramblePassword("abc"), "158157156255");
  EXPECT_EQ(DecimalScramblePassword(std::string(1, '\x80')), "-129255");
  EXPECT_EQ(DecimalScramblePassword(std::string(1, '\xFF')), "-256255");

  // Earlier decimal form in the file still unlocks; typed text goes through the ANSI page.
  WriteText(Ini(), "[Internet]\nInternet_szCurrentPwd=" + DecimalScramblePassword("12\xE9") + "\n");
  LoadSettings();
  // The file names no code page, so CP1252 applies, where the accented letter is the byte E9 that
  // was scrambled above.
  EXPECT_TRUE(CheckPassword(u"12\u00e9", Internet_szCurrentPwd));
  EXPECT_FALSE(CheckPassword(u"12e", Internet_szCurrentPwd));
  EXPECT_FALSE(CheckPassword(u"", Internet_szCurrentPwd));

  // A changed password is stored hashed.
  CopyToBuffer(Internet_szCurrentPwd, 40, u"9876");
  ASSERT_EQ(SaveSettingsWithPassword(), 0);
  EXPECT_TRUE(IsPasswordHash(WideToUtf8(Internet_szCurrentPwd)));
  EXPECT_EQ(ReadText(Ini()).find("9876"), std::string::npos);
  LoadSettings();
  EXPECT_TRUE(CheckPassword(u"9876", Internet_szCurrentPwd));
  EXPECT_FALSE(CheckPassword(u"987", Internet_szCurrentPwd));
  // The global now holds the hash, so this save must recognise it; hashing it again would lock the
  // user out.
  ASSERT_EQ(SaveSettingsWithPassword(), 0);  // saving again does not hash the hash
  EXPECT_TRUE(CheckPassword(u"9876", Internet_szCurrentPwd));

  // No password: only an empty entry.
  EXPECT_TRUE(CheckPassword(u"", u""));
  EXPECT_FALSE(CheckPassword(u"1", u""));
  // CheckPassword gets only the typed and the stored text, so it has to tell the stored forms
  // apart by their look.
  EXPECT_TRUE(CheckPassword(u"4321", Utf8ToWide(ScramblePassword("4321"))));
}

TEST_F(SettingsTest, DialUpPasswordIsStoredProtected) {
  WriteText(Ini(), "[Internet]\nInternet_szPassword=plain old\n");
  LoadSettings();
  EXPECT_EQ(WString(Internet_szPassword), u"plain old");  // a plain value is read unchanged
  // 255 units and the terminator fill the buffer of 256 exactly.
  CopyToBuffer(Internet_szPassword, 256, WString(255, u'p'));  // longest password
  ASSERT_EQ(SaveSettings(), 0);
  std::string text = ReadText(Ini());
  EXPECT_EQ(text.find("ppppp"), std::string::npos);
  EXPECT_NE(text.find("Internet_szPassword=dp1:"), std::string::npos);
  LoadSettings();
  EXPECT_EQ(WString(Internet_szPassword), WString(255, u'p'));
  ASSERT_EQ(SaveSettings(), 0);
  // A fresh sealing would give different text, so equality shows that the stored line was reused.
  EXPECT_EQ(ReadText(Ini()), text);  // unchanged settings: the same sealed line

  // Under another user's key the stored form cannot be opened: the global is
  // empty and saving keeps the stored form.
  const std::string sealedLine = text.substr(text.find("Internet_szPassword="));
  fs::remove(ProtectionKeyPath());
  LoadSettings();
  EXPECT_EQ(WString(Internet_szPassword), u"");
  // The global is empty only because opening failed; writing it out as an empty password would
  // lose the sealed one for good.
  ASSERT_EQ(SaveSettings(), 0);
  text = ReadText(Ini());
  // sealedLine runs to the end of the file, so both sides are cut at its first line end.
  EXPECT_EQ(text.substr(text.find("Internet_szPassword=")).substr(0, sealedLine.find('\n')),
            sealedLine.substr(0, sealedLine.find('\n')));
}

TEST_F(SettingsTest, BuiltInDialUpLoginIsASettingWithItsPasswordProtected) {
  WriteText(Ini(), "[Internet]\n");
  LoadSettings();
  EXPECT_EQ(WString(Internet_szBuiltInUserName), u"pravulen");
  EXPECT_EQ(WString(Internet_szBuiltInPassword), u"pravulen");
  ASSERT_EQ(SaveSettings(), 0);
  std::string text = ReadText(Ini());
  EXPECT_NE(text.find("Internet_szBuiltInUserName=pravulen\n"), std::string::npos);
  EXPECT_NE(text.find("Internet_szBuiltInPassword=dp1:"), std::string::npos);
  EXPECT_EQ(text.find("Internet_szBuiltInPassword=pravulen"), std::string::npos);

  // Both passwords sealed side by side: each opens to its own value, and one
  // that cannot be opened is kept without touching the other.
  CopyToBuffer(Internet_szPassword, 256, u"mine");
  CopyToBuffer(Internet_szBuiltInPassword, 256, u"operator's");
  ASSERT_EQ(SaveSettings(), 0);
  LoadSettings();
  EXPECT_EQ(WString(Internet_szPassword), u"mine");
  EXPECT_EQ(WString(Internet_szBuiltInPassword), u"operator's");
  text = ReadText(Ini());
  fs::remove(ProtectionKeyPath());
  LoadSettings();
  EXPECT_EQ(WString(Internet_szBuiltInPassword), u"");
  ASSERT_EQ(SaveSettings(), 0);
  // The whole file must match, which covers both sealed lines at once.
  EXPECT_EQ(ReadText(Ini()), text);
}

TEST_F(SettingsTest, TitlePrefixAndTrims) {
  WString t = u"Dashboard";
  AddTitlePrefix(t);
  EXPECT_EQ(t, u" Dashboard");  // empty prefix: still the blank
  CopyToBuffer(Main_szPrefixName, 32, u"ACME");
  t = u"Dashboard";
  AddTitlePrefix(t);
  EXPECT_EQ(t, u"ACME Dashboard");
  char16_t small[8] = u"Title";
  AddTitlePrefix(small, 8);
  // The full title has ten characters; eight units leave room for seven and the terminator.
  EXPECT_EQ(WString(small), u"ACME Ti");

  char16_t w[] = u"port   ";
  EXPECT_EQ(WString(TrimTrailingCharW(w, u' ')), u"port");
  char a[] = "a\\\\\\";
  EXPECT_STREQ(TrimTrailingCharA(a, '\\'), "a");
  // Trimming must stop at the start of the text when nothing else is left.
  char only[] = "xxx";
  EXPECT_STREQ(TrimTrailingCharA(only, 'x'), "");
  WString ws = u"x y  ";
  EXPECT_EQ(TrimTrailingCharW(ws, u' '), u"x y");
}

TEST(AppDirectory, EnvironmentNamesTheFolder) {
  setenv("DASHBOARD_APP_DIR", "/tmp/some/run/", 1);
  EXPECT_EQ(DefaultAppDirectory(), "/tmp/some/run");
  // A relative folder is taken from the folder the program was started in,
  // so that it still names the same folder once start-up has moved there.
  setenv("DASHBOARD_APP_DIR", "some/./run/", 1);
  // The dot part and the closing slash go as well, so the result compares as plain text.
  EXPECT_EQ(DefaultAppDirectory(), (fs::current_path() / "some/run").string());
  unsetenv("DASHBOARD_APP_DIR");
  // Without the variable the folder depends on the machine, so only its form is checked.
  EXPECT_FALSE(DefaultAppDirectory().empty());
  EXPECT_NE(DefaultAppDirectory().back(), '/');
}

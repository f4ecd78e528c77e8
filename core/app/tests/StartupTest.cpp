/*
 * Runs start-up decisions against small hand-made inputs: which language pack a folder yields,
 * which strings the pack in force gives, which program a browser command names, and how long the
 * modem search goes on. The pack tests write real files into a temporary folder and let the code
 * under test read them back. Most tests loop over a table in which each row holds the input and
 * the expected result. The pack in force is state outside the tests, so the test that sets it also
 * clears it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "core/app/DefaultBrowser.h"
#include "core/app/LanguageChoice.h"
#include "core/app/ModemWait.h"
#include "core/settings/LanguageResources.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Pack {
  const char* file;
  std::optional<int32_t> company, language;
};

// The temporary stream is destroyed at the end of its statement, so the file is flushed and closed
// before the pack is looked for. An empty company or language stays unset in the pack, which the
// "lacking" rows rely on.
void WritePack(const fs::path& dir, const Pack& p) {
  LangPackData d;
  d.company = p.company;
  d.language = p.language;
  d.strings[1] = Utf8ToWide(p.file);
  const auto bytes = LangPack::Serialize(d);
  std::ofstream(dir / p.file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
}

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("startup-test") {}
};

}  // namespace

// An exact company and language match wins, then language 9 of the same company. Company has no
// fallback: asking for 1 and 4 finds nothing among packs of company 2, even one with language 9.
TEST(LanguageChoice, ExactBeatsFallbackWhateverTheOrder) {
  struct Case {
    const char* what;
    std::vector<Pack> packs;
    int32_t company, language;
    const char* expected;  // nullptr: none
  } cases[] = {
      {"exact first", {{"a.lang", 1, 4}, {"b.lang", 1, 9}}, 1, 4, "a.lang"},
      {"exact last", {{"a.lang", 1, 9}, {"b.lang", 1, 4}}, 1, 4, "b.lang"},
      {"fallback 9", {{"a.lang", 1, 9}, {"b.lang", 1, 5}}, 1, 4, "a.lang"},
      {"other company only", {{"a.lang", 2, 4}, {"b.lang", 2, 9}}, 1, 4, nullptr},
      {"wanted 9: no further fallback", {{"a.lang", 1, 4}}, 1, 9, nullptr},
      {"wanted 9 exact", {{"a.lang", 1, 4}, {"b.lang", 1, 9}}, 1, 9, "b.lang"},
      {"lacking company skipped", {{"a.lang", std::nullopt, 4}, {"b.lang", 1, 9}}, 1, 4, "b.lang"},
      {"lacking language skipped", {{"a.lang", 1, std::nullopt}}, 1, 4, nullptr},
      {"not a pack file name", {{"a.dll", 1, 4}, {"b.lang", 1, 9}}, 1, 4, "b.lang"},
      {"empty folder", {}, 1, 1, nullptr},
  };
  for (const auto& c : cases) {
    // A new folder for every row, so that packs written for one row cannot satisfy the next.
    TempDir dir;
    for (const auto& p : c.packs) WritePack(dir.path, p);
    const LanguageChoice choice = ChooseLanguagePack(dir.path.string(), c.company, c.language);
    if (!c.expected) {
      EXPECT_FALSE(choice.found) << c.what;
    } else {
      // ASSERT leaves the whole test, so the path is not looked at when nothing was found; the
      // remaining rows are then not run.
      ASSERT_TRUE(choice.found) << c.what;
      EXPECT_EQ(fs::path(choice.path).filename(), c.expected) << c.what;
    }
  }
}

// Language 1 is asked for and the one good pack has 9, so it must come back as a fallback with
// exact false, in spite of its damaged neighbours.
TEST(LanguageChoice, DamagedPackIsSkippedAndTheOthersStillCount) {
  TempDir dir;
  WritePack(dir.path, {"good.lang", 1, 9});
  std::ofstream(dir.path / "cut.lang") << "DASHLANG\x01";
  std::ofstream(dir.path / "junk.lang") << "not a pack at all";
  fs::create_directory(dir.path / "folder.lang");
  const LanguageChoice choice = ChooseLanguagePack(dir.path.string(), 1, 1);
  ASSERT_TRUE(choice.found);
  EXPECT_FALSE(choice.exact);
  EXPECT_EQ(fs::path(choice.path).filename(), "good.lang");
  // The two broken files must be reported as skipped; whether the folder named like a pack counts
  // too is left open.
  EXPECT_GE(choice.skipped.size(), 2u);
  EXPECT_FALSE(ChooseLanguagePack((dir.path / "missing").string(), 1, 1).found);
}

TEST(LanguageResources, StringsOfThePackInForce) {
  EXPECT_EQ(LangString(272), u"");  // no pack: empty
  LangPackData d;
  d.strings[272] = u"Dash";
  SetLanguagePack(LangPack::Parse(LangPack::Serialize(d)));
  EXPECT_EQ(LangString(272), u"Dash");
  EXPECT_EQ(AppTitle(), u" Dash");  // empty prefix, still its blank
  EXPECT_EQ(LangDialog(179), nullptr);
  // Clears the pack again, because the first check of this test expects none and other tests would
  // otherwise see these strings.
  SetLanguagePack(nullptr);
}

TEST(DefaultBrowser, CommandParsing) {
  struct Case {
    const char16_t* command;
    const char16_t* expected;
  } cases[] = {
      {u"\"C:\\Program Files\\Web\\browser.exe\" -osint -url \"%1\"", u"C:\\Program Files\\Web\\browser.exe"},
      {u"C:\\PROGRA~1\\WEB\\BROWSER.EXE \"%1\"", u"C:\\PROGRA~1\\WEB\\BROWSER.EXE"},
      {u"C:\\Web\\browser.exe", u"C:\\Web\\browser.exe"},
      {u"C:\\Web\\Browser.Exe %1", u"C:\\Web\\Browser.Exe"},
      {u"C:\\WEB.EXE \"c:\\other.exe\"", u"C:\\WEB.EXE"},  // the program's own .exe, not the argument's
      {u"rundll32.dll,OpenURL %1", u""},
      {u"", u""},
      {u"\"", u""},
      {u"\".exe\"", u".exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseBrowserCommand(c.command), c.expected) << WideToUtf8(c.command);
  // The answer depends on the machine running the test, so an empty one is accepted and any other
  // need only be an absolute path.
  const std::string browser = GetDefaultBrowser();
  if (!browser.empty()) {
    EXPECT_EQ(browser[0], '/');
  }
}

TEST(ModemWait, SearchSettleAndOpen) {
  ScaledClock fast(10000);
  // Declared after the clock it uses, so it is destroyed before that clock.
  ScopedClock use(fast);
  struct Case {
    int foundOnTry;  // 0: never
    int openedOnTry;
    ModemWaitResult expected;
    // Searching and opening have separate limits of 80 tries, which is 8 times 1000 ms at 100 ms a
    // try. The row with 80 finds and 80 opens shows that a late find does not shorten the opening
    // phase.
    int finds, opens;
  } cases[] = {
      {0, 0, kModemNotFound, 80, 0},
      {1, 1, kModemOpened, 1, 1},
      {61, 3, kModemOpened, 61, 3},   // a modem that shows up after 6 s is still found
      {80, 0, kModemNotOpened, 80, 80},
      {5, 80, kModemOpened, 5, 80},
  };
  for (const auto& c : cases) {
    int finds = 0, opens = 0, pumps = 0;
    ModemWaitSteps steps;
    steps.pump = [&] { ++pumps; };
    // Counts first and compares after, so the step succeeds on exactly the given try; 0 never
    // matches because the first call already counts as 1.
    steps.findPort = [&] { return ++finds == c.foundOnTry; };
    steps.openPort = [&] { return ++opens == c.openedOnTry; };
    const uint64_t start = Clock().Ticks();
    EXPECT_EQ(WaitForModemLoop(8, 1000, steps), c.expected);
    const uint64_t elapsed = Clock().Ticks() - start;
    EXPECT_EQ(finds, c.finds);
    EXPECT_EQ(opens, c.opens);
    EXPECT_EQ(pumps, finds + opens);  // paint work before every try
    // 100 ms before each try, 5 s after the port was found.
    const uint64_t expectedMs = 100u * (finds + opens) + (c.foundOnTry ? 5000u : 0u);
    // Only a lower bound, since waits may overrun. For 61 finds and 3 opens it is 6400 + 5000 =
    // 11400 ms.
    EXPECT_GE(elapsed, expectedMs);
  }
}

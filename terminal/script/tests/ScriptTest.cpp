// The script language: the tokenizer (carets, quotes, comments, keyword
// prefixes, variables, numbers), each command and wait state on a manual
// tick clock through a recording host, the run flag's course, errors, and
// reading and finding script files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "terminal/mac/TickClock.h"
#include "terminal/script/Script.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

// Fixed answers for three variables, shared by the tokenizer tests and the recording host, so
// expected texts can be written out in full.
std::string Var(uint16_t code) {
  switch (code) {
    case kVarUserName: return "guest";
    case kVarPassword: return "s3cret";
    case kVarEntryName: return "Home BBS";
    default: return "?";
  }
}

// `code` matters for keywords and `number` for numbers; for other kinds the tables leave them at 0
// and the tests do not compare them.
struct Tok {
  TokenKind kind;
  std::string text;
  uint16_t code = 0;
  int32_t number = 0;
};

std::vector<Tok> Tokens(std::string_view text) {
  // Static, so the keyword index is built once for all the calls.
  static const ScriptKeywords keywords(ScriptKeywordList());
  ScriptTokenizer tokenizer(keywords, Var);
  std::vector<Tok> out;
  size_t pos = 0;
  // nextToken moves `pos` forward itself. The guard stops the loop after 100 tokens if the end
  // token does not come, so a tokenizer that stops advancing fails a test instead of hanging it.
  for (int guard = 0; guard < 100; ++guard) {
    ScriptToken t = tokenizer.nextToken(text, pos);
    out.push_back({t.kind, t.text, t.code, t.number});
    if (t.kind == TokenKind::kEnd) break;
  }
  return out;
}

constexpr auto S = TokenKind::kString;
constexpr auto K = TokenKind::kKeyword;
constexpr auto N = TokenKind::kNumber;
constexpr auto U = TokenKind::kUnknown;
constexpr auto L = TokenKind::kLineEnd;
constexpr auto E = TokenKind::kEnd;

TEST(ScriptTokenizerTest, TokensOfALine) {
  struct Case {
    std::string text;
    std::vector<Tok> tokens;
  };
  // In the first case ^M gives a carriage return and ^^ one caret, while the last caret has the
  // closing quote after it and stays, leaving "a\rb^c^". Keywords match as prefixes of the word,
  // not the reverse: WAITZ is `wait`, but "se" is unknown. "5sec" needs no space and splits into 5
  // and `sec`. A number over the cap keeps its digits as text while its value becomes 999999999.
  const Case cases[] = {
      // Carets: ^M is CR, ^^ one caret, a caret before the closing quote stays.
      {"\"a^Mb^^c^\"", {{S, "a\rb^c^"}, {E, ""}}},
      {"'^[[2J^j'", {{S, "\x1b[2J\n"}}},
      // The four quotes; the curly ones close only with their own partner.
      {"\xD2he said \"hi\"\xD3 \xD4it's\xD5", {{S, "he said \"hi\""}, {S, "it's"}}},
      // A string not closed ends with its line.
      {"\"open\rshow", {{S, "open"}, {L, ""}, {K, "show", kCmdShow}}},
      // Comments to the line's end.
      {"wait # for ever\r; all\r-- gone\rbeep", {{K, "wait", kCmdWait}, {L, ""}, {L, ""}, {L, ""}, {K, "beep", kCmdBeep}}},
      {"send \"a--b\" -- \"not\"", {{K, "send", kCmdSend}, {S, "a--b"}, {E, ""}}},
      // Capitals fold, a keyword is matched by its prefix, Z folds too.
      {"WAIT Seconds SECS ticks QUIETLY WAITZ", {{K, "wait", kCmdWait}, {K, "seconds", kArgSeconds},
                                                {K, "secs", kArgSeconds}, {K, "ticks", kArgTicks},
                                                {K, "quietly", kArgQuiet}, {K, "waitz", kCmdWait}}},
      // Numbers end at the first non-digit; huge ones are capped.
      {"5sec 0012 99999999999", {{N, "5", 0, 5}, {K, "sec", kArgSeconds}, {N, "0012", 0, 12}, {N, "99999999999", 0, 999999999}}},
      // Variables become strings; unknown words and lone characters stay unknown.
      {"$USER $password $nosuch", {{S, "guest"}, {S, "s3cret"}, {U, "$nosuch"}}},
      {"frobnicate , se", {{U, "frobnicate"}, {U, ","}, {U, "se"}}},
      {"_x $", {{U, "_x"}, {U, "$"}}},
      // A NUL ends the script.
      {std::string("beep\0show", 9), {{K, "beep", kCmdBeep}, {E, ""}}},
      {"", {{E, ""}}},
  };
  for (const Case& c : cases) {
    const auto got = Tokens(c.text);
    // A case may list just the first tokens and leave out the end token, so more are accepted.
    // Fewer must stop the test here, because the loop below indexes by the expected count.
    ASSERT_GE(got.size(), c.tokens.size()) << c.text;
    for (size_t i = 0; i < c.tokens.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.tokens[i].kind) << c.text << " #" << i;
      EXPECT_EQ(got[i].text, c.tokens[i].text) << c.text << " #" << i;
      if (c.tokens[i].kind == K) {
        EXPECT_EQ(got[i].code, c.tokens[i].code) << c.text << " #" << i;
      }
      if (c.tokens[i].kind == N) {
        EXPECT_EQ(got[i].number, c.tokens[i].number) << c.text << " #" << i;
      }
    }
  }
}

TEST(ScriptTokenizerTest, WordsAreReadUpToFiftyCharacters) {
  // The word has 84 characters. Its text is cut at kMaxWord, but the rest is skipped and not read
  // as a second word, so the next token is `beep`.
  const std::string longWord = "wait" + std::string(80, 'x');
  const auto got = Tokens(longWord + " beep");
  EXPECT_EQ(got[0].kind, K);
  EXPECT_EQ(got[0].text.size(), ScriptTokenizer::kMaxWord);
  EXPECT_EQ(got[1].code, kCmdBeep);
}

TEST(ScriptTokenizerTest, EveryKeywordIsFoundInItsOwnGroup) {
  const StringList list = ScriptKeywordList();
  const ScriptKeywords keywords(list);
  for (const std::string& item : list) {
    // The code is stored in an item's first two bytes, high byte first. The casts to uint8_t are
    // needed where char is signed: a byte of 0x80 or more would be sign-extended and spoil the
    // high half.
    const uint16_t code = static_cast<uint16_t>((static_cast<uint8_t>(item[0]) << 8) | static_cast<uint8_t>(item[1]));
    EXPECT_EQ(keywords.Lookup(item.substr(2)), code) << item.substr(2);
  }
  // The groups are in order: the index would miss an item out of place.
  for (size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1][2], list[i][2]) << list[i].substr(2);
}

// ---- the interpreter ----------------------------------------------------------

struct Host : IScriptHost {
  // One log for all the commands, so a test checks their order as well as their arguments.
  std::vector<std::string> log;
  // QueueText clears this, so a test sets it to true after the send has been queued; setting it
  // before would have no effect.
  bool sendingEnded = false;
  uint32_t lastData = 0;
  bool found = false;
  // What OpenCapture returns; the call is logged even when this is an error.
  int openError = 0;
  // Counts searches instead of logging them, so a test can tell "not searched yet" from "searched
  // and not found".
  int finds = 0;
  void ScriptBeep(int ticks) override { log.push_back("beep " + std::to_string(ticks)); }
  int OpenCapture(const std::string& name) override {
    log.push_back("open " + name);
    return openError;
  }
  void CloseCapture() override { log.push_back("close"); }
  void HangUp() override { log.push_back("hangup"); }
  void Quit() override { log.push_back("quit"); }
  void SendBreak(int ticks) override { log.push_back("break " + std::to_string(ticks)); }
  void QueueText(const std::string& text, bool secret) override {
    log.push_back(std::string(secret ? "secret " : "send ") + text);
    sendingEnded = false;
  }
  bool SendingEnded() override { return sendingEnded; }
  uint32_t LastDataTick() override { return lastData; }
  bool FindOnScreen(const std::string&) override {
    ++finds;
    return found;
  }
  void ShowLine(const std::string& text) override { log.push_back("show " + text); }
  void ScriptLetter(char letter) override { log.push_back(std::string("letter ") + letter); }
  void ScriptAlert(const std::string& message, const std::string& word, const std::string& line) override {
    log.push_back("alert " + message + "|" + word + "|" + line);
  }
  std::string Variable(uint16_t code) override { return Var(code); }
  std::string ErrorText(int err) override { return "error " + std::to_string(err); }
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTickClock(&clock); }
  void TearDown() override { SetTickClock(nullptr); }
  // Loads a script and runs it as the loop would until it waits or ends.
  void Load(const std::string& text) {
    script.Load(text);
    // Loading alone runs nothing. The script stays paused until NoEvent sets the flag to kNext, as
    // the first quiet turn of the loop would.
    EXPECT_EQ(script.runFlag(), Script::kPaused);
    script.NoEvent();
    Steps();
  }
  // Steps while the flag asks for the next line (at most 100 steps).
  void Steps() {
    // A command that waits leaves its own code in the flag, and a finished script leaves kIdle;
    // either one ends the loop.
    for (int i = 0; i < 100 && script.runFlag() == Script::kNext; ++i) script.scriptStep();
  }
  // The log without the status letters.
  std::vector<std::string> Actions() const {
    // Letters are logged before the actions they announce, so they would get in the way of tests
    // that care about the actions alone.
    std::vector<std::string> out;
    for (const auto& s : host.log)
      if (s.rfind("letter", 0) != 0) out.push_back(s);
    return out;
  }

  ManualTickClock clock;
  Host host;
  // Declared after the host because it is built on a reference to it.
  Script script{host, ScriptKeywordList(), ScriptMessageList()};
};

TEST_F(ScriptTest, CommandsWithoutWaits) {
  struct Case {
    std::string text;
    std::vector<std::string> actions;
  };
  // Seconds count 60 ticks: "beep 2 seconds" gives 120. Four seconds would be 240, above the limit
  // of 180, and fall back to 60. Without a number, beep takes 30 ticks and break 15. `close` and
  // `open` act only when the word `capture` is there, which is why each of those cases logs one
  // line's work. An open closes the current capture first.
  const Case cases[] = {
      {"beep", {"beep 30"}},
      {"beep 2 seconds", {"beep 120"}},
      {"beep 4 sec", {"beep 60"}},  // above 180 ticks
      {"beep 10 ticks", {"beep 10"}},
      {"close the capture\rclose", {"close"}},
      {"open capture \"log.txt\"\ropen \"no capture word\"", {"close", "open log.txt"}},
      {"hangup\rnothing\r\r", {"hangup"}},
      {"send break\rsend break 1 sec", {"break 15", "break 60"}},
      {"show \"hello \" $entry", {"show hello Home BBS"}},
      {"show", {"show "}},
      {"quit\rbeep", {"quit"}},
  };
  for (const Case& c : cases) {
    host.log.clear();
    Load(c.text);
    EXPECT_EQ(Actions(), c.actions) << c.text;
    // One interpreter serves all the cases, so each must end idle before the next text is loaded.
    // For `quit` this also shows that the beep after it is not reached.
    EXPECT_EQ(script.runFlag(), Script::kIdle) << c.text;
  }
}

TEST_F(ScriptTest, StatusLetterShowsTheCommandAtWork) {
  Load("beep\rsend \"x\"");
  // The letter changes before the command acts. After the send, "letter s" stays because the
  // script is still waiting for the sending to end.
  EXPECT_EQ(host.log, (std::vector<std::string>{"letter b", "beep 30", "letter s", "send x"}));
  host.log.clear();
  script.stopScript();
  // Stopping puts the blank letter back; the entry is "letter " followed by a space.
  EXPECT_EQ(host.log, (std::vector<std::string>{"letter  "}));
  for (const auto& [line, letter] : std::vector<std::pair<std::string, char>>{
           {"wait 1", 'w'}, {"wait quiet 1", 'q'}, {"wait for text \"x\"", 'p'}, {"hangup", ' '}}) {
    host.log.clear();
    Load(line);
    ASSERT_FALSE(host.log.empty());
    // The first log entry is the letter. The three waits have letters of their own, and a command
    // without one, such as `hangup`, shows a blank.
    EXPECT_EQ(host.log[0], std::string("letter ") + letter) << line;
    script.stopScript();
  }
}

TEST_F(ScriptTest, SendWaitsUntilSendingEnded) {
  Load("send \"ATZ\" \"^M\"\rbeep");
  // Both strings go out in a single call, with ^M already turned into a carriage return.
  EXPECT_EQ(Actions(), (std::vector<std::string>{"send ATZ\r"}));
  EXPECT_EQ(script.waitState(), WaitState::kSending);
  // While a command waits, the flag holds that command's code, so no next line is taken.
  EXPECT_EQ(script.runFlag(), kCmdSend);
  // The first check finds the sending unfinished and must change nothing; the second, after the
  // host reports the end, lets the script go on.
  script.scriptWaitStep();
  EXPECT_EQ(script.waitState(), WaitState::kSending);
  host.sendingEnded = true;
  script.scriptWaitStep();
  EXPECT_EQ(script.runFlag(), Script::kNext);
  Steps();
  EXPECT_EQ(Actions().back(), "beep 30");
  EXPECT_FALSE(script.running());
}

TEST_F(ScriptTest, ThePasswordIsSentAsASecret) {
  Load("send $user \"^M\"\r");
  // Set after Load because queueing the text has just cleared it; without this the first script
  // would stay in its wait.
  host.sendingEnded = true;
  script.scriptWaitStep();
  Steps();
  Load("send \"pw: \" $password \"^M\"");
  // One $password makes the whole joined text secret, including the plain "pw: " before it and the
  // carriage return after it.
  EXPECT_EQ(Actions(), (std::vector<std::string>{"send guest\r", "secret pw: s3cret\r"}));
}

TEST_F(ScriptTest, WaitForTimeAndForQuiet) {
  // Starts away from tick 0, so a wait measured from zero instead of from its own start would end
  // too early and fail.
  clock.Advance(1000);
  Load("wait 2 seconds\rbeep");
  EXPECT_EQ(script.waitState(), WaitState::kTick);
  // Two seconds are 120 ticks: at 119 the wait must hold, and one tick later it must end.
  clock.Advance(119);
  script.scriptWaitStep();
  EXPECT_EQ(script.waitState(), WaitState::kTick);
  clock.Advance(1);
  script.scriptWaitStep();
  Steps();
  EXPECT_EQ(Actions(), (std::vector<std::string>{"beep 30"}));

  host.log.clear();
  Load("wait\rbeep 1");  // 60 ticks without a number
  clock.Advance(59);
  script.scriptWaitStep();
  EXPECT_TRUE(Actions().empty());
  clock.Advance(1);
  script.scriptWaitStep();
  Steps();
  EXPECT_EQ(Actions(), (std::vector<std::string>{"beep 1"}));

  host.log.clear();
  host.lastData = clock.Ticks();
  Load("wait for quiet 1 sec\rbeep 2");
  clock.Advance(30);
  host.lastData = clock.Ticks();  // more data: the quiet starts again
  // The quiet is counted from the last data. Data at tick 30 of the wait moves its end to tick 90,
  // so 59 ticks later it still holds although 89 have passed since the script was loaded.
  clock.Advance(59);
  script.scriptWaitStep();
  EXPECT_EQ(script.waitState(), WaitState::kQuiet);
  clock.Advance(1);
  script.scriptWaitStep();
  Steps();
  EXPECT_EQ(Actions(), (std::vector<std::string>{"beep 2"}));
}

TEST_F(ScriptTest, WaitForTextSearchesOnceTheDataRested) {
  clock.Advance(100);
  host.lastData = clock.Ticks();
  Load("wait for text \"login:\"\rsend $user");
  EXPECT_EQ(script.waitState(), WaitState::kText);
  // Data came at tick 100. At 115 the screen is not searched yet; at 116 it is. The second check
  // at 116 does not search again, because no data came in between.
  clock.Advance(15);
  script.scriptWaitStep();
  EXPECT_EQ(host.finds, 0);  // data came 15 ticks ago: not yet
  clock.Advance(1);
  script.scriptWaitStep();
  script.scriptWaitStep();
  EXPECT_EQ(host.finds, 1);  // searched once until more data comes
  host.lastData = clock.Ticks();
  // New data at tick 116 allows one more search. At 136 it has rested for 20 ticks, more than the
  // 15 that were too few above.
  clock.Advance(20);
  host.found = true;
  script.scriptWaitStep();
  EXPECT_EQ(host.finds, 2);
  Steps();
  EXPECT_EQ(Actions(), (std::vector<std::string>{"send guest"}));
}

TEST_F(ScriptTest, TextThatNeverComesWaitsUntilStopped) {
  Load("wait for text \"never\"\rbeep");
  // 1000 rounds of 60 ticks are 1000 seconds of script time. A wait for text has no time limit, so
  // stopping is the way out when the text does not come.
  for (int i = 0; i < 1000; ++i) {
    clock.Advance(60);
    script.scriptWaitStep();
    Steps();
  }
  EXPECT_EQ(script.waitState(), WaitState::kText);
  EXPECT_TRUE(script.running());
  script.stopScript();
  EXPECT_FALSE(script.running());
  EXPECT_TRUE(Actions().empty());
}

TEST_F(ScriptTest, ErrorsEndTheScriptWithAlert430) {
  struct Case {
    std::string text;
    std::string alert;
  };
  // Three ways a line can fail: an unknown word, a keyword that is an argument and not a command,
  // and a line that starts with a number. The alert carries the message, the offending word and
  // the whole line without its line end.
  const Case cases[] = {
      {"beep 1\rfrobnicate now\rbeep 2", "alert This word is not a command:|frobnicate|frobnicate now"},
      {"capture \"x\"", "alert This is not a command:|capture|capture \"x\""},
      {"42 beep", "alert This is not a command:|42|42 beep"},
  };
  for (const Case& c : cases) {
    host.log.clear();
    Load(c.text);
    EXPECT_EQ(Actions().back(), c.alert) << c.text;
    EXPECT_FALSE(script.running());
    // Lines before the bad one have already run, as "beep 1" has; the lines after it must not.
    for (const auto& a : Actions()) EXPECT_NE(a, "beep 2");
  }
  host.log.clear();
  host.openError = -43;
  Load("open capture \"log\"\rbeep");
  // When a command fails, the error's text takes the word's place in the alert. The last entry is
  // compared because the open attempt is logged ahead of it.
  EXPECT_EQ(Actions().back(), "alert The script stopped:|error -43|open capture \"log\"");
  EXPECT_FALSE(script.running());
}

TEST_F(ScriptTest, MoreThanTwelveArgumentWordsSayAcntTooBigAndStillRun) {
  // Fifteen letters bring the message, and the twelve in the second script do not. In both, the
  // number and unit at the line's end still count, so the beep gets its length. The message is
  // shown as a line on the screen and does not end the script.
  Load("beep a b c d e f g h i j k l m n o 3 ticks");
  EXPECT_EQ(Actions(), (std::vector<std::string>{"show acnt too big", "beep 3"}));
  host.log.clear();
  Load("beep a b c d e f g h i j k l 4 ticks");
  EXPECT_EQ(Actions(), (std::vector<std::string>{"beep 4"}));
}

TEST_F(ScriptTest, RunFlagFollowsLoadStepsAndStop) {
  script.Load("beep\rbeep");
  EXPECT_EQ(script.runFlag(), Script::kPaused);
  // A step while paused ends it (the way stopping works).
  script.scriptStep();
  EXPECT_EQ(script.runFlag(), Script::kIdle);
  script.Load("beep\rbeep");
  script.NoEvent();
  EXPECT_EQ(script.runFlag(), Script::kNext);
  script.scriptStep();
  // The first line has run and the second is due. The second step runs that one, reaches the end
  // of the text and leaves the flag idle.
  EXPECT_EQ(script.runFlag(), Script::kNext);
  script.scriptStep();
  EXPECT_EQ(script.runFlag(), Script::kIdle);  // the end of the text
  // Loading another replaces the text.
  script.Load("wait 5");
  script.NoEvent();
  // The first text has been released by NoEvent but not stepped, so its wait has not begun and
  // must not show up after the new text has run.
  script.Load("beep 7");
  script.NoEvent();
  Steps();
  EXPECT_EQ(Actions().back(), "beep 7");
  EXPECT_EQ(script.waitState(), WaitState::kNone);
}

// ---- files --------------------------------------------------------------------

void Write(const std::string& path, const std::string& bytes) {
  // Binary mode keeps NUL, CR and LF bytes as given. The unnamed stream closes at the end of the
  // statement, so the file is complete when the caller reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ScriptFileTest, TextIsReadIntoMacRomanWithCrLineEnds) {
  TempDir dir;
  struct Case {
    std::string bytes;
    int err;
    std::string text;
  };
  // A newline and a CR-LF pair each become one carriage return. UTF-8 quotes and letters become
  // single Mac Roman bytes: E2 80 9C gives D2, and C3 A9 gives 8E. Literals are split before "caf"
  // because c, a and f are hex digits and would extend the escape. The last case is one byte over
  // the limit.
  const Case cases[] = {
      {"send \xE2\x80\x9Chi\xE2\x80\x9D\nwait 1\r\nbeep\n", 0, "send \xD2hi\xD3\rwait 1\rbeep\r"},
      {"show \xE2\x80\x98" "caf\xC3\xA9\xE2\x80\x99", 0, "show \xD4" "caf\x8E\xD5"},
      // Not UTF-8: taken as Mac Roman already.
      {"show \xD2" "caf\x8E\xD3\r", 0, "show \xD2" "caf\x8E\xD3\r"},
      {std::string("beep\0\1\2", 7), kScriptNotText, ""},
      {std::string(200, '\x01'), kScriptNotText, ""},
      {std::string(kMaxScriptBytes + 1, 'a'), -34, ""},
  };
  for (const Case& c : cases) {
    Write(dir / "s", c.bytes);
    std::string text;
    EXPECT_EQ(ReadScriptFile(dir / "s", text), c.err) << c.bytes.substr(0, 20);
    // The text is compared on success alone; what is left in it after an error is not part of the
    // contract tested here.
    if (c.err == 0) {
      EXPECT_EQ(text, c.text);
    }
  }
  std::string text;
  EXPECT_EQ(ReadScriptFile(dir / "missing", text), -43);
  // A folder gives the same error as a missing file.
  EXPECT_EQ(ReadScriptFile(dir.path(), text), -43);
}

TEST(ScriptFileTest, ScriptsAreFoundInThePreferencesFolderAndListedFolders) {
  TempDir dir;
  namespace fs = std::filesystem;
  const std::string prefs = dir / "prefs";
  fs::create_directories(prefs + "/Scripts");
  fs::create_directories(dir / "elsewhere");
  // A listed folder may be a link to a place outside the Preferences folder; far.qvs is found
  // through it and returned under the link's path.
  fs::create_symlink(dir / "elsewhere", prefs + "/Linked");
  Write(prefs + "/top.qvs", "beep");
  Write(prefs + "/Scripts/inner.qvs", "beep");
  Write(dir / "elsewhere/far.qvs", "beep");
  Write(prefs + "/Scripts/a:b.qvs", "beep");
  Write(dir / "outside.qvs", "beep");
  // "Never" stands after an empty item, where the list ends, so it is not a folder to search.
  const StringList folders = {"Scripts", "Linked", "", "Never"};
  // The Preferences folder itself is searched although it is not in the list.
  EXPECT_EQ(FindScript(prefs, folders, "top.qvs"), prefs + "/top.qvs");
  EXPECT_EQ(FindScript(prefs, folders, "inner.qvs"), prefs + "/Scripts/inner.qvs");
  EXPECT_EQ(FindScript(prefs, folders, "far.qvs"), prefs + "/Linked/far.qvs");
  // A Mac name's '/' stays in the folder.
  EXPECT_EQ(FindScript(prefs, folders, "a/b.qvs"), prefs + "/Scripts/a:b.qvs");
  // outside.qvs does exist one level above prefs, so the empty result shows that the name was not
  // followed as a path.
  EXPECT_EQ(FindScript(prefs, folders, "../outside.qvs"), "");
  // A name that matches a folder is not taken for a script.
  EXPECT_EQ(FindScript(prefs, folders, "Scripts"), "");
  EXPECT_EQ(FindScript(prefs, {"", "Scripts"}, "inner.qvs"), "");  // the list ends at an empty item
}

}  // namespace
}  // namespace terminal::test

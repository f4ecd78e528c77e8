// The program's start as the desktop's requests reach it: the arguments,
// the hand-over line of a second copy, one copy per user, and SIGTERM
// running the quit with the changed entry's question (cancel keeps running).

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "terminal/app/ProgramArguments.h"
#include "terminal/app/QuitSignals.h"
#include "terminal/app/SingleInstance.h"
#include "terminal/mac/TickClock.h"
#include "terminal/session/TermSession.h"
#include "terminal/tests/PtyPeer.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

TEST(ProgramArguments, OptionsAndDocuments) {
  std::string error;
  auto a = ParseProgramArguments({"--port", "/dev/pts/3", "--monochrome", "a.settings", "--print", "b"}, error);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->portPath, "/dev/pts/3");
  EXPECT_TRUE(a->monochrome);
  EXPECT_TRUE(a->print);
  EXPECT_EQ(a->documents, (std::vector<std::string>{"a.settings", "b"}));
  // After "--" a leading '-' no longer makes an option of the argument.
  a = ParseProgramArguments({"--", "-odd name"}, error);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->documents, std::vector<std::string>{"-odd name"});
  EXPECT_FALSE(ParseProgramArguments({"--port"}, error));
  EXPECT_EQ(error, "option '--port' needs a value");
  EXPECT_FALSE(ParseProgramArguments({"--bogus"}, error));
  EXPECT_EQ(error, "unknown option '--bogus'");
}

TEST(ProgramArguments, HandOverLineKeepsEveryByteOfThePaths) {
  const std::vector<std::string> docs = {"/home/u/My Settings", "/tmp/100%\n\tx", "/a\x7f\xc3\xa9"};
  const std::string line = EncodeHandOver(docs);
  // Position 5 is just past "open ", so both searches must meet the separator after the first
  // document; an unescaped space inside "My Settings" would be caught by the comparison of the
  // decoded list below.
  EXPECT_EQ(line.find_first_of(" \n\t", 5), line.find(' ', 5));  // spaces only between documents
  EXPECT_EQ(DecodeHandOver(line), docs);
  EXPECT_EQ(DecodeHandOver("open"), std::vector<std::string>{});
  // In turn: no keyword, a longer word, an escape cut short, an escape without hex digits, a raw
  // tab, an empty document between two spaces, and another verb.
  for (const char* bad : {"", "opened x", "open %4", "open %zz", "open a\tb", "open  x", "print x"}) {
    EXPECT_FALSE(DecodeHandOver(bad)) << bad;
  }
}

TEST(SingleInstance, ASecondCopyHandsItsLineToTheFirst) {
  TempDir dir;
  // A flock belongs to the open file description, so two objects in one process compete for it
  // just as two processes would.
  SingleInstance first(dir.path(), "serivue"), second(dir.path(), "serivue");
  ASSERT_TRUE(first.acquire());
  EXPECT_FALSE(second.acquire());
  std::mutex m;
  std::string got;
  ASSERT_TRUE(first.listen([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(m);
    got = line;
  }));
  EXPECT_TRUE(second.handOver(EncodeHandOver({"/x/y z"}), 2000));
  // The handler runs on the channel's thread and may come after handOver returns, so the text is
  // polled under the mutex for up to 200 times 10 ms, two seconds.
  for (int i = 0; i < 200; ++i) {
    {
      std::lock_guard<std::mutex> lock(m);
      if (!got.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(got, "open /x/y%20z");
  // Nobody listening: the hand-over fails within its time.
  first.stopListening();
  EXPECT_FALSE(second.handOver("open", 100));
}

// Answers the save question with a preset value and records the names asked about; 0 cancels the
// quit and 2 quits without saving.
struct Ui : ITermUi {
  int answer = 0;
  std::vector<std::string> asked;
  int AskSaveEntry(const std::string& name) override {
    asked.push_back(name);
    return answer;
  }
};
struct Wait : IEventWait {
  ManualTickClock& clock;
  explicit Wait(ManualTickClock& c) : clock(c) {}
  bool WaitForEvent(uint32_t sleep) override {
    // Time moves only here, and by at least one tick, so that a wait of zero still brings a
    // deadline nearer instead of looping for ever.
    clock.Advance(std::max<uint32_t>(sleep, 1));
    return false;
  }
};

TEST(QuitSignals, SigtermAsksAboutTheChangedEntryAndCancelKeepsRunning) {
  TempDir dir;
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  ManualTickClock clock;
  SetTickClock(&clock);
  PtyPeer peer;
  Ui ui;
  Wait wait{clock};
  {
    // The inner block ends the session before the manual clock it runs on is taken away.
    TermSession session(ui, wait);
    StartOptions o;
    o.programFolder = dir / "program";
    o.prefsFolder = dir / "prefs";
    o.portPath = peer.path();
    o.optionHeld = true;
    ASSERT_TRUE(session.Start(o));
    // Without a changed entry the quit would have nothing to ask.
    session.setLineSpeedItem(3);  // the entry changes
    ASSERT_TRUE(session.settings().entryChanged);
    // The handlers must be in place before the signals are raised, since the default action would
    // end the test process.
    QuitSignals signals;
    EXPECT_FALSE(signals.pending());
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(signals.pending());
    EXPECT_FALSE(signals.pending());  // once per request
    EXPECT_FALSE(session.QuitCommand());
    // The cancelled quit asked exactly once, and the session goes on to take the second signal.
    EXPECT_EQ(ui.asked, std::vector<std::string>{"Local"});
    EXPECT_TRUE(session.running());
    ::kill(::getpid(), SIGINT);
    ASSERT_TRUE(signals.pending());
    ui.answer = 2;  // don't save
    EXPECT_TRUE(session.QuitCommand());
    EXPECT_FALSE(session.running());
  }
  SetTickClock(nullptr);
}

}  // namespace
}  // namespace terminal::test

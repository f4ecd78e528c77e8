// The capture file through the session on a pseudo-terminal (by lines and
// by characters, its own buffer flushed at close, a failed flush reported),
// and received files handed to helper programs.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "terminal/files/CaptureFile.h"
#include "terminal/files/HelperApp.h"
#include "terminal/files/SoundFiles.h"
#include "terminal/mac/TickClock.h"
#include "terminal/tests/PtyPeer.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

struct Ui : ITermUi {};
// Waits by moving the manual clock instead of sleeping. At least one tick passes even for a sleep
// of 0, so time goes on in each wait.
struct Wait : IEventWait {
  ManualTickClock& clock;
  explicit Wait(ManualTickClock& c) : clock(c) {}
  bool WaitForEvent(uint32_t sleep) override {
    clock.Advance(std::max<uint32_t>(sleep, 1));
    return false;
  }
};

// A file that cannot be opened reads as "", the same as an empty one.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a session against the pseudo-terminal peer, with the program's tick clock replaced by the
// manual one that Wait moves on.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the session exists, so that a preferences path built from this variable lies in
    // the temporary folder and not in the user's own.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    SetTickClock(&clock);
    session = std::make_unique<TermSession>(ui, wait);
    StartOptions o;
    o.programFolder = dir / "program";
    o.prefsFolder = dir / "prefs";
    o.portPath = peer.path();
    o.optionHeld = true;
    ASSERT_TRUE(session->Start(o));
    session->setCapture(&capture);
  }
  void TearDown() override {
    // The capture is detached while the session still exists, and the clock is taken away only
    // once the session is gone.
    session->setCapture(nullptr);
    session.reset();
    SetTickClock(nullptr);
  }
  void SetByLines(bool on) {
    PrefsRec& p = session->settings().prefs;
    // Bit 0 of the options chooses capture by lines; the other bits are kept.
    p.set_options(static_cast<uint8_t>(on ? p.options() | 1 : p.options() & ~1));
    session->ApplyEntry();
  }
  // The peer's text, polled until the session has shown it all.
  void Receive(const std::string& text) {
    ASSERT_TRUE(peer.Write(text));
    // The sleep is in real time, since the peer's bytes cross the kernel whatever the manual clock
    // says: 200 rounds of 2 ms give them at least 0.4 s.
    for (int i = 0; i < 200; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      session->RunOnce();
    }
  }

  TempDir dir;
  ManualTickClock clock;
  Ui ui;
  Wait wait{clock};
  PtyPeer peer;
  CaptureFile capture;
  // Declared last, so that it would be destroyed before the ui, wait and capture it was given even
  // without the reset in TearDown.
  std::unique_ptr<TermSession> session;
};

TEST_F(CaptureTest, ByLinesAndByCharactersWithTheTailFlushedAtClose) {
  const std::string lines = dir / "lines.txt";
  SetByLines(true);
  ASSERT_EQ(capture.Open(lines, 'L', false), 0);
  Receive("first   \r\n\r\n\r\n\r\n\r\nsecond\r\n");
  // Error lines of the terminal are screen lines too.
  session->reportError(-43, "opening something");
  EXPECT_TRUE(session->closeCapture());
  // Trailing blanks go, blank runs stop after two, each line ends in CR.
  const std::string got = Slurp(lines);
  // The 17 characters are "first" and its CR (6), two of the four blank lines (2), "second" and
  // its CR (7) and the first two marks of the error line (2).
  EXPECT_EQ(got.substr(0, 17), "first\r\r\rsecond\r##");
  EXPECT_NE(got.find("opening something\r"), std::string::npos);
  EXPECT_EQ(capture.Mode(), 0);

  // An existing file is not replaced unless the dialog asked.
  EXPECT_EQ(capture.Open(lines, 'C', false), EEXIST);
  // The refused Open must leave the earlier capture's content as it was.
  EXPECT_EQ(Slurp(lines), got);
  SetByLines(false);
  ASSERT_EQ(capture.Open(lines, 'C', true), 0);
  Receive("ab\r\ncd");
  // The replacing Open has emptied the file, and the five bytes captured since are far fewer than
  // the default buffer of 16384, so nothing is written before the close.
  EXPECT_EQ(Slurp(lines), "");  // still in the buffer
  EXPECT_TRUE(session->closeCapture());
  // The LF is dropped after its CR, and "cd" is kept although no line end follows it.
  EXPECT_EQ(Slurp(lines), "ab\rcd");
}

TEST_F(CaptureTest, AFailedFlushAtCloseIsReported) {
  ASSERT_EQ(capture.Open(dir / "big.txt", 'C', false), 0);
  // These 20 bytes stay in the write buffer, so the first write happens at the close, when the
  // limit is already in force.
  Receive("0123456789abcdefghij");
  // The file may hold no more than 8 bytes now.
  signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the test
  // process.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Only the soft limit is lowered; an ordinary process may raise it again up to the hard limit.
  small.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool closed = session->closeCapture();
  // Restored before the expectations, because the limit holds for the whole process and for each
  // file it writes.
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(closed);
  const std::string screen = session->terminal().screen().Dump();
  EXPECT_NE(screen.find("###  "), std::string::npos) << screen;
  EXPECT_NE(screen.find(GetItem(session->settings().ReadList(kErrorsListId), 7)), std::string::npos) << screen;
  // A failed close still ends the capture.
  EXPECT_EQ(capture.Mode(), 0);
}

TEST(HelperApp, TheReceivedFilesPathGoesToTheProgramOfItsExtension) {
  TempDir dir;
  const std::string helpers = dir / "Helpers";
  std::filesystem::create_directories(helpers);
  const std::string out = dir / "opened";
  {
    // The inner block closes the stream, so the script is complete on disk before it is started.
    std::ofstream script(helpers + "/gif");
    // The script writes under another name and renames the result, so the wait below, which looks
    // only for the file's existence, cannot find it half written.
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out << ".tmp' && mv '" << out << ".tmp' '" << out << "'\n";
  }
  chmod((helpers + "/gif").c_str(), 0755);
  {
    std::ofstream plain(helpers + "/txt");  // not executable: not a program
  }
  const StringList folders = {"Missing", "Helpers"};
  EXPECT_EQ(HelperFolder(dir.path(), folders), helpers);

  // In "a.b/../gif" the text after the last dot is "/gif", refused for its slash; "x.." leaves an
  // empty extension. With an empty type there is then nothing else to try.
  struct Row {
    const char* name;
    const char* type;
    bool found;
  } rows[] = {
      {"x.gif", "", true},        {"x.tar.gif", "", true},     {"gif", "", false},  // no extension
      {".gif", "", false},        {"x.txt", "", false},         {"x.png", "gif", true},  // the type
      {"a.b/../gif", "", false},  {"x.png", "../Helpers/gif", false}, {"x..", "", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(!FindHelperProgram(helpers, row.name, row.type).empty(), row.found) << row.name << " " << row.type;
  }

  // This file is not created: the path is handed over as text, and the script writes that text
  // back.
  const std::string received = dir / "x.gif";
  EXPECT_EQ(OpenWithHelperApp(dir.path(), folders, received, ""), 0);
  // The helper runs detached, so its result is polled for, up to 200 times 10 ms.
  for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Slurp(out), received);
  EXPECT_EQ(OpenWithHelperApp(dir.path(), folders, dir / "y.unknown", ""), -43);
  EXPECT_EQ(OpenWithHelperApp(dir.path(), {"Missing"}, received, ""), -43);
}

TEST(SoundFiles, NamedSoundsAreWavFilesOfThePreferencesOrTheSoundsFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Sounds");
  std::ofstream(dir / "Connect.wav") << "RIFF";
  std::ofstream(dir / "Sounds/Bell") << "RIFF";
  std::ofstream(dir / "Sounds/Connect.wav") << "RIFF";
  EXPECT_EQ(SoundFilePath(dir.path(), "Connect", "Sounds"), dir / "Connect.wav");  // the Preferences folder first
  // This file has no ".wav", so the bare name has to be tried as well.
  EXPECT_EQ(SoundFilePath(dir.path(), "Bell", "Sounds"), dir / "Sounds/Bell");
  EXPECT_EQ(SoundFilePath(dir.path(), "Bell", dir / "Sounds"), dir / "Sounds/Bell");  // an absolute folder
  EXPECT_EQ(SoundFilePath(dir.path(), "Bell", ""), "");
  EXPECT_EQ(SoundFilePath(dir.path(), "", "Sounds"), "");
  // The joined path does exist here, so only the refusal of the slash gives "".
  EXPECT_EQ(SoundFilePath(dir.path(), "Sounds/Bell", ""), "");  // plain names only
  EXPECT_EQ(SoundFilePath(dir.path(), "Sounds", ""), "");        // a folder is not a sound
}

}  // namespace
}  // namespace terminal::test

// The program's logic without windows: start-up, the event loop's pass,
// keys, menu commands and quitting, on a manual tick clock with a real
// pseudo-terminal as the port.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "terminal/session/TermSession.h"
#include "terminal/mac/TickClock.h"
#include "terminal/tests/PtyPeer.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

// Stands in for the windows: what the session shows or asks goes into one log in order, and the
// answers come from fields a test sets beforehand. With the Wait below supplying events and time,
// and a PtyPeer as the modem, the tests drive a whole TermSession through Start, RunOnce, KeyDown
// and doMenuCommand. They then check the log, the settings and the bytes that reached the peer.
struct Ui : ITermUi {
  std::vector<std::string> log;
  bool clipboardWorks = true;
  std::string clipboard;
  bool confirmAnswer = true;
  void Beep(int n) override { log.push_back("beep" + std::to_string(n)); }
  void ShowStatus(const std::string& text, uint32_t ticks, bool) override {
    log.push_back("status " + text + " " + std::to_string(ticks));
  }
  void StopAlert(const std::string& text) override { log.push_back("alert " + text); }
  bool Confirm(const std::string& text) override {
    log.push_back("ask " + text);
    return confirmAnswer;
  }
  bool PutOnClipboard(const std::string& text) override {
    // A failing clipboard keeps its old text, so a test can see that nothing was copied.
    if (!clipboardWorks) return false;
    clipboard = text;
    return true;
  }
  std::optional<std::string> ClipboardText() override { return clipboard; }
  void OpenDialog(int id) override { log.push_back("dialog" + std::to_string(id)); }
  void NoteAlert(const std::string& text) override { log.push_back("note " + text); }
  std::function<std::optional<std::string>(const std::string&)> choosePort;
  std::optional<std::string> ChoosePort(const std::string& prompt) override {
    log.push_back("port? " + prompt);
    // With no hook set the answer is empty, which the session takes as the user giving up.
    return choosePort ? choosePort(prompt) : std::nullopt;
  }
  void AboutBox() override { log.push_back("about"); }
};

// One event per wait at most: the hook stands in for it; the clock moves by
// the sleep (one tick at least, so waits end).
struct Wait : IEventWait {
  ManualTickClock& clock;
  std::function<bool()> event;
  std::vector<uint32_t> sleeps;
  explicit Wait(ManualTickClock& c) : clock(c) {}
  bool WaitForEvent(uint32_t sleep) override {
    sleeps.push_back(sleep);
    // Time passes only here, so a sleep of 0 must still count as one tick or a wait for a given
    // tick would not end.
    clock.Advance(std::max<uint32_t>(sleep, 1));
    if (!event) return false;
    // Taken out and cleared before it runs, so an event that leads to another wait is not
    // delivered twice and may set a new one.
    auto e = std::move(event);
    event = nullptr;
    return e();
  }
};

class SessionTest : public ::testing::Test {
 protected:
  // The configuration folder is redirected before the session exists, so no test touches the
  // user's own settings. Some tests call TearDown and SetUp themselves to start a second session;
  // the folder, the peer and the log then carry over.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    SetTickClock(&clock);
    session = std::make_unique<TermSession>(ui, wait);
  }
  void TearDown() override {
    // The session goes first, while the manual clock is still installed.
    session.reset();
    SetTickClock(nullptr);
  }
  StartOptions Options(bool optionHeld = false) {
    StartOptions o;
    o.programFolder = dir / "program";
    o.prefsFolder = dir / "prefs";
    o.portPath = peer.path();
    // Most tests hold the option down, which keeps the initialisation string out of what the peer
    // reads.
    o.optionHeld = optionHeld;
    return o;
  }
  // What the peer read, after the line was given a moment.
  std::string PeerRead() { return peer.ReadSome(100); }

  TempDir dir;
  ManualTickClock clock;
  Ui ui;
  Wait wait{clock};
  PtyPeer peer;
  // Declared last, so that the interfaces and the peer it uses outlive it.
  std::unique_ptr<TermSession> session;
};

TEST_F(SessionTest, StartUpSendsTheInitialisationUnlessOptionIsHeld) {
  ASSERT_TRUE(session->Start(Options()));
  EXPECT_TRUE(session->line().isOpen());
  EXPECT_EQ(PeerRead(), "ATZ\r");
  EXPECT_EQ(session->settings().currentEntryName, "Local");

  TearDown();
  SetUp();
  ASSERT_TRUE(session->Start(Options(true)));
  // The first session's "ATZ\r" was already read above, so an empty result means that this start
  // sent nothing.
  EXPECT_EQ(PeerRead(), "");
}

TEST_F(SessionTest, PortThatDoesNotOpenOffersThePortDialogUntilOneOpens) {
  StartOptions o = Options(true);
  o.portPath = dir / "no-such-tty";
  int asked = 0;
  ui.choosePort = [&](const std::string&) -> std::optional<std::string> {
    // The first answer names a port that is not in the list, so opening fails again and the dialog
    // must come back a second time.
    if (++asked == 1) return std::string("still-missing");
    // The list has to hold the new port before its name is returned, because the session opens it
    // by that name.
    session->line().setPorts({{"pty", peer.path()}});
    return std::string("pty");
  };
  ASSERT_TRUE(session->Start(o));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(session->line().isOpen());
  // The port that finally opened is kept in the global settings for the next start.
  EXPECT_EQ(GetItem(session->settings().globalList, kPortNameItem), "pty");
  EXPECT_NE(ui.log.front().find("The serial port cannot be opened: no-such-tty"), std::string::npos) << ui.log.front();
  // The failures were reported on the screen.
  EXPECT_NE(session->terminal().screen().Dump().find("###  "), std::string::npos);

  // Giving up leaves the program without a port.
  TearDown();
  SetUp();
  ui.choosePort = nullptr;
  // Start still succeeds: running without a port is allowed, and only the line stays closed.
  ASSERT_TRUE(session->Start(o));
  EXPECT_FALSE(session->line().isOpen());
}

TEST_F(SessionTest, UnreadableSettingsFileEndsStartUpWithAClearError) {
  StartOptions o = Options();
  std::filesystem::create_directories(o.prefsFolder);
  {
    std::ofstream bad(o.prefsFolder + "/Serivue Settings");
    bad << "not a resource file";
  }
  // Unlike a missing port, a settings file that cannot be read stops the start, so the program
  // cannot go on to write defaults over it.
  EXPECT_FALSE(session->Start(o));
  EXPECT_FALSE(session->running());
  ASSERT_FALSE(ui.log.empty());
  EXPECT_NE(ui.log.back().find("settings file"), std::string::npos);
  // The damaged file is left as it was.
  std::ifstream again(o.prefsFolder + "/Serivue Settings");
  std::string text((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(text, "not a resource file");
}

TEST_F(SessionTest, SleepFollowsTheDataAndTheForeground) {
  ASSERT_TRUE(session->Start(Options(true)));
  session->RunOnce();
  // The expected sleeps, in ticks: 5 idle in front, 10 idle in the background, 0 after a large
  // read and 1 after a small one.
  EXPECT_EQ(session->lastSleep(), 5u);  // nothing arriving, in front
  session->setBackground(true);
  session->RunOnce();
  EXPECT_EQ(session->lastSleep(), 10u);
  session->setBackground(false);
  peer.Write(std::string(100, 'x'));
  // The bytes must have arrived before the pass runs, or it would find nothing and choose the idle
  // sleep.
  ASSERT_TRUE(WaitReadable(session->line().descriptor()));
  session->RunOnce();
  EXPECT_EQ(session->lastSleep(), 0u);  // a large read: no sleep
  peer.Write("ab");
  ASSERT_TRUE(WaitReadable(session->line().descriptor()));
  session->RunOnce();
  EXPECT_EQ(session->lastSleep(), 1u);  // a small read: one tick
  EXPECT_EQ(LoopSleepTicks(false, 0, false), 5u);
  // The line between small and large lies here: 4 bytes still sleep one tick, 5 bytes do not
  // sleep.
  EXPECT_EQ(LoopSleepTicks(true, 4, true), 1u);
  EXPECT_EQ(LoopSleepTicks(true, 5, true), 0u);
}

TEST_F(SessionTest, TypedKeysLeaveThroughThePacedSender) {
  ASSERT_TRUE(session->Start(Options(true)));
  session->KeyDown({'h', -1, 0});
  session->KeyDown({'i', -1, 0});
  // Character 30 with the up-arrow key code has to leave as the escape sequence ESC [ A and not as
  // the byte 30.
  session->KeyDown({30, kKeyUp, 0});
  // KeyDown only queues; the bytes leave during the passes, and ten passes are enough for these
  // five bytes.
  for (int i = 0; i < 10; ++i) session->RunOnce();
  EXPECT_EQ(PeerRead(), "hi\x1b[A");
  // The peer switches to cursor-key mode: the arrow changes.
  peer.Write("\x1b[?1h");
  ASSERT_TRUE(WaitReadable(session->line().descriptor()));
  // This pass hands the mode switch to the emulator; a key pressed before it would still give ESC
  // [ A.
  session->RunOnce();
  session->KeyDown({30, kKeyUp, 0});
  for (int i = 0; i < 5; ++i) session->RunOnce();
  EXPECT_EQ(PeerRead(), "\x1bOA");
}

TEST_F(SessionTest, KeysWhileDialingGoStraightToTheModemExceptTheDialersKeys) {
  ASSERT_TRUE(session->Start(Options(true)));
  // D, 5, escape and return belong to the dialer and must not reach the modem; x and + must.
  for (uint8_t c : std::string("xD5\x1b\r+")) {
    // The hook runs once per wait, so it is set again for each key and holds its own copy of the
    // character.
    wait.event = [&, c] {
      EXPECT_EQ(session->mode(), 'D');
      session->KeyDown({c, -1, 0});
      return true;
    };
    session->doEvent('D');
  }
  // No RunOnce is needed before this read: these keys bypass the queue that normal typing goes
  // through.
  EXPECT_EQ(PeerRead(), "x+");
}

TEST_F(SessionTest, QuittingWithOptionDoesNotSendTheQuitString) {
  ASSERT_TRUE(session->Start(Options(true)));
  // Set in both halves, so only the option decides whether the string goes out.
  SetItem(session->settings().globalList, kQuitStringItem, "ATH\r");
  session->quitProgram(true);
  EXPECT_EQ(PeerRead(), "");
  EXPECT_FALSE(session->line().isOpen());

  // Quitting closed the port, so the other case needs a fresh session.
  TearDown();
  SetUp();
  ASSERT_TRUE(session->Start(Options(true)));
  SetItem(session->settings().globalList, kQuitStringItem, "ATH\r");
  session->quitProgram(false);
  EXPECT_EQ(PeerRead(), "ATH\r");
}

TEST_F(SessionTest, OldTerminalRectanglesGrow) {
  PrefsRec p;
  // Writes a rectangle as four big-endian 16-bit values in the order top, left, bottom, right;
  // offset 4 is therefore the bottom edge checked below.
  const auto put = [&](size_t off, int top, int left, int bottom, int right) {
    PutBe16(p.bytes, off, top);
    PutBe16(p.bytes, off + 2, left);
    PutBe16(p.bytes, off + 4, bottom);
    PutBe16(p.bytes, off + 6, right);
  };
  put(PrefsRec::k_termRectSmall, 40, 10, 40 + 272, 10 + 504);
  put(PrefsRec::k_termRectLarge, 40, 10, 40 + 368, 10 + 584);
  put(PrefsRec::k_termRectZoomSmall, 40, 10, 40 + 272, 10 + 504);
  // Only the bottom edge moves: the height 272 becomes 283 in the small rectangle, and 368 becomes
  // 383 in the large one.
  CorrectTermRects(p);
  EXPECT_EQ(GetBe16(p.bytes, PrefsRec::k_termRectSmall + 4), 40 + 283);
  EXPECT_EQ(GetBe16(p.bytes, PrefsRec::k_termRectLarge + 4), 40 + 383);
  EXPECT_EQ(GetBe16(p.bytes, PrefsRec::k_termRectZoomSmall + 4), 40 + 272);  // only the two named
  CorrectTermRects(p);  // once grown, left alone
  EXPECT_EQ(GetBe16(p.bytes, PrefsRec::k_termRectSmall + 4), 40 + 283);
}

TEST(TermRects, EachZoomStateAndFontSizeKeepsItsOwnRectangle) {
  PrefsRec p;
  p.set_fontSize(9);
  EXPECT_TRUE(SetTermRect(p, {10, 20, 300, 520}));
  // The result tells whether anything changed, so storing the same rectangle again gives false.
  EXPECT_FALSE(SetTermRect(p, {10, 20, 300, 520}));
  p.set_termZoomed(1);
  EXPECT_TRUE(SetTermRect(p, {0, 0, 1000, 1200}));
  p.set_fontSize(12);
  EXPECT_TRUE(SetTermRect(p, {5, 5, 400, 600}));
  p.set_termZoomed(0);
  // Font size 12 without zoom was never stored, so it reads as zeros and does not borrow the
  // rectangle of size 9 or of the zoomed state.
  EXPECT_EQ(TermRect(p), (std::array<int16_t, 4>{0, 0, 0, 0}));
  p.set_fontSize(9);
  EXPECT_EQ(TermRect(p), (std::array<int16_t, 4>{10, 20, 300, 520}));
  p.set_termZoomed(1);
  EXPECT_EQ(TermRect(p), (std::array<int16_t, 4>{0, 0, 1000, 1200}));
}

TEST(PointerShape, FollowsPlaceKeysAndSelection) {
  using P = PointerShape;
  // The rows fix the precedence: outside the text it is the arrow whatever else holds; inside, the
  // option key or the remote state beats the selection; the selection gives the arrow; otherwise
  // it is the I-beam.
  struct Row {
    bool inText, option, remote, overSelection;
    P shape;
  } rows[] = {
      {false, true, true, true, P::kArrow},       {true, false, false, false, P::kIBeam},
      {true, true, false, false, P::kRemoteCursor}, {true, false, true, true, P::kRemoteCursor},
      {true, false, false, true, P::kArrow},
  };
  for (const Row& r : rows) EXPECT_EQ(TermPointerShape(r.inText, r.option, r.remote, r.overSelection), r.shape);
}

TEST_F(SessionTest, MenuCommandRows) {
  ASSERT_TRUE(session->Start(Options(true)));
  SettingsFile& s = session->settings();
  struct Row {
    int menu, item, modifiers;
    bool fromKey;
    std::function<void()> check;
  };
  // The rows run in order on one session and build on each other. The note on the line's settings
  // expects the 9600 set by 410/5 and the 7 data bits with even parity set by 400/2, and 300/15
  // and 340/8 appear twice because each is a toggle.
  const std::vector<Row> rows = {
      {410, 11, 0, false,
       [&] {
         EXPECT_EQ(session->line().lineSpeed(), 115200u);
         // The kernel's own attributes are read as well, since the session could store a speed
         // without applying it.
         termios t{};
         ASSERT_EQ(tcgetattr(session->line().descriptor(), &t), 0);
         EXPECT_EQ(cfgetospeed(&t), B115200);
       }},
      {410, 5, 0, false,
       [&] {
         termios t{};
         ASSERT_EQ(tcgetattr(session->line().descriptor(), &t), 0);
         EXPECT_EQ(cfgetospeed(&t), B9600);
         EXPECT_TRUE(s.entryChanged);
       }},
      {400, 2, 0, false,
       [&] {
         EXPECT_EQ(session->line().dataBits(), 7);
         EXPECT_EQ(session->line().parity(), 'E');
       }},
      {218, 2, 0, false, [&] { EXPECT_EQ(s.entry.sendFormat(), 'M'); }},
      {345, 16, 0, false, [&] { EXPECT_EQ(s.entry.sendFormat(), 'B'); }},
      {216, 3, kShiftKey, false, [&] { EXPECT_EQ(s.entry.receiveProtocol(), 'X'); }},
      {345, 10, kOptionKey, false, [&] { EXPECT_EQ(s.entry.sendProtocol(), 'X'); }},
      {300, 15, 0, false, [&] { EXPECT_EQ(s.entry.lineOptions() & 1, 1); }},
      {300, 15, 0, false, [&] { EXPECT_EQ(s.entry.lineOptions() & 1, 0); }},
      {280, 1, 0, false, [&] { EXPECT_EQ(ui.log.back(), "about"); }},
      {330, 3, 0, false, [&] { EXPECT_EQ(ui.log.back(), "dialog417"); }},
      {330, 4, 0, false, [&] { EXPECT_EQ(ui.log.back(), "dialog412"); }},
      {330, 8, 0, false, [&] { EXPECT_EQ(ui.log.back(), "dialog425"); }},
      {330, 11, 0, false, [&] { EXPECT_EQ(ui.log.back(), "dialog407"); }},
      {330, 1, kShiftKey, true,
       [&] {
         EXPECT_EQ(s.entry.echo() & 1, 1);
         // Chosen by key, the command also shows a status text, which has to be the newest log
         // entry.
         EXPECT_EQ(ui.log.back().rfind("status ", 0), 0u);
       }},
      {340, 8, 0, false, [&] { EXPECT_FALSE(session->terminal().interpretControls()); }},
      {340, 3, 0, false, [&] { EXPECT_EQ(ui.log.back(), "note Speed 9600 bit/s, 7 data bits, even parity, 1 stop bits; flow control 0."); }},
      {340, 4, 0, false, [&] { EXPECT_EQ(ui.log.back(), "note Port " + peer.path().substr(9) + " (" + peer.path() + "), open."); }},
      {340, 8, 0, false, [&] { EXPECT_TRUE(session->terminal().interpretControls()); }},
  };
  for (const Row& r : rows) {
    // Names the menu and item, such as 410/5, in any failure, because the checks themselves do not
    // say which row they belong to.
    SCOPED_TRACE(std::to_string(r.menu) + "/" + std::to_string(r.item));
    session->doMenuCommand(r.menu, r.item, r.modifiers, r.fromKey);
    r.check();
  }
}

TEST_F(SessionTest, MacroMenuItemQueuesTheMacro) {
  ASSERT_TRUE(session->Start(Options(true)));
  session->doMenuCommand(335, 5, 0, false);  // macro 1 of the default set
  // The menu command only queues the macro; the passes send it.
  for (int i = 0; i < 5; ++i) session->RunOnce();
  EXPECT_EQ(PeerRead(), "AT\r");
}

TEST_F(SessionTest, QuitAsksOnlyFromTheKeyboardWithTheOption) {
  ASSERT_TRUE(session->Start(Options(true)));
  // Bit 0x08 turns on the question before quitting; the other options are kept.
  session->settings().prefs.set_options(session->settings().prefs.options() | 0x08);
  ui.confirmAnswer = false;
  // Chosen from the keyboard, the command asks first, and the refusal keeps the program running.
  session->doMenuCommand(290, 17, kCmdKey, true);
  EXPECT_TRUE(session->running());
  EXPECT_EQ(ui.log.back().rfind("ask ", 0), 0u);
  ui.log.clear();
  session->doMenuCommand(290, 17, 0, false);
  EXPECT_FALSE(session->running());
  // Chosen with the mouse, the command quits without a question, although the option is still on
  // and the answer would have been no.
  EXPECT_TRUE(ui.log.empty());
}

TEST_F(SessionTest, CutRemovesTheLinesOnlyWhenTheCopySucceeded) {
  ASSERT_TRUE(session->Start(Options(true)));
  for (int i = 0; i < 40; ++i) peer.Write("line " + std::to_string(i) + "\r\n");
  // Forty lines may arrive over several reads. A round that finds nothing just waits briefly, so
  // its result is not checked.
  for (int i = 0; i < 20; ++i) {
    WaitReadable(session->line().descriptor(), 50);
    session->RunOnce();
  }
  Scrollback& back = session->scrollback();
  const size_t kept = back.lineCount();
  // Makes sure that the lines selected below exist in the scrollback.
  ASSERT_GT(kept, 5u);
  back.setSelection(1, 0, 3, 0);
  ui.clipboardWorks = false;
  session->doMenuCommand(300, 3, 0, false);
  // A copy that failed must not lose text, so the lines stay and the user only hears a beep.
  EXPECT_EQ(back.lineCount(), kept);
  EXPECT_EQ(ui.log.back(), "beep5");
  ui.clipboardWorks = true;
  session->doMenuCommand(300, 3, 0, false);
  EXPECT_EQ(ui.clipboard, "line 1\nline 2\n");
  EXPECT_EQ(back.lineCount(), kept - 2);
}

TEST_F(SessionTest, PasteAndCopyAndSendGoOutAsLineText) {
  ASSERT_TRUE(session->Start(Options(true)));
  // The text is UTF-8 with LF line ends. On the wire each LF becomes CR, and the two bytes C3 A9
  // become the single Mac Roman byte 8E.
  ui.clipboard = "one\ntwo caf\xC3\xA9\n";
  session->doMenuCommand(300, 5, 0, false);
  for (int i = 0; i < 10; ++i) session->RunOnce();
  EXPECT_EQ(PeerRead(), "one\rtwo caf\x8E\r");
}

TEST_F(SessionTest, ErrorsAreReportedOnTheScreen) {
  ASSERT_TRUE(session->Start(Options(true)));
  // The second argument picks the words for what was being done, here "opening the append file".
  session->reportErrorIndexed(ENOENT, 11);
  const std::string screen = session->terminal().screen().Dump();
  EXPECT_NE(screen.find("###  No such file or directory, opening the append file"), std::string::npos) << screen;
  EXPECT_EQ(errorText(-43, "reading"), "The file was not found, reading");
  // A code without a text of its own is shown as a number, while 128 gives "Cancelled" alone and
  // drops the words about the action.
  EXPECT_EQ(errorText(-39, "reading"), "Error: -39, reading");
  EXPECT_EQ(errorText(128, "reading"), "Cancelled");
}

}  // namespace
}  // namespace terminal::test

// The File menu's transfer commands in the program's logic: the menus run
// the engine on the session's line against lrzsz, the entry's protocol
// letters choose the File menu's Receive and Send, and while a transfer
// runs the menus are refused and Command-period cancels.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "terminal/session/TermSession.h"
#include "terminal/windows/TransferCommands.h"
#include "terminal/transfer/tests/PeerDirsTest.h"

namespace terminal::test {
namespace {

struct Ui : ITermUi {
  int menusChanged = 0;
  std::vector<int> beeps;
  void Beep(int n) override { beeps.push_back(n); }
  void MenusChanged() override { ++menusChanged; }
};

// The loop's wait in real time.
struct RealWait : IEventWait {
  bool WaitForEvent(uint32_t sleep) override {
    ::usleep(sleep * 16667);
    return false;
  }
};

// The engine's host: terminal lines go to the session's screen; the pump
// runs a hook the test sets.
struct Host : RecordingHost {
  TermSession* session = nullptr;
  std::vector<std::string> files;
  std::map<int, std::string> menu;
  std::function<void()> onPump;
  void TerminalLine(const std::string& text) override {
    RecordingHost::TerminalLine(text);
    session->TerminalLine(text);
  }
  std::vector<std::string> ChooseSendFiles(bool, bool) override { return files; }
  void SetFileMenuText(int item, const std::string& text) override { menu[item] = text; }
  TransferEvents PumpEvents() override {
    if (onPump) onPump();
    return RecordingHost::PumpEvents();
  }
};

class TransferCommandsTest : public PeerDirsTest {
 protected:
  TransferCommandsTest() : PeerDirsTest("menus") {}
  void SetUp() override {
    PeerDirsTest::SetUp();
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    session = std::make_unique<TermSession>(ui, wait);
    host.session = session.get();
    commands = std::make_unique<TransferCommands>(*session, host);
    session->setTransfers(commands.get());
    StartOptions o;
    o.programFolder = root_ + "/program";
    o.prefsFolder = root_ + "/prefs";
    o.portPath = a_.path();
    o.optionHeld = true;
    ASSERT_TRUE(session->Start(o));
    SetItem(session->settings().globalList, kDownloadFolderItem, ours_);
    DialRec& e = session->settings().entry;
    e.set_receiveTimeout(10);
    e.set_sendTimeout(10);
  }
  void TearDown() override {
    session->setTransfers(nullptr);
    commands.reset();
    session.reset();
    PeerDirsTest::TearDown();
  }
  std::string Screen() { return session->terminal().screen().Dump(); }

  Ui ui;
  RealWait wait;
  Host host;
  std::unique_ptr<TermSession> session;
  std::unique_ptr<TransferCommands> commands;
};

TEST_F(TransferCommandsTest, FileMenuReceiveRunsTheEntrysProtocolIntoTheDownloadFolder) {
  WriteFile(theirs_ + "/one.bin", RandomBytes(3000, 7));
  // Shift with the receive submenu's YModem item chooses the protocol.
  session->doMenuCommand(216, 4, kShiftKey, false);
  EXPECT_EQ(session->settings().entry.receiveProtocol(), 'Y');
  EXPECT_TRUE(session->settings().entryChanged);
  EXPECT_EQ(host.menu[6], GetItem(session->settings().ReadList(320), 4));
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"sb", "-k", "one.bin"}, b_.slave(), theirs_, 60, out_.write());
  session->doMenuCommand(290, 6, 0, false);
  EXPECT_EQ(commands->lastResult(), 0) << host.AllLines();
  EXPECT_EQ(peer.Wait(), 0) << peer.Errors();
  EXPECT_EQ(ReadFile(ours_ + "/one.bin"), ReadFile(theirs_ + "/one.bin"));
  EXPECT_NE(Screen().find("### Receive (Y) one.bin:"), std::string::npos) << Screen();
}

TEST_F(TransferCommandsTest, SendSubmenuSendsTheChosenFilesToRb) {
  WriteFile(ours_ + "/a.bin", RandomBytes(1500, 1));
  WriteFile(ours_ + "/b.bin", RandomBytes(10, 2));
  host.files = {ours_ + "/a.bin", ours_ + "/b.bin"};
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"rb"}, b_.slave(), theirs_, 60, out_.write());
  session->doMenuCommand(217, 6, 0, false);  // YModem-1K
  EXPECT_EQ(commands->lastResult(), 0) << host.AllLines();
  EXPECT_EQ(peer.Wait(), 0) << peer.Errors();
  EXPECT_EQ(ReadFile(theirs_ + "/a.bin"), ReadFile(ours_ + "/a.bin"));
  EXPECT_EQ(ReadFile(theirs_ + "/b.bin"), ReadFile(ours_ + "/b.bin"));
}

TEST_F(TransferCommandsTest, WhileATransferRunsMenusAreRefusedAndCommandPeriodCancels) {
  // Nobody sends: the receive waits until the key cancels it.
  int pumps = 0;
  bool interpretBefore = session->terminal().interpretControls();
  bool menuRefused = false, itemsDisabled = false;
  host.onPump = [&] {
    if (++pumps == 3) {
      session->doMenuCommand(340, 8, 0, false);  // would toggle control interpreting
      menuRefused = session->terminal().interpretControls() == interpretBefore;
      itemsDisabled = !session->MenuItemEnabled(340, 8) && !session->MenuItemEnabled(216, 4);
      session->KeyDown(KeyEvent{'.', 47, kCmdKey});
    }
  };
  session->doMenuCommand(216, 3, 0, false);  // XModem
  EXPECT_EQ(commands->lastResult(), 7);
  EXPECT_TRUE(menuRefused);
  EXPECT_TRUE(itemsDisabled);
  EXPECT_GE(pumps, 3);
  EXPECT_FALSE(session->queue().queueHasData()) << "the key went to the line";
}

TEST_F(TransferCommandsTest, ItemsFollowTheEngine) {
  struct Row {
    int menu, item;
    bool enabled;
  } rows[] = {
      {216, 1, false},  // capture: not built here
      {216, 2, true},   // Kermit
      {216, 3, true}, {216, 4, true}, {216, 5, true},
      {216, 6, true},   // ZModem
      {217, 1, true},   // the text upload
      {217, 2, true}, {217, 3, true}, {217, 4, true}, {217, 5, true}, {217, 6, true},
      {217, 7, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(session->MenuItemEnabled(r.menu, r.item), r.enabled) << r.menu << "/" << r.item;
  }
  session->settings().entry.set_receiveProtocol('X');
  session->settings().entry.set_sendProtocol('K');
  EXPECT_TRUE(session->MenuItemEnabled(290, 6));
  EXPECT_TRUE(session->MenuItemEnabled(290, 8));
  // Without an open line the transfers are off.
  session->line().closePort();
  EXPECT_FALSE(session->MenuItemEnabled(290, 8));
  // Choosing a disabled item from the keyboard does nothing but beep.
  session->doMenuCommand(290, 8, 0, true);
  EXPECT_EQ(ui.beeps, std::vector<int>{1});
}

}  // namespace
}  // namespace terminal::test

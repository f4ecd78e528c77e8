// The transfer window under Xvfb on a real receive from sb: its items read
// back while the file arrives (with a screenshot), Cancel clicked as a
// person would, and the clash dialog answered.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>

#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/tests/PeerDirsTest.h"
#include "terminal/transfer/windows/ClashDialog.h"
#include "terminal/transfer/windows/TransferWindow.h"
#include "terminal/transfer/windows/WxTransferHost.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;

void Yield(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    ::poll(nullptr, 0, 10);
  }
}

// Clicks the middle of a control through the X server, as a mouse would.
void Click(wxWindow* control) {
  wxUIActionSimulator sim;
  const wxRect r = control->GetScreenRect();
  sim.MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
  Yield(50);
  sim.MouseClick();
}

void Screenshot(const std::string& name) {
  const std::string dir = std::string(DASH_BINARY_DIR) + "/screenshots";
  fs::create_directories(dir);
  Peer shot({"import", "-window", "root", dir + "/" + name}, -1, dir, 20);
  shot.Wait();
}

// A host that reads the window back once the file is half there, and can
// click Cancel at that moment.
class WatchingHost : public WxTransferHost {
 public:
  WatchingHost(PrefsRec& prefs) : WxTransferHost(nullptr, prefs) {}
  void SetTransferBar(int64_t bytes, int64_t total) override {
    WxTransferHost::SetTransferBar(bytes, total);
    if (seen || total <= 0 || bytes < total / 2 || !window()) return;
    seen = true;
    Yield(100);
    for (int item : {xferitem::kName, xferitem::kFolder, xferitem::kKind, xferitem::kTotal, xferitem::kCheck}) {
      auto* text = dynamic_cast<wxStaticText*>(window()->FindWindow(item));
      shown[item] = text ? text->GetLabel().utf8_string() : "";
    }
    title = window()->GetTitle().utf8_string();
    barPerMille = model().barPerMille();
    Screenshot(shotName);
    if (clickCancel) {
      // The click goes through the X server; the rest of the file must not
      // beat it, so the window's loop runs until the button has it.
      wxWindow* cancel = window()->FindWindow(xferitem::kCancel);
      cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        cancelClicked = true;
        e.Skip();
      });
      Click(cancel);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!cancelClicked && std::chrono::steady_clock::now() < end) Yield(10);
    }
  }
  bool seen = false, clickCancel = false, cancelClicked = false;
  std::string shotName = "transfer-window.png";
  std::map<int, std::string> shown;
  std::string title;
  int barPerMille = -1;
};

class GuiRig : public ISerialHost {
 public:
  GuiRig(const std::string& tty, const std::string& folder) : line(*this, entry), host(prefs) {
    const ResourceFile program = MakeProgramResources();
    std::copy_n(program.Get(kPrefsType, 0)->data.begin(), PrefsRec::kSize, prefs.bytes.begin());
    std::copy_n(program.Get(kDialType, 128)->data.begin(), DialRec::kSize, entry.bytes.begin());
    entry.set_byteTimeout(20);
    entry.set_receiveTimeout(10);
    line.setPorts({SerialPortInfo{"pty", tty}});
    line.setCurrentPortName("pty");
    line.LoadEntrySettings();
    line.openPort();
    engine = std::make_unique<TransferEngine>(host, line, entry, prefs);
    engine->setDownloadFolder(folder);
    host.terminalLine = [this](const std::string& s) { lines += s + "\n"; };
  }
  void ToScreen(const uint8_t*, size_t) override {}
  bool TransferCancelled() override { return engine && engine->transferCancelled(); }
  void PumpTransferEvents(int sleep) override { engine->PumpForSerial(sleep); }
  void ServeProgressRequest() override { engine->ServeProgressRequest(); }

  PrefsRec prefs;
  DialRec entry;
  SerialLine line;
  WatchingHost host;
  std::unique_ptr<TransferEngine> engine;
  std::string lines;
};

class TransferWindowTest : public PeerDirsTest {
 protected:
  TransferWindowTest() : PeerDirsTest("gui", "Downloads") {}
};

TEST_F(TransferWindowTest, ShowsARealReceive) {
  const auto data = RandomBytes(400000, 1);
  WriteFile(theirs_ + "/report.bin", data);
  GuiRig rig(a_.path(), ours_);
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"sb", "-k", "report.bin"}, b_.slave(), theirs_, 60, out_.write());
  EXPECT_EQ(rig.engine->xferReceive('y'), 0) << rig.lines;
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_EQ(ReadFile(ours_ + "/report.bin"), data);
  ASSERT_TRUE(rig.host.seen);
  EXPECT_EQ(rig.host.title, "YModem Receive");
  EXPECT_EQ(rig.host.shown[xferitem::kName], "report.bin");
  EXPECT_EQ(rig.host.shown[xferitem::kFolder], "Downloads");
  EXPECT_EQ(rig.host.shown[xferitem::kTotal], "400000");
  EXPECT_EQ(rig.host.shown[xferitem::kCheck], "CRC-16");
  EXPECT_NE(rig.host.shown[xferitem::kKind].find("(Binary)"), std::string::npos);
  EXPECT_GE(rig.host.barPerMille, 500);
  EXPECT_FALSE(rig.host.TransferWindowOpen());  // closed at the end
  EXPECT_NE(rig.lines.find("### Receive (Y) report.bin: 400000 bytes"), std::string::npos) << rig.lines;
}

TEST_F(TransferWindowTest, CancelButtonStopsTheReceive) {
  const auto data = RandomBytes(2000000, 2);
  WriteFile(theirs_ + "/big.bin", data);
  GuiRig rig(a_.path(), ours_);
  rig.host.clickCancel = true;
  rig.host.shotName = "transfer-window-cancel.png";
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"sb", "big.bin"}, b_.slave(), theirs_, 60, out_.write());
  EXPECT_EQ(rig.engine->xferReceive('y'), 7);
  EXPECT_TRUE(rig.host.cancelClicked);
  EXPECT_NE(peer.Wait(), 0);
  EXPECT_TRUE(rig.engine->state().cancelled);
  EXPECT_TRUE(fs::exists(ours_ + "/big.bin" + std::string(kIncompleteMark)));
}

// Answers the clash dialog once it is on screen: a click through the X
// server, then (should the click not arrive) the button's own event.
void AnswerWhenShown(int answer, int tries) {
  ClashDialog* d = OpenClashDialog();
  if (!d || !d->IsShownOnScreen()) {
    if (tries > 0) {
      wxTheApp->CallAfter([answer, tries] {
        ::poll(nullptr, 0, 20);
        AnswerWhenShown(answer, tries - 1);
      });
    }
    return;
  }
  if (tries >= 0) {
    Yield(300);
    Click(d->FindWindow(answer));
    wxTheApp->CallAfter([answer] {
      Yield(1000);
      AnswerWhenShown(answer, -1);
    });
    return;
  }
  wxCommandEvent click(wxEVT_BUTTON, answer);
  click.SetEventObject(d->FindWindow(answer));
  d->FindWindow(answer)->ProcessWindowEvent(click);
}

TEST_F(TransferWindowTest, ClashDialogAnswers) {
  for (int answer : {1, 2, 3}) {
    wxTheApp->CallAfter([answer] { AnswerWhenShown(answer, 250); });
    ClashDialog dialog(nullptr, "notes.txt");
    EXPECT_EQ(dialog.Run(), answer);
  }
}

}  // namespace
}  // namespace terminal::test

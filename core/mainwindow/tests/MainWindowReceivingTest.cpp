// The main window's side of receiving against the simulated modem: the
// receiver's handlers registered with the window's, its timers run as the
// window's timers (timer 11 abandons the read instead of only releasing the
// lock), the store's host-memory-full calls reach the modem, and received
// messages reach the page and the notice through the window.

#include "core/mainwindow/tests/MainWindowFixture.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "tools/modem-sim/SmsStorage.h"

namespace {

modemsim::SimMessage Msg(const char* number, const std::u16string& text) {
  modemsim::SimMessage m;
  m.number = number;
  m.text = text;
  return m;
}

class MainWindowReceivingTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    CreateModemSmsLists();
    store = std::make_unique<CSmsData>((dir / "SmsData.dat").string());
    store->Open();
    Messages_nAlertWindow = 1;
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    store.reset();
    FreeModemSmsLists();
  }
  void Start() {
    Make();
    OnUi([&] { logic->SetSmsData(store.get()); });
    ASSERT_NE(logic->Receiver(), nullptr);
    ASSERT_TRUE(InitDialog());
  }
  bool ReadLockFree() {
    auto lock = dispatcher.SmsReadLock();
    if (lock->Wait(0) != platform::kWaitObject0) return false;
    lock->Set();
    return true;
  }

  modemsim::SmsStorage sms{sim};
  std::unique_ptr<CSmsData> store;
};

TEST_F(MainWindowReceivingTest, ReceivedMessagesReachTheStoreThePageAndTheNotice) {
  Start();
  sms.Deliver("+CMT: ", Msg("+4412", u"hello"));
  ASSERT_TRUE(Eventually([&] { return store->GetCount(SMS_FOLDER_INBOX) == 1; }));
  Drain();
  EXPECT_TRUE(Eventually([&] { return view.Called("notice +4412"); }));
  EXPECT_TRUE(view.Called("refresh page 0,0"));
  EXPECT_TRUE(view.Called("captions"));
  EXPECT_EQ(view.At(1132).picture, 235);  // the unread indicator
  // A flash message waits as the pending record and goes to the page.
  sms.Deliver("+CFT: ", Msg("+4413", u"flash"));
  EXPECT_TRUE(Eventually([&] { return view.Called("pending sms"); }));
  EXPECT_EQ(logic->Receiver()->PendingSms().GetText(), u"flash");
  EXPECT_FALSE(logic->Receiver()->m_bFlashPending.load());
  // During a call it stays pending (the call page shows it afterwards).
  OnUi([&] { view.inCall = true; });
  sms.Deliver("+CFT: ", Msg("+4414", u"later"));
  EXPECT_TRUE(Eventually([&] { return logic->Receiver()->m_bFlashPending.load(); }));
  OnUi([&] { view.inCall = false; });
  // A voice-mail notice: the page's texts, then the notice without a number.
  sim.Inject("+RVMFBUPDATE: 3");
  EXPECT_TRUE(Eventually([&] { return view.Called("page voice mail -,3") && view.Called("notice "); }));
}

TEST_F(MainWindowReceivingTest, TimerElevenAbandonsTheReadAndFreesThePort) {
  Start();
  sms.StoreAt("ME", 1, Msg("111", u"one"));
  sim.SetFault("AT+CMGR", modemsim::Fault::Drop);
  sim.Inject("+CMTI: \"ME\",1");
  ASSERT_TRUE(Eventually([&] { return logic->Receiver()->ReadInProgress(); }));
  ASSERT_TRUE(Eventually([&] { return logic->TimerArmed(CMainWindowLogic::kTimerNewSmsRead); }));
  // Thirty seconds on the fast clock: the window's timer 11 hands the
  // expiry to the receiver, which abandons the answer and gives up the lock.
  ASSERT_TRUE(Eventually([&] { return !logic->Receiver()->ReadInProgress(); }, 20000));
  EXPECT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  EXPECT_FALSE(logic->TimerArmed(CMainWindowLogic::kTimerNewSmsRead));
  EXPECT_TRUE(ReadLockFree());
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);
  // The next announcement is read.
  sim.Inject("+CMTI: \"ME\",1");
  EXPECT_TRUE(Eventually([&] { return store->GetCount(SMS_FOLDER_INBOX) == 1; }));
}

TEST_F(MainWindowReceivingTest, HostMemoryFullReachesTheModem) {
  Start();
  logic->SetHostMemoryFull(true);
  EXPECT_TRUE(Eventually([&] { return sms.HostMemoryFull() && logic->m_nHostMemoryCalls.load() == 1; }));
  logic->SetHostMemoryFull(false);
  EXPECT_TRUE(Eventually([&] { return !sms.HostMemoryFull() && logic->m_nHostMemoryCalls.load() == 2; }));
}

}  // namespace

/*
 * Runs CSmsTransfer, which loads the modem's message list and copies or moves messages between it
 * and the PC store, against a simulated modem. Load() has to come before a transfer, because rows
 * refer to the loaded lists. Calls go through the recorder's step thread, and the tests wait for
 * Idle() before comparing the simulator's "ME" storage, the loaded list and the inbox. The
 * recurring rule is that a move deletes its source just after the other side has taken the
 * message.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <thread>

#include "messages/SmsLimits.h"
#include "messages/SmsTransfer.h"
#include "messages/tests/PostedStepsRecorder.h"
#include "messages/tests/SmsChannelFixture.h"

using namespace platform;
using modemsim::SimMessage;

namespace {

// Records the calls that tests look for and ignores the rest. The SIM counts as ready throughout.
struct RecordingTransferSink : ISmsTransferSink, PostedStepsRecorder {
  std::atomic<bool> incomingCall{false};
  // A plain string read by the code under test, so a test sets it before it starts the loading,
  // not during it.
  std::string vmCount = "-1";

  ~RecordingTransferSink() override { StopSteps(); }
  void Post(std::function<void()> fn) override { PostStep(std::move(fn)); }
  void ShowProgress(int count, int) override { Record("progress " + std::to_string(count)); }
  void SetProgressRange(int, int, int) override {}
  void StepProgress() override {}
  void CloseProgress() override { Record("close progress"); }
  void ShowMessage(int id) override { Record("message " + std::to_string(id)); }
  void RefillPanes() override { Record("refill"); }
  void PageInboxRefresh() override {}
  void PageSelectPc() override {}
  void RefreshCaptions() override {}
  void PostPageRefresh(int f, int s) override { Record("page " + std::to_string(f) + "," + std::to_string(s)); }
  void UpdateIndicators() override {}
  bool IncomingCall() override { return incomingCall; }
  bool SimReady() override { return true; }
  std::string VoiceMailCount() override { return vmCount; }
};

SimMessage Msg(const std::u16string& text) {
  SimMessage m;
  m.status = 1;
  m.number = "+4412";
  m.text = text;
  return m;
}

// Fixture with a transfer object on the simulated channel; the base set-up must run first, since
// timers and store are dereferenced here.
class SmsTransferTest : public SmsChannelFixture {
 protected:
  void SetUp() override {
    SmsChannelFixture::SetUp();
    transfer = std::make_unique<CSmsTransfer>(sink, port, dispatcher, *timers, *store, [] { return false; });
    OpenChannel();
  }
  void StopLogic() override { transfer.reset(); }
  bool Idle() {
    // Stays true unless the step thread answers, so Idle() can't report an end too early.
    bool busy = true;
    sink.RunOnUi([&] { busy = transfer->Busy(); });
    return !busy && PortReady();
  }
  bool GateOpen() { return dispatcher.UiGate()->IsSet(); }
  // Fills the modem lists and waits until nothing is running. A failed ASSERT leaves just this
  // helper, and the calling test goes on.
  void Load() {
    sink.RunOnUi([&] { transfer->Show(); });
    ASSERT_TRUE(Soon([&] { return AreModemSmsListsLoaded() && Idle(); }));
  }
  // The rows are numbers from before the transfer; the test need not allow for rows that shift
  // while it runs.
  void Run(bool toModem, int kind, std::vector<int> rows) {
    sink.RunOnUi([&] { transfer->StartTransfer(toModem, kind, rows); });
    ASSERT_TRUE(Soon([&] { return Idle(); }));
  }
  SmsRecord PcRecord(const WString& text) {
    SmsRecord r;
    r.m_nStatus = SMS_STATUS_REC_READ;
    r.SetNumber(u"+4412");
    r.SetText(text);
    // Days since the end of 1899, with the fraction as time of day: noon in December 2025, which
    // is why a written header holds "25/12/".
    r.m_dtTime.m_dt = 46000.5;
    return r;
  }

  RecordingTransferSink sink;
  std::unique_ptr<CSmsTransfer> transfer;
};

TEST_F(SmsTransferTest, OpeningExchangeAnsweredOrNot) {
  bool ok = false;
  sink.RunOnUi([&] { ok = transfer->Open(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(sim.Commands().back(), "AT+HMSGP=,,0");
  sim.SetFault("AT+HMSGP", modemsim::Fault::Drop);
  // Open() waits for its answer, so it runs on a thread of its own while the test moves the clock.
  // The value -1 means it has not returned yet.
  std::atomic<int> result{-1};
  std::thread t([&] { result = transfer->Open() ? 1 : 0; });
  ASSERT_TRUE(sim.WaitForCommands(2, 10000));
  ASSERT_TRUE(AdvanceUntil(2000, [&] { return result >= 0 && PortReady(); }));
  t.join();
  EXPECT_EQ(result.load(), 0);  // and the port is ready again
}

TEST_F(SmsTransferTest, LoadingReadsMeAndDropsInboxCopies) {
  sms.StoreAt("ME", 0, Msg(u"zero"));
  // Modem indexes may have gaps: index 3 becomes row 1 of the list, and the entry keeps the index
  // for later commands.
  sms.StoreAt("ME", 3, Msg(u"three"));
  SmsRecord copy = PcRecord(u"copy");
  // An inbox record flagged as a modem copy is dropped by the loading, which leaves the inbox
  // empty.
  copy.m_byFlags = SMS_FLAG_MODEM_COPY;
  store->InsertRecord(SMS_FOLDER_INBOX, copy);
  sink.vmCount = "2";
  Load();
  ModemSmsEntry e;
  ASSERT_EQ(GetModemSmsCount(kModemListMe), 2);
  ASSERT_TRUE(GetModemSmsEntry(kModemListMe, 1, e));
  EXPECT_EQ(e.m_nIndex, 3u);
  EXPECT_EQ(GetModemSmsCapacity(kModemListMe), 19);  // the voice-mail notice takes one
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);
  EXPECT_TRUE(GateOpen());
}

TEST_F(SmsTransferTest, CopyingA400CharacterTextWritesThreeParts) {
  Load();
  store->InsertRecord(SMS_FOLDER_INBOX, PcRecord(WString(400, u'q')));
  // Forgets the commands of the loading, so that c[0] is the first one of the copy.
  sim.ClearCommands();
  Run(true, CSmsTransfer::kCopy, {0});
  std::vector<std::string> c = sim.Commands();
  // Each of the three parts (155 + 155 + 90 characters) is written with its own "AT+HMSGL". Unlike
  // a sent message, the stored text has no "(n/m)" label; the part number is kept in the list
  // entry.
  EXPECT_EQ(std::count(c.begin(), c.end(), "AT+HMSGL=,2"), 3);
  EXPECT_EQ(c[0], "AT+CPMS=\"ME\",\"ME\"");
  // The 38 characters end after the month, so the day and time are not compared.
  EXPECT_EQ(c[2].substr(0, 38), "AT+CMGW=\"+4412\",145,\"REC READ\",\"25/12/");
  const auto stored = sms.Messages("ME");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored.at(0).text, WString(155, u'q'));
  EXPECT_EQ(stored.at(2).text, WString(90, u'q'));
  ASSERT_EQ(GetModemSmsCount(kModemListMe), 3);
  ModemSmsEntry e;
  ASSERT_TRUE(GetModemSmsEntry(kModemListMe, 2, e));
  EXPECT_EQ(e.m_Record.m_byFlags & SMS_FLAG_PART, SMS_FLAG_PART);
  EXPECT_EQ(e.m_Record.m_byConcatSeq, 3);
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 1);  // a copy keeps the PC message
  EXPECT_TRUE(GateOpen());
  EXPECT_TRUE(sink.Has("close progress"));
}

// Both rows are chosen before the move starts. The empty inbox shows that deleting one message
// doesn't make the chain miss the other.
TEST_F(SmsTransferTest, MovingToTheModemDeletesEachPcMessageAfterItsLastPart) {
  Load();
  store->InsertRecord(SMS_FOLDER_INBOX, PcRecord(u"first"));
  store->InsertRecord(SMS_FOLDER_INBOX, PcRecord(u"second"));
  Run(true, CSmsTransfer::kMove, {0, 1});
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);
  EXPECT_EQ(sms.Messages("ME").size(), 2u);
  EXPECT_TRUE(sink.Has("page 0,0"));
  EXPECT_TRUE(sink.Has("page 0,1"));
}

TEST_F(SmsTransferTest, MovingModemMessagesShiftsTheRowsBelow) {
  for (int i = 0; i < 4; ++i) sms.StoreAt("ME", i, Msg(u"m" + std::u16string(1, u'0' + i)));
  Load();
  // Deleting row 0 turns the old rows 2 and 3 into 1 and 2, so the chain has to correct the rest
  // as it goes. The survivor must be "m1" at index 1; a missed shift would take the wrong message.
  Run(false, CSmsTransfer::kMove, {0, 2, 3});
  std::vector<std::string> texts;
  for (uint16_t i = 0; i < store->GetCount(SMS_FOLDER_INBOX); ++i)
    texts.push_back(store->GetRecord(SMS_FOLDER_INBOX, i).m_szText);
  // Sorted because the order in the inbox is not what this test checks.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"m0", "m2", "m3"}));
  ASSERT_EQ(GetModemSmsCount(kModemListMe), 1);
  EXPECT_EQ(sms.Messages("ME").size(), 1u);
  EXPECT_TRUE(sms.Get("ME", 1).has_value());
  EXPECT_TRUE(GateOpen());
}

TEST_F(SmsTransferTest, FullInboxStopsAndKeepsTheModemCopy) {
  sms.StoreAt("ME", 0, Msg(u"a"));
  sms.StoreAt("ME", 1, Msg(u"b"));
  Load();
  // 499 records leave room for one: the first message fills the inbox to 500, and the second stops
  // the move with message 177 and stays in the modem.
  for (int i = 0; i < 499; ++i) store->InsertRecord(SMS_FOLDER_INBOX, PcRecord(u"x"));
  Run(false, CSmsTransfer::kMove, {0, 1});
  EXPECT_TRUE(sink.Has("message 177"));
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 500);
  EXPECT_EQ(sms.Messages("ME").size(), 1u);  // only the message the PC took went
  EXPECT_EQ(GetModemSmsCount(kModemListMe), 1);
}

TEST_F(SmsTransferTest, RefusedTextsAndErrorsStopCleanly) {
  Load();
  // 331 characters fit the 7-bit limit of 775, but the first character is outside that alphabet,
  // so 325 applies and nothing is written.
  store->InsertRecord(SMS_FOLDER_INBOX, PcRecord(u"\u00e2" + WString(330, u'a')));  // not 7-bit, over 325
  Run(true, CSmsTransfer::kCopy, {0});
  EXPECT_TRUE(sms.Messages("ME").empty());
  EXPECT_TRUE(GateOpen());
  sim.SetFault("AT+CMGW", modemsim::Fault::Error);
  store->InsertRecord(SMS_FOLDER_INBOX, PcRecord(u"ok text"));
  // A move whose write fails must not delete its source, so both records remain.
  Run(true, CSmsTransfer::kMove, {0});
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 2);  // nothing lost
  EXPECT_TRUE(GateOpen());
  // No answer to the header: 0x1A ends the prompt, message 171.
  sim.SetFault("AT+CMGW", modemsim::Fault::Drop);
  sink.RunOnUi([&] { transfer->StartTransfer(true, CSmsTransfer::kCopy, {0}); });
  ASSERT_TRUE(AdvanceUntil(2000, [&] { return sink.Has("message 171"); }));
  ASSERT_TRUE(AdvanceUntil(1000, [&] { return Idle(); }));
  EXPECT_TRUE(GateOpen());
  // Message 151 belongs to the empty row list started next; checking that it is absent first
  // proves where it comes from.
  EXPECT_EQ(sink.Has("message 151"), false);
  sink.RunOnUi([&] { transfer->StartTransfer(true, CSmsTransfer::kCopy, {}); });
  EXPECT_TRUE(sink.Has("message 151"));
}

}  // namespace

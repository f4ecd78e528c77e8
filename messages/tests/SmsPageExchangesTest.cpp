/*
 * Drives the page's modem exchanges against a simulated modem: reading both message memories,
 * deleting, voice mail and read marking. A test starts an exchange through sink.RunOnUi, the
 * page's steps are posted back to the sink, and the test waits with Soon until the sink's record,
 * the modem or the port shows the outcome. Entries that were read land in the modem lists, which
 * are reached through free functions rather than through the page. Since a busy port refuses a
 * command, tests wait for PortReady or Idle before starting the next exchange.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <thread>

#include "messages/SmsPageExchanges.h"
#include "messages/tests/PostedStepsRecorder.h"
#include "messages/tests/SmsChannelFixture.h"

using namespace platform;
using modemsim::SimMessage;

namespace {

// The page: posted steps run in order on a thread of their own; the rest is recorded.
struct RecordingPageSink : ISmsPageSink, PostedStepsRecorder {
  // The default of -1 matches no modem slot, so a read skips nothing unless a test sets an index.
  std::atomic<int> vmIndex{-1};
  std::string vmState = "-1";
  SmsRecord voiceMail;

  // The steps have to stop here, while the members of this struct still exist: a late step could
  // otherwise call onTimeOut or write voiceMail after their destruction.
  ~RecordingPageSink() override { StopSteps(); }
  std::function<void(uint32_t)> onTimeOut;
  void Post(std::function<void()> fn) override { PostStep(std::move(fn)); }
  void StepTimedOut(uint32_t id) override {
    // Recorded before the callback, so the timer's entry comes ahead of whatever the page does
    // about the time-out.
    Record("timer " + std::to_string(id));
    if (onTimeOut) onTimeOut(id);
  }
  void ShowProgress(int range, int step) override {
    Record("progress " + std::to_string(range) + "," + std::to_string(step));
  }
  void SetProgressRange(int, int, int) override {}
  void SetProgressPos(int) override {}
  void CloseProgress() override { Record("close progress"); }
  void ShowText(const WString& t) override { Record("text " + WideToUtf8(t)); }
  void ShowLangMessage(int id) override { Record("message " + std::to_string(id)); }
  int ProvisioningState() override { return 0; }
  int VoiceMailIndex() override { return vmIndex; }
  bool TakeFirstReadAutoConnect() override { return false; }
  bool IncomingCall() override { return false; }
  std::string VoiceMailState() override { return vmState; }
  void ReadFinished(bool dropped) override { Record(dropped ? "read finished, copies dropped" : "read finished"); }
  void RefreshFolders(bool pc, bool me, bool sm) override {
    Record(std::string("refresh ") + (pc ? "PC" : "") + (me ? "ME" : "") + (sm ? "SM" : ""));
  }
  void RefreshCaptions() override {}
  void ShowVoiceMail(const SmsRecord& r, char text) override {
    voiceMail = r;
    Record(std::string("voice mail ") + text);
  }
  void VoiceMailCleared() override { Record("voice mail cleared"); }
};

SimMessage Msg(int status, const std::u16string& text) {
  SimMessage m;
  m.status = status;
  m.number = "+4412";
  m.text = text;
  return m;
}

class SmsPageExchangesTest : public SmsChannelFixture {
 protected:
  void SetUp() override {
    SmsChannelFixture::SetUp();
    // Built after the base SetUp, because timers and store are dereferenced here and must already
    // exist.
    page = std::make_unique<CSmsPageExchanges>(sink, port, dispatcher, *timers, *store,
                                               [] { return false; });
    // Hands time-outs back to the page, which can only be done once the page is there; the sink is
    // the one told about them.
    sink.onTimeOut = [this](uint32_t id) { page->OnStepTimeOut(id); };
    OpenChannel();
  }
  void StopLogic() override { page.reset(); }
  bool GateOpen() { return dispatcher.UiGate()->IsSet(); }
  bool Idle() {
    bool busy = true;
    // Busy is asked through RunOnUi, like the other calls to the page, so that it does not run
    // alongside a step. The result is read on the next line, so RunOnUi has to return only after
    // the lambda has run.
    sink.RunOnUi([&] { busy = page->Busy(); });
    return !busy && PortReady();
  }
  // Lists the modem slot numbers in list order, stopping at the first position without an entry.
  // Slot and position differ as soon as there are gaps: slots 0, 2 and 5 sit at positions 0, 1 and
  // 2.
  std::vector<uint32_t> Indexes(int list) {
    std::vector<uint32_t> out;
    ModemSmsEntry e;
    for (int i = 0; GetModemSmsEntry(list, i, e); ++i) out.push_back(e.m_nIndex);
    return out;
  }
  void ReadAll() {
    sink.RunOnUi([&] { page->StartRead(); });
    // Either ending will do, since the text depends on whether the read dropped modem copies from
    // the PC inbox. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(Soon(
        [&] { return sink.Has("read finished") || sink.Has("read finished, copies dropped"); }, 30000));
    ASSERT_TRUE(Soon([&] { return Idle(); }, 30000));
  }

  RecordingPageSink sink;
  std::unique_ptr<CSmsPageExchanges> page;
};

TEST_F(SmsPageExchangesTest, ReadFillsBothListsAndDropsInboxCopies) {
  for (int i : {0, 1, 2, 5}) sms.StoreAt("ME", i, Msg(i == 5 ? 3 : 0, u"me" + std::u16string(1, u'0' + i)));
  sms.StoreAt("SM", 3, Msg(1, u"sim"));
  sink.vmIndex = 1;  // the voice-mail notice's index is skipped
  sink.vmState = "2";
  SmsRecord copy;
  // A record flagged as a copy of a modem message must leave the PC inbox once the modem has been
  // read, which is also what selects the "copies dropped" ending.
  copy.m_byFlags = SMS_FLAG_MODEM_COPY;
  store->InsertRecord(SMS_FOLDER_INBOX, copy);
  ReadAll();
  EXPECT_TRUE(sink.Has("read finished, copies dropped"));
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);
  EXPECT_EQ(Indexes(kModemListMe), (std::vector<uint32_t>{0, 2, 5}));
  EXPECT_EQ(Indexes(kModemListSm), (std::vector<uint32_t>{3}));
  EXPECT_EQ(GetModemSmsCapacity(kModemListMe), 19);  // one slot holds the voice-mail notice
  EXPECT_TRUE(AreModemSmsListsLoaded());
  EXPECT_TRUE(GateOpen());
  EXPECT_TRUE(sink.Has("close progress"));
  ModemSmsEntry e;
  ASSERT_TRUE(GetModemSmsEntry(kModemListMe, 2, e));
  EXPECT_EQ(e.m_Record.m_nStatus, SMS_STATUS_REC_READ);  // stored messages read back as read
  const auto c = sim.Commands();
  const auto sm = std::find(c.begin(), c.end(), "AT+CPMS=\"SM\",\"ME\"");
  ASSERT_NE(sm, c.end());
  // Cuts the command log at the switch to SM: everything before it belongs to the ME read, the
  // switch and the rest to the SIM read.
  const std::vector<std::string> me(c.begin(), sm), simCard(sm, c.end());
  // Index 1 (the notice's) is skipped, so three of the four used slots are
  // found and the read goes on to the capacity; then 0 once more, adding nothing.
  ASSERT_EQ(me.size(), 21u);
  // me[0] is the storage switch. Slots 0 and 2 to 19 make nineteen reads, me[1] to me[19], and the
  // repeated read of 0 brings the total to 21.
  EXPECT_EQ(me[1], "AT+CMGR=0");
  EXPECT_EQ(me[2], "AT+CMGR=2");
  EXPECT_EQ(me[19], "AT+CMGR=19");
  EXPECT_EQ(me[20], "AT+CMGR=0");
  // The only SIM message is found at index 3, so this read ends there instead of running on to the
  // capacity.
  EXPECT_EQ(simCard.back(), "AT+CMGR=3");
}

TEST_F(SmsPageExchangesTest, OversizedStorageIsHeldToTheListAndCountsOnlyEntries) {
  sms.SetCapacity("SM", 5000);
  sms.StoreAt("SM", 0, Msg(0, u"a"));
  sms.StoreAt("SM", 300, Msg(0, u"far"));
  ReadAll();
  EXPECT_EQ(GetModemSmsCapacity(kModemListSm), 256);
  EXPECT_EQ(Indexes(kModemListSm), (std::vector<uint32_t>{0}));  // index 300 is past the list
  // The message at 300 is unread as well, but it never entered the list, so only the one at 0
  // counts.
  EXPECT_EQ(GetModemUnreadCount(kModemListBoth), 1);  // no unfilled positions count
}

TEST_F(SmsPageExchangesTest, DeleteShiftsTheSelectedPositions) {
  for (int i = 0; i < 4; ++i) sms.StoreAt("ME", i, Msg(1, u"m" + std::u16string(1, u'0' + i)));
  sms.StoreAt("SM", 7, Msg(1, u"s"));
  ReadAll();
  sim.ClearCommands();
  sink.RunOnUi([&] {
    // Select takes list positions, not modem slots. Once position 1 is deleted, the entry of slot
    // 3 moves from position 3 to 2, so the remaining selection has to move with it; "AT+CMGD=3"
    // shows that it did.
    page->Select(kSmsKindMe, 1);
    page->Select(kSmsKindMe, 3);
    // Position 0 of the SIM list holds slot 7, hence "AT+CMGD=7" below.
    page->Select(kSmsKindSm, 0);
    page->StartDelete();
  });
  ASSERT_TRUE(Soon([&] { return sink.Has("refresh MESM") && Idle(); }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CPMS=\"ME\",\"SM\"", "AT+CMGD=1", "AT+CMGD=3",
                                                      "AT+CPMS=\"SM\",\"ME\"", "AT+CMGD=7"}));
  EXPECT_EQ(Indexes(kModemListMe), (std::vector<uint32_t>{0, 2}));
  EXPECT_TRUE(Indexes(kModemListSm).empty());
  EXPECT_EQ(sms.Messages("ME").size(), 2u);
  EXPECT_TRUE(sms.Messages("SM").empty());
  EXPECT_TRUE(GateOpen());
  EXPECT_EQ(page->SelectedCount(kSmsKindMe), 0);
}

TEST_F(SmsPageExchangesTest, RefusedOrFailedDeletionEndsWithTheGateOpen) {
  sms.SetCapacity("ME", 2);
  sms.StoreAt("ME", 0, Msg(1, u"m"));
  ReadAll();
  // The port is busy with another command (whose answer the modem holds):
  // the first command is refused.
  sim.SetFault("AT+CSQ", modemsim::Fault::Hold);
  // The length, 7, counts the carriage return.
  ASSERT_TRUE(port.Send("AT+CSQ\r", 7, false));
  bool started = true;
  sink.RunOnUi([&] {
    page->Select(kSmsKindMe, 0);
    started = page->StartDelete();
  });
  EXPECT_FALSE(started);
  // The progress display was already opened when the command was refused, so the refusal has to
  // close it again and open the gate.
  EXPECT_TRUE(sink.Has("progress 1,1"));
  EXPECT_TRUE(sink.Has("close progress"));
  EXPECT_TRUE(GateOpen());
  // The held answer never arrives, so the test frees the port by hand; otherwise the next deletion
  // would be refused as well and never reach the error answer.
  port.SetState(CModemPort::kReady);
  // An error answer to "AT+CMGD=" stops the deletion; the entry stays.
  sim.SetFault("AT+CMGD", modemsim::Fault::Error);
  sink.RunOnUi([&] {
    page->Select(kSmsKindMe, 0);
    page->StartDelete();
  });
  ASSERT_TRUE(Soon([&] { return Idle(); }, 30000));
  EXPECT_EQ(Indexes(kModemListMe), (std::vector<uint32_t>{0}));
  EXPECT_TRUE(GateOpen());
}

// A read step without an answer ends the read: message 171, the gate open,
// the progress closed, the port free for the next command.
TEST_F(SmsPageExchangesTest, AStepWithoutAnAnswerEndsTheRead) {
  sms.StoreAt("ME", 0, Msg(0, u"a"));
  sms.StoreAt("ME", 1, Msg(0, u"b"));
  sim.SetFault("AT+CMGR=1", modemsim::Fault::Drop);
  sink.RunOnUi([&] { page->StartRead(); });
  // The command for slot 1 must be out before time is moved on, so that the step timing out is the
  // one whose answer is dropped.
  ASSERT_TRUE(Soon([&] { return sim.Commands().size() == 3; }));  // CPMS, CMGR=0, CMGR=1
  ASSERT_TRUE(AdvanceUntil(1000, [&] { return sink.Has("message 171"); }));
  EXPECT_TRUE(sink.Has("timer 7"));
  EXPECT_TRUE(sink.Has("close progress"));
  ASSERT_TRUE(Soon([&] { return Idle(); }));
  EXPECT_TRUE(GateOpen());
  // What was read before the time-out stays listed, but an incomplete read must not count as
  // loaded.
  EXPECT_FALSE(AreModemSmsListsLoaded());
  EXPECT_EQ(Indexes(kModemListMe), (std::vector<uint32_t>{0}));
}

TEST_F(SmsPageExchangesTest, VoiceMailViewAndClear) {
  sink.RunOnUi([&] { page->ViewVoiceMail(); });
  ASSERT_TRUE(Soon([&] { return sink.Has("voice mail 2"); }));
  EXPECT_EQ(sink.voiceMail.m_nVoiceMail, 1);
  EXPECT_EQ(sink.voiceMail.GetNumber(), u"+4479000166");
  EXPECT_EQ(std::string(sink.voiceMail.m_szText), "You have voice mail");
  // Sets the capacity as a read leaves it while the notice takes up a slot; clearing the notice
  // gives the slot back, 19 + 1 = 20.
  SetModemSmsCapacity(kModemListMe, 19);
  sink.RunOnUi([&] { page->ClearVoiceMail(); });
  ASSERT_TRUE(Soon([&] { return sink.Has("voice mail cleared"); }));
  EXPECT_EQ(GetModemSmsCapacity(kModemListMe), 20);
  ASSERT_TRUE(Soon([&] { return PortReady(); }));
  sink.RunOnUi([&] { page->ViewVoiceMail(); });
  // With the notice cleared there is nothing to view; a count of "-1", set below, is a different
  // case with its own text.
  ASSERT_TRUE(Soon([&] { return sink.Has("text No voice mail to view!"); }));
  sim.Update([](modemsim::AtModemState& s) { s.voiceMailCount = "-1"; });
  ASSERT_TRUE(Soon([&] { return PortReady(); }));
  sink.RunOnUi([&] { page->ViewVoiceMail(); });
  ASSERT_TRUE(Soon([&] { return sink.Has("text No voice mail!"); }));
  // The fault has to last for two commands: the view and the clear that follows both meet the
  // error.
  sim.SetFault("AT+CVM", modemsim::Fault::Error, 2);
  ASSERT_TRUE(Soon([&] { return PortReady(); }));
  sink.RunOnUi([&] { page->ViewVoiceMail(); });
  ASSERT_TRUE(Soon([&] { return sink.Has("text View Error!") && PortReady(); }));
  sink.RunOnUi([&] { page->ClearVoiceMail(); });
  ASSERT_TRUE(Soon([&] { return sink.Has("text Clear icon Error!"); }));
}

TEST_F(SmsPageExchangesTest, ReadMarkingAroundTheViewer) {
  sms.StoreAt("ME", 0, Msg(0, u"new"));
  sink.RunOnUi([&] { page->SetSmsReadOn(); });
  ASSERT_TRUE(Soon([&] { return sms.ReadMarks() && PortReady(); }));
  ReadAll();
  EXPECT_EQ(sms.Get("ME", 0)->status, 1);  // the read marked it read in the modem
  sink.RunOnUi([&] { page->SetSmsReadOff(); });
  ASSERT_TRUE(Soon([&] { return !sms.ReadMarks(); }));
}

// Opening a modem message: the marking is switched off only after the
// re-read has been answered, or after it timed out; the port is ready for it
// then, so the modem stops marking later reads.
TEST_F(SmsPageExchangesTest, MarkingGoesOffOnceTheReReadIsAnsweredOrTimedOut) {
  sms.StoreAt("ME", 4, Msg(0, u"viewed"));
  sms.StoreAt("ME", 6, Msg(0, u"later"));
  sink.RunOnUi([&] { page->SetSmsReadOn(); });
  ASSERT_TRUE(Soon([&] { return sms.ReadMarks() && PortReady(); }));
  sim.ClearCommands();
  sink.RunOnUi([&] { page->ReadBackAndMarkOff(kSmsKindMe, 4); });
  ASSERT_TRUE(Soon([&] { return !sms.ReadMarks() && PortReady(); }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CMGR=4", "AT$SmsRead=0"}));
  EXPECT_EQ(sms.Get("ME", 4)->status, 1);
  EXPECT_TRUE(Indexes(kModemListMe).empty());  // the re-read adds no entry

  // The re-read's answer never comes: the marking goes off after its time-out.
  sink.RunOnUi([&] { page->SetSmsReadOn(); });
  ASSERT_TRUE(Soon([&] { return sms.ReadMarks() && PortReady(); }));
  sim.ClearCommands();
  sim.SetFault("AT+CMGR", modemsim::Fault::Drop);
  sink.RunOnUi([&] { page->ReadBackAndMarkOff(kSmsKindMe, 4); });
  ASSERT_TRUE(Soon([&] { return sim.Commands().size() == 1; }));
  // With the re-read still unanswered the marking must stay on; only the time-out below may switch
  // it off.
  EXPECT_TRUE(sms.ReadMarks());
  ASSERT_TRUE(AdvanceUntil(1000, [&] { return !sms.ReadMarks(); }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CMGR=4", "AT$SmsRead=0"}));
  ASSERT_TRUE(Soon([&] { return PortReady(); }));
  // Removes the fault so that the read sent next gets its answer and frees the port.
  sim.SetFault("AT+CMGR", modemsim::Fault::None);
  // A later read no longer marks.
  ASSERT_TRUE(port.Send("AT+CMGR=6\r", 10, false));
  ASSERT_TRUE(Soon([&] { return PortReady(); }));
  // Slot 6 was stored unread and has now been read with the marking off, so its status must still
  // be 0.
  EXPECT_EQ(sms.Get("ME", 6)->status, 0);

  // A PC message: no re-read, the marking goes off at once.
  sim.ClearCommands();
  sink.RunOnUi([&] { page->ReadBackAndMarkOff(kSmsKindPc, 0); });
  ASSERT_TRUE(Soon([&] { return sim.Commands().size() == 1 && PortReady(); }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT$SmsRead=0"}));
}

}  // namespace

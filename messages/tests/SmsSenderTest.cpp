/*
 * Runs CSmsSender against a simulated modem and checks four results: the AT commands, the messages
 * the simulator took, the outbox records and the calls made to the dialog. A test starts a send on
 * the recorder's step thread; the chain then goes on through posted steps as the modem answers.
 * The test thread waits with Soon() or AdvanceUntil() for the end of the send, and for Settled()
 * where it goes on to read records or command lists that must be complete. Settings, the split
 * state and the store are shared with the code under test, so each fixture test starts from known
 * values.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "core/settings/Settings.h"
#include "messages/SmsLimits.h"
#include "messages/SmsSender.h"
#include "messages/tests/GammuPeer.h"
#include "messages/tests/PostedStepsRecorder.h"
#include "messages/tests/SmsChannelFixture.h"

using namespace platform;

namespace {

// The compose dialog: posted steps run in order on a thread of their own,
// as on the user-interface thread; every other call is recorded.
struct RecordingSendSink : ISmsSendSink, PostedStepsRecorder {
  // Atomic because a test changes these on its own thread, or inside a step, while the sender asks
  // for them from the step thread.
  std::atomic<bool> simReady{true}, incomingCall{false}, outboxFullAnswer{false};
  std::atomic<int> outboxCount{0};

  // A queued step may still call the overrides below, so the step thread has to stop before this
  // object and its members are destroyed.
  ~RecordingSendSink() override { StopSteps(); }
  void Post(std::function<void()> fn) override { PostStep(std::move(fn)); }
  void ShowMessage(int id, int title) override {
    // Recorded as "id/title", so an expectation such as "message 180/272" checks both numbers;
    // title 0 appears as "/0".
    Record("message " + std::to_string(id) + "/" + std::to_string(title));
  }
  bool AskOutboxFull() override {
    Record("ask outbox full");
    return outboxFullAnswer;
  }
  void OpenProgress(int count) override { Record("open progress " + std::to_string(count)); }
  void SetProgressText(const WString& t) override { Record("progress " + WideToUtf8(t)); }
  void StepProgress() override {}
  void CloseProgress() override { Record("close progress"); }
  void OutboxChanged() override { Record("outbox changed"); }
  void DraftsChanged() override { Record("drafts changed"); }
  void RefreshCaptions() override {}
  void EndDialog(bool success) override { Record(success ? "end ok" : "end failed"); }
  bool SimReady() override { return simReady; }
  bool IncomingCall() override { return incomingCall; }
  int OutboxCount() override { return outboxCount; }
  // The id stands in for the text, so expectations need no language file: text 326 appears as
  // "<326>" in the progress line.
  WString LangText(int id) override { return WFormat("<%d>", id); }
};

// Fixture with a sender wired to the simulated channel. The base set-up comes first because timers
// and store are dereferenced to build the sender, and the channel opens after the sender exists.
class SmsSenderTest : public SmsChannelFixture {
 protected:
  void SetUp() override {
    SmsChannelFixture::SetUp();
    // These settings are globals that outlive a test. The expected command "AT+HMSGP=0,,0,0" and
    // the number types depend on them, so a value left by another test would change the results.
    Messages_nDeliReport = 0;
    Messages_nPriority = 0;
    Call_nPrefixAuto = 1;
    // The split state is global too; tests expect fixed values such as concatenation references 0
    // and 1, so it starts afresh.
    g_SendSplit = SmsSplitState{};
    sender = std::make_unique<CSmsSender>(sink, port, dispatcher, *timers, *store);
    OpenChannel();
  }
  void StopLogic() override { sender.reset(); }
  void Send(const WString& to, const WString& text) {
    // RunOnUi() returns after the lambda has run, so capturing the arguments by reference is
    // sound. The send itself goes on after that, and callers have to wait for it.
    sink.RunOnUi([&] { sender->Send(to, text); });
  }
  // True for either outcome, so a test that cares which one it was must check for "end ok" or "end
  // failed" as well.
  bool Ended() { return sink.Has("end ok") || sink.Has("end failed"); }
  // The gate is closed while a send is under way; every way out of a send has to open it again,
  // which is why many tests finish with this check.
  bool GateOpen() { return dispatcher.UiGate()->IsSet(); }
  // Returns copies in store order. Tests with several records group them by number or by part, so
  // they don't depend on that order.
  std::vector<SmsRecord> Outbox() {
    std::vector<SmsRecord> out;
    for (uint16_t i = 0; i < store->GetCount(SMS_FOLDER_OUTBOX); ++i)
      out.push_back(store->GetRecord(SMS_FOLDER_OUTBOX, i));
    return out;
  }
  // The chain has ended (nothing pending on the dialog's thread) and the port is free.
  bool Settled() {
    // Starts as true, so the answer is "still sending" unless the step thread has really said
    // otherwise. Asking there also puts the question behind the steps already queued.
    bool sending = true;
    sink.RunOnUi([&] { sending = sender->Sending(); });
    return !sending && PortReady();
  }

  // Declared before the sender, which works through a reference to it, so members are destroyed in
  // the right order: sender first, sink last.
  RecordingSendSink sink;
  std::unique_ptr<CSmsSender> sender;
};

// Checks the counter arithmetic. A single 7-bit message holds 160 characters, and each part of a
// longer one 155: 161 characters need two parts, leaving 2 * 155 - 161 = 149. Other text holds 70,
// or 65 for each part: 71 characters leave 2 * 65 - 71 = 59. Five parts give the limits of 775 and
// 325.
TEST(SmsCompose, CounterAndLimits) {
  struct Case {
    WString text;
    const char16_t* counter;
    const char16_t* parts;
  } cases[] = {
      {WString(10, u'a'), u"(150)", u""},
      {WString(160, u'a'), u"(0)", u""},
      {WString(161, u'a'), u"(149)", u"2/5"},
      {WString(310, u'a'), u"(0)", u"2/5"},
      {WString(69, u'\u0416'), u"(1)", u""},
      {WString(71, u'\u0416'), u"(59)", u"2/5"},
  };
  for (const auto& c : cases) {
    WString counter, parts;
    CSmsSender::ComputeCounter(c.text, counter, parts);
    EXPECT_EQ(counter, c.counter) << c.text.size();
    EXPECT_EQ(parts, c.parts) << c.text.size();
  }
  // The first argument is the text before the key: 774 + 1 reaches 775 and passes, 775 + 1 does
  // not.
  EXPECT_TRUE(CSmsSender::AcceptChar(WString(774, u'a'), u'b'));
  EXPECT_FALSE(CSmsSender::AcceptChar(WString(775, u'a'), u'b'));
  EXPECT_TRUE(CSmsSender::AcceptChar(WString(775, u'a'), 8));  // control keys pass
  // The new character is plain, but the text already there is not 7-bit, so the lower limit of 325
  // applies to the whole.
  EXPECT_FALSE(CSmsSender::AcceptChar(WString(325, u'\u0416'), u'b'));
  EXPECT_TRUE(CSmsSender::TextFits(WString(775, u'a')));
  EXPECT_FALSE(CSmsSender::TextFits(WString(776, u'a')));
  EXPECT_FALSE(CSmsSender::TextFits(WString(326, u'\u00e2')));
}

// The guard returns the text the field should show and updates the backup when it accepts
// something. The steps below build on each other through that backup, so their order matters.
TEST(SmsCompose, RecipientGuardAndParsing) {
  WString backup;
  auto r = CSmsSender::CheckRecipients(u"123;456", backup);
  EXPECT_EQ(r.text, u"123;456;");
  EXPECT_EQ(backup, u"123;456;");
  // A wrong character cuts the text there: "45a6" keeps "45" and gets its separator. The shortened
  // text also becomes the new backup, as the next two checks show.
  r = CSmsSender::CheckRecipients(u"123;45a6", backup);
  EXPECT_TRUE(r.beep);
  EXPECT_EQ(r.text, u"123;45;");
  // A number of 33 digits is over the limit of 32. Here nothing is cut; the whole field goes back
  // to the backup.
  r = CSmsSender::CheckRecipients(u"1;" + WString(33, u'9'), backup);
  EXPECT_TRUE(r.beep);
  EXPECT_EQ(r.text, u"123;45;");  // the previous text
  WString many;
  for (int i = 0; i < 41; ++i) many += u"5;";
  r = CSmsSender::CheckRecipients(many, backup);
  EXPECT_TRUE(r.tooMany);
  EXPECT_EQ(r.text, u"123;45;");

  // ParseRecipients() works on the text alone, so the objects are built just to construct a sender
  // and no channel is opened.
  platform::TimerService timers;
  CModemPort port;
  CAtDispatcher dispatcher;
  storetest::TempDir dir;
  CSmsData store(dir.File("SmsData.dat"));
  RecordingSendSink sink;
  CSmsSender s(sink, port, dispatcher, timers, store);
  // Empty pieces between separators are skipped, leaving "12" and "34" as recipients 0 and 1.
  EXPECT_TRUE(s.ParseRecipients(u";12;;34;"));
  EXPECT_EQ(s.RecipientCount(), 2);
  EXPECT_EQ(s.Recipient(1), "34");
  // The walk stops inside the long number, so "2" is not reached; the result is still true because
  // "1" was found before it.
  EXPECT_TRUE(s.ParseRecipients(u"1;" + WString(33, u'7') + u";2"));
  EXPECT_EQ(s.RecipientCount(), 1);  // the 33rd character ends the walk
  // Of the 41 numbers the first 40 are kept and the result is true, unlike CheckRecipients(),
  // which refuses the same text.
  EXPECT_TRUE(s.ParseRecipients(many));
  EXPECT_EQ(s.RecipientCount(), 40);
  EXPECT_FALSE(s.ParseRecipients(u";;"));
}

// A draft may lack a recipient but not a text. Two recipients make two records, taking the count
// from 1 to 3, yet the dialog is told once per save. The two empty texts differ in the last
// argument and give one message 145 between them; a lone separator gives message 147.
TEST_F(SmsSenderTest, SaveToDrafts) {
  sink.RunOnUi([&] { sender->Save(u"", u"draft", false); });
  EXPECT_EQ(store->GetCount(SMS_FOLDER_DRAFTS), 1);
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_DRAFTS, 0).GetNumber(), u"");
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_DRAFTS, 0).m_nStatus, SMS_STATUS_STO_UNSENT);
  sink.RunOnUi([&] { sender->Save(u"1;2;", u"two", false); });
  EXPECT_EQ(store->GetCount(SMS_FOLDER_DRAFTS), 3);
  sink.RunOnUi([&] { sender->Save(u"1", u"", true); });
  sink.RunOnUi([&] { sender->Save(u"1", u"", false); });
  sink.RunOnUi([&] { sender->Save(u";", u"x", false); });
  EXPECT_EQ(sink.Calls(), (std::vector<std::string>{"drafts changed", "message 146/0", "drafts changed",
                                                    "message 146/0", "message 145/0",
                                                    "message 147/0"}));
}

TEST_F(SmsSenderTest, MultipartToTwoRecipients) {
  const WString text = WString(155, u'a') + u"{x}" + WString(3, u'b');  // 161, 7-bit
  Send(u"+4412;+4413", text);
  ASSERT_TRUE(Soon([&] { return Ended(); }));
  ASSERT_TRUE(Soon([&] { return Settled(); }));
  std::vector<std::string> commands;
  // Cuts each command at the first comma from position 10 on, dropping lengths and types. Starting
  // at 10 keeps the comma of "AT+HMSGL=,2", which is at position 9.
  for (const auto& c : sim.Commands()) commands.push_back(c.substr(0, c.find(',', 10)));
  EXPECT_EQ(commands, (std::vector<std::string>{
                          "AT+HMSGL=,2", "AT+HMSGP=0", "AT+CMGS=\"+4412\"", "AT$HLMESSAGE=1",
                          "AT+CMGS=\"+4412\"", "AT+CMGS=\"+4413\"", "AT$HLMESSAGE=1",
                          "AT+CMGS=\"+4413\""}));
  EXPECT_EQ(sim.Commands()[1], "AT+HMSGP=0,,0,0");
  // A number with a leading plus goes out with type 145, the international one.
  EXPECT_NE(sim.Commands()[2].find(",145,"), std::string::npos);
  const auto sent = sms.Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].text, u"(1/2)" + text.substr(0, 155));
  EXPECT_EQ(sent[1].text, u"(2/2)" + text.substr(155));
  EXPECT_EQ(sent[0].coding, 2);
  EXPECT_EQ(sent[3].number, "+4413");
  const auto out = Outbox();
  ASSERT_EQ(out.size(), 4u);
  // Collects the references used for each number. A set with one element proves that both parts of
  // a recipient share a reference, which a phone needs to join them.
  std::map<std::string, std::set<int>> refs;
  for (const auto& r : out) {
    EXPECT_EQ(r.m_nStatus, SMS_STATUS_STO_SENT);
    EXPECT_EQ(r.m_byFlags, SMS_FLAG_PART);
    EXPECT_EQ(r.m_byConcatTotal, 2);
    refs[WideToUtf8(r.GetNumber())].insert(r.m_wConcatRef);
  }
  EXPECT_EQ(refs["+4412"], std::set<int>{0});
  EXPECT_EQ(refs["+4413"], std::set<int>{1});  // the next recipient takes the next reference
  EXPECT_TRUE(sink.Has("message 180/272"));
  EXPECT_TRUE(sink.Has("progress <326>\"+4413\", (2/2)"));
  EXPECT_TRUE(GateOpen());
}

// The simulator keeps what it sent as PDUs; an outside decoder reads each
// one back: number as typed with its type, coding, and the "(n/m)" text.
TEST_F(SmsSenderTest, SentPdusReadBackByAnOutsideDecoder) {
  struct Case {
    WString text;
    bool ucs2;
  } cases[] = {
      // 7-bit, 2 parts; the extension characters in the short second part
      // (each takes two septets, which a full first part has no room for).
      {WString(155, u'a') + u"{\u20ac}[x]" + WString(10, u'b'), false},
      {WString(60, u'\u0416') + WString(30, u'z'), true},                 // UCS-2, 2 parts
  };
  size_t round = 0;
  for (const auto& c : cases) {
    // The simulator's list grows over both rounds, so each round remembers where it starts; two
    // recipients with two parts add four messages.
    const size_t first = sms.Sent().size();
    Send(u"+4412;5551234", c.text);
    ++round;
    // "end ok" from the first round stays recorded, so Ended() would be true at once in the
    // second. Counting the entries waits for this round's own end.
    ASSERT_TRUE(Soon([&] {
      const auto calls = sink.Calls();
      return static_cast<size_t>(std::count(calls.begin(), calls.end(), "end ok")) == round;
    }));
    ASSERT_TRUE(Soon([&] { return Settled(); }));
    const auto sent = sms.Sent();
    ASSERT_EQ(sent.size(), first + 4);
    const size_t part = c.ucs2 ? kSmsUcs2Part : kSms7BitPart;
    for (size_t i = 0; i < 4; ++i) {
      const auto pdu = gammupeer::DecodeSubmit(sent[first + i].pdu);
      ASSERT_TRUE(pdu.ok) << sent[first + i].pdu;
      EXPECT_EQ(pdu.number, i < 2 ? u"+4412" : u"5551234");
      EXPECT_EQ(pdu.ucs2, c.ucs2);
      EXPECT_EQ(pdu.sevenBit, !c.ucs2);
      const std::u16string label = i % 2 == 0 ? u"(1/2)" : u"(2/2)";
      // Even i is a first part, odd i a second. The 90 characters of the UCS-2 case split into 65
      // (60 Cyrillic letters and 5 "z") and 25 "z".
      const WString piece = c.text.substr(i % 2 == 0 ? 0 : part, part);
      EXPECT_EQ(pdu.text, label + std::u16string(piece.begin(), piece.end())) << i;
    }
  }
}

// With the automatic prefix off, the manual "00" replaces the plus: "+4412" is sent as "004412"
// with type 129, while the outbox keeps the number as typed.
TEST_F(SmsSenderTest, ManualPrefixAndTheBodyBytes) {
  Call_nPrefixAuto = 0;
  CopyToBuffer(Call_szPrefixManual, 10, u"00");
  Send(u"+4412", u"A");
  ASSERT_TRUE(Soon([&] { return Ended(); }));
  ASSERT_TRUE(Soon([&] { return Settled(); }));
  EXPECT_EQ(sim.Commands()[2].substr(0, 21), "AT+CMGS=\"004412\",129,");
  ASSERT_EQ(sms.Sent().size(), 1u);
  // "A" is 0041 in hex, and each of those four digits goes out as two bytes, high byte first,
  // making 8. The length is given because the text holds zero bytes, and the literal is split so
  // that "\0" and the digit after it are not read as one octal escape.
  EXPECT_EQ(sms.Sent()[0].body, std::string("\0" "0\0" "0\0" "4\0" "1", 8));
  EXPECT_EQ(Outbox().at(0).GetNumber(), u"+4412");  // kept as typed
  EXPECT_EQ(Outbox().at(0).m_byFlags, 0);
  Call_nPrefixAuto = 1;
}

TEST_F(SmsSenderTest, Ucs2TextGoesWithCoding4) {
  Send(u"5551234", u"\u041f\u0440\u0438\u0432\u0435\u0442");
  ASSERT_TRUE(Soon([&] { return Ended(); }));
  ASSERT_TRUE(Soon([&] { return Settled(); }));
  EXPECT_EQ(sim.Commands()[0], "AT+HMSGL=,4");
  ASSERT_EQ(sms.Sent().size(), 1u);
  EXPECT_EQ(sms.Sent()[0].pdu.substr(0, 6), "000100");  // SMS-SUBMIT, reference 0
  // Address 5551234 (unknown type), PID 0, DCS 8 (UCS-2), 12 octets.
  EXPECT_EQ(sms.Sent()[0].pdu.substr(6, 18), "0781551532F400080C");
}

TEST_F(SmsSenderTest, ErrorAnswerEndsTheSendAsFailed) {
  sim.SetFault("AT+CMGS", modemsim::Fault::CmsError, 1, 500);
  Send(u"1234567", u"hello");
  ASSERT_TRUE(Soon([&] { return Ended(); }));
  ASSERT_TRUE(Soon([&] { return Settled(); }));
  EXPECT_TRUE(sink.Has("message 181/272"));
  EXPECT_TRUE(sink.Has("close progress"));
  ASSERT_EQ(Outbox().size(), 1u);
  EXPECT_EQ(Outbox()[0].m_nStatus, SMS_STATUS_STO_UNSENT);
  EXPECT_TRUE(GateOpen());
}

// The clock is simulated, so the 60 seconds pass by advancing it and not by waiting.
TEST_F(SmsSenderTest, NoPromptFor60SecondsStoresUnsentAndEndsThePrompt) {
  sim.SetFault("AT+CMGS", modemsim::Fault::Drop);
  Send(u"1234567", u"hello");
  // The third command is "AT+CMGS=", after "AT+HMSGL" and "AT+HMSGP". The clock may move just from
  // here on, when the prompt is really being awaited.
  ASSERT_TRUE(sim.WaitForCommands(3, 10000));
  EXPECT_FALSE(GateOpen());
  ASSERT_TRUE(AdvanceUntil(1000, [&] { return sink.Has("message 171/0"); }));
  EXPECT_GE(clock.Ticks(), 60000u);
  // The message is shown before the send has wound up, so the clock keeps moving until the chain
  // has ended and the port is free.
  ASSERT_TRUE(AdvanceUntil(1000, [&] { return Settled(); }));
  EXPECT_TRUE(GateOpen());
  EXPECT_TRUE(sink.Has("close progress"));
  EXPECT_FALSE(Ended());  // the dialog stays open
  ASSERT_EQ(Outbox().size(), 1u);
  EXPECT_EQ(Outbox()[0].m_nStatus, SMS_STATUS_STO_UNSENT);
  // The channel works on: a new send goes through.
  Send(u"1234567", u"again");
  ASSERT_TRUE(Soon([&] { return sink.Has("end ok"); }));
}

TEST_F(SmsSenderTest, RefusedFirstSendClosesTheProgressItOpened) {
  // The port is busy when the first "AT+CMGS=" is due.
  sink.beforeStep = [&] {
    if (sim.Commands().size() == 2 && PortReady()) {
      sim.SetFault("AT+CSQ", modemsim::Fault::Hold);  // its answer never comes
      port.Send("AT+CSQ\r", 7, false);
    }
  };
  Send(u"1234567", u"hello");
  ASSERT_TRUE(Soon([&] { return sink.Has("message 181/272"); }));
  // The failure shows its message, then closes the progress: the step that
  // does both has ended once a step posted after it has run.
  sink.RunOnUi([] {});
  sink.beforeStep = nullptr;
  const auto calls = sink.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "open progress 1"), 1);
  EXPECT_EQ(calls.back(), "close progress");
  EXPECT_TRUE(GateOpen());
  EXPECT_EQ(Outbox().at(0).m_nStatus, SMS_STATUS_STO_UNSENT);
  // The held answer never frees the port, so the test marks it ready itself.
  port.SetState(CModemPort::kReady);
}

// "AT$HLMESSAGE" goes out between two parts, so the error comes after part 1 was sent. The 400
// characters make parts of 155, 155 and 90, and the two that remain are stored, not lost.
TEST_F(SmsSenderTest, RefusedNextPartStoresTheRestUnsent) {
  sim.SetFault("AT$HLMESSAGE", modemsim::Fault::Error);
  Send(u"1234567", WString(400, u'z'));  // three parts
  ASSERT_TRUE(Soon([&] { return Ended(); }));
  ASSERT_TRUE(Soon([&] { return Settled(); }));
  EXPECT_TRUE(sink.Has("message 181/272"));
  std::map<int, int> statusBySeq;
  for (const auto& r : Outbox()) statusBySeq[r.m_byConcatSeq] = r.m_nStatus;
  EXPECT_EQ(statusBySeq, (std::map<int, int>{{1, SMS_STATUS_STO_SENT},
                                             {2, SMS_STATUS_STO_UNSENT},
                                             {3, SMS_STATUS_STO_UNSENT}}));
  EXPECT_TRUE(GateOpen());
}

TEST_F(SmsSenderTest, GuardsSendNothing) {
  Send(u"", u"x");
  EXPECT_TRUE(sink.Has("message 144/0"));
  Send(u"123", WString(776, u'a'));  // over the limit
  // 326 characters would be fine as 7-bit text, but the first one lowers the limit to 325.
  Send(u"123", u"\u00e2" + WString(325, u'a'));  // not 7-bit, over 325
  sink.simReady = false;
  Send(u"123", u"x");
  sink.simReady = true;
  // With 500 records the dialog is asked; the recorded answer is false, so the send does not
  // start.
  sink.outboxCount = 500;
  Send(u"123", u"x");
  EXPECT_TRUE(sink.Has("ask outbox full"));
  // One check for all five attempts above: none of them may have written a command.
  EXPECT_TRUE(sim.Commands().empty());
  EXPECT_TRUE(GateOpen());
}

// The call is noticed between recipients: the first message is completed, the second is stored
// unsent, and the dialog ends as failed although one message went out.
TEST_F(SmsSenderTest, IncomingCallStopsBeforeTheNextRecipient) {
  sink.beforeStep = [&] {
    if (sms.Sent().size() == 1) sink.incomingCall = true;  // a call while the first is sent
  };
  Send(u"111;222", u"hi");
  ASSERT_TRUE(Soon([&] { return Ended(); }));
  sink.beforeStep = nullptr;
  EXPECT_TRUE(sink.Has("end failed"));
  const auto out = Outbox();
  ASSERT_EQ(out.size(), 2u);
  std::map<std::string, int> status;
  for (const auto& r : out) status[WideToUtf8(r.GetNumber())] = r.m_nStatus;
  EXPECT_EQ(status["111"], SMS_STATUS_STO_SENT);
  EXPECT_EQ(status["222"], SMS_STATUS_STO_UNSENT);
  EXPECT_EQ(sms.Sent().size(), 1u);
}

}  // namespace

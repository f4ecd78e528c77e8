/*
 * Drives CSmsReceiver end to end against a simulated modem. A test injects a modem line, the
 * dispatcher hands it to the receiver, and the message ends up in the inbox, a modem list or the
 * pending record while the host notes notices and indicators. Handling is asynchronous, so tests
 * poll with Soon, and settle on Idle or Handled where a later step depends on the message being
 * finished. Time-outs and reassembly timers follow the fixture's clock, which tests advance, so 30
 * or 90 seconds cost little real time. The last test calls the notice formatter directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "messages/SmsReceiver.h"
#include "messages/SmsText.h"
#include "messages/tests/SmsChannelFixture.h"
#include "tools/modem-sim/ControlServer.h"
#include "platform/files/OleDate.h"

using namespace platform;
using modemsim::SimMessage;

namespace {

// The concat text has the form reference/part/total, such as 7/2/2; left empty, the message is a
// single one. The time keeps SimMessage's default unless a test sets it.
SimMessage Msg(const std::string& number, const std::u16string& text,
               const std::string& concat = "") {
  SimMessage m;
  m.number = number;
  m.text = text;
  m.concat = concat;
  return m;
}

class SmsReceiverTest : public SmsChannelFixture {
 protected:
  // The base set-up comes first because the receiver is constructed from the fixture's host, port,
  // dispatcher, timers and store. Handlers are registered last, once the channel is open. The
  // lambda reads cdma at each call, not once here.
  void SetUp() override {
    SmsChannelFixture::SetUp();
    receiver = std::make_unique<CSmsReceiver>(host, port, dispatcher, *timers, *store,
                                              [this] { return cdma; });
    OpenChannel();
    receiver->RegisterHandlers();
  }
  // The receiver is built on the fixture's timers, dispatcher and store, so it has to be gone
  // before they are.
  void StopLogic() override {
    receiver.reset();
  }
  // The read lock is free: taking it succeeds at once (and it is given back).
  bool ReadLockFree() {
    auto lock = dispatcher.SmsReadLock();
    // A failed wait took nothing, so there is nothing to give back: calling Set here would release
    // the lock under the read that holds it.
    if (lock->Wait(0) != kWaitObject0) return false;
    lock->Set();
    return true;
  }
  // Both halves matter: a read may be over while the port still waits for a command to finish, and
  // a record can reach the store before its read has ended.
  bool Idle() { return !receiver->ReadInProgress() && PortReady(); }
  size_t Notices() { return host.Get(host.notices).size(); }

  // Declared before the receiver, so it is destroyed after the receiver whose lambda reads it.
  bool cdma = false;
  std::unique_ptr<CSmsReceiver> receiver;
};

// With the modem lists not loaded, an announcement makes the receiver select the storage, read the
// index and put the text in the inbox. The record is flagged as a modem copy because the original
// is not deleted from the modem.
TEST_F(SmsReceiverTest, AnnouncedMessageGoesToTheInboxAsAModemCopy) {
  ASSERT_EQ(sms.Receive(Msg("+4412", u"Hello \u00e9"), "ME", true), 0);
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 1 && Idle(); }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CPMS=\"ME\"", "AT+CMGR=0"}));
  const SmsRecord r = store->GetRecord(SMS_FOLDER_INBOX, 0);
  EXPECT_EQ(r.m_byFlags, SMS_FLAG_NEWEST | SMS_FLAG_MODEM_COPY);
  EXPECT_EQ(r.GetNumber(), u"+4412");
  EXPECT_EQ(r.GetText(), u"Hello \u00e9");
  EXPECT_EQ(r.m_nStatus, SMS_STATUS_REC_UNREAD);
  EXPECT_EQ(receiver->m_nPopupKind.load(), kPopupSms);
  EXPECT_EQ(host.Get(host.notices), (std::vector<WString>{u"+4412"}));
  EXPECT_EQ(receiver->NewSmsMemKind(), 3);
  EXPECT_TRUE(ReadLockFree());
  EXPECT_TRUE(sms.Get("ME", 0).has_value());  // the message stays in the modem
}

TEST_F(SmsReceiverTest, LoadedListsTakeTheMessageAndKnownEntriesOnlyNotify) {
  SetModemSmsCapacity(kModemListSm, 10);
  SetModemSmsListsLoaded(true);
  SmsRecord known;
  known.m_nStatus = SMS_STATUS_REC_READ;
  known.SetNumber(u"777");
  ASSERT_TRUE(AddModemSmsEntry(kModemListSm, 4, known));

  // Index 4 is already in the loaded list, so the entry is only turned back to unread, marked
  // newest and announced. The new message further down has no entry and must be read from the
  // modem.
  sim.Inject("+CMTI: \"SM\",4");
  ASSERT_TRUE(Soon([&] { return Notices() == 1 && Idle(); }));
  EXPECT_TRUE(sim.Commands().empty());  // nothing asked of the modem
  ModemSmsEntry e;
  ASSERT_TRUE(GetModemSmsEntry(kModemListSm, 0, e));
  EXPECT_EQ(e.m_Record.m_nStatus, SMS_STATUS_REC_UNREAD);
  EXPECT_EQ(e.m_Record.m_byFlags, SMS_FLAG_NEWEST);

  ASSERT_EQ(sms.Receive(Msg("555", u"new"), "SM", true), 0);
  ASSERT_TRUE(Soon([&] { return GetModemSmsCount(kModemListSm) == 2 && Idle(); }));
  ASSERT_TRUE(GetModemSmsEntry(kModemListSm, 1, e));
  // List position and modem index differ: the entry was added second, at position 1, but its
  // message sits in modem slot 0.
  EXPECT_EQ(e.m_nIndex, 0u);
  EXPECT_EQ(std::string(e.m_Record.m_szText), "new");
  EXPECT_EQ(e.m_Record.m_byFlags, SMS_FLAG_NEWEST);
  ASSERT_TRUE(GetModemSmsEntry(kModemListSm, 0, e));
  EXPECT_EQ(e.m_Record.m_byFlags, 0);  // only the latest is the newest
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);
}

// An index of -1 means that the storage is full, not that a message can be read there. "SM" marks
// its own list, while "ALL" also marks the ME list and makes the host report full storage.
TEST_F(SmsReceiverTest, FullStoragesAreMarkedFullWithoutCommands) {
  SetModemSmsCapacity(kModemListSm, 10);
  sim.Inject("+CMTI: \"SM\",-1");
  ASSERT_TRUE(Soon([&] { return IsModemSmsListFull(kModemListSm) && Idle(); }));
  EXPECT_EQ(host.Get(host.indicators), (std::vector<std::pair<int, int>>{{6, 1}}));
  EXPECT_EQ(GetModemSmsCount(kModemListSm), 0);  // no positions that hold nothing
  sim.Inject("+CMTI: \"ALL\",-1");
  ASSERT_TRUE(Soon([&] { return host.Get(host.storageFull) == 1 && Idle(); }));
  EXPECT_TRUE(IsModemSmsListFull(kModemListMe));
  EXPECT_TRUE(sim.Commands().empty());
  EXPECT_TRUE(ReadLockFree());
}

// Covers an unknown storage, a missing, non-numeric or oversized index, "ALL" with a real index,
// and extra text after the storage name. None may lead to a command, since the index would go into
// AT+CMGR, and a refusal must still free the read lock.
TEST_F(SmsReceiverTest, BadAnnouncementsEndTheReadAndLeaveTheChannelWorking) {
  for (const char* bad :
       {"+CMTI: \"XX\",1", "+CMTI: \"ME\"", "+CMTI: \"ME\",", "+CMTI: \"ME\",abc",
        "+CMTI: \"ME\",99999999", "+CMTI: \"ALL\",3", "+CMTI: ", "+CMTI: \"ME\";AT+CMGD=1,4"}) {
    sim.Inject(bad);
  }
  sim.Inject("+CMTI: \"SM\",-1");  // a marker: handled after the others
  ASSERT_TRUE(Soon([&] { return IsModemSmsListFull(kModemListSm) && Idle(); }));
  EXPECT_TRUE(sim.Commands().empty());
  EXPECT_TRUE(ReadLockFree());
  // Replies the read does not expect end it too: an empty slot, an error.
  sms.StoreAt("ME", 3, Msg("1", u"x"));
  // The error applies to one read, so the announcement of index 9 meets a working modem. Each read
  // adds two commands, which gives the totals of 2 and 4 below.
  sim.SetFault("AT+CMGR", modemsim::Fault::CmsError, 1, 321);
  sim.Inject("+CMTI: \"ME\",3");
  ASSERT_TRUE(Soon([&] { return sim.Commands().size() == 2 && Idle(); }));
  sim.Inject("+CMTI: \"ME\",9");  // nothing stored there: "OK" alone
  ASSERT_TRUE(Soon([&] { return sim.Commands().size() == 4 && Idle(); }));
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);
  EXPECT_EQ(Exchange("AT+CSQ"), (std::vector<std::string>{"+CSQ: 20,99", "OK"}));
}

// Holding the answer to AT+CMGR=1 keeps the first read open while the second announcement arrives.
// The final command list shows two whole pairs, so neither read can change the storage under the
// other.
TEST_F(SmsReceiverTest, ASecondAnnouncementWaitsForTheFirstRead) {
  sms.StoreAt("ME", 1, Msg("111", u"one"));
  sms.StoreAt("ME", 2, Msg("222", u"two"));
  sim.SetFault("AT+CMGR=1", modemsim::Fault::Hold);
  sim.Inject("+CMTI: \"ME\",1");
  ASSERT_TRUE(sim.WaitForCommands(2, 10000));
  ASSERT_TRUE(Soon([&] { return sim.HeldAnswers() == 1; }));
  sim.Inject("+CMTI: \"ME\",2");
  // There is no event to poll for when nothing should happen, so this gives a wrongly started
  // second read real time to show up as a third command.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sim.Commands().size(), 2u);  // the second read has not started
  sim.ReleaseHeld();
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 2 && Idle(); }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CPMS=\"ME\"", "AT+CMGR=1",
                                                      "AT+CPMS=\"ME\"", "AT+CMGR=2"}));
  EXPECT_EQ(std::string(store->GetRecord(SMS_FOLDER_INBOX, 0).m_szText), "two");
}

// With the answer dropped, only the read's own timer can end it. The clock is advanced in steps of
// 1000 until the receiver is idle, which takes at least 30000 ticks. The dropped message is not
// stored, and announcing it again reads it normally.
TEST_F(SmsReceiverTest, ReadTimeOutReleasesTheLockAndThePort) {
  sms.StoreAt("ME", 1, Msg("111", u"one"));
  sim.SetFault("AT+CMGR", modemsim::Fault::Drop);
  sim.Inject("+CMTI: \"ME\",1");
  ASSERT_TRUE(sim.WaitForCommands(2, 10000));
  ASSERT_TRUE(Soon([&] { return receiver->ReadInProgress(); }));
  ASSERT_TRUE(AdvanceUntil(1000, [&] { return Idle(); }));
  EXPECT_GE(clock.Ticks(), 30000u);
  EXPECT_TRUE(ReadLockFree());
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);
  // The port and slot 26 are free: the next read works.
  sim.Inject("+CMTI: \"ME\",1");
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 1 && Idle(); }));
}

// Delivered messages carry their content with them, so no read from the modem is involved. The
// +CPT message has no body, and its text is made from the number; the 200 characters of the +CDS
// message are cut to 160.
TEST_F(SmsReceiverTest, DeliveredCodesBuildTheirRecords) {
  SimMessage m = Msg("+4477", u"Fire!");
  m.time = "09/12/31,23:59:59+22";
  sms.Deliver("+CMT: ", m, 3);
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 1; }));
  SmsRecord r = store->GetRecord(SMS_FOLDER_INBOX, 0);
  EXPECT_EQ(r.m_nPriority, 3);
  EXPECT_EQ(receiver->m_nSmsPriority.load(), 3);
  EXPECT_EQ(r.GetText(), u"Fire!");
  EXPECT_EQ(r.GetCenter(), u"+4477");  // the number's field, as the code gives
  const double when = r.m_dtTime.m_dt;
  EXPECT_EQ(*CalendarFromOleDate(when), (CalendarTime{2009, 12, 31, 23, 59, 59}));

  sms.Deliver("+CPT: ", Msg("+4488", u""), 0, false);
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 2; }));
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).GetText(), u"Call: +4488");
  EXPECT_EQ(receiver->m_nPopupKind.load(), kPopupPage);

  sms.Deliver("+CDS: ", Msg("+4499", std::u16string(200, u'd')));
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 3; }));
  EXPECT_EQ(std::strlen(store->GetRecord(SMS_FOLDER_INBOX, 0).m_szText), 160u);

  // A fourth field may come unquoted; odd and non-hex bodies lose nothing else.
  sim.WriteRaw("\r\n+CMT: \"+4411\",\"bad time\",\"0\",4/1/2\r\n00480069004\r\n");
  sim.WriteRaw("\r\n+CMT: \"+4411\",\"\",\"0\",\"4/2/2\"\r\nZZZZ0021\r\n");
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 4; }));
  for (const auto& x : Inbox())
    if (x.m_byFlags & SMS_FLAG_JOINED) r = x;  // its time is the clock's: placed by time
  EXPECT_EQ(r.m_byFlags, SMS_FLAG_NEWEST | SMS_FLAG_JOINED);
  // Part 1 decodes 0048 and 0069 to "Hi" and drops the three spare digits. In part 2 the group
  // ZZZZ becomes a question mark and 0021 an exclamation mark. Joined in part order, they give
  // "Hi?!" as a single record.
  EXPECT_EQ(r.GetText(), u"Hi?!");
  EXPECT_EQ(r.m_nStatus, SMS_STATUS_REC_UNREAD);
  EXPECT_TRUE(Soon([&] { return Notices() == 4u; }));
}

// A flash message goes to the pending record instead of the inbox and ends voice mail mode. During
// a call it is only marked as pending, so the host's shown count stays at 1.
TEST_F(SmsReceiverTest, FlashMessagesWaitAsThePendingRecord) {
  receiver->m_bVoiceMailMode = true;
  sms.Deliver("+CFT: ", Msg("+4412", u"flash"), 2);
  ASSERT_TRUE(Soon([&] { return host.Get(host.pendingShown) == 1; }));
  EXPECT_EQ(receiver->PendingSms().m_nFlash, 1);
  EXPECT_EQ(std::string(receiver->PendingSms().m_szText), "flash");
  EXPECT_FALSE(receiver->m_bVoiceMailMode);
  host.callInProgress = true;
  sms.Deliver("+CFT: ", Msg("+4412", u"later"), 0);
  ASSERT_TRUE(Soon([&] { return receiver->m_bFlashPending.load(); }));
  EXPECT_EQ(host.Get(host.pendingShown), 1);
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);  // nothing stored
}

// Part 2 arrives before part 1, yet the text is joined by part number. In the second set part 2 of
// 3 is missing, so the timer stores parts 1 and 3 as separate records.
TEST_F(SmsReceiverTest, PartsJoinOrAreStoredAloneAfterTheirTimer) {
  sms.Deliver("+CMT: ", Msg("+4412", u"world", "7/2/2"));
  sms.Deliver("+CMT: ", Msg("+4412", u"hello ", "7/1/2"));
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 1; }));
  EXPECT_EQ(std::string(store->GetRecord(SMS_FOLDER_INBOX, 0).m_szText), "hello world");

  sms.Deliver("+CMT: ", Msg("+4412", u"one", "9/1/3"));
  sms.Deliver("+CMT: ", Msg("+4412", u"three", "9/3/3"));
  // Presence is indexed from zero, so entry 2 is part 3. Waiting for it ensures both parts have
  // arrived before the clock moves; otherwise the timer could run out on part 1 alone.
  ASSERT_TRUE(Soon([&] { return GetConcatSlot(0).m_bPresent[2] == 1; }));
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 1);
  ASSERT_TRUE(AdvanceUntil(5000, [&] { return store->GetCount(SMS_FOLDER_INBOX) == 3; }));
  EXPECT_GE(clock.Ticks(), 90000u);
  const SmsRecord newest = store->GetRecord(SMS_FOLDER_INBOX, 0);
  EXPECT_EQ(newest.m_byFlags & (SMS_FLAG_PART | SMS_FLAG_NEWEST), SMS_FLAG_PART | SMS_FLAG_NEWEST);
  std::vector<std::string> texts;
  for (const auto& r : Inbox())
    if (r.m_byFlags & SMS_FLAG_PART) texts.push_back(r.m_szText);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "three"}));
  EXPECT_FALSE(GetConcatSlot(0).m_bInUse);
}

TEST_F(SmsReceiverTest, WaitingInboxAndStoreAsReadRaiseNoNotice) {
  // Each setting changes only once the receiver is done with the message
  // before: the record lands in the store before the notice is decided.
  host.inboxFullWaiting = true;
  sms.Deliver("+CMT: ", Msg("1", u"a"));
  ASSERT_TRUE(Handled());
  ASSERT_EQ(store->GetCount(SMS_FOLDER_INBOX), 1);
  host.inboxFullWaiting = false;
  receiver->m_bStoreAsRead = true;
  sms.Deliver("+CMT: ", Msg("1", u"b"));
  ASSERT_TRUE(Handled());
  ASSERT_EQ(store->GetCount(SMS_FOLDER_INBOX), 2);
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).m_nStatus, SMS_STATUS_REC_READ);
  EXPECT_EQ(host.Get(host.indicatorUpdates), 2);
  EXPECT_EQ(Notices(), 0u);
  EXPECT_EQ(host.Get(host.refreshes).size(), 2u);
}

// The hook changes the setting after the record was built as unread but before the notice is
// decided. The notice must follow the status the record was stored with; reading the setting again
// would leave an unread message unannounced.
TEST_F(SmsReceiverTest, StoringAsReadTurnedOnMidMessageStillAnnouncesTheUnreadOne) {
  // The user turns the setting on while the message is being stored.
  host.OnIndicatorUpdate([this] { receiver->m_bStoreAsRead = true; });
  sms.Deliver("+CMT: ", Msg("+4412", u"a"));
  ASSERT_TRUE(Handled());
  ASSERT_EQ(store->GetCount(SMS_FOLDER_INBOX), 1);
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).m_nStatus, SMS_STATUS_REC_UNREAD);
  EXPECT_EQ(host.Get(host.notices), (std::vector<WString>{u"+4412"}));
}

TEST_F(SmsReceiverTest, VoiceMailIsQueriedWithoutHoldingTheParseThread) {
  sim.Inject("+RVMFB: 1");
  // The reply's handling ends with the indicator, after the page's count.
  ASSERT_TRUE(Soon([&] {
    return host.Get(host.voiceMail).size() == 1 && !host.Get(host.indicators).empty() && PortReady();
  }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CVMI?"}));
  EXPECT_EQ(host.Get(host.voiceMail)[0], std::make_tuple(true, std::string("2"), std::string("2")));
  EXPECT_EQ(receiver->VoiceMailCount(), "2");
  EXPECT_EQ(receiver->VoiceMailValue(), 3);
  EXPECT_EQ(receiver->m_nPopupKind.load(), kPopupVoiceMail);
  EXPECT_EQ(host.Get(host.indicators), (std::vector<std::pair<int, int>>{{16, 1}}));
  EXPECT_EQ(host.Get(host.notices), (std::vector<WString>{u""}));

  // A negative count is reported as 0 and switches the indicator off, instead of being shown as it
  // stands.
  sim.Update([](modemsim::AtModemState& s) { s.voiceMailCount = "-1"; });
  EXPECT_TRUE(receiver->QueryVoiceMail(10000));
  EXPECT_EQ(std::get<2>(host.Get(host.voiceMail)[1]), "0");
  EXPECT_EQ(host.Get(host.indicators).back(), std::make_pair(16, 0));

  // With hmin set, the 4 carried by the notification itself is passed on, and the list of
  // indicator changes does not grow.
  host.hmin = 1;
  sim.Inject("+RVMFBUPDATE: 4");
  ASSERT_TRUE(Soon([&] { return host.Get(host.voiceMail).size() == 3; }));
  EXPECT_EQ(host.Get(host.voiceMail)[2], std::make_tuple(false, std::string(), std::string("4")));
  EXPECT_EQ(host.Get(host.indicators).size(), 2u);  // provisioning hides the indicator

  // No answer: the query gives up after timer 66 and the port is ready again.
  sim.SetFault("AT+CVMI?", modemsim::Fault::Drop);
  std::atomic<int> answered{-1};
  // The query blocks its caller until it is answered or times out, so it runs on its own thread
  // while this one advances the clock. The value -1 means it has not returned yet.
  std::thread query([&] { answered = receiver->QueryVoiceMail(1000) ? 1 : 0; });
  ASSERT_TRUE(sim.WaitForCommands(3, 10000));
  ASSERT_TRUE(AdvanceUntil(1000, [&] { return PortReady() && answered >= 0; }));
  query.join();
  EXPECT_EQ(answered.load(), 0);
  EXPECT_GE(clock.Ticks(), 30000u);
}

TEST_F(SmsReceiverTest, HostMemoryFullIsAnsweredOrAbandoned) {
  EXPECT_TRUE(receiver->SetHostMemoryFull(true));
  EXPECT_TRUE(sms.HostMemoryFull());
  sim.SetFault("AT$HMFULL", modemsim::Fault::Drop);
  std::atomic<int> result{-1};
  std::thread t([&] { result = receiver->SetHostMemoryFull(false) ? 1 : 0; });
  ASSERT_TRUE(sim.WaitForCommands(2, 10000));
  ASSERT_TRUE(AdvanceUntil(500, [&] { return PortReady() && result >= 0; }));
  t.join();
  EXPECT_EQ(result.load(), 0);
  // While the host is full, new messages are stored in the modem and announced.
  ASSERT_EQ(sms.Receive(Msg("9", u"kept")), 0);
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 1 && Idle(); }));
}

// Each of the ten rounds stores three records: two single messages and a half that is stored alone
// when its timer ends. The five even rounds add one joined pair, giving 30 + 5 = 35 inbox records.
// The ten messages announced in SM go to the loaded list, not the inbox.
TEST_F(SmsReceiverTest, BurstAgainstListReadsAndReassemblyTimers) {
  SetModemSmsCapacity(kModemListSm, 10);
  SetModemSmsListsLoaded(true);
  sms.SetCapacity("SM", 10);
  std::atomic<bool> stop{false};
  std::thread reader([&] {  // the page reading the lists and the store meanwhile
    while (!stop) {
      ModemSmsEntry e;
      for (int i = 0; i < GetModemSmsCount(kModemListSm); ++i) GetModemSmsEntry(kModemListSm, i, e);
      (void)GetModemUnreadCount(kModemListBoth);
      (void)store->GetCount(SMS_FOLDER_INBOX);
      (void)GetConcatSlot(3);
      std::this_thread::yield();
    }
  });
  std::thread clockMover([&] {  // reassembly timers fire while parts arrive
    while (!stop) {
      // Not while a read waits for its answer: its 30 seconds would pass.
      if (!receiver->ReadInProgress()) clock.Advance(1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (int i = 0; i < 10; ++i) {
    sms.Deliver("+CMT: ", Msg("+44" + std::to_string(i), u"single"));
    sms.Deliver("+CMT: ", Msg("+45" + std::to_string(i), u"lost half", std::to_string(i) + "/1/2"));
    sms.Deliver("+CMT: ", Msg("+46" + std::to_string(i), u"single too"));
    if (i % 2 == 0) {
      sms.Deliver("+CMT: ", Msg("+47", u"a", std::to_string(100 + i) + "/1/2"));
      sms.Deliver("+CMT: ", Msg("+47", u"b", std::to_string(100 + i) + "/2/2"));
    }
    sms.Receive(Msg("+48" + std::to_string(i), u"stored"), "SM", true);
  }
  // The result is kept and asserted only after both threads are joined. A failed ASSERT returns
  // from the test at once, and destroying a thread that is still joinable ends the process.
  const bool done = Soon(
      [&] {
        return store->GetCount(SMS_FOLDER_INBOX) == 35 && GetModemSmsCount(kModemListSm) == 10 &&
               Idle();
      },
      30000);
  stop = true;
  reader.join();
  clockMover.join();
  std::string transcript;
  for (const auto& c : sim.Commands()) transcript += c + " | ";
  ASSERT_TRUE(done) << store->GetCount(SMS_FOLDER_INBOX) << " " << GetModemSmsCount(kModemListSm)
                    << " " << transcript << dispatcher.DroppedNotices();
  int joined = 0, parts = 0;
  for (const auto& r : Inbox()) {
    joined += (r.m_byFlags & SMS_FLAG_JOINED) ? 1 : 0;
    parts += (r.m_byFlags & SMS_FLAG_PART) ? 1 : 0;
  }
  EXPECT_EQ(joined, 5);
  EXPECT_EQ(parts, 10);
}

// The same deliveries are driven by text commands. The message text runs to the end of the line,
// so "hello there" keeps its space. With a capacity of 3, index 2 is accepted and 7 is refused.
TEST_F(SmsReceiverTest, ControlSocketCommandsDeliverMessages) {
  modemsim::ControlServer server(sim);
  sms.AttachControl(server);
  EXPECT_EQ(server.Execute("sms deliver CMT 2 +4412 - hello there"), "ok");
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 1; }));
  EXPECT_EQ(std::string(store->GetRecord(SMS_FOLDER_INBOX, 0).m_szText), "hello there");
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).m_nPriority, 2);
  EXPECT_EQ(server.Execute("sms capacity SM 3"), "ok");
  EXPECT_EQ(server.Execute("sms store SM 2 1 555 stored \u00e9"), "ok");
  EXPECT_EQ(sms.Get("SM", 2)->number, "555");
  EXPECT_EQ(server.Execute("sms store SM 7 1 555 x"), "error bad storage or index");
  EXPECT_EQ(server.Execute("sms deliver XYZ 0 1 - x"), "error bad code");
  EXPECT_EQ(server.Execute("sms receive SM 999 kept"), "ok");  // the host is not full: "+CMT:"
  ASSERT_TRUE(Soon([&] { return store->GetCount(SMS_FOLDER_INBOX) == 2; }));
}

TEST(SmsNotice, Texts) {
  // Returns the text id in angle brackets, so the expected strings show which parts come from the
  // language table and which are fixed English.
  auto lang = [](int id) { return WFormat("<%d>", id); };
  struct Case {
    int kind, priority;
    WString number, name, title, text;
  } cases[] = {
      {kPopupSms, 3, u"+4412", u"Ann", u"<324>", u"New Emergency SMS \r\nFrom: Ann\r\n+4412"},
      {kPopupSms, 2, u"+4412", u"", u"<324>", u"New Urgent SMS \r\nFrom: +4412"},
      {kPopupSms, 0, u"", u"", u"<324>", u"<198><148>"},
      {kPopupPage, 0, u"5", u"", u"Page Message", u"1 Page Message"},
      {kPopupFlash, 0, u"5", u"", u"Page Message", u"1 Page Message5"},
      {kPopupReport, 0, u"5", u"", u"<35440>", u"<35440>"},
      {kPopupVoiceMail, 0, u"", u"", u"", u"3 Voice mail Messages"},
  };
  for (const auto& c : cases) {
    // The count "3" is passed for each kind, but only the voice mail text shows it; page and flash
    // texts keep their fixed 1. For an SMS with a priority, a known name goes before the number,
    // and without a name the number stands alone.
    const SmsNoticeText t = FormatSmsNotice(c.kind, c.priority, "3", c.number, c.name, lang);
    EXPECT_EQ(t.title, c.title) << c.kind;
    EXPECT_EQ(t.text, c.text) << c.kind;
  }
}

}  // namespace

// The device phonebook engine against the simulated modem over a real pty.

#include <gtest/gtest.h>

#include "core/settings/Settings.h"
#include "phonebook/tests/PbDeviceFixture.h"

using namespace pbtest;
using modemsim::PhonebookSim;
using platform::W;

namespace {

using Entry = PhonebookSim::Entry;

// Each of the 32 characters takes three bytes in UTF-8 and one UTF-16 unit, so the name is 96
// bytes but 32 units long. A length taken in the wrong unit would show in the row comparison.
const std::string kCjk32 = [] {
  std::string s;
  for (int i = 0; i < 32; ++i) s += "\xe4\xb8\xad";  // U+4E2D
  return s;
}();
// 16 characters of four bytes are 64 bytes but 32 UTF-16 units, the same unit count as kCjk32. A
// cut at an odd unit would split a pair.
const std::string kEmoji16 = [] {
  std::string s;
  for (int i = 0; i < 16; ++i) s += "\xf0\x9f\x98\x80";  // U+1F600, a surrogate pair each
  return s;
}();
const std::string kCyrillic = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2";

// Builds the transcript of a device read: the head commands, then one AT+CPBR per index with both
// ends included. Expected({a, b}, 1, 8) gives ten commands; a last index below the first leaves
// just the head.
std::vector<std::string> Expected(std::initializer_list<std::string> head, int firstIndex, int lastIndex) {
  std::vector<std::string> v(head);
  for (int i = firstIndex; i <= lastIndex; ++i) v.push_back("AT+CPBR=" + std::to_string(i));
  return v;
}

// StartDeviceRead returns once the whole chain has ended, so the results are compared directly
// without waiting. Indexes 3, 6 and 7 stay empty: they are asked for but give no row, and the rows
// around them keep the modem's own index.
TEST_F(PbDeviceFixture, ReadsEveryIndexAndNamesComeBackExactly) {
  // The capacity, not the number of stored entries, sets how many indexes are read: five entries
  // here, eight read commands.
  phonebook.SetCapacity("ME", 8);
  phonebook.Load("ME", 1, Entry{"+8613800138000", 145, W(kCjk32)});
  phonebook.Load("ME", 2, Entry{"5550002", 129, W(kCyrillic)});
  phonebook.Load("ME", 4, Entry{"5550004", 129, W(kEmoji16)});
  phonebook.Load("ME", 5, Entry{"*31#", 129, W("Lee, \"Ann\" 100%")});
  // An entry with a number but no name still gets a row; the list shows it as "No name".
  phonebook.Load("ME", 8, Entry{"12345678901234567890", 129, u""});
  engine->StartDeviceRead(0);
  EXPECT_TRUE(engine->m_bDeviceOk);
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(SimCommands(), Expected({"AT+CPBS=\"ME\"", "AT+CPBS?"}, 1, 8));
  EXPECT_EQ(ListRows(0), (std::vector<Row>{{1, kCjk32, "+8613800138000"},
                                           {2, kCyrillic, "5550002"},
                                           {4, kEmoji16, "5550004"},
                                           {5, "Lee, \"Ann\" 100%", "*31#"},
                                           {8, "No name", "12345678901234567890"}}));
  // The caption is set once for the whole read, not once per index.
  EXPECT_EQ(host.captions, std::vector<platform::WString>{u"Reading the device phonebook..."});
  // The chain has to leave the gate set and the port ready, otherwise the next exchange could not
  // start.
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
}

TEST_F(PbDeviceFixture, TheSimOf250EntriesAndItsCaption) {
  // Fills indexes 20, 40 up to 240 with the numbers 5550001 to 5550012, so the first row must be
  // index 20 with 5550001.
  for (int i = 1; i <= 12; ++i) phonebook.Load("SM", i * 20, Entry{std::to_string(5550000 + i), 129, W("n")});
  phonebook.SetLowerHex(true);
  engine->StartDeviceRead(1);
  EXPECT_TRUE(engine->m_bDeviceOk);
  EXPECT_EQ(SimCommands(), Expected({"AT+CPBS=\"SM\"", "AT+CPBS?"}, 1, 250));
  // List reports the slots of the storage, here 250 with the empty ones, while ListRows returns
  // the 12 filled ones.
  int count = 0;
  ASSERT_NE(pblists::List(1, count), nullptr);
  EXPECT_EQ(count, 250);
  EXPECT_EQ(ListRows(1).size(), 12u);
  EXPECT_EQ(ListRows(1).front(), (Row{20, "n", "5550001"}));
  EXPECT_EQ(host.captions, std::vector<platform::WString>{u"Reading the phonebook of the USIM..."});
}

TEST_F(PbDeviceFixture, EmptyStoragesAndRefusals) {
  // Each row changes the base state set at the top of the loop, then one read runs. In every row
  // the expected messages are empty: a read the modem refuses fails through m_bDeviceOk alone,
  // unlike a time-out, which shows 171.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int storage;
    bool ok;
    std::vector<int> messages;
  } cases[] = {
      {"empty storage of 3", [&] { phonebook.SetCapacity("ME", 3); }, 0, true, {}},
      {"full storage of 3",
       [&] {
         phonebook.SetCapacity("ME", 3);
         for (int i = 1; i <= 3; ++i) phonebook.Load("ME", i, Entry{std::to_string(i), 129, u"F"});
       },
       0, true, {}},
      {"empty index as +CME ERROR: 22",
       [&] {
         phonebook.SetCapacity("ME", 3);
         // With this answer an empty index comes back as an error, yet code 22 means "nothing
         // stored here" and the read goes on. Code 21 in the last row ends it.
         phonebook.SetEmptyAnswer(PhonebookSim::EmptyAnswer::NotFound);
         phonebook.Load("ME", 2, Entry{"1", 129, u"B"});
       },
       0, true, {}},
      {"no SIM", [&] { phonebook.SetSimPresent(false); }, 1, false, {}},
      {"total 0", [&] { phonebook.SetCapacity("ME", 0); }, 0, false, {}},
      {"ERROR mid-read",
       [&] {
         phonebook.SetCapacity("ME", 9);
         phonebook.Load("ME", 1, Entry{"1", 129, u"A"});
         // Refuses the fifth read command, the one for index 5. The -1 asks for a plain ERROR
         // instead of a numbered +CME ERROR.
         phonebook.RefuseNth("AT+CPBR=", 5, -1);
       },
       0, false, {}},
      {"+CME ERROR: 21 mid-read",
       [&] {
         phonebook.SetCapacity("ME", 9);
         // The second read command is the last one sent. With the selection and the capacity query
         // before it, that makes the four commands counted after the loop.
         phonebook.RefuseNth("AT+CPBR=", 2, 21);
       },
       0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The simulator keeps its settings between rows, so they are put back before arrange() runs.
    // Without this the missing SIM or the NotFound answer would leak into the next row.
    phonebook.SetCapacity("ME", 500);
    phonebook.Clear("ME");
    phonebook.SetSimPresent(true);
    phonebook.SetEmptyAnswer(PhonebookSim::EmptyAnswer::Ok);
    sim.ClearCommands();
    host.Messages().clear();
    c.arrange();
    engine->StartDeviceRead(c.storage);
    EXPECT_EQ(engine->m_bDeviceOk, c.ok);
    EXPECT_EQ(host.Messages(), c.messages);
    // The fixed count of 3 holds because each successful row sets a capacity of 3; a new
    // successful row with another capacity needs its own expected count.
    if (c.ok) {
      int count = 0;
      pblists::List(c.storage, count);
      EXPECT_EQ(ListRows(c.storage).size(), phonebook.Entries(c.storage == 0 ? "ME" : "SM").size());
      EXPECT_EQ(count, 3);
    }
    // Checked for failed reads as well: a refusal must release the gate and the port just as a
    // success does.
    EXPECT_TRUE(dispatcher.UiGate()->IsSet());
    EXPECT_EQ(port.GetState(), CModemPort::kReady);
  }
  // The read of nine that failed at index 5 kept what it had read.
  EXPECT_EQ(SimCommands().size(), 4u);
}

TEST_F(PbDeviceFixture, TotalZeroEmptiesBothCounts) {
  phonebook.SetCapacity("SM", 5);
  engine->StartDeviceRead(1);
  ASSERT_TRUE(engine->m_bDeviceOk);
  // The storage read now is the device, yet its total of 0 also resets the SIM list that the read
  // before had filled.
  phonebook.SetCapacity("ME", 0);
  engine->StartDeviceRead(0);
  EXPECT_FALSE(engine->m_bDeviceOk);
  // Starts at -1 so that a 0 afterwards proves List wrote the count.
  int count = -1;
  pblists::List(1, count);
  EXPECT_EQ(count, 0);
  pblists::List(0, count);
  EXPECT_EQ(count, 0);
}

TEST_F(PbDeviceFixture, TotalsThatAreNotThreeDigitsFailTheRead) {
  // 1000 needs four digits. The read gives up after the capacity query, so no index command goes
  // out and no list exists for the storage.
  phonebook.SetCapacity("ME", 1000);
  engine->StartDeviceRead(0);
  EXPECT_FALSE(engine->m_bDeviceOk);
  EXPECT_EQ(SimCommands(), (std::vector<std::string>{"AT+CPBS=\"ME\"", "AT+CPBS?"}));
  int count = -1;
  EXPECT_EQ(pblists::List(0, count), nullptr);
}

TEST_F(PbDeviceFixture, ADroppedAnswerTimesOutAndTheNextExchangeWorks) {
  phonebook.SetCapacity("ME", 4);
  phonebook.Load("ME", 4, Entry{"4", 129, u"D"});
  // Indexes 1 and 2 are answered, 3 is not. The fault is used up by its first match: the second
  // read sends the same command and succeeds without any reset in between.
  sim.SetFault("AT+CPBR=3", modemsim::Fault::Drop);
  engine->StartDeviceRead(0);
  EXPECT_FALSE(engine->m_bDeviceOk);
  EXPECT_EQ(host.Messages(), std::vector<int>{171});
  EXPECT_EQ(host.enabled, 1);
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());

  // The host collects messages across calls, so the 171 of the first read must go before the
  // second one is judged.
  host.Messages().clear();
  engine->StartDeviceRead(0);
  EXPECT_TRUE(engine->m_bDeviceOk);
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(ListRows(0), (std::vector<Row>{{4, "D", "4"}}));
}

TEST_F(PbDeviceFixture, ALateAnswerAfterItsTimeOutDrivesNothing) {
  phonebook.SetCapacity("ME", 3);
  // Unlike Drop, Hold keeps the answer back until ReleaseHeld, so it can arrive after the engine
  // has given up on it.
  sim.SetFault("AT+CPBR=2", modemsim::Fault::Hold);
  engine->StartDeviceRead(0);
  EXPECT_FALSE(engine->m_bDeviceOk);
  EXPECT_EQ(host.Messages(), std::vector<int>{171});
  // The held answer arrives now, while nothing waits for it.
  sim.ReleaseHeld();
  // The released answer passes through the pty and the reading threads, hence the wait. The
  // dispatcher counts a final result that no exchange waits for instead of completing something
  // with it.
  ASSERT_TRUE(Eventually([&] { return dispatcher.StaleFinalResults() == 1; }));
  // Runs whatever the late answer may have posted to the loop before the next exchange starts.
  loop.RunPending();
  sim.ClearCommands();
  host.Messages().clear();
  EXPECT_TRUE(engine->WriteDeviceEntry(u"A", u"1", 1, 0));
  // The exact transcript shows that the stale result did not complete a step of the new write
  // early. The name goes out as four hex digits per UTF-16 unit: "A" is 0041.
  EXPECT_EQ(SimCommands(), (std::vector<std::string>{"AT+CPBS=\"ME\"", "AT+CPBW=1,\"1\",129,\"0041\""}));
}

// Each write selects its storage again, even when the write before used the same one. An empty
// name is stored as an empty string, while an empty number turns the write into a delete of that
// index.
TEST_F(PbDeviceFixture, WriteTranscripts) {
  EXPECT_TRUE(engine->WriteDeviceEntry(u"AB", u"123", 7, 1));
  EXPECT_TRUE(engine->WriteDeviceEntry(u"", u"456", 8, 1));
  EXPECT_TRUE(engine->WriteDeviceEntry(W(kEmoji16), u"+49", 9, 0));
  EXPECT_TRUE(engine->WriteDeviceEntry(u"", u"", 7, 1));  // an empty number deletes
  std::string emojiHex;
  // U+1F600 is sent as its two surrogate halves: D800 + 3D gives D83D and DC00 + 200 gives DE00.
  for (int i = 0; i < 16; ++i) emojiHex += "D83DDE00";
  EXPECT_EQ(SimCommands(), (std::vector<std::string>{
                               "AT+CPBS=\"SM\"", "AT+CPBW=7,\"123\",129,\"00410042\"",
                               "AT+CPBS=\"SM\"", "AT+CPBW=8,\"456\",129,\"\"",
                               "AT+CPBS=\"ME\"", "AT+CPBW=9,\"+49\",129,\"" + emojiHex + "\"",
                               "AT+CPBS=\"SM\"", "AT+CPBW=7",
                           }));
  // Index 7 was written and then deleted, so the nameless entry at 8 is what remains.
  EXPECT_EQ(phonebook.Entries("SM"), (std::map<int, Entry>{{8, Entry{"456", 129, u""}}}));
  EXPECT_EQ(phonebook.Entries("ME").at(9).name, W(kEmoji16));
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(PbDeviceFixture, RefusedWritesAndUnsafeNumbers) {
  // The SIM keeps names of at most 16 units: +CME ERROR: 24.
  EXPECT_FALSE(engine->WriteDeviceEntry(W(std::string(17, 'x')), u"1", 1, 1));
  EXPECT_EQ(host.Messages(), std::vector<int>{196});
  // A refused storage selection: no message of the write's own.
  host.Messages().clear();
  // With no SIM the storage selection itself is refused, so the write fails before its own command
  // and shows nothing, whereas the refused write above showed 196.
  phonebook.SetSimPresent(false);
  EXPECT_FALSE(engine->WriteDeviceEntry(u"A", u"1", 1, 1));
  EXPECT_TRUE(host.Messages().empty());
  phonebook.SetSimPresent(true);

  // Numbers that could end the parameter or the command are never sent.
  sim.ClearCommands();
  for (const char16_t* number : {u"12\"\rAT+CPBW=1", u"12\b3", u"12 3", u"(030)1", u"12\n"}) {
    host.Messages().clear();
    EXPECT_FALSE(engine->WriteDeviceEntry(u"A", number, 2, 0));
    EXPECT_EQ(host.Messages(), std::vector<int>{195});
  }
  // The number is checked before the first command: not even the storage selection reaches the
  // modem.
  EXPECT_TRUE(SimCommands().empty());
  EXPECT_TRUE(phonebook.Entries("SM").empty());
}

TEST_F(PbDeviceFixture, AWriteWithoutAnswerFails) {
  // First the selection goes unanswered, then the write itself. In the second round the selection
  // works again, so the time-out belongs to the second step. Either way there is one 171 and the
  // port is ready afterwards.
  for (const char* step : {"AT+CPBS=", "AT+CPBW="}) {
    SCOPED_TRACE(step);
    host.Messages().clear();
    sim.SetFault(step, modemsim::Fault::Drop);
    EXPECT_FALSE(engine->WriteDeviceEntry(u"A", u"1", 1, 0));
    EXPECT_EQ(host.Messages(), std::vector<int>{171});
    EXPECT_EQ(port.GetState(), CModemPort::kReady);
  }
}

// Returns pointers into the list itself, not copies. Phonebook indexes start at 1 and slots at 0,
// so {2, 3, 5} gives slots 1, 2 and 4. The storage must have been read and each index must lie
// within its count; neither is checked.
std::vector<PbContactRecord*> Entries(int storage, std::initializer_list<int> indexes) {
  int count = 0;
  PbContactRecord* list = pblists::List(storage, count);
  std::vector<PbContactRecord*> out;
  for (int i : indexes) out.push_back(&list[i - 1]);
  return out;
}

// A delete works on records of the list, so the SIM is read first: five entries in six slots. The
// commands of that read are cleared, so the transcripts in these tests begin with the delete. A
// failed ASSERT in SetUp keeps the test body from running.
struct DeleteRun : PbDeviceFixture {
  void SetUp() override {
    PbDeviceFixture::SetUp();
    phonebook.SetCapacity("SM", 6);
    for (int i = 1; i <= 5; ++i) phonebook.Load("SM", i, Entry{std::to_string(i), 129, W("n" + std::to_string(i))});
    engine->StartDeviceRead(1);
    ASSERT_TRUE(engine->m_bDeviceOk);
    sim.ClearCommands();
  }
};

TEST_F(DeleteRun, DeletesOneAfterTheOther) {
  EXPECT_TRUE(engine->StartDeviceDelete(Entries(1, {2, 3, 5}), 1));
  // One storage selection serves the whole run. No AT+CPBR follows, so the shorter list comes from
  // removing the records locally, not from reading the SIM again.
  EXPECT_EQ(SimCommands(),
            (std::vector<std::string>{"AT+CPBS=\"SM\"", "AT+CPBW=2", "AT+CPBW=3", "AT+CPBW=5"}));
  EXPECT_EQ(ListRows(1), (std::vector<Row>{{1, "n1", "1"}, {4, "n4", "4"}}));
  EXPECT_EQ(host.captions.back(), u"Deleting entries of the SIM phonebook...");
  // The progress range is the number of entries to delete, 3, not their highest index, 5.
  EXPECT_EQ(host.lastUpper, 3);
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());
}

TEST_F(DeleteRun, ARefusalOfTheSecondLeavesTheFirstDeleted) {
  // The second delete is refused: entry 1 is already gone, entry 2 stays, and entry 3 is not
  // tried. Deletes that have gone through are not undone.
  phonebook.RefuseNth("AT+CPBW=", 2, 21);
  EXPECT_FALSE(engine->StartDeviceDelete(Entries(1, {1, 2, 3}), 1));
  EXPECT_EQ(host.Messages(), std::vector<int>{196});
  EXPECT_EQ(ListRows(1), (std::vector<Row>{{2, "n2", "2"}, {3, "n3", "3"}, {4, "n4", "4"}, {5, "n5", "5"}}));
}

TEST_F(DeleteRun, ACallStopsTheRunAsAFailure) {
  host.onStep = [&](int position) {
    // The host turns busy after the first delete. The run checks this between entries, so entry 1
    // is gone and no command for entry 2 goes out.
    if (position == 1) host.busy = true;
  };
  EXPECT_FALSE(engine->StartDeviceDelete(Entries(1, {1, 2, 3}), 1));
  EXPECT_EQ(SimCommands(), (std::vector<std::string>{"AT+CPBS=\"SM\"", "AT+CPBW=1"}));
  EXPECT_EQ(ListRows(1), (std::vector<Row>{{2, "n2", "2"}, {3, "n3", "3"}, {4, "n4", "4"}, {5, "n5", "5"}}));
  EXPECT_EQ(host.memoryViews, 1);
  // A delete without an answer is a failure too.
  host.busy = false;
  sim.SetFault("AT+CPBW=2", modemsim::Fault::Drop);
  EXPECT_FALSE(engine->StartDeviceDelete(Entries(1, {2, 3}), 1));
  // The list was not cleared since the start of the test, so the single 171 also proves that the
  // stop by a call showed no message.
  EXPECT_EQ(host.Messages(), std::vector<int>{171});
  EXPECT_EQ(ListRows(1).size(), 4u);
}

TEST_F(PbDeviceFixture, RingWaitsUntilTheChainHasEnded) {
  struct Ring {
    // Atomic because the handler runs on a dispatcher thread while the test reads the count from
    // its own.
    std::atomic<int> count{0};
    static void Handler(void* ctx, const char (*)[kAtLineSize], uint16_t) { ++static_cast<Ring*>(ctx)->count; }
  } ring;
  dispatcher.SetAtHandler(0, &Ring::Handler, &ring);
  phonebook.SetCapacity("ME", 6);
  // The RING arrives inside the answer to index 2, so by step 4 it has certainly been received
  // while the chain still runs.
  sim.InjectIntoAnswer("AT+CPBR=2", "RING");
  // Stays -1 if step 4 is not reached, which keeps that case apart from a count of 0 seen there.
  int seenDuringChain = -1;
  host.onStep = [&](int position) {
    if (position == 4) {
      // The RING has passed the parse thread: the queue thread holds it.
      EXPECT_TRUE(Eventually([&] { return incomingCall.load() == 1; }));
      seenDuringChain = ring.count.load();
    }
  };
  engine->StartDeviceRead(0);
  EXPECT_TRUE(engine->m_bDeviceOk);
  EXPECT_EQ(seenDuringChain, 0);
  EXPECT_TRUE(Eventually([&] { return ring.count.load() == 1; }));
  // The handler points at a local object. It has to be removed, and a call still running waited
  // for, before that object goes out of scope.
  dispatcher.ClearAtHandler(0);
  dispatcher.WaitForSlotHandlers();
}

TEST_F(PbDeviceFixture, UnplugMidChainEndsTheRead) {
  // Twenty indexes leave plenty of chain to run after the unplug at step 3, so the read cannot
  // finish first.
  phonebook.SetCapacity("ME", 20);
  host.onStep = [&](int position) {
    if (position == 3) sim.Unplug();
  };
  engine->StartDeviceRead(0);
  EXPECT_FALSE(engine->m_bDeviceOk);
  // Either the next command could not be written or it got no answer.
  EXPECT_TRUE(host.Messages().empty() || host.Messages() == std::vector<int>{171});
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());
}

TEST_F(PbDeviceFixture, NothingIsSentWhileACallRingsOrTheNetworkIsNotReady) {
  host.ringing = true;
  engine->StartDeviceRead(0);
  EXPECT_FALSE(engine->m_bDeviceOk);
  host.ringing = false;
  host.deviceState = 21;
  engine->StartDeviceRead(0);
  EXPECT_FALSE(engine->m_bDeviceOk);
  EXPECT_FALSE(engine->StartDeviceDelete({}, 0));
  // Nothing is cleared between the calls, so this covers both reads and the delete: the check
  // comes before the first command of each.
  EXPECT_TRUE(SimCommands().empty());
}

}  // namespace

// The transfer logic between the PC store and the device memory, against the
// simulated modem.

#include <gtest/gtest.h>

#include "phonebook/PbTransfer.h"
#include "phonebook/tests/PbDeviceFixture.h"
#include "tests/support/StoreTestSupport.h"

using namespace pbtest;
using modemsim::PhonebookSim;
using platform::W;

namespace {

using Entry = PhonebookSim::Entry;

// Passes messages, questions and call state on to the fixture's host, and answers or records what
// the transfer dialog asks for. The choice of the number field is scripted, and refills, counts
// and closes are tallied instead of carried out.
struct TransferHost : IPbTransferHost {
  TestHost& base;
  CPbTransfer* transfer = nullptr;
  std::vector<int> chooserAnswers;  // kOk / kCancel, in order; kOk when empty
  std::vector<int> chooserPresets;
  int chooserChoice = 2;
  bool chooserApplyToAll = false;
  int closesPosted = 0, ended = 0, refills = 0, counts = 0, pageStorage = -1, note = -1;
  bool enabled = true;
  PbTransferButtons buttons;
  explicit TransferHost(TestHost& b) : base(b) {}

  platform::WString LangString(int id) override { return base.LangString(id); }
  void ShowMessage(int id) override { base.ShowMessage(id); }
  bool AskOkCancel(const platform::WString& t) override { return base.AskOkCancel(t); }
  bool IsCallBusy() override { return base.IsCallBusy(); }
  bool IsRinging() override { return base.IsRinging(); }
  int DeviceState() override { return base.DeviceState(); }
  platform::WString NetType() override { return base.NetType(); }
  std::unique_ptr<IPbProgress> CreateProgress(int upper, int step) override { return base.CreateProgress(upper, step); }
  void EnableCommands() override {
    // The pointer is null until SetUp has built the transfer, which happens after the exchange
    // that already holds this host.
    if (transfer) transfer->OnTimeout();
  }
  int ChooseNumberField(const platform::WString&, const platform::WString&, int& choice, bool& apply) override {
    // The incoming value is the preset shown to the user, so it is recorded before the answer
    // overwrites it. On Cancel, choice and apply are left as they came.
    chooserPresets.push_back(choice);
    int answer = kOk;
    if (!chooserAnswers.empty()) {
      answer = chooserAnswers.front();
      chooserAnswers.erase(chooserAnswers.begin());
    }
    if (answer == kOk) {
      choice = chooserChoice;
      apply = chooserApplyToAll;
    }
    return answer;
  }
  void EnableDialog(bool e) override { enabled = e; }
  void ShowButtons(const PbTransferButtons& b) override { buttons = b; }
  void StartProgress(int, int) override {}
  // Lets a test act or look in the middle of a batch, at the moment a progress position is
  // reported.
  std::function<void(int)> onProgress;
  void SetProgress(int position) override {
    if (onProgress) onProgress(position);
  }
  void EndProgress(int) override {}
  void SetNote(int id) override { note = id; }
  void PostPageRefill() override { ++refills; }
  void PostPageCounts() override { ++counts; }
  void SetPageStorage(int s) override { pageStorage = s; }
  void PostClose() override { ++closesPosted; }
  void EndDialog() override { ++ended; }
  void PumpMessages() override {}
};

// Joins a PC store in a temporary folder with the simulated device memory. Tests fill both sides,
// call Open, select rows, run a copy or move, and compare the two stores and the commands sent.
struct Transfer : PbDeviceFixture {
  storetest::TempDir dir;
  storetest::RecordingNotifier notifier;
  CPbData store{dir.Dir(), &notifier};
  TransferHost thost{host};
  std::unique_ptr<CPbDeviceExchange> device;
  std::unique_ptr<CPbTransfer> transfer;

  void SetUp() override {
    PbDeviceFixture::SetUp();
    ASSERT_TRUE(store.LoadContacts());
    phonebook.SetCapacity("ME", 5);
    // The exchange comes first because the transfer is built on a reference to it. TearDown goes
    // the other way round for the same reason.
    device = std::make_unique<CPbDeviceExchange>(port, dispatcher, timers, loop, thost, dispatcher.UiGate());
    transfer = std::make_unique<CPbTransfer>(store, *device, thost, dispatcher.UiGate(), 3);
    thost.transfer = transfer.get();
  }
  void TearDown() override {
    transfer.reset();
    device.reset();
    PbDeviceFixture::TearDown();
  }
  PbContactRecord* AddPc(const ContactText& t) {
    PbContactRecord* stored = nullptr;
    EXPECT_TRUE(store.AddContact(Contact(t), &stored));
    return stored;
  }
  void Open() {
    ASSERT_TRUE(transfer->OnInitDialog());
    // Opening sends commands of its own. Dropping them leaves just those of the step under test
    // for SimCommands to return.
    sim.ClearCommands();
  }
  void Select(CPbTransferList& list, std::initializer_list<int> items) {
    for (int i : items) list.items[static_cast<size_t>(i)].selected = true;
  }
  std::vector<std::string> PcNames() {
    std::vector<std::string> out;
    // Free slots are skipped, so a deleted contact leaves no empty name in the list.
    for (const auto& c : store.m_Contacts)
      if (!c.IsEmpty()) out.push_back(U8(c.Name));
    return out;
  }
};

TEST_F(Transfer, OpeningReadsTheDeviceMemoryOnce) {
  phonebook.Load("ME", 2, Entry{"12345678901234567890", 129, W("A name that is longer than 16")});
  ASSERT_TRUE(transfer->OnInitDialog());
  // With a capacity of 5 for ME, opening sends 2 + 5 = 7 commands, although just one entry is
  // stored.
  EXPECT_EQ(SimCommands().size(), 2u + 5u);
  EXPECT_TRUE(pblists::IsRead(0));
  EXPECT_EQ(thost.note, CPbTransfer::kMsgNoteWcdma);
  // One reader: the transfer's read keeps whole 20-digit numbers and names.
  ASSERT_EQ(transfer->m_listRight.items.size(), 1u);
  EXPECT_EQ(U8(transfer->m_listRight.items[0].sub[0]), "12345678901234567890");
  EXPECT_EQ(U8(transfer->m_listRight.items[0].text), "A name that is longer than 16");
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());

  // Opened again with the list read: no command.
  sim.ClearCommands();
  // The read mark and the device list belong to neither dialog, so a second transfer can fill its
  // right side from them.
  CPbTransfer again(store, *device, thost, dispatcher.UiGate(), 0);
  ASSERT_TRUE(again.OnInitDialog());
  EXPECT_TRUE(SimCommands().empty());
  EXPECT_EQ(again.m_listRight.items.size(), 1u);
}

TEST_F(Transfer, OpeningWithATotalOf0ClosesTheDialog) {
  // The capacity is changed after SetUp but before the dialog opens, so opening is the first to
  // see it.
  phonebook.SetCapacity("ME", 0);
  EXPECT_FALSE(transfer->OnInitDialog());
  EXPECT_EQ(thost.ended, 1);
  // This is the 3 given to the constructor in SetUp. The host starts at -1, so the value proves
  // that the page was set back.
  EXPECT_EQ(thost.pageStorage, 3);
  EXPECT_EQ(thost.refills, 1);
  EXPECT_EQ(thost.counts, 1);
  EXPECT_FALSE(pblists::IsRead(0));
}

// Ann has a mobile and an office number and so takes two device entries. The second contact has no
// name, and the text "No name" is written for it on both sides.
TEST_F(Transfer, APcContactBecomesOneEntryPerNumber) {
  AddPc({"Ann", "111", "", "", "333"});
  AddPc({"", "222"});
  Open();
  Select(transfer->m_listLeft, {0, 1});
  transfer->OnListClick(0);
  EXPECT_TRUE(thost.buttons.rightButtonsEnabled);
  // Queued RING, +CLIP and +CMTI lines wait for the whole batch.
  std::vector<bool> gateDuringBatch;
  thost.onProgress = [&](int) { gateDuringBatch.push_back(dispatcher.UiGate()->IsSet()); };
  transfer->OnCopy(0);
  // There is one value per contact, not per number: two contacts give two progress steps for three
  // writes. Both find the gate closed, and it is open again when the batch has ended.
  EXPECT_EQ(gateDuringBatch, (std::vector<bool>{false, false}));
  // The memory is selected once, before the first write. The later writes are preceded by a plain
  // AT instead.
  EXPECT_EQ(SimCommands(), (std::vector<std::string>{
                               "AT+CPBS=\"ME\"", "AT+CPBW=1,\"111\",129,\"0041006E006E\"",
                               "AT", "AT+CPBW=2,\"333\",129,\"0041006E006E\"",
                               "AT", "AT+CPBW=3,\"222\",129,\"004E006F0020006E0061006D0065\"",
                           }));
  EXPECT_EQ(ListRows(0), (std::vector<Row>{{1, "Ann", "111"}, {2, "Ann", "333"}, {3, "No name", "222"}}));
  // The contact without a name got the name on the PC side too.
  EXPECT_EQ(PcNames(), (std::vector<std::string>{"Ann", "No name"}));
  EXPECT_EQ(transfer->m_listRight.items.size(), 3u);
  EXPECT_TRUE(thost.enabled);
  EXPECT_EQ(thost.refills, 2);
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());
}

TEST_F(Transfer, MovingWithoutNumbersAndAFullDeviceMemory) {
  // One of the two places is taken below, which leaves room for just one of the three entries a
  // larger memory would hold.
  phonebook.SetCapacity("ME", 2);
  phonebook.Load("ME", 1, Entry{"9", 129, u"Z"});
  AddPc({"Nobody"});
  AddPc({"Two", "111", "222"});
  Open();
  transfer->OnMoveAll(0);
  // The contact without numbers is deleted; the second writes one number and
  // stops at the full memory; as a move it stays on the PC.
  EXPECT_EQ(host.Messages(), std::vector<int>{204});
  // Deleting a partly written contact would lose 222, which never reached the device.
  EXPECT_EQ(PcNames(), (std::vector<std::string>{"Two"}));
  EXPECT_EQ(ListRows(0), (std::vector<Row>{{1, "Z", "9"}, {2, "Two", "111"}}));
  EXPECT_TRUE(thost.enabled);
}

TEST_F(Transfer, DeviceEntriesToThePcAskForTheNumberField) {
  for (int i = 1; i <= 3; ++i) phonebook.Load("ME", i, Entry{std::to_string(i) + "00", 129, W("E" + std::to_string(i))});
  Open();
  thost.chooserChoice = 3;
  thost.chooserApplyToAll = true;
  transfer->OnCopyAll(1);
  // Three entries but one question: "apply to all" carries the choice through the batch. Choice 3
  // is the office number, as the check on Office shows.
  EXPECT_EQ(thost.chooserPresets, std::vector<int>{1});
  EXPECT_EQ(PcNames(), (std::vector<std::string>{"E1", "E2", "E3"}));
  EXPECT_EQ(U8(store.m_Contacts[2].Office), "300");
  EXPECT_EQ(U8(transfer->m_listLeft.items[2].sub[1]), "300");
  // Copying to the PC works from the list read at opening and needs nothing more from the device.
  EXPECT_TRUE(SimCommands().empty());
  // The next batch asks again, with the last choice preset; Cancel stops it.
  thost.chooserAnswers = {IPbTransferHost::kOk, IPbTransferHost::kCancel};
  thost.chooserApplyToAll = false;
  thost.chooserChoice = 2;
  transfer->OnCopyAll(1);
  // The second batch is first offered 3, the choice of the batch before. The answer 2 becomes the
  // preset of the next question, which is cancelled, so one contact is added and 3 + 1 = 4.
  EXPECT_EQ(thost.chooserPresets, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(PcNames().size(), 4u);
  EXPECT_EQ(U8(store.m_Contacts[3].Home), "100");
}

TEST_F(Transfer, MovingADeviceEntryDeletesItAfterThePcHasIt) {
  phonebook.Load("ME", 4, Entry{"444", 129, u"D"});
  phonebook.Load("ME", 5, Entry{"555", 129, u"E"});
  Open();
  thost.chooserApplyToAll = true;
  thost.chooserChoice = 1;
  Select(transfer->m_listRight, {0});
  transfer->OnMove(1);
  // A write command with an index and no data deletes the entry. The index is 4, the place in the
  // device memory, while the selected row was 0.
  EXPECT_EQ(SimCommands(), (std::vector<std::string>{"AT+CPBS=\"ME\"", "AT+CPBW=4"}));
  EXPECT_EQ(ListRows(0), (std::vector<Row>{{5, "E", "555"}}));
  EXPECT_EQ(PcNames(), (std::vector<std::string>{"D"}));
  // A refused deletion leaves both copies and stops the batch.
  phonebook.RefuseNth("AT+CPBW=", 1, 21);
  transfer->OnMoveAll(1);
  EXPECT_EQ(host.Messages(), std::vector<int>{196});
  EXPECT_EQ(PcNames(), (std::vector<std::string>{"D", "E"}));
  EXPECT_EQ(ListRows(0), (std::vector<Row>{{5, "E", "555"}}));
}

TEST_F(Transfer, AWriteWithoutAnswerStopsTheBatchAndTheDialogStaysUsable) {
  AddPc({"A", "1"});
  AddPc({"B", "2"});
  Open();
  // The simulated modem gives no answer to the write, so the exchange has to get out of the wait
  // by itself.
  sim.SetFault("AT+CPBW=", modemsim::Fault::Drop);
  transfer->OnCopyAll(0);
  EXPECT_EQ(host.Messages(), std::vector<int>{171});
  EXPECT_TRUE(thost.enabled);
  EXPECT_TRUE(ListRows(0).empty());
  // The port must be ready again, or the next batch could not send anything. As this was a copy,
  // both contacts are still on the PC for the second try.
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
  // The next batch works.
  host.Messages().clear();
  transfer->OnCopyAll(0);
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(ListRows(0).size(), 2u);
}

TEST_F(Transfer, AnIncomingCallClosesTheDialogAfterTheCurrentContact) {
  AddPc({"A", "1"});
  AddPc({"B", "2"});
  AddPc({"C", "3"});
  Open();
  // The call rings while the first contact's entry is written.
  thost.onProgress = [&](int position) {
    // Position 1 belongs to the first contact, so the call is noticed before B is begun.
    if (position == 1) host.ringing = true;
  };
  transfer->OnCopyAll(0);
  // The close is posted, not carried out inside the batch, so the batch can still enable the
  // dialog and open the gate before it ends.
  EXPECT_EQ(thost.closesPosted, 1);
  // A was finished in full, while B and C were never started.
  EXPECT_EQ(ListRows(0), (std::vector<Row>{{1, "A", "1"}}));
  EXPECT_TRUE(thost.enabled);
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());
}

TEST_F(Transfer, BothListsOnTheSameStoreTransferNothing) {
  AddPc({"A", "1"});
  Open();
  // Now both sides show the PC store, and a transfer would only copy contacts onto themselves.
  transfer->OnRightStoreChange(CPbTransferList::kPcStore);
  transfer->OnListClick(0);
  EXPECT_FALSE(thost.buttons.rightButtonsEnabled);
  // The double click is tried without a selection and then with one, so the second try shows that
  // it is the equal stores that prevent the transfer.
  transfer->OnListDblClk(0);
  Select(transfer->m_listLeft, {0});
  transfer->OnListDblClk(0);
  EXPECT_TRUE(SimCommands().empty());
  EXPECT_EQ(PcNames().size(), 1u);
  // A click on the other side offers the right-to-left set once the stores differ.
  transfer->OnRightStoreChange(CPbTransferList::kDeviceMemory);
  transfer->OnListClick(0);
  EXPECT_TRUE(thost.buttons.rightButtonsEnabled);
}

}  // namespace

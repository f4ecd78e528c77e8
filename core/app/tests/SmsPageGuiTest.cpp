// The message page in the main window under Xvfb against the simulated modem:
// the tab button shows it, tree clicks choose folders and show their rows,
// a row click previews and marks read, a header click sorts, the search
// keeps matching rows, deleting needs a selection, and the captions count.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <cstring>
#include <limits>
#include <thread>

#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/SmsPageGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "messages/SmsReceiver.h"
#include "core/windows/TabDialog.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "messages/SmsPageExchanges.h"
#include "messages/windows/NewSmsDlg.h"
#include "messages/windows/SmsDlg.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/SmsStorage.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"

namespace fs = std::filesystem;
using platform::W;

namespace {

using dashgui::PumpUntil;
using smsgui::Message;

class SmsPageGui : public smsgui::SmsPageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SmsPageFixture::SetUp());
    ASSERT_TRUE(sim.Start());
  }
  void TearDown() override {
    CSmsDlg::DialogHooks() = {};
    CloseAll();
  }

  // The modem's lists read (the start's read, or one started by choosing a
  // modem storage when the start's met a busy port).
  void WaitForModemLists() {
    PumpUntil([] { return AreModemSmsListsLoaded(); }, 5000);
    for (int tries = 0; tries < 5 && !AreModemSmsListsLoaded(); ++tries) {
      PumpUntil([&] { return !page->Exchanges()->Busy() && port->GetState() == CModemPort::kReady; });
      page->ShowStorage(0);
      page->ShowStorage(1);
      PumpUntil([] { return AreModemSmsListsLoaded(); }, 20000);
    }
    ASSERT_TRUE(AreModemSmsListsLoaded());
    ASSERT_TRUE(PumpUntil([&] { return page->ProgressWindow() == nullptr && !page->Exchanges()->Busy(); }));
  }
  std::vector<std::string> Commands(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : sim.Commands())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

}  // namespace

TEST_F(SmsPageGui, FoldersRowsCaptionsSortSearchAndDelete) {
  // Ten inbox messages, three unread; one urgent; one transient; drafts and archive.
  for (int i = 0; i < 10; ++i) {
    std::string text = "inbox " + std::to_string(i) + (i == 4 ? " abc" : i == 5 ? " ABC" : "");
    SmsRecord r = Message(45000 + i, i < 3 ? 0 : 1, i % 2 ? "+111" : "+222", text.c_str());
    if (i == 1) r.m_nPriority = 2;
    store->InsertRecord(SMS_FOLDER_INBOX, r);
  }
  store->InsertRecord(SMS_FOLDER_DRAFTS, Message(45001, 2, "", "a draft"));
  store->InsertRecord(SMS_FOLDER_ARCHIVE, Message(45002, 1, "+333", "kept\nfor later"));
  Open();

  EXPECT_EQ(Caption(3421), "Inbox (3/10)");
  EXPECT_EQ(Caption(3419), "Computer (3/12)");
  EXPECT_EQ(Caption(3423), "Drafts (1)");

  // The inbox, newest first; unread rows bold, the urgent row's prefix.
  ClickItem(3421);
  ASSERT_EQ(list->GetItemCount(), 10);
  EXPECT_EQ(Column(2).front(), "inbox 9");
  EXPECT_EQ(Column(2)[8], "<Urgent!>   inbox 1");
  EXPECT_TRUE(list->GetItemFont(8).GetWeight() == wxFONTWEIGHT_BOLD);
  EXPECT_EQ(page->RowImages()[8], 12);

  // A click previews, marks read and lowers the count.
  ClickRow(8);
  EXPECT_EQ(preview->GetValue().ToStdString(), "<Urgent!> \ninbox 1");
  EXPECT_EQ(page->RowImages()[8], 13);
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 8).m_nStatus, 1);
  EXPECT_EQ(Caption(3421), "Inbox (2/10)");

  // Header clicks: time ascending, then descending; sender ascending.
  ClickHeader(1);
  EXPECT_EQ(Column(2).front(), "inbox 0");
  ClickHeader(1);
  EXPECT_EQ(Column(2).front(), "inbox 9");
  ClickHeader(0);
  EXPECT_EQ(Column(0).front(), "+111");
  EXPECT_EQ(Column(0).back(), "+222");

  // Search: case-sensitive, shown rows only; editing shows the whole view.
  search->ChangeValue("abc");
  PressButton(CSmsDlg::kBtnSearch);
  EXPECT_EQ(Column(2), std::vector<std::string>{"inbox 4 abc"});
  search->SetValue("");  // an edit
  EXPECT_EQ(list->GetItemCount(), 10);
  PressButton(CSmsDlg::kBtnSearch);
  ASSERT_FALSE(TheTestApp().messages.empty());
  EXPECT_EQ(TheTestApp().messages.back(), LangString(434));

  // Archive the selected inbox row.
  ClickItem(3421);
  ClickHeader(1);  // by time, the direction toggled: newest first
  ASSERT_EQ(Column(2).front(), "inbox 9");
  ClickRow(0);
  PressButton(CSmsDlg::kBtnArchive);
  EXPECT_EQ(TheTestApp().messages.back(), LangString(3426));
  EXPECT_EQ(list->GetItemCount(), 9);
  EXPECT_EQ(Caption(3418), "Archive (2)");
  EXPECT_EQ(store->GetCount(SMS_FOLDER_ARCHIVE), 2);

  // Delete without a selection asks for one; with one it asks, and No keeps it.
  ClickItem(3418);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(Column(2).front(), "inbox 9");
  PressButton(CSmsDlg::kBtnToInbox);  // nothing selected yet
  EXPECT_EQ(TheTestApp().messages.back(), LangString(391));
  ClickRow(0);
  PressButton(CSmsDlg::kBtnToInbox);
  EXPECT_EQ(TheTestApp().messages.back(), LangString(3428));
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 10);
  EXPECT_EQ(Column(2), std::vector<std::string>{"kept for later"});
  EXPECT_TRUE(page->FindWindow(CSmsDlg::kBtnToInbox)->IsShown());
  EXPECT_FALSE(page->FindWindow(CSmsDlg::kBtnArchive)->IsShown());
  TheTestApp().messages.clear();
  PressButton(CSmsDlg::kBtnDelete);
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_EQ(TheTestApp().messages.back(), LangString(391));
  EXPECT_EQ(page->CreateContextMenu(), nullptr);  // no row selected: no menu
  ClickRow(0);
  // The PC archive's context menu: new, back to inbox, delete; its delete
  // is the delete button's.
  std::unique_ptr<wxMenu> menu(page->CreateContextMenu());
  ASSERT_NE(menu, nullptr);
  std::vector<int> ids;
  for (wxMenuItem* item : menu->GetMenuItems()) ids.push_back(item->GetId());
  EXPECT_EQ(ids, (std::vector<int>{CSmsDlg::kBtnNew, CSmsDlg::kBtnToInbox, CSmsDlg::kBtnDelete}));
  EXPECT_EQ(menu->GetLabelText(CSmsDlg::kBtnDelete).ToStdString(), platform::WideToUtf8(LangString(140)));
  TheTestApp().answer = [](long) { return wxNO; };
  wxCommandEvent chosen(wxEVT_MENU, CSmsDlg::kBtnDelete);
  list->GetEventHandler()->ProcessEvent(chosen);
  PumpUntil([] { return !TheTestApp().messages.empty() && TheTestApp().messages.back() == LangString(121); }, 3000);
  EXPECT_EQ(TheTestApp().messages.back(), LangString(121));
  EXPECT_EQ(list->GetItemCount(), 1);
  ClickRow(0);
  TheTestApp().messages.clear();
  PressButton(CSmsDlg::kBtnDelete);
  EXPECT_EQ(TheTestApp().messages.back(), LangString(121));
  EXPECT_EQ(list->GetItemCount(), 1);
  TheTestApp().answer = [](long style) { return (style & wxYES_NO) ? wxYES : wxOK; };
  ClickRow(0);
  PressButton(CSmsDlg::kBtnDelete);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(store->GetCount(SMS_FOLDER_ARCHIVE), 0);
  EXPECT_EQ(Caption(3418), "Archive (0)");

  // Drafts: the drafts image.
  ClickItem(3423);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(Column(0).front(), "(unknown)");
  EXPECT_EQ(page->RowImages()[0], SMS_IMAGE_DRAFT);
}

TEST_F(SmsPageGui, TransientMessageGoesOnceShownAndModemRowsShowOnceRead) {
  store->InsertRecord(SMS_FOLDER_INBOX, Message(45000, 0, "+1", "flash text", 0));
  sms.SetCapacity("ME", 20);
  sms.SetCapacity("SM", 10);
  modemsim::SimMessage unread;
  unread.number = "+4412";
  unread.text = u"on the modem";
  sms.Store("ME", unread);
  modemsim::SimMessage onSim = unread;
  onSim.status = 1;
  onSim.text = u"on the SIM";
  sms.Store("SM", onSim);
  Open();
  // The main window's start reads the modem's storages behind the progress
  // window, unless the port was still busy with the start's own queries
  // (the read's first command is then refused and the read ends). Choosing
  // the modem storage starts the read again.
  auto* combo = dynamic_cast<wxComboBox*>(page->FindWindow(CSmsDlg::kStorage));
  ASSERT_NE(combo, nullptr);
  auto chooseStorage = [&](int entry) {
    combo->SetSelection(entry);
    wxCommandEvent e(wxEVT_COMBOBOX, CSmsDlg::kStorage);
    e.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(e);
  };
  PumpUntil([] { return AreModemSmsListsLoaded(); }, 5000);
  for (int tries = 0; tries < 5 && !AreModemSmsListsLoaded(); ++tries) {
    PumpUntil([&] { return !page->Exchanges()->Busy() && port->GetState() == CModemPort::kReady; });
    chooseStorage(0);
    chooseStorage(1);
    PumpUntil([] { return AreModemSmsListsLoaded(); }, 20000);
  }
  ASSERT_TRUE(AreModemSmsListsLoaded());
  EXPECT_GT(page->ProgressWindowsOpened(), 0);  // the read ran behind the progress window
  ASSERT_TRUE(PumpUntil([&] { return page->ProgressWindow() == nullptr; }));
  chooseStorage(0);
  EXPECT_EQ(page->StorageView(), 0);

  ClickItem(3421);
  ASSERT_EQ(list->GetItemCount(), 1);
  ClickRow(0);
  EXPECT_EQ(preview->GetValue().ToStdString(), "flash text");
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);
  EXPECT_EQ(list->GetItemCount(), 0);

  // The modem memory.
  ClickItem(3430);
  EXPECT_EQ(page->StorageView(), 1);
  EXPECT_EQ(Column(2), std::vector<std::string>{"on the modem"});
  EXPECT_EQ(page->RowImages()[0], 4);
  page->UpdateFolderCaptions();  // as the tab container does when the page is chosen
  EXPECT_EQ(Caption(3430), "Modem memory (1)");

  // All storages: PC rows, then "ME", then "SM", newest first after a reset.
  chooseStorage(3);
  EXPECT_EQ(page->StorageView(), 3);
  EXPECT_EQ(list->GetItemCount(), 2);
}

// Modem rows: opening one marks it read in the modem and switches the
// marking off after the re-read; deleting one goes through the modem behind
// the progress window; the call button hands the number to the call page.
TEST_F(SmsPageGui, ModemRowsOpenDeleteAndCall) {
  sms.SetCapacity("ME", 10);
  modemsim::SimMessage a;
  a.number = "+4412";
  a.text = u"first";
  sms.StoreAt("ME", 2, a);
  a.text = u"second";
  a.number = "+4413";
  sms.StoreAt("ME", 5, a);
  Open();
  WaitForModemLists();
  ClickItem(3430);
  ASSERT_EQ(list->GetItemCount(), 2);

  // Open: the viewer runs on the row; then the re-read, then the marking off.
  int viewed = -1;
  CSmsDlg::DialogHooks().runViewer = [&](CSmsDlg&, int folder, int view, int row) {
    EXPECT_EQ(folder, 0);
    EXPECT_EQ(view, 1);
    viewed = row;
    // The viewer runs its own loop while the marking's answer comes.
    PumpUntil([&] { return sms.ReadMarks() && port->GetState() == CModemPort::kReady; });
  };
  const std::string second = Column(2)[0] == "second" ? "AT+CMGR=5" : "AT+CMGR=2";
  sim.ClearCommands();
  ClickRow(0);
  PressButton(1068);
  EXPECT_EQ(viewed, 0);
  ASSERT_TRUE(PumpUntil([&] { return !sms.ReadMarks() && !Commands("AT$SmsRead=0").empty(); }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT$SmsRead=1", second, "AT$SmsRead=0"}));

  // Call: the tab container shows the call page. The button does nothing
  // while the port is busy with the window's own queries, so the user
  // presses it once the modem is free.
  ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
  ClickRow(0);
  PressButton(CSmsDlg::kBtnCall);
  // The container may start its slide a moment later.
  EXPECT_TRUE(PumpUntil([&] {
    return !dlg->TabDialog()->Sliding() && dlg->TabDialog()->CurrentPage() == dlg->TabDialog()->Page(3);
  }));
  dlg->TabDialog()->SelectPage(page);

  // Delete one modem row: the progress window, "AT+CMGD=", the row gone.
  // Modem rows are deleted only while the port and the page's exchanges are
  // free (the call page's dial has just used the port).
  TheTestApp().answer = [](long style) { return (style & wxYES_NO) ? wxYES : wxOK; };
  const int opened = page->ProgressWindowsOpened();
  ASSERT_TRUE(PumpUntil([&] { return !page->Exchanges()->Busy() && port->GetState() == CModemPort::kReady; }));
  ClickRow(1);
  const std::string kept = Column(2)[0];
  PressButton(CSmsDlg::kBtnDelete);
  ASSERT_TRUE(PumpUntil([&] { return !page->Exchanges()->Busy() && list->GetItemCount() == 1; }));
  EXPECT_GT(page->ProgressWindowsOpened(), opened);
  EXPECT_EQ(Column(2), std::vector<std::string>{kept});
  EXPECT_EQ(Commands("AT+CMGD=").size(), 1u);
  EXPECT_EQ(sms.Messages("ME").size(), 1u);
  page->UpdateFolderCaptions();
  EXPECT_EQ(Caption(3430), "Modem memory (1)");
}

// The voice-mail items: calling without voice mail says so; clearing the
// notice shows "(0)"; viewing it hands the notice to the new-message pop-up
// as the main window's pending record.
TEST_F(SmsPageGui, VoiceMailItems) {
  Open();
  WaitForModemLists();
  TheTestApp().messages.clear();
  ClickItem(25445);
  ASSERT_FALSE(TheTestApp().messages.empty());
  EXPECT_EQ(TheTestApp().messages.back(), u"No Voice mail!");

  int popups = 0;
  CSmsDlg::DialogHooks().showNewSmsPopup = [&](CSmsDlg&) { ++popups; };
  ClickItem(35441);
  ASSERT_TRUE(PumpUntil([&] { return popups == 1; }));
  ASSERT_NE(dlg->Logic().Receiver(), nullptr);
  EXPECT_TRUE(dlg->Logic().Receiver()->m_bVoiceMailMode.load());
  EXPECT_EQ(dlg->Logic().Receiver()->PendingSms().m_nVoiceMail, 1);
  EXPECT_EQ(dlg->Logic().Receiver()->PendingSms().GetText(), u"You have voice mail");

  page->m_strVoiceMailCount = u"2";
  page->OnVoiceMailCaption();
  EXPECT_EQ(Caption(25445), "Call the voice-mail box (2)");
  PumpUntil([&] { return port->GetState() == CModemPort::kReady; });
  ClickItem(35442);
  ASSERT_TRUE(PumpUntil([&] { return Caption(25445) == "Call the voice-mail box (0)"; }));
  EXPECT_EQ(page->m_strVoiceMailState, u"-1");
  EXPECT_EQ(dlg->Logic().Receiver()->VoiceMailCount(), "-1");
}

// A message delivered by the network reaches the inbox's rows and raises
// the notice with its sender; the list's context menu follows the folder
// and storage chosen in the tree.
TEST_F(SmsPageGui, DeliveredMessageAndEachFoldersContextMenu) {
  Messages_nAlertWindow = 1;
  store->InsertRecord(SMS_FOLDER_OUTBOX, Message(45000, 3, "+1", "out"));
  store->InsertRecord(SMS_FOLDER_DRAFTS, Message(45000, 2, "+1", "draft"));
  store->InsertRecord(SMS_FOLDER_ARCHIVE, Message(45000, 1, "+1", "old"));
  modemsim::SimMessage m;
  m.number = "+4477";
  m.text = u"hello page";
  sms.StoreAt("ME", 0, m);
  Open();
  WaitForModemLists();
  ClickItem(3421);
  ASSERT_EQ(list->GetItemCount(), 0);
  sms.Deliver("+CMT: ", m);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }));
  EXPECT_EQ(Column(2), std::vector<std::string>{"hello page"});
  EXPECT_EQ(Caption(3421), "Inbox (1/1)");
  ASSERT_TRUE(PumpUntil([&] { return MessageNoticeWindow() != nullptr; }));
  EXPECT_NE(MessageNoticeWindow()->FindWindow(1162), nullptr);
  EXPECT_TRUE(static_cast<wxStaticText*>(MessageNoticeWindow()->FindWindow(1162))->GetLabel().Contains("+4477"));

  struct Row {
    int item;
    std::vector<int> ids;
  } rows[] = {
      {3421, {1069, 1070, 1072, 1074, 1075, 0, 1086, 1073}},
      {3422, {1069, 1071, 1072, 1074, 1075, 0}},
      {3423, {1069, 1071, 1075}},
      {3418, {1069, 1087, 1075}},
      {3430, {1069, 1070, 1072, 1074, 0, 1073, 1075}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.item);
    ClickItem(r.item);
    ASSERT_EQ(list->GetItemCount(), 1);
    ClickRow(0);
    std::unique_ptr<wxMenu> menu(page->CreateContextMenu());
    ASSERT_NE(menu, nullptr);
    std::vector<int> ids;
    for (wxMenuItem* item : menu->GetMenuItems()) ids.push_back(item->IsSeparator() ? 0 : item->GetId());
    EXPECT_EQ(ids, r.ids);
  }
}

// A store of odd records: UTF-16 and empty numbers, a 1551-byte text with
// mixed line ends, dates that are not dates. The page shows and sorts them.
TEST_F(SmsPageGui, OddRecordsShowAndSort) {
  SmsRecord utf16 = Message(45000, 0, "", "wide number");
  utf16.SetNumber(u"+\u0661\u0662\u0663");
  store->InsertRecord(SMS_FOLDER_INBOX, utf16);
  store->InsertRecord(SMS_FOLDER_INBOX, Message(45001, 1, "", "no number"));
  std::string longText;
  for (int i = 0; longText.size() < 1551; ++i) longText += i % 3 == 0 ? "line\r\n" : i % 3 == 1 ? "cr\r" : "lf\n";
  longText.resize(1551);
  SmsRecord big = Message(45002, 1, "+9", "");
  std::memcpy(big.m_szText, longText.data(), std::min(sizeof big.m_szText, longText.size()));
  big.m_nPriority = 3;
  store->InsertRecord(SMS_FOLDER_INBOX, big);
  SmsRecord nan = Message(0, 1, "+8", "nan date");
  nan.m_dtTime.m_dt = std::numeric_limits<double>::quiet_NaN();
  store->InsertRecord(SMS_FOLDER_INBOX, nan);
  SmsRecord huge = Message(0, 1, "+7", "huge date");
  huge.m_dtTime.m_dt = 1e300;
  huge.m_dtTime.m_status = 1;  // invalid
  store->InsertRecord(SMS_FOLDER_INBOX, huge);
  Open();
  ClickItem(3421);
  ASSERT_EQ(list->GetItemCount(), 5);
  for (int column : {0, 1, 2, 0, 1, 2}) {
    ClickHeader(column);
    ASSERT_EQ(list->GetItemCount(), 5);
  }
  for (long row = 0; row < 5; ++row) {
    ClickRow(row);
    EXPECT_FALSE(list->GetItemText(row, 0).empty());
  }
  const std::vector<std::string> senders = Column(0);
  EXPECT_NE(std::find(senders.begin(), senders.end(), "(unknown)"), senders.end());
}

// A flash message from the simulator opens the new-message pop-up, which
// counts down on the injected clock and closes without storing it; the
// next one is stored as read with the pop-up's store button.
TEST_F(SmsPageGui, FlashMessageOpensThePopUp) {
  Open();
  WaitForModemLists();
  modemsim::SimMessage m;
  m.number = "+4478";
  m.text = u"flash one";
  sms.Deliver("+CFT: ", m);
  ASSERT_TRUE(PumpUntil([] { return g_pNewSmsDlg != nullptr; }));
  EXPECT_EQ(g_pNewSmsDlg->Text(), u"flash one");
  ASSERT_TRUE(PumpUntil([] { return g_pNewSmsDlg == nullptr; }, 30000));  // 30 s on the fast clock
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);

  m.text = u"flash two";
  sms.Deliver("+CFT: ", m);
  ASSERT_TRUE(PumpUntil([] { return g_pNewSmsDlg != nullptr; }));
  g_pNewSmsDlg->Store();
  ASSERT_TRUE(PumpUntil([&] { return g_pNewSmsDlg == nullptr && store->GetCount(SMS_FOLDER_INBOX) == 1; }));
  SmsRecord kept = store->GetRecord(SMS_FOLDER_INBOX, 0);
  EXPECT_EQ(kept.GetText(), u"flash two");
  EXPECT_EQ(kept.m_nStatus, SMS_STATUS_REC_READ);
  ClickItem(3421);
  EXPECT_EQ(Column(2), std::vector<std::string>{"flash two"});
}

// A full PC inbox shown in the PC view tells the modem the computer's memory
// is full ("AT$HMFULL=1", through the main window's receiver) and sets the
// inbox-full-waiting flag.
TEST_F(SmsPageGui, FullInboxTellsTheModem) {
  {
    // 500 inbox records written as the store's file holds them.
    std::string bytes(8 + SmsRecord::kSize * SMS_FOLDER_CAPACITY, '\0');
    bytes[0] = char(SMS_FOLDER_CAPACITY & 0xFF);
    bytes[1] = char(SMS_FOLDER_CAPACITY >> 8);
    for (int i = 0; i < SMS_FOLDER_CAPACITY; ++i) {
      SmsRecord r = Message(45000 + i, 1, "+1", "old");
      std::memcpy(&bytes[8 + size_t(i) * SmsRecord::kSize], &r, SmsRecord::kSize);
    }
    std::FILE* f = std::fopen((root / "SmsData.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_TRUE(store->Load());
    ASSERT_EQ(store->GetCount(SMS_FOLDER_INBOX), SMS_FOLDER_CAPACITY);
  }
  Open();
  WaitForModemLists();
  page->ShowStorage(3);
  page->ShowStorage(0);
  EXPECT_TRUE(PumpUntil([&] { return sms.HostMemoryFull(); }));
  EXPECT_EQ(dlg->Logic().m_bSmsInboxFullWaiting.load(), 1);
}

// The all-storages view follows the messages received while it shows: each
// once, none twice.
TEST_F(SmsPageGui, AllStoragesViewFollowsReceivedMessages) {
  modemsim::SimMessage m;
  m.number = "+4401";
  m.text = u"on the modem";
  sms.StoreAt("ME", 0, m);
  Open();
  WaitForModemLists();
  page->ShowStorage(3);
  ASSERT_EQ(list->GetItemCount(), 1);
  for (const char16_t* text : {u"first", u"second"}) {
    m.text = text;
    sms.Deliver("+CMT: ", m);
  }
  ASSERT_TRUE(PumpUntil([&] { return store->GetCount(SMS_FOLDER_INBOX) == 2 && list->GetItemCount() == 3; }));
  std::vector<std::string> texts = Column(2);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "on the modem", "second"}));
}

// The newest inbox message: WM_USER+14 opens it in the viewer (or moves a
// running viewer to it; 323 when there is none), the viewer's WM_USER+13
// selects its row and shows it read, the pop-up's mark reads it; opening a
// PC message switches the marking on and off without a re-read.
TEST_F(SmsPageGui, NewestMessageViewerRowsAndMarking) {
  Open();
  WaitForModemLists();
  TheTestApp().messages.clear();
  page->OnOpenNewest();
  ASSERT_FALSE(TheTestApp().messages.empty());
  EXPECT_EQ(TheTestApp().messages.back(), LangString(323));

  modemsim::SimMessage m;
  m.number = "+4402";
  for (const char16_t* text : {u"older", u"newest"}) {
    m.text = text;
    sms.Deliver("+CMT: ", m);
    ASSERT_TRUE(PumpUntil([&] { return store->GetRecord(SMS_FOLDER_INBOX, 0).GetText() == text; }));
  }
  ClickItem(3422);  // the outbox: WM_USER+14 goes back to the inbox
  std::vector<std::pair<int, int>> opened;
  std::vector<int> moved;
  CSmsDlg::DialogHooks().runViewer = [&](CSmsDlg& p, int folder, int view, int row) {
    opened.emplace_back(folder, row);
    EXPECT_EQ(view, 0);
    p.OnOpenNewest();  // a second request while the viewer runs moves it
  };
  CSmsDlg::DialogHooks().postToViewer = [&](CSmsDlg&, int, int row) { moved.push_back(row); };
  page->OnOpenNewest();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(page->Folder(), 0);
  EXPECT_EQ(page->StorageView(), 0);
  SmsRecord shown;
  page->Model().GetViewRecord(shown, 0, 0, opened[0].second);
  EXPECT_EQ(shown.GetText(), u"newest");
  EXPECT_EQ(moved, std::vector<int>{opened[0].second});

  // The viewer shows the other row: it is selected and shows read.
  const int other = opened[0].second == 0 ? 1 : 0;
  page->OnViewerRow(other);
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), other);
  EXPECT_EQ(page->RowImages()[size_t(other)], 1);

  // The pop-up opened the newest message: it is read now.
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).m_nStatus, SMS_STATUS_REC_UNREAD);
  page->MarkNewestInboxRead();
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).m_nStatus, SMS_STATUS_REC_READ);
  EXPECT_EQ(Caption(3421), "Inbox (1/2)");

  // Open on a PC row: the marking on, then off; no re-read.
  CSmsDlg::DialogHooks().runViewer = [&](CSmsDlg&, int, int, int) {
    PumpUntil([&] { return sms.ReadMarks() && port->GetState() == CModemPort::kReady; });
  };
  sim.ClearCommands();
  ClickRow(0);
  PressButton(1068);
  ASSERT_TRUE(PumpUntil([&] { return !sms.ReadMarks() && !Commands("AT$SmsRead=0").empty(); }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT$SmsRead=1", "AT$SmsRead=0"}));
}

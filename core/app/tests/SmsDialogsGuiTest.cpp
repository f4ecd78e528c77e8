// The message dialogs in the dashboard under Xvfb against the simulated
// modem: compose (counter, guards, sending to two recipients, drafts, quick
// texts), the quick-text list and editor, the viewer on a one-row view, the
// new-message pop-up's countdown and store button, and the settings dialog's
// chain per network type with the INI file; the copy dialog's panes, the
// export and the save-number picker.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/SmsPageGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/TabDialog.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "messages/SmsPageExchanges.h"
#include "messages/windows/SelectGroupDlg.h"
#include "messages/windows/SmsCopyDlg.h"
#include "messages/windows/SmsDlg.h"
#include "messages/windows/SmsExportDlg.h"
#include "messages/windows/NewSmsDlg.h"
#include "messages/windows/QuickTextDlg.h"
#include "messages/windows/QuickTextEditDlg.h"
#include "messages/windows/SmsEditDlg.h"
#include "messages/windows/SmsProgressWnd.h"
#include "messages/windows/SmsReadDlg.h"
#include "messages/windows/SmsSettingDlg.h"
#include "messages/windows/SmsSound.h"
#include "messages/QuickTexts.h"
#include "messages/SmsParsing.h"
#include "phonebook/PbData.h"
#include "phonebook/windows/PbPickDlgs.h"
#include "calls/PinStatus.h"
#include <wx/checkbox.h>
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/SmsStorage.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace fs = std::filesystem;
using platform::W;

namespace {

using dashgui::PumpUntil;


// Runs `answer` on the modal dialog of type T once it is up.
template <typename T>
void WhenModal(std::function<void(T*)> answer) {
  wxTheApp->CallAfter([answer] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<T*>(w); d && d->IsModal()) {
        answer(d);
        return;
      }
    WhenModal<T>(answer);
  });
}

wxTextCtrl* EditOf(wxWindow* d, int id) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(id)); }
std::string LabelOf(wxWindow* d, int id) { return d->FindWindow(id)->GetLabel().ToStdString(); }
bool EnabledOf(wxWindow* d, int id) { return d->FindWindow(id)->IsEnabled(); }
void Press(wxWindow* d, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(d->FindWindow(id));
  d->FindWindow(id)->GetEventHandler()->ProcessEvent(e);
}
// Characters one at a time, as typed.
void TypeInto(wxTextCtrl* edit, const std::string& text) {
  for (char c : text) edit->WriteText(wxString(c));
  // The dialogs check a change once the toolkit has made it.
  wxTheApp->ProcessPendingEvents();
}
void PressOk(wxDialog* d) {
  wxCommandEvent e(wxEVT_BUTTON, 1);
  e.SetEventObject(d);
  d->GetEventHandler()->ProcessEvent(e);
}
void PressCancel(wxDialog* d) {
  wxCommandEvent e(wxEVT_BUTTON, 2);
  e.SetEventObject(d);
  d->GetEventHandler()->ProcessEvent(e);
}
void ChooseRow(wxComboBox* combo, int row) {
  combo->SetSelection(row);
}

using smsgui::Click;
using smsgui::Message;

class SmsDialogsGui : public smsgui::SmsPageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SmsPageFixture::SetUp());
    TheTestApp().m_pSmsTemplates = std::make_unique<CSmsData>((root / "SmsTemplateData.dat").string());
    TheTestApp().m_pSmsTemplates->Open();
    pb = std::make_unique<CPbData>(root.string());
    pb->LoadContacts();
    platform::CopyToBuffer(Setup_sz3GType, std::size(Setup_sz3GType), u"WCDMA");
    ASSERT_TRUE(sim.Start());
  }
  void Open() {
    CDashboardDlg::Context ctx;
    ctx.pbData = pb.get();
    SmsPageFixture::Open(ctx);
  }
  void TearDown() override {
    CloseAll([this] {
      pb.reset();
      TheTestApp().m_pSmsTemplates.reset();
    });
  }

  std::unique_ptr<CPbData> pb;
};

}  // namespace

TEST_F(SmsDialogsGui, ComposeCountsGuardsAndSendsToTwoRecipients) {
  Open();
  dlg->Logic().Pin().m_nPinState = 22;
  bool ran = false;
  WhenModal<CSmsEditDlg>([&](CSmsEditDlg* d) {
    ran = true;
    wxTextCtrl* text = EditOf(d, CSmsEditDlg::kText);
    wxTextCtrl* to = EditOf(d, CSmsEditDlg::kRecipients);
    ASSERT_TRUE(text && to);
    EXPECT_EQ(LabelOf(d, CSmsEditDlg::kCounter), "(160)");
    // 161 characters of the 7-bit alphabet: two parts of at most five.
    TypeInto(text, std::string(161, 'a'));
    EXPECT_EQ(LabelOf(d, CSmsEditDlg::kCounter), "(149)");
    EXPECT_EQ(LabelOf(d, CSmsEditDlg::kParts), "2/5");
    // At 775 characters a 776th is refused with a beep.
    text->ChangeValue(wxString('b', 774));
    TypeInto(text, "b");
    EXPECT_EQ(LabelOf(d, CSmsEditDlg::kParts), "5/5");
    const int beeps = SmsBeepCount();
    TypeInto(text, "c");
    EXPECT_EQ(text->GetValue().length(), 775u);
    EXPECT_EQ(SmsBeepCount(), beeps + 1);
    // The key filter drops a typed character at the limit.
    wxKeyEvent key(wxEVT_CHAR);
    key.m_uniChar = 'd';
    key.m_keyCode = 'd';
    key.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(key);
    EXPECT_FALSE(key.GetSkipped());
    // 40 numbers are taken; a 41st is answered by message 218 and undone.
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "55500" + std::to_string(10 + i) + ";";
    TypeInto(to, forty);
    EXPECT_EQ(to->GetValue().ToStdString(), forty);
    TheTestApp().messages.clear();
    TypeInto(to, "5");
    ASSERT_EQ(TheTestApp().messages.size(), 1u);
    EXPECT_EQ(TheTestApp().messages[0], LangString(CSmsEditDlg::kMsgTooManyNumbers));
    EXPECT_EQ(to->GetValue().ToStdString(), forty);
    // A letter among the numbers is cut off with a beep.
    to->Clear();
    TypeInto(to, "555x");
    EXPECT_EQ(to->GetValue().ToStdString(), "555;");

    // Two recipients, 161 characters: two parts each.
    to->Clear();
    TypeInto(to, "5551001;5551002");
    text->Clear();
    TypeInto(text, std::string(161, 'x'));
    Press(d, CSmsEditDlg::kBtnSend);
    // The progress window may come and go between two looks on a slow
    // machine: the send has started once it is up or the dialog has ended.
    EXPECT_TRUE(PumpUntil([&] { return d->Progress() != nullptr || !d->IsModal(); }));
    EXPECT_TRUE(PumpUntil([&] { return !d->IsModal(); }, 60000));
  });
  PressButton(CSmsDlg::kBtnNew);
  ASSERT_TRUE(ran);
  ASSERT_EQ(store->GetCount(SMS_FOLDER_OUTBOX), 4);
  std::vector<std::pair<std::string, int>> rows;
  for (uint16_t i = 0; i < 4; ++i) {
    SmsRecord r = store->GetRecord(SMS_FOLDER_OUTBOX, i);
    EXPECT_EQ(r.m_nStatus, SMS_STATUS_STO_SENT);
    EXPECT_EQ(r.m_byConcatTotal, 2);
    rows.emplace_back(platform::WideToUtf8(r.GetNumber()), r.m_byConcatSeq);
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{
                      {"5551001", 1}, {"5551001", 2}, {"5551002", 1}, {"5551002", 2}}));
  EXPECT_EQ(TheTestApp().messages.back(), LangString(180));
  // The page shows the outbox with the four rows.
  ClickItem(3422);
  EXPECT_EQ(list->GetItemCount(), 4);
}

TEST_F(SmsDialogsGui, ComposeSavesDraftsAndInsertsQuickTexts) {
  Open();
  bool ran = false;
  WhenModal<CSmsEditDlg>([&](CSmsEditDlg* d) {
    ran = true;
    // The quick-text list opens on the ten built-in texts; a double click
    // on the first inserts it and closes the list.
    bool listed = false;
    WhenModal<CQuickTextDlg>([&](CQuickTextDlg* q) {
      listed = true;
      auto* rows = dynamic_cast<wxListCtrl*>(q->FindWindow(CQuickTextDlg::kList));
      ASSERT_NE(rows, nullptr);
      EXPECT_EQ(rows->GetItemCount(), 10);
      wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, rows->GetId());
      e.m_itemIndex = 0;
      e.SetEventObject(rows);
      rows->GetEventHandler()->ProcessEvent(e);
    });
    Press(d, CSmsEditDlg::kBtnQuickText);
    EXPECT_TRUE(listed);
    EXPECT_EQ(EditOf(d, CSmsEditDlg::kText)->GetValue().ToStdString(), "Please call.");
    EXPECT_EQ(LabelOf(d, CSmsEditDlg::kCounter), "(148)");
    // Save with no recipient: one draft without a number (146).
    Press(d, CSmsEditDlg::kBtnSave);
    d->EndModal(2);
  });
  PressButton(CSmsDlg::kBtnNew);
  ASSERT_TRUE(ran);
  ASSERT_EQ(store->GetCount(SMS_FOLDER_DRAFTS), 1);
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_DRAFTS, 0).GetText(), u"Please call.");
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_DRAFTS, 0).GetNumber(), u"");
  EXPECT_EQ(TheTestApp().messages.back(), LangString(146));
  // The ten texts are in the template file.
  CSmsData reread((root / "SmsTemplateData.dat").string());
  reread.Open();
  EXPECT_EQ(reread.GetCount(kQuickTextFolder), 10);
}

TEST_F(SmsDialogsGui, QuickTextListKeepsTheFirstTenAndTheEditorFortyCharacters) {
  Open();
  CSmsData& templates = *TheTestApp().m_pSmsTemplates;
  platform::WString used;
  WhenModal<CQuickTextDlg>([&](CQuickTextDlg* q) {
    auto* rows = dynamic_cast<wxListCtrl*>(q->FindWindow(CQuickTextDlg::kList));
    auto select = [&](int row) {
      rows->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      wxListEvent e(wxEVT_LIST_ITEM_SELECTED, rows->GetId());
      e.m_itemIndex = row;
      e.SetEventObject(rows);
      rows->GetEventHandler()->ProcessEvent(e);
    };
    select(3);
    EXPECT_FALSE(EnabledOf(q, CQuickTextDlg::kBtnDelete));
    // New: the editor takes at most 40 characters.
    WhenModal<CQuickTextEditDlg>([&](CQuickTextEditDlg* e) {
      TypeInto(EditOf(e, CQuickTextEditDlg::kEdit), std::string(41, 'q'));
      EXPECT_EQ(EditOf(e, CQuickTextEditDlg::kEdit)->GetValue().length(), 40u);
      PressOk(e);
    });
    Press(q, CQuickTextDlg::kBtnNew);
    ASSERT_EQ(rows->GetItemCount(), 11);
    EXPECT_EQ(templates.GetCount(kQuickTextFolder), 11);
    select(10);
    EXPECT_TRUE(EnabledOf(q, CQuickTextDlg::kBtnDelete));
    Press(q, CQuickTextDlg::kBtnDelete);
    EXPECT_EQ(rows->GetItemCount(), 10);
    // An empty text in the editor changes nothing.
    select(2);
    WhenModal<CQuickTextEditDlg>([&](CQuickTextEditDlg* e) {
      EditOf(e, CQuickTextEditDlg::kEdit)->Clear();
      PressOk(e);
    });
    Press(q, CQuickTextDlg::kBtnEdit);
    EXPECT_EQ(rows->GetItemText(2).ToStdString(), "I'm late. I will be there soon.");
    Press(q, CQuickTextDlg::kBtnUse);
  });
  CQuickTextDlg list(page, templates, [&](const platform::WString& t) { used = t; });
  list.DoModal();
  EXPECT_EQ(used, u"I'm late. I will be there soon.");
  EXPECT_EQ(templates.GetCount(kQuickTextFolder), 10);
}

TEST_F(SmsDialogsGui, ViewerButtonsOnAOneRowView) {
  SmsRecord urgent = Message(45000, SMS_STATUS_REC_UNREAD, "+4411", "line\nbreak\rspace");
  urgent.m_nPriority = 2;
  store->InsertRecord(SMS_FOLDER_INBOX, urgent);
  store->InsertRecord(SMS_FOLDER_OUTBOX, Message(45001, SMS_STATUS_STO_SENT, "", "sent"));
  Open();
  // The inbox: previous and next disabled, reply and close enabled.
  WhenModal<CSmsReadDlg>([&](CSmsReadDlg* v) {
    EXPECT_FALSE(EnabledOf(v, CSmsReadDlg::kBtnPrevious));
    EXPECT_FALSE(EnabledOf(v, CSmsReadDlg::kBtnNext));
    EXPECT_TRUE(EnabledOf(v, CSmsReadDlg::kBtnReplyFirst));
    EXPECT_TRUE(EnabledOf(v, CSmsReadDlg::kBtnCloseLast));
    EXPECT_EQ(LabelOf(v, CSmsReadDlg::kBtnReplyFirst), ToWx(LangString(385)).ToStdString());
    EXPECT_EQ(LabelOf(v, CSmsReadDlg::kCounter), "Inbox: (1/1)");
    EXPECT_EQ(EditOf(v, CSmsReadDlg::kText)->GetValue().ToStdString(), "<Urgent!> \nline\nbreak space");
    EXPECT_EQ(LabelOf(v, CSmsReadDlg::kCount), "(29)");
    EXPECT_EQ(LabelOf(v, CSmsReadDlg::kNumber), "+4411");
    EXPECT_EQ(LabelOf(v, CSmsReadDlg::kName), ToWx(LangString(148)).ToStdString());
    // Typing changes nothing.
    EditOf(v, CSmsReadDlg::kText)->AppendText("typed");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(EditOf(v, CSmsReadDlg::kText)->GetValue().ToStdString(), "<Urgent!> \nline\nbreak space");
    Press(v, CSmsReadDlg::kBtnCloseLast);
  });
  {
    CSmsReadDlg viewer(SMS_FOLDER_INBOX, 0, 0, page->Model(), page, page->DialogContext());
    viewer.DoModal();
  }
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).m_nStatus, SMS_STATUS_REC_READ);
  // The outbox: all four disabled; no number shows message 148 twice.
  WhenModal<CSmsReadDlg>([&](CSmsReadDlg* v) {
    for (int id : {CSmsReadDlg::kBtnPrevious, CSmsReadDlg::kBtnNext, CSmsReadDlg::kBtnReplyFirst,
                   CSmsReadDlg::kBtnCloseLast})
      EXPECT_FALSE(EnabledOf(v, id)) << id;
    EXPECT_EQ(LabelOf(v, CSmsReadDlg::kNumber), ToWx(LangString(148)).ToStdString());
    PressCancel(v);
  });
  page->Model().BuildViewIndex(SMS_FOLDER_OUTBOX, 0);
  CSmsReadDlg viewer(SMS_FOLDER_OUTBOX, 0, 0, page->Model(), page, page->DialogContext());
  viewer.DoModal();
}

TEST_F(SmsDialogsGui, NewMessagePopupCountsDownOrStoresRead) {
  Open();
  SmsRecord flash = Message(45000, SMS_STATUS_REC_UNREAD, "", "flash!");
  flash.m_nPriority = 3;
  flash.m_nFlash = 1;
  SmsRecord pending = flash;
  int stored = 0;
  NewSmsHost host;
  host.pendingSms = [&] { return pending; };
  host.clearPendingSms = [&] { pending = SmsRecord(); };
  host.storeAsRead = [&](const SmsRecord& r) {
    SmsRecord read = r;
    read.m_nStatus = SMS_STATUS_REC_READ;
    store->InsertRecord(SMS_FOLDER_INBOX, read);
    ++stored;
  };
  // Closes by itself after 30 seconds (on the faster clock) unstored.
  CNewSmsDlg* popup = CNewSmsDlg::ShowPopup(host);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(g_pNewSmsDlg, popup);
  EXPECT_EQ(EditOf(popup, CNewSmsDlg::kText)->GetValue().ToStdString(), "<Emergency!> \nflash!");
  EXPECT_EQ(LabelOf(popup, CNewSmsDlg::kName), ToWx(LangString(148)).ToStdString());
  EXPECT_EQ(LabelOf(popup, CNewSmsDlg::kNumber), ToWx(LangString(148)).ToStdString());
  EXPECT_TRUE(PumpUntil([&] { return g_pNewSmsDlg && g_pNewSmsDlg->SecondsLeft() < 30; }));
  EXPECT_TRUE(PumpUntil([&] { return g_pNewSmsDlg == nullptr; }, 30000));
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(pending.m_nFlash, 0);  // dropped
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 0);

  // The store button keeps it, read.
  pending = flash;
  popup = CNewSmsDlg::ShowPopup(host);
  ASSERT_NE(popup, nullptr);
  Press(popup, CNewSmsDlg::kBtnStore);
  EXPECT_EQ(g_pNewSmsDlg, nullptr);
  ASSERT_EQ(store->GetCount(SMS_FOLDER_INBOX), 1);
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).m_nStatus, SMS_STATUS_REC_READ);
  EXPECT_EQ(store->GetRecord(SMS_FOLDER_INBOX, 0).GetText(), u"flash!");
  // A click in the "View Message" window drops the pending message and
  // closes the pop-up (the program's environment routes it here).
  pending = flash;
  ASSERT_NE(CNewSmsDlg::ShowPopup(host), nullptr);
  UiEnv().OnViewMessageClick();
  EXPECT_EQ(g_pNewSmsDlg, nullptr);
  EXPECT_EQ(pending.m_nFlash, 0);
  EXPECT_EQ(stored, 1);
  PumpUntil([] { return false; }, 50);  // the destroyed windows go
}

TEST_F(SmsDialogsGui, SettingsSendTheirChainPerNetworkTypeAndSaveTheIni) {
  Open();
  platform::CopyToBuffer(g_szSmsCenter, std::size(g_szSmsCenter), u"+100");
  Messages_nValPeriod = 2;
  ASSERT_EQ(SaveSettings(), 0);  // dialogs read the settings again as they open
  sim.ClearCommands();
  // WCDMA: the centre and the indication; the validity is the row, not sent.
  WhenModal<CSmsSettingDlg>([&](CSmsSettingDlg* s) {
    EXPECT_TRUE(s->FindWindow(CSmsSettingDlg::kCenter)->IsShown());
    EXPECT_FALSE(s->FindWindow(CSmsSettingDlg::kPriority)->IsShown());
    auto* validity = dynamic_cast<wxComboBox*>(s->FindWindow(CSmsSettingDlg::kValidity));
    EXPECT_EQ(validity->GetSelection(), 2);
    EXPECT_EQ(dynamic_cast<wxComboBox*>(s->FindWindow(CSmsSettingDlg::kStorage))->GetSelection(), 2);
    EXPECT_EQ(EditOf(s, CSmsSettingDlg::kCenter)->GetValue().ToStdString(), "+100");
    ChooseRow(validity, 4);
    ChooseRow(dynamic_cast<wxComboBox*>(s->FindWindow(CSmsSettingDlg::kReport)), 1);
    EditOf(s, CSmsSettingDlg::kCenter)->ChangeValue("+4479000002");
    Press(s, CSmsSettingDlg::kBtnOk);
  });
  page->RunSettingDialog(page);
  // The chain runs on after the dialog closed.
  ASSERT_TRUE(PumpUntil([&] {
    return !TheTestApp().messages.empty() && TheTestApp().messages.back() == LangString(23600);
  }));
  std::vector<std::string> sent;
  for (const std::string& c : sim.Commands())
    if (c.rfind("AT+CSCA=", 0) == 0 || c.rfind("AT+CNMI=", 0) == 0 || c.rfind("AT+HMSGP=", 0) == 0 ||
        c.rfind("AT+CSMP=", 0) == 0)
      sent.push_back(c);
  EXPECT_EQ(sent, (std::vector<std::string>{"AT+CSCA=\"+4479000002\"", "AT+CNMI=1,2"}));
  EXPECT_EQ(platform::FromBuffer(g_szSmsCenter, std::size(g_szSmsCenter)), u"+4479000002");
  Messages_nValPeriod = Messages_nDeliReport = Messages_nPreStor = 0;
  LoadSettings();
  EXPECT_EQ(Messages_nValPeriod, 4);
  EXPECT_EQ(Messages_nDeliReport, 1);
  EXPECT_EQ(Messages_nPreStor, 2);

  // CDMA2000: priority, report, validity and deferred delivery as codes;
  // the INI default 8 opens the deferred delivery on row 5.
  platform::CopyToBuffer(Setup_sz3GType, std::size(Setup_sz3GType), u"CDMA2000");
  Messages_nDefDelivery = 8;
  ASSERT_EQ(SaveSettings(), 0);
  sim.ClearCommands();
  WhenModal<CSmsSettingDlg>([&](CSmsSettingDlg* s) {
    EXPECT_FALSE(s->FindWindow(CSmsSettingDlg::kCenter)->IsShown());
    EXPECT_TRUE(s->FindWindow(CSmsSettingDlg::kPriority)->IsShown());
    auto* deferred = dynamic_cast<wxComboBox*>(s->FindWindow(CSmsSettingDlg::kDeferred));
    EXPECT_EQ(deferred->GetCount(), 7u);
    EXPECT_EQ(deferred->GetSelection(), 5);
    ChooseRow(dynamic_cast<wxComboBox*>(s->FindWindow(CSmsSettingDlg::kPriority)), 1);
    ChooseRow(dynamic_cast<wxComboBox*>(s->FindWindow(CSmsSettingDlg::kReport)), 1);
    ChooseRow(dynamic_cast<wxComboBox*>(s->FindWindow(CSmsSettingDlg::kValidity)), 5);
    ChooseRow(deferred, 6);
    // Turning the alert window off turns the tone off and disables it.
    auto* window = dynamic_cast<wxCheckBox*>(s->FindWindow(CSmsSettingDlg::kAlertWindow));
    window->SetValue(false);
    wxCommandEvent click(wxEVT_CHECKBOX, window->GetId());
    click.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(s->FindWindow(CSmsSettingDlg::kAlertTone))->GetValue());
    EXPECT_FALSE(EnabledOf(s, CSmsSettingDlg::kBtnBrowse));
    Press(s, CSmsSettingDlg::kBtnOk);
  });
  page->RunSettingDialog(page);
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::string& c : sim.Commands())
      if (c.rfind("AT+CSMP=", 0) == 0) return PumpUntil([] { return false; }, 100), true;
    return false;
  }));
  sent.clear();
  for (const std::string& c : sim.Commands())
    if (c.rfind("AT+HMSGP=", 0) == 0 || c.rfind("AT+CSMP=", 0) == 0) sent.push_back(c);
  EXPECT_EQ(sent, (std::vector<std::string>{"AT+HMSGP=2,,,2", "AT+CSMP=,1,167,1,246"}));
  Messages_nPriority = Messages_nDeliReport = Messages_nValPeriod = Messages_nDefDelivery = 0;
  Messages_nAlertTone = 1;
  LoadSettings();
  EXPECT_EQ(Messages_nPriority, 2);
  EXPECT_EQ(Messages_nDeliReport, 2);
  EXPECT_EQ(Messages_nValPeriod, 167);
  EXPECT_EQ(Messages_nDefDelivery, 246);
  EXPECT_EQ(Messages_nAlertWindow, 0);
  EXPECT_EQ(Messages_nAlertTone, 0);
}

// The copy dialog: the PC inbox on the left, the modem's memory on the
// right. A message copied to the modem shows in both panes; one moved from
// the modem leaves the right pane and shows in the left one.
TEST_F(SmsDialogsGui, CopyDialogCopiesAndMovesBetweenThePanes) {
  store->InsertRecord(SMS_FOLDER_INBOX, Message(45000, SMS_STATUS_REC_READ, "+4411", "older on the PC"));
  store->InsertRecord(SMS_FOLDER_INBOX, Message(45001, SMS_STATUS_REC_READ, "+4412", "newer on the PC"));
  sms.SetCapacity("ME", 10);
  modemsim::SimMessage onModem;
  onModem.number = "+4413";
  onModem.status = 1;
  onModem.text = u"on the modem";
  sms.Store("ME", onModem);
  Open();
  dlg->Logic().Pin().m_nPinState = 22;
  auto texts = [](wxListCtrl* pane) {
    std::vector<std::string> out;
    for (long i = 0; i < pane->GetItemCount(); ++i) out.push_back(pane->GetItemText(i, 2).ToStdString());
    std::sort(out.begin(), out.end());
    return out;
  };
  auto select = [](wxListCtrl* pane, const std::string& text) {
    for (long i = 0; i < pane->GetItemCount(); ++i)
      pane->SetItemState(i, pane->GetItemText(i, 2) == text ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  };
  bool ran = false;
  WhenModal<CSmsCopyDlg>([&](CSmsCopyDlg* d) {
    ran = true;
    wxListCtrl* left = d->Pane(0);
    wxListCtrl* right = d->Pane(1);
    // The page's lists were dropped: the dialog reads the modem's memory
    // behind its progress window, after the opening exchange.
    bool hmsgp = false;
    for (const std::string& c : sim.Commands()) hmsgp = hmsgp || c == "AT+HMSGP=,,0";
    EXPECT_TRUE(hmsgp);
    ASSERT_TRUE(PumpUntil([&] { return AreModemSmsListsLoaded() && !d->Busy() && right->GetItemCount() == 1; }));
    EXPECT_GE(d->ProgressWindowsOpened(), 1);
    EXPECT_EQ(texts(left), (std::vector<std::string>{"newer on the PC", "older on the PC"}));
    EXPECT_EQ(texts(right), std::vector<std::string>{"on the modem"});
    for (auto [id, name] : {std::pair{CSmsCopyDlg::kStorageLeft, 174}, std::pair{CSmsCopyDlg::kStorageRight, 176}})
      EXPECT_EQ(dynamic_cast<wxComboBox*>(d->FindWindow(id))->GetStringSelection(), ToWx(LangString(name)));

    // Nothing selected: message 151.
    TheTestApp().messages.clear();
    Press(d, CSmsCopyDlg::kBtnToRight);
    ASSERT_EQ(TheTestApp().messages.size(), 1u);
    EXPECT_EQ(TheTestApp().messages[0], LangString(151));

    // Copy to the modem: both panes show it, the modem stores it.
    select(left, "older on the PC");
    const int opened = d->ProgressWindowsOpened();
    Press(d, CSmsCopyDlg::kBtnToRight);
    ASSERT_TRUE(PumpUntil([&] { return !d->Busy(); }, 30000));
    EXPECT_GT(d->ProgressWindowsOpened(), opened);
    EXPECT_EQ(texts(left), (std::vector<std::string>{"newer on the PC", "older on the PC"}));
    EXPECT_EQ(texts(right), (std::vector<std::string>{"older on the PC", "on the modem"}));
    EXPECT_EQ(sms.Messages("ME").size(), 2u);

    // Move from the modem: it leaves the modem's pane and memory.
    dynamic_cast<wxRadioButton*>(d->FindWindow(CSmsCopyDlg::kRadioMove))->SetValue(true);
    select(right, "on the modem");
    Press(d, CSmsCopyDlg::kBtnToLeft);
    ASSERT_TRUE(PumpUntil([&] { return !d->Busy(); }, 30000));
    EXPECT_EQ(texts(left), (std::vector<std::string>{"newer on the PC", "older on the PC", "on the modem"}));
    EXPECT_EQ(texts(right), std::vector<std::string>{"older on the PC"});
    ASSERT_EQ(sms.Messages("ME").size(), 1u);
    EXPECT_EQ(sms.Messages("ME").begin()->second.text, u"older on the PC");
    PressCancel(d);
  });
  // The page's port may still be busy with the start's read: the command
  // opens the dialog once the port is free.
  for (int tries = 0; tries < 20 && !ran; ++tries) {
    PumpUntil([&] { return !page->Exchanges()->Busy() && port->GetState() == CModemPort::kReady; });
    SetModemSmsListsLoaded(false);
    PressButton(CSmsDlg::kBtnCopy);
    if (!ran) PumpUntil([] { return false; }, 200);
  }
  ASSERT_TRUE(ran);
  EXPECT_EQ(store->GetCount(SMS_FOLDER_INBOX), 3);
  // The page shows the moved message in its inbox.
  ClickItem(3421);
  EXPECT_EQ(list->GetItemCount(), 3);
}

// Export: nothing in the chosen folders answers message 193 and the dialog
// stays; all folders go to the chosen file, inbox first.
TEST_F(SmsDialogsGui, ExportWritesTheChosenFolders) {
  store->InsertRecord(SMS_FOLDER_ARCHIVE, Message(45000, SMS_STATUS_REC_READ, "+4411", "archived"));
  Open();
  const fs::path target = root / "messages";
  int asked = 0;
  CSmsExportDlg::SaveFileHook() = [&](const platform::WString&, const platform::WString& title) {
    ++asked;
    EXPECT_EQ(title, LangString(321));
    PbFileChoice c;
    c.chosen = true;
    c.path = target.string();
    c.filterIndex = 1;
    return c;
  };
  WhenModal<CSmsExportDlg>([&](CSmsExportDlg* d) {
    // "All" counts the inbox, outbox and drafts: only an archive is nothing.
    auto* all = dynamic_cast<wxRadioButton*>(d->FindWindow(CSmsExportDlg::kRadioFirst + 4));
    ASSERT_NE(all, nullptr);
    all->SetValue(true);
    TheTestApp().messages.clear();
    PressOk(d);
    ASSERT_EQ(TheTestApp().messages.size(), 1u);
    EXPECT_EQ(TheTestApp().messages[0], LangString(193));
    EXPECT_TRUE(d->IsModal());
    EXPECT_EQ(asked, 0);
    PressCancel(d);
  });
  PressButton(1078);
  store->InsertRecord(SMS_FOLDER_INBOX, Message(45001, SMS_STATUS_REC_UNREAD, "+4412", "hello, world"));
  WhenModal<CSmsExportDlg>([&](CSmsExportDlg* d) {
    dynamic_cast<wxRadioButton*>(d->FindWindow(CSmsExportDlg::kRadioFirst + 4))->SetValue(true);
    PressOk(d);
  });
  PressButton(1078);
  CSmsExportDlg::SaveFileHook() = nullptr;
  EXPECT_EQ(asked, 1);
  std::ifstream in(target.string() + ".csv", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t inbox = text.find("Unread,+4412,");
  const size_t archive = text.find("Read,+4411,");
  ASSERT_NE(inbox, std::string::npos) << text;
  ASSERT_NE(archive, std::string::npos) << text;
  EXPECT_LT(inbox, archive);
  EXPECT_NE(text.find("\"hello, world\"\r\n"), std::string::npos) << text;
}

// The save-number picker: the message's number and the numbers found in it;
// a cancelled save brings the picker back, a saved one closes it.
TEST_F(SmsDialogsGui, NumberPickerRowsAndItsSaveDialog) {
  store->InsertRecord(SMS_FOLDER_INBOX, Message(45000, SMS_STATUS_REC_READ, "12345;67890;55555", "numbers"));
  Open();
  ClickItem(3421);
  ASSERT_EQ(list->GetItemCount(), 1);
  ClickRow(0);
  std::vector<std::string> passed;
  CSelectGroupDlg::SaveNumberHook() = [&](CSelectGroupDlg& picker, const platform::WString& number) {
    passed.push_back(platform::WideToUtf8(number));
    EXPECT_FALSE(picker.IsShown());
    if (passed.size() == 1) picker.OnSaveNumberEnd(1);  // cancelled
  };
  bool closed = false;
  WhenModal<CSelectGroupDlg>([&](CSelectGroupDlg* d) {
    std::vector<std::string> rows;
    for (const platform::WString& r : d->Rows()) rows.push_back(platform::WideToUtf8(r));
    EXPECT_EQ(rows, (std::vector<std::string>{"12345;67890;55555", "12345", "67890", "55555"}));
    auto* numbers = dynamic_cast<wxListCtrl*>(d->FindWindow(CSelectGroupDlg::kList));
    TheTestApp().messages.clear();
    PressOk(d);
    ASSERT_EQ(TheTestApp().messages.size(), 1u);  // nothing picked: 151
    EXPECT_EQ(TheTestApp().messages[0], LangString(151));
    numbers->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PressOk(d);
    EXPECT_TRUE(d->IsShown());
    EXPECT_TRUE(d->IsModal());
    numbers->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PressOk(d);
    closed = !d->IsModal();
  });
  PressButton(CSmsDlg::kBtnSaveNumber);
  CSelectGroupDlg::SaveNumberHook() = nullptr;
  EXPECT_TRUE(closed);
  EXPECT_EQ(passed, (std::vector<std::string>{"67890", "12345;67890;55555"}));

  // The phonebook's save-number dialog, cancelled: the picker comes back.
  bool saveShown = false, back = false;
  WhenModal<CSelectGroupDlg>([&](CSelectGroupDlg* d) {
    auto* numbers = dynamic_cast<wxListCtrl*>(d->FindWindow(CSelectGroupDlg::kList));
    numbers->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    WhenModal<CPbSaveNumberDlg>([&](CPbSaveNumberDlg* save) {
      saveShown = true;
      EXPECT_EQ(platform::FromBuffer(save->m_szNumber, std::size(save->m_szNumber)), u"55555");
      EXPECT_FALSE(d->IsShown());
      PressCancel(save);
    });
    PressOk(d);
    back = d->IsShown() && d->IsModal();
    PressCancel(d);
  });
  ClickRow(0);  // the page refilled its list after the first save
  PressButton(CSmsDlg::kBtnSaveNumber);
  EXPECT_TRUE(saveShown);
  EXPECT_TRUE(back);
}

// The compose dialog's contact picker (the phonebook's): a row per contact;
// the numbers picked join the recipients (1173) or the text (1175).
TEST_F(SmsDialogsGui, ComposeContactPickerRows) {
  auto contact = [&](const char* name, const char* mobile) {
    PbContactRecord c;
    platform::CopyToBuffer(c.Name, std::size(c.Name), W(name));
    platform::CopyToBuffer(c.Mobile, std::size(c.Mobile), W(mobile));
    ASSERT_TRUE(pb->AddContact(c, nullptr));
  };
  contact("Ann", "+4421");
  contact("Bob", "+4423");
  contact("Cy", "+4425");
  Open();
  bool ran = false;
  WhenModal<CSmsEditDlg>([&](CSmsEditDlg* d) {
    ran = true;
    std::vector<std::pair<std::string, std::string>> shown;
    WhenModal<CPbSelectDlg>([&](CPbSelectDlg* p) {
      for (long i = 0; i < p->List()->GetItemCount(); ++i)
        shown.emplace_back(p->List()->GetItemText(i, 0).ToStdString(), p->List()->GetItemText(i, 1).ToStdString());
      p->List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      p->List()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      PressOk(p);
    });
    Press(d, CSmsEditDlg::kBtnPickNumber);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {"Ann", "+4421"}, {"Bob", "+4423"}, {"Cy", "+4425"}}));
    PumpUntil([] { return false; }, 50);  // the recipients' check
    // The recipients' guard ends a number with ";".
    EXPECT_EQ(EditOf(d, CSmsEditDlg::kRecipients)->GetValue().ToStdString(), "+4421;+4425;");
    WhenModal<CPbSelectDlg>([&](CPbSelectDlg* p) {
      p->List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      PressOk(p);
    });
    Press(d, CSmsEditDlg::kBtnPickText);
    EXPECT_EQ(EditOf(d, CSmsEditDlg::kText)->GetValue().ToStdString(), "+4423");
    PressCancel(d);
  });
  PressButton(CSmsDlg::kBtnNew);
  EXPECT_TRUE(ran);
}

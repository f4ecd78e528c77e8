// The phonebook page in the main window under Xvfb against the simulated
// modem's phonebook over a pseudo-terminal, in a scratch program folder: the
// start-up read fills the device-memory item, the tree counts the PC store
// and its groups, a group lists its members, header clicks sort both ways,
// the pop-up menu grays what needs a selection, device entries are written
// and refused, contacts with photos and device entries are deleted, calls
// and messages take the contact's numbers, and export and import go through
// the chosen path.

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/combobox.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/TabDialog.h"
#include "phonebook/PbData.h"
#include "phonebook/PbDeviceExchange.h"
#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbText.h"
#include "phonebook/windows/PbDialogs.h"
#include "phonebook/windows/PbEditDlg.h"
#include "phonebook/windows/PbGroupDlgs.h"
#include "phonebook/windows/PbImportDlgs.h"
#include "phonebook/windows/PbTransferDlg.h"
#include "phonebook/windows/PbPickDlgs.h"
#include "phonebook/windows/PbReadProgressDlg.h"
#include "phonebook/windows/PbWxUi.h"
#include "phonebook/windows/PhoneBookDlg.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/PhonebookSim.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"

namespace fs = std::filesystem;
using platform::W;
using platform::WString;
using Entry = modemsim::PhonebookSim::Entry;

namespace {

using dashgui::PumpUntil;

// Runs `answer` on the modal dialog of type T once it is up (looked for
// every 10 ms by a timer, so that the loops in between can end).
template <typename T>
void WhenModal(std::function<void(T*)> answer) {
  auto* timer = new wxTimer();
  timer->Bind(wxEVT_TIMER, [timer, answer](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<T*>(w); d && d->IsModal() && d->IsShown()) {
        timer->Stop();
        // The timer (and this handler) may go while the answer pumps events.
        const std::function<void(T*)> run = answer;
        wxTheApp->CallAfter([timer] { delete timer; });
        run(d);
        return;
      }
  });
  timer->Start(10);
}

wxTextCtrl* EditOf(wxWindow* d, int id) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(id)); }
std::string LabelOf(wxWindow* d, int id) { return d->FindWindow(id)->GetLabel().ToStdString(wxConvUTF8); }
void Press(wxWindow* d, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(d->FindWindow(id) ? d->FindWindow(id) : d);
  d->GetEventHandler()->ProcessEvent(e);
}
// Types `text` at the end of an edit, one character at a time, as keys would.
void Type(wxTextCtrl* edit, const std::string& text) {
  for (wxUniChar c : wxString::FromUTF8(text)) {
    edit->SetInsertionPointEnd();
    edit->WriteText(wxString(c));
  }
}
// Types `c` at `at` in an edit.
void TypeAt(wxTextCtrl* edit, long at, char c) {
  edit->SetInsertionPoint(at);
  edit->WriteText(wxString(c));
}
// A small real picture.
void WritePicture(const fs::path& path, const wxColour& colour = *wxBLUE) {
  EnsureImageHandlers();
  wxImage img(24, 24);
  img.SetRGB(wxRect(0, 0, 24, 24), colour.Red(), colour.Green(), colour.Blue());
  ASSERT_TRUE(img.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_JPEG));
}

void Click(wxWindow* w) {
  for (wxEventType t : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent e(t);
    e.SetPosition(wxPoint(5, 5));
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
}

// The device-memory item's caption without its count.
std::string Mem() { return platform::WideToUtf8(LangString(176)); }

PbContactRecord Contact(const std::string& name, const std::string& mobile, const std::string& group = "") {
  PbContactRecord r;
  pbtext::CopyField(r.Name, W(name));
  pbtext::CopyField(r.Mobile, W(mobile));
  pbtext::CopyField(r.Group, W(group));
  return r;
}

}  // namespace

class PbPageGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("pbpage-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    Main_nCall = 1;
    ASSERT_EQ(SaveSettings(), 0);
    g_bAppLocked = false;
    platform::SetClock(&fast);
    store = std::make_unique<CPbData>(root.string());
    ASSERT_TRUE(store->LoadContacts());
    ASSERT_TRUE(store->LoadGroups());
    phonebook.Attach(sim);
    phonebook.SetCapacity("ME", 10);
    ASSERT_TRUE(sim.Start());
  }
  void AddGroup(const std::string& name) {
    PbGroupRecord g;
    pbtext::CopyField(g.Name, W(name), 20);
    PbGroupRecord* stored = nullptr;
    ASSERT_TRUE(store->AddGroup(g, &stored));
  }
  PbContactRecord* Add(const PbContactRecord& r) {
    PbContactRecord* stored = nullptr;
    EXPECT_TRUE(store->AddContact(r, &stored));
    return stored;
  }
  void Open() {
    CDashboardDlg::Context ctx;
    ctx.pbData = store.get();
    ASSERT_NO_FATAL_FAILURE(dashgui::OpenDashboard(sim, port, ctx, dlg));
    ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
    page = dlg->m_pPhonebookPage;
    ASSERT_NE(page, nullptr);
    CTabDialog* tabs = dlg->TabDialog();
    Click(tabs->Button(CTabDialog::kBtnPhonebook));
    ASSERT_TRUE(PumpUntil([&] { return !tabs->Sliding() && page->IsShown(); }));
    tree = page->Tree();
    list = page->List();
    ASSERT_TRUE(tree && list);
  }
  void TearDown() override {
    wxTheApp->ProcessPendingEvents();  // the answered dialogs' timers go
    CPhoneBookDlg::DialogHooks() = {};
    CPbWxUi::FileChoiceHook() = nullptr;
    dashgui::CloseDashboard(sim, port, dlg);
    store.reset();
    pblists::FreeAll();
    dashgui::LeaveProgramFolder(root);
  }

  // Tree captions under the hidden root, in order (children after their parent).
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId at) {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId it = tree->GetFirstChild(at, cookie); it.IsOk(); it = tree->GetNextChild(at, cookie)) {
        out.push_back(tree->GetItemText(it).ToStdString(wxConvUTF8));
        walk(it);
      }
    };
    walk(tree->GetRootItem());
    return out;
  }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (long i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column).ToStdString(wxConvUTF8));
    return out;
  }
  void ClickHeader(int column) {
    wxListEvent e(wxEVT_LIST_COL_CLICK, list->GetId());
    e.m_col = column;
    e.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(e);
  }
  void SelectRows(std::initializer_list<long> rows) {
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  void PressButton(int id) {
    wxWindow* b = page->FindWindow(id);
    ASSERT_NE(b, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(e);
  }
  // A click on the tree item whose caption starts with `prefix`.
  void ClickItem(const std::string& prefix) {
    std::function<wxTreeItemId(wxTreeItemId)> find = [&](wxTreeItemId at) -> wxTreeItemId {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId it = tree->GetFirstChild(at, cookie); it.IsOk(); it = tree->GetNextChild(at, cookie)) {
        if (tree->GetItemText(it).ToStdString(wxConvUTF8).rfind(prefix, 0) == 0) return it;
        if (wxTreeItemId sub = find(it); sub.IsOk()) return sub;
      }
      return {};
    };
    wxTreeItemId it = find(tree->GetRootItem());
    ASSERT_TRUE(it.IsOk()) << prefix;
    tree->SelectItem(it);
    PumpUntil([] { return false; }, 150);
  }
  bool Said(const WString& text) {
    for (const WString& m : TheTestApp().messages)
      if (m == text) return true;
    return false;
  }

  platform::ScaledClock fast{20};
  fs::path root;
  modemsim::AtModem sim;
  modemsim::PhonebookSim phonebook;
  std::unique_ptr<CModemPort> port;
  std::unique_ptr<CPbData> store;
  CDashboardDlg* dlg = nullptr;
  CPhoneBookDlg* page = nullptr;
  wxTreeCtrl* tree = nullptr;
  wxListCtrl* list = nullptr;
};

TEST_F(PbPageGui, TreeCountsGroupsSortingMenuAndFind) {
  AddGroup("Work");
  AddGroup("Friends");
  const char* names[12] = {"Anna", "Bert", "Carl", "Dora", "Emil", "Anton", "Greta", "Hans", "Ines", "Jan", "Kai", "Lena"};
  for (int i = 0; i < 12; ++i)
    Add(Contact(names[i], i == 3 ? "" : std::to_string(100 + (i * 7) % 12), i < 3 ? "Friends" : i < 5 ? "Work" : ""));
  phonebook.Load("ME", 1, Entry{"111", 129, u"Alice"});
  phonebook.Load("ME", 4, Entry{"444", 129, u"Dave"});
  Open();

  // The start-up read filled the device memory.
  EXPECT_TRUE(g_bDeviceContactsRead);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"PC(12)", "Friends(3)", "Work(2)", Mem() + "(2)"}));

  // A group lists its members.
  ClickItem("Friends");
  EXPECT_EQ(page->m_nStorage, CPhoneBookDlg::kViewGroup);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Anna", "Bert", "Carl"}));

  // Column 1 twice: ascending, then descending; the empty number sorts first.
  ClickItem("PC");
  ASSERT_EQ(list->GetItemCount(), 12);
  EXPECT_EQ(list->GetColumnCount(), 7);
  ClickHeader(1);
  std::vector<std::string> up = Column(1);
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
  EXPECT_EQ(up.front(), "");
  ClickHeader(1);
  std::vector<std::string> down = Column(1);
  EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
  EXPECT_EQ(down.back(), "");

  // The menu: nothing selected grays delete, edit, call and send; import in PC only.
  SelectRows({});
  std::unique_ptr<wxMenu> menu(page->CreatePopupMenu());
  std::vector<int> ids;
  for (wxMenuItem* item : menu->GetMenuItems()) ids.push_back(item->IsSeparator() ? 0 : item->GetId());
  EXPECT_EQ(ids, (std::vector<int>{1035, 1136, 1021, 1087, 1008, 1020, 1092, 0, 1094, 1022}));
  for (int id : {1021, 1136, 1008, 1020}) EXPECT_FALSE(menu->IsEnabled(id)) << id;
  for (int id : {1035, 1087, 1092, 1094, 1022}) EXPECT_TRUE(menu->IsEnabled(id)) << id;
  SelectRows({0});
  menu.reset(page->CreatePopupMenu());
  for (int id : {1021, 1136, 1008, 1020}) EXPECT_TRUE(menu->IsEnabled(id)) << id;

  // Find: names beginning with "An" only.
  std::vector<int> found = page->OnFindItems(u"An", u"");
  ASSERT_EQ(found.size(), 2u);
  for (int i : found) EXPECT_EQ(list->GetItemText(i, 0).Left(2), "An");
  EXPECT_TRUE(page->OnFindItems(u"", u"").empty());
  EXPECT_TRUE(page->OnFindItems(u"nna", u"").empty());
  page->OnSelectItem(found[1]);
  EXPECT_EQ(page->SelectedItems(), (std::vector<long>{found[1]}));

  // The device memory: name and number only; import grayed.
  ClickItem(Mem());
  EXPECT_EQ(page->m_nStorage, CPhoneBookDlg::kViewDevice);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Alice", "Dave"}));
  EXPECT_EQ(list->GetColumnCount(), 2);
  SelectRows({});
  menu.reset(page->CreatePopupMenu());
  EXPECT_FALSE(menu->IsEnabled(1094));
}

TEST_F(PbPageGui, DeviceEntriesWrittenRefusedAndDeleted) {
  phonebook.Load("ME", 1, Entry{"111", 129, u"Alice"});
  phonebook.Load("ME", 2, Entry{"222", 129, u"Bob"});
  phonebook.Load("ME", 3, Entry{"333", 129, u"Cleo"});
  Open();
  ClickItem(Mem());
  ASSERT_EQ(list->GetItemCount(), 3);

  // A new entry reaches the modem in the first free slot, and the list.
  page->OnAddContact(Contact("Dirk", "+49444"));
  EXPECT_EQ(phonebook.Entries("ME").at(4), (Entry{"+49444", 129, u"Dirk"}));
  EXPECT_EQ(Column(0).back(), "Dirk");
  EXPECT_EQ(Captions().back(), Mem() + "(4)");

  // A refused write changes nothing.
  phonebook.RefuseNth("AT+CPBW", 1, 20);
  TheTestApp().messages.clear();
  page->OnAddContact(Contact("Eve", "555"));
  EXPECT_EQ(phonebook.Entries("ME").count(5), 0u);
  EXPECT_EQ(list->GetItemCount(), 4);
  EXPECT_TRUE(Said(u"WriteToUSB Modem faild!"));
  EXPECT_TRUE(g_pDeviceContacts[4].IsEmpty());
  EXPECT_EQ(Captions().back(), Mem() + "(4)");

  // Deleting two entries asks, runs, and leaves the third.
  TheTestApp().answer = [](long) { return wxYES; };
  SelectRows({0, 2});
  sim.ClearCommands();
  PressButton(CPhoneBookDlg::kBtnDelete);
  EXPECT_EQ(phonebook.Entries("ME").size(), 2u);
  EXPECT_EQ(phonebook.Entries("ME").count(1), 0u);
  EXPECT_EQ(phonebook.Entries("ME").count(3), 0u);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Bob", "Dirk"}));
  EXPECT_EQ(Captions().back(), Mem() + "(2)");

  // A delete run the modem stops: the list shows what the modem still holds.
  phonebook.RefuseNth("AT+CPBW", 2, 21);
  SelectRows({0, 1});
  TheTestApp().messages.clear();
  PressButton(CPhoneBookDlg::kBtnDelete);
  EXPECT_TRUE(Said(LangString(211)));
  EXPECT_EQ(phonebook.Entries("ME").size(), 1u);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Dirk"}));
}

TEST_F(PbPageGui, PcContactsWithPhotosDeletedCallsAndMessages) {
  const fs::path pic = root / "pic";
  fs::create_directories(pic);
  std::ofstream(pic / "01012026101010.jpg") << "own";
  std::ofstream(pic / "default.jpg") << "spare";
  std::ofstream(root / "mine.jpg") << "user's";
  PbContactRecord a = Contact("Ada", "100");
  pbtext::CopyField(a.Photo, W((pic / "01012026101010.jpg").string()));
  PbContactRecord b = Contact("Ben", "");
  pbtext::CopyField(b.Home, u"200");
  pbtext::CopyField(b.Photo, W((root / "mine.jpg").string()));  // outside the folder
  PbContactRecord c = Contact("Cid", "300");
  pbtext::CopyField(c.Photo, W((pic / "default.jpg").string()));
  PbContactRecord d = Contact("Dee", "");
  Add(a);
  Add(b);
  Add(c);
  Add(d);
  Open();
  ClickItem("PC");
  ASSERT_EQ(Column(0), (std::vector<std::string>{"Ada", "Ben", "Cid", "Dee"}));

  // Call: a home number alone is dialled without a choice.
  std::vector<std::pair<WString, int>> dialled;
  CPhoneBookDlg::DialogHooks().dial = [&](CPhoneBookDlg&, const WString& n, int mode) { dialled.push_back({n, mode}); };
  SelectRows({1});
  PressButton(CPhoneBookDlg::kBtnCall);
  page->OnCommandId(CPhoneBookDlg::kCmdCall2);
  EXPECT_EQ(dialled, (std::vector<std::pair<WString, int>>{{u"200", 0}, {u"200", 2}}));
  SelectRows({});
  TheTestApp().messages.clear();
  PressButton(CPhoneBookDlg::kBtnCall);
  EXPECT_TRUE(Said(LangString(266)));

  // Send: numbers ';'-joined; a contact without one stops it with 199.
  std::vector<WString> composed;
  CPhoneBookDlg::DialogHooks().compose = [&](CPhoneBookDlg&, const WString& to) { composed.push_back(to); };
  SelectRows({0, 1, 2});
  PressButton(CPhoneBookDlg::kBtnSend);
  SelectRows({0, 3, 2});
  TheTestApp().messages.clear();
  PressButton(CPhoneBookDlg::kBtnSend);
  EXPECT_TRUE(Said(LangString(199)));
  EXPECT_EQ(composed, (std::vector<WString>{u"100;200;300"}));

  // Delete: No keeps everything; Yes deletes the contacts and only their own copies.
  SelectRows({0, 1, 2});
  TheTestApp().answer = [](long) { return wxNO; };
  PressButton(CPhoneBookDlg::kBtnDelete);
  EXPECT_EQ(list->GetItemCount(), 4);
  TheTestApp().answer = [](long) { return wxYES; };
  PressButton(CPhoneBookDlg::kBtnDelete);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Dee"}));
  EXPECT_EQ(Captions().front(), "PC(1)");
  EXPECT_FALSE(fs::exists(pic / "01012026101010.jpg"));
  EXPECT_TRUE(fs::exists(root / "mine.jpg"));
  EXPECT_TRUE(fs::exists(pic / "default.jpg"));
  CPbData reread(root.string());
  ASSERT_TRUE(reread.LoadContacts());
  int left = 0;
  for (const PbContactRecord& r : reread.m_Contacts) left += r.IsEmpty() ? 0 : 1;
  EXPECT_EQ(left, 1);

  // Delete all: the store empties, the photo folder keeps its default picture.
  std::ofstream(pic / "stray.jpg") << "x";
  PressButton(CPhoneBookDlg::kBtnDeleteAll);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(Captions().front(), "PC(0)");
  EXPECT_FALSE(fs::exists(pic / "stray.jpg"));
  EXPECT_TRUE(fs::exists(pic / "default.jpg"));
}

TEST_F(PbPageGui, ExportAndImportThroughAChosenPath) {
  Add(Contact("Ada", "100", "Work"));
  Add(Contact("Ben", "200"));
  Open();
  ClickItem("PC");
  const std::string csv = (root / "out.csv").string();
  CPbWxUi::FileChoiceHook() = [&](bool save, const WString&) {
    PbFileChoice c;
    c.chosen = true;
    c.path = save ? csv : (root / "in.csv").string();
    c.filterIndex = 1;
    return c;
  };
  SelectRows({});
  PressButton(CPhoneBookDlg::kBtnExport);
  std::ifstream in(csv);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Ada,100,,Work"), std::string::npos) << text;
  EXPECT_NE(text.find("Ben,200"), std::string::npos) << text;

  std::ofstream(root / "in.csv") << "Name,Mobile\nCleo,300\nDan,400\n";
  CPhoneBookDlg::DialogHooks().importSource = [](CPhoneBookDlg&) { return 1; };
  PressButton(CPhoneBookDlg::kBtnImport);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Ada", "Ben", "Cleo", "Dan"}));
  EXPECT_EQ(Captions().front(), "PC(4)");
}

TEST_F(PbPageGui, EditDialogTypedChecksAndPhotos) {
  WritePicture(root / "default.jpg");
  fs::create_directories(root / "pic");
  fs::copy_file(root / "default.jpg", root / "pic/default.jpg");
  Add(Contact("Ann", "+491711234567"));
  Open();
  ClickItem("PC");

  // A new contact typed in: each check's message, then it lands in list and file.
  std::vector<WString> said;
  TheTestApp().answer = [](long style) { return (style & wxCANCEL) ? wxCANCEL : wxOK; };
  bool ran = false;
  WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
    wxTextCtrl* name = EditOf(d, CPbEditDlg::kName);
    wxTextCtrl* mobile = EditOf(d, CPbEditDlg::kMobile);
    wxTextCtrl* email = EditOf(d, CPbEditDlg::kEmail);
    EXPECT_TRUE(d->PictureShown());  // the default picture
    auto okSays = [&](int id) {
      TheTestApp().messages.clear();
      Press(d, 1);
      EXPECT_TRUE(d->IsModal());
      EXPECT_TRUE(Said(LangString(id))) << id;
    };
    Type(name, "Zo\xc3\xab Abcdefghijklm");  // 17 characters, one above U+0080
    okSays(281);
    name->ChangeValue("");
    Type(name, "Ann");
    Type(mobile, "+");
    okSays(282);
    Type(mobile, "01711234567");
    okSays(25442);  // same name: Cancel keeps the dialog
    TheTestApp().answer = [](long) { return wxOK; };
    okSays(25443);  // same last ten digits
    mobile->ChangeValue("");
    Type(mobile, "+4930");
    TypeAt(mobile, 2, '+');  // a '+' after the first character is put back
    EXPECT_EQ(mobile->GetValue(), "+4930");
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(mobile->GetInsertionPoint(), 2);
    mobile->ChangeValue("49+30");  // pasted past the check
    okSays(309);
    mobile->ChangeValue("+4930");
    name->ChangeValue("Zoe");
    Type(email, "zoe.mail.org");
    okSays(381);
    email->ChangeValue("zoe@mail");
    okSays(383);
    email->ChangeValue("zoe@mail.org");
    TheTestApp().messages.clear();
    Press(d, 1);
    EXPECT_FALSE(d->IsModal());
    ran = true;
  });
  PressButton(CPhoneBookDlg::kBtnNew);
  ASSERT_TRUE(ran);
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Ann", "Zoe"}));
  EXPECT_EQ(Captions().front(), "PC(2)");
  CPbData reread(root.string());
  ASSERT_TRUE(reread.LoadContacts());
  const PbContactRecord& zoe = reread.m_Contacts[1];
  EXPECT_EQ(pbtext::Field(zoe.Mobile), u"+4930");
  EXPECT_EQ(pbtext::Field(zoe.Email), u"zoe@mail.org");
  // Its own copy of the default picture.
  const fs::path own = platform::WideToUtf8(pbtext::Field(zoe.Photo));
  EXPECT_EQ(own.parent_path(), root / "pic");
  EXPECT_TRUE(fs::exists(own));

  // Edit without a change: Cancel's result, no file touched.
  const auto stamp = fs::last_write_time(root / "Pbdata.dat");
  SelectRows({1});
  WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
    Press(d, 1);
    EXPECT_FALSE(d->IsModal());
  });
  PressButton(CPhoneBookDlg::kBtnEdit);
  EXPECT_EQ(fs::last_write_time(root / "Pbdata.dat"), stamp);

  // A chosen file that is no picture: 208 and the dialog stays with its
  // photo; then a real one, and two choices in one run: the user's files stay,
  // the contact's old copy goes.
  std::ofstream(root / "notes.jpg") << "no picture";
  WritePicture(root / "first.jpg", *wxRED);
  WritePicture(root / "second.jpg", *wxGREEN);
  std::vector<std::string> choices = {(root / "notes.jpg").string(), (root / "first.jpg").string(),
                                      (root / "second.jpg").string()};
  CPbWxUi::FileChoiceHook() = [&](bool, const WString&) {
    PbFileChoice c;
    c.chosen = true;
    c.path = choices.front();
    choices.erase(choices.begin());
    return c;
  };
  SelectRows({1});
  WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
    const WString before = d->m_strPhoto;
    TheTestApp().messages.clear();
    Press(d, CPbEditDlg::kBtnPhoto);
    EXPECT_TRUE(Said(LangString(208)));
    EXPECT_EQ(d->m_strPhoto, before);
    EXPECT_FALSE(d->m_bPhotoChanged);
    Press(d, CPbEditDlg::kBtnPhoto);
    Press(d, CPbEditDlg::kBtnPhoto);
    EXPECT_TRUE(d->m_bPhotoChanged);
    Press(d, 1);
    EXPECT_FALSE(d->IsModal());
  });
  PressButton(CPhoneBookDlg::kBtnEdit);
  ASSERT_TRUE(reread.LoadContacts());
  const fs::path copy = platform::WideToUtf8(pbtext::Field(reread.m_Contacts[1].Photo));
  EXPECT_EQ(copy.parent_path(), root / "pic");
  EXPECT_NE(copy, own);
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::exists(root / "first.jpg"));
  EXPECT_TRUE(fs::exists(root / "second.jpg"));
  EXPECT_TRUE(fs::exists(root / "default.jpg"));

  // A broken default picture is restored from its spare; without a spare: 208.
  std::ofstream(root / "default.jpg") << "broken";
  WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
    EXPECT_TRUE(d->PictureShown());
    d->EndModal(2);
  });
  PressButton(CPhoneBookDlg::kBtnNew);
  EXPECT_TRUE(IsPictureFile((root / "default.jpg").string()));
  fs::remove(root / "pic/default.jpg");
  std::ofstream(root / "default.jpg") << "broken";
  TheTestApp().messages.clear();
  WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
    EXPECT_FALSE(d->PictureShown());
    d->EndModal(2);
  });
  PressButton(CPhoneBookDlg::kBtnNew);
  EXPECT_TRUE(Said(LangString(208)));
}

TEST_F(PbPageGui, FindCounterNumberChoiceAndSaveNumber) {
  for (const char* n : {"Abe", "Bo", "Al", "Cy", "Amy"}) Add(Contact(n, n[0] == 'C' ? "" : "1"));
  PbContactRecord two = Contact("Duo", "0171");
  pbtext::CopyField(two.Office, u"030");
  Add(two);
  Open();
  ClickItem("PC");

  // Find "A": 1 / 3, next twice 3 / 3, a third next changes nothing.
  WhenModal<CPbProgressDlg>([&](CPbProgressDlg* f) {
    EXPECT_EQ(LabelOf(f, CPbProgressDlg::kCounter), "0 / 0");
    EXPECT_FALSE(f->FindWindow(CPbProgressDlg::kBtnNext)->IsEnabled());
    Type(EditOf(f, CPbProgressDlg::kName), "A");
    Press(f, CPbProgressDlg::kBtnFind);
    EXPECT_EQ(LabelOf(f, CPbProgressDlg::kCounter), "1 / 3");
    EXPECT_EQ(page->SelectedItems(), (std::vector<long>{0}));
    Press(f, CPbProgressDlg::kBtnNext);
    Press(f, CPbProgressDlg::kBtnNext);
    EXPECT_EQ(LabelOf(f, CPbProgressDlg::kCounter), "3 / 3");
    Press(f, CPbProgressDlg::kBtnNext);
    EXPECT_EQ(LabelOf(f, CPbProgressDlg::kCounter), "3 / 3");
    EXPECT_EQ(page->SelectedItems(), (std::vector<long>{4}));
    Press(f, CPbProgressDlg::kBtnPrevious);
    EXPECT_EQ(LabelOf(f, CPbProgressDlg::kCounter), "2 / 3");
    EditOf(f, CPbProgressDlg::kName)->ChangeValue("Zed");
    Press(f, CPbProgressDlg::kBtnFind);
    EXPECT_EQ(LabelOf(f, CPbProgressDlg::kCounter), "0 / 0");
    f->EndModal(2);
  });
  PressButton(CPhoneBookDlg::kBtnFind);

  // Call a contact with two numbers: the chooser lists mobile first; office chosen.
  std::vector<std::pair<WString, int>> dialled;
  CPhoneBookDlg::DialogHooks().dial = [&](CPhoneBookDlg&, const WString& n, int mode) { dialled.push_back({n, mode}); };
  WhenModal<CPbNumberDlg>([&](CPbNumberDlg* n) {
    auto* combo = dynamic_cast<wxComboBox*>(n->FindWindow(CPbNumberDlg::kCombo));
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetString(0), ToWx(LangString(113)));
    EXPECT_EQ(LabelOf(n, CPbNumberDlg::kChosen), "0171");
    combo->SetSelection(1);
    wxCommandEvent e(wxEVT_COMBOBOX, CPbNumberDlg::kCombo);
    e.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(LabelOf(n, CPbNumberDlg::kChosen), "030");
    Press(n, 1);
  });
  SelectRows({5});
  PressButton(CPhoneBookDlg::kBtnCall);
  EXPECT_EQ(dialled, (std::vector<std::pair<WString, int>>{{u"030", 0}}));

  // Save a number as home: cancel the edit dialog, the save-number dialog
  // comes back with home still chosen; then save it.
  int step = 0;
  std::function<void(CPbSaveNumberDlg*)> onSave = [&](CPbSaveNumberDlg* s) {
    auto* home = dynamic_cast<wxRadioButton*>(s->FindWindow(CPbSaveNumberDlg::kHome));
    if (step == 0) {
      home->SetValue(true);
      wxCommandEvent e(wxEVT_RADIOBUTTON, CPbSaveNumberDlg::kHome);
      e.SetEventObject(home);
      home->GetEventHandler()->ProcessEvent(e);
      WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
        EXPECT_EQ(EditOf(d, CPbEditDlg::kHome)->GetValue(), "0309876");
        Press(d, 2);
        WhenModal<CPbSaveNumberDlg>(onSave);
      });
    } else {
      EXPECT_TRUE(home->GetValue());
      EXPECT_EQ(s->m_nNumberField, 2);
      WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
        Type(EditOf(d, CPbEditDlg::kName), "Caller");
        Press(d, 1);
      });
    }
    ++step;
    Press(s, 1);
  };
  WhenModal<CPbSaveNumberDlg>(onSave);
  RunPbSaveNumberDialog(dlg, u"0309876");
  EXPECT_EQ(step, 2);
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(Column(0).back(), "Caller");
  EXPECT_EQ(Column(3).back(), "0309876");
}

TEST_F(PbPageGui, ContactPickerModes) {
  for (int i = 0; i < 41; ++i) Add(Contact("P" + std::to_string(i), std::to_string(1000 + i)));
  phonebook.Load("ME", 2, Entry{"222", 129, u"Dev"});
  Open();
  std::vector<std::pair<WString, int>> picked;
  CPbSelectDlg picker(dlg, 0, store.get(), [&](const WString& n, int mode) { picked.push_back({n, mode}); });
  WhenModal<CPbSelectDlg>([&](CPbSelectDlg* s) {
    wxListCtrl* l = s->List();
    ASSERT_EQ(l->GetItemCount(), 42);
    EXPECT_EQ(l->GetItemText(41, 0), "Dev");  // after every PC contact
    EXPECT_EQ(l->GetItemText(41, 1), "222");
    EXPECT_EQ(l->GetItemText(41, 2), "");
    for (long i = 0; i < 41; ++i) l->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    TheTestApp().messages.clear();
    Press(s, 1);
    EXPECT_TRUE(Said(LangString(267)));
    EXPECT_TRUE(picked.empty());
    l->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    Press(s, 1);
  });
  EXPECT_EQ(picker.DoModal(), 1);
  ASSERT_EQ(picked.size(), 40u);
  EXPECT_EQ(picked.front(), (std::pair<WString, int>{u"1001", 0}));
}

TEST_F(PbPageGui, TransferBothWaysAndARingingCallClosesIt) {
  PbContactRecord two = Contact("Twin", "0171");
  pbtext::CopyField(two.Office, u"030");
  Add(two);
  Add(Contact("Solo", "0172"));
  Add(Contact("Third", "0173"));
  phonebook.Load("ME", 1, Entry{"111", 129, u"Alpha"});
  phonebook.Load("ME", 2, Entry{"222", 129, u"Beta"});
  Open();
  ClickItem("PC");

  // A two-number contact to the device memory: two entries, the storage
  // selected before the first write and "AT" before the second.
  WhenModal<CPbTransferDlg>([&](CPbTransferDlg* t) {
    wxListCtrl* left = t->ListOf(0);
    ASSERT_EQ(left->GetItemCount(), 3);
    EXPECT_EQ(t->ListOf(1)->GetItemCount(), 2);
    EXPECT_FALSE(t->FindWindow(1086)->IsEnabled());
    left->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    t->OnListClick(0);
    EXPECT_TRUE(t->FindWindow(1086)->IsEnabled());
    EXPECT_TRUE(t->FindWindow(CPbTransferDlg::kRightMark)->IsShown());
    sim.ClearCommands();
    Press(t, 1086);
    std::vector<std::string> sent;
    for (const std::string& c : sim.Commands())
      if (c.rfind("AT+CPBW", 0) == 0 || c == "AT" || c.rfind("AT+CPBS=", 0) == 0) sent.push_back(c);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "AT+CPBS=\"ME\"");
    EXPECT_EQ(sent[1].rfind("AT+CPBW=3,\"0171\"", 0), 0u) << sent[1];
    EXPECT_EQ(sent[2], "AT");
    EXPECT_EQ(sent[3].rfind("AT+CPBW=4,\"030\"", 0), 0u) << sent[3];
    EXPECT_EQ(t->ListOf(1)->GetItemCount(), 4);
    EXPECT_TRUE(t->IsEnabled());

    // Back to the PC: the chooser asked once, its check box kept for the batch.
    int asked = 0;
    std::function<void(CPbTransferOptDlg*)> choose = [&](CPbTransferOptDlg* o) {
      ++asked;
      auto* home = dynamic_cast<wxRadioButton*>(o->FindWindow(CPbTransferOptDlg::kHome));
      home->SetValue(true);
      dynamic_cast<wxCheckBox*>(o->FindWindow(CPbTransferOptDlg::kApplyAll))->SetValue(true);
      Press(o, 1);
    };
    WhenModal<CPbTransferOptDlg>(choose);
    wxListCtrl* right = t->ListOf(1);
    right->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    right->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    t->OnListClick(1);
    EXPECT_TRUE(t->FindWindow(1121)->IsShown());
    Press(t, 1121);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(t->ListOf(0)->GetItemCount(), 5);
    EXPECT_EQ(t->ListOf(0)->GetItemText(3, 3), "111");  // the home column
    EXPECT_EQ(t->ListOf(0)->GetItemText(4, 3), "222");
    t->Close();
  });
  PressButton(CPhoneBookDlg::kBtnTransfer);
  EXPECT_EQ(phonebook.Entries("ME").at(3), (Entry{"0171", 129, u"Twin"}));
  EXPECT_EQ(phonebook.Entries("ME").at(4), (Entry{"030", 129, u"Twin"}));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(Captions().front(), "PC(5)");
  EXPECT_EQ(Captions().back(), Mem() + "(4)");

  // A call ringing during a batch: the batch stops after the current
  // contact and the dialog closes.
  bool closed = false;
  WhenModal<CPbTransferDlg>([&](CPbTransferDlg* t) {
    wxListCtrl* left = t->ListOf(0);
    left->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    left->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    t->OnListClick(0);
    // The first write's answer comes late; the call rings meanwhile.
    sim.SetFault("AT+CPBW", modemsim::Fault::Delay, 1, 300);
    wxTheApp->CallAfter([this] { dlg->Logic().m_bIncomingCall = 1; });
    Press(t, 1086);
    EXPECT_TRUE(PumpUntil([&] { return !t->IsModal(); }, 5000));
    closed = !t->IsModal();
  });
  PressButton(CPhoneBookDlg::kBtnTransfer);
  dlg->Logic().m_bIncomingCall = 0;
  EXPECT_TRUE(closed);
  std::map<int, Entry> me = phonebook.Entries("ME");
  EXPECT_EQ(me.at(5), (Entry{"0172", 129, u"Solo"}));
  EXPECT_EQ(me.count(6), 0u);
}

TEST_F(PbPageGui, GroupsDialogsEdgeCases) {
  AddGroup("Club");
  AddGroup("Work");
  Add(Contact("Ann", "1", "Work"));
  Add(Contact("Bob", "2", "work"));
  Add(Contact("Cy", "3", ""));
  Add(Contact("Di", "4", "Club"));
  Open();
  ClickItem("PC");
  TheTestApp().answer = [](long) { return wxYES; };

  WhenModal<CPbGroupDlg>([&](CPbGroupDlg* g) {
    auto* list = dynamic_cast<wxListBox*>(g->FindWindow(CPbGroupDlg::kList));
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "Work");  // reverse slot order
    TheTestApp().messages.clear();
    Press(g, CPbGroupDlg::kBtnEdit);  // nothing selected
    EXPECT_TRUE(Said(LangString(151)));

    // Rename Work to Office: exact matches only; save untouched changes nothing.
    list->SetSelection(0);
    WhenModal<CPbGroupEditDlg>([&](CPbGroupEditDlg* e) {
      EXPECT_EQ(e->GetTitle(), "Edit Group");
      auto* members = dynamic_cast<wxListBox*>(e->FindWindow(CPbGroupEditDlg::kMembers));
      EXPECT_EQ(members->GetCount(), 1u);
      wxTextCtrl* name = EditOf(e, CPbGroupEditDlg::kName);
      name->SelectAll();
      name->WriteText("Office");
      Press(e, CPbGroupEditDlg::kBtnSave);
    });
    Press(g, CPbGroupDlg::kBtnEdit);
    EXPECT_EQ(list->GetString(0), "Office");

    // A new group of 20 characters; its members: Cy joins, the box refuses a 21st.
    WhenModal<CPbGroupEditDlg>([&](CPbGroupEditDlg* e) {
      wxTextCtrl* name = EditOf(e, CPbGroupEditDlg::kName);
      Type(name, "");
      TheTestApp().messages.clear();
      Press(e, CPbGroupEditDlg::kBtnSave);
      EXPECT_TRUE(Said(LangString(3415)));
      Type(name, "Club");
      Press(e, CPbGroupEditDlg::kBtnSave);
      EXPECT_TRUE(Said(LangString(3416)));
      name->ChangeValue("");
      Type(name, "ABCDEFGHIJKLMNOPQRST");
      WhenModal<CPbGroupMemberDlg>([&](CPbGroupMemberDlg* m) {
        // Only contacts without a group; Bob belongs to "work".
        ASSERT_EQ(m->Others()->GetItemCount(), 1);
        EXPECT_EQ(m->Others()->GetItemText(0), "Cy");
        EXPECT_EQ(m->Members()->GetItemCount(), 0);
        m->Others()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Press(m, CPbGroupMemberDlg::kBtnAdd);
        EXPECT_EQ(m->Members()->GetItemCount(), 1);
        Press(m, CPbGroupMemberDlg::kBtnSave);
      });
      Press(e, CPbGroupEditDlg::kBtnMembers);  // creates the group first
      EXPECT_EQ(dynamic_cast<wxListBox*>(e->FindWindow(CPbGroupEditDlg::kMembers))->GetCount(), 1u);
      Press(e, CPbGroupEditDlg::kBtnSave);  // no second group
      EXPECT_FALSE(e->IsModal());
    });
    Press(g, CPbGroupDlg::kBtnNew);
    EXPECT_EQ(list->GetCount(), 3u);

    // Delete Club: its member loses the group.
    list->SetStringSelection("Club");
    Press(g, CPbGroupDlg::kBtnDelete);
    EXPECT_EQ(list->GetCount(), 2u);
    Press(g, 2);
  });
  PressButton(CPhoneBookDlg::kBtnGroups);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"PC(4)", "ABCDEFGHIJKLMNOPQRST(1)", "Office(1)", Mem() + "(0)"}));
  CPbData reread(root.string());
  ASSERT_TRUE(reread.LoadContacts());
  EXPECT_EQ(pbtext::Field(reread.m_Contacts[0].Group), u"Office");
  EXPECT_EQ(pbtext::Field(reread.m_Contacts[1].Group), u"work");
  EXPECT_EQ(pbtext::Field(reread.m_Contacts[2].Group), u"ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(pbtext::Field(reread.m_Contacts[3].Group), u"");
}

TEST_F(PbPageGui, ImportSourceOutlookDisabledAndNoSource) {
  Open();
  ClickItem("PC");
  WhenModal<CPbImportDlg>([&](CPbImportDlg* d) {
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(d->FindWindow(CPbImportDlg::kFile))->GetValue());
    EXPECT_FALSE(d->FindWindow(CPbImportDlg::kOutlook)->IsEnabled());
    EXPECT_TRUE(d->FindWindow(CPbImportDlg::kNote)->IsShown());
    Press(d, 2);
  });
  PressButton(CPhoneBookDlg::kBtnImport);
  // Without a contact source the import says so and opens nothing.
  TheTestApp().messages.clear();
  COutlookImportDlg outlook(nullptr, *store, nullptr);
  EXPECT_EQ(outlook.Run(), 2);
  EXPECT_TRUE(Said(LangString(419)));
}

// Pictures of the page and its windows, saved in $DASH_SCREENSHOTS when set.
TEST_F(PbPageGui, Screenshots) {
  WritePicture(root / "default.jpg");
  WritePicture(root / "face.jpg", wxColour(200, 140, 90));
  AddGroup("Family");
  AddGroup("Work");
  PbContactRecord a = Contact("Anna Berg", "+4917012345", "Family");
  pbtext::CopyField(a.Email, u"anna@berg.example");
  pbtext::CopyField(a.Photo, W((root / "face.jpg").string()));
  Add(a);
  Add(Contact("Ben Ode", "+4930555", "Work"));
  Add(Contact("Carla Diaz", "0172999", "Family"));
  phonebook.Load("ME", 1, Entry{"+8613800138000", 129, u"\u5f20\u4f1f"});
  phonebook.Load("ME", 2, Entry{"5550004", 129, u"Ann Lee"});
  phonebook.Load("ME", 3, Entry{"5550005", 129, u"Bo Lind"});
  Open();
  const char* dir = getenv("DASH_SCREENSHOTS");
  auto shot = [&](wxWindow* w, const std::string& name) {
    PumpUntil([] { return false; }, 300);
    if (w) w->Update();
    if (dir) {
      EXPECT_TRUE(CDashboardDlg::SaveWindowPicture(w, std::string(dir) + "/" + name + ".png")) << name;
    }
  };
  ClickItem("PC");
  shot(dlg, "phonebook-pc");
  ClickItem(Mem());
  shot(dlg, "phonebook-device");
  ClickItem("PC");
  SelectRows({0});
  WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
    EXPECT_TRUE(d->PictureShown());
    shot(d, "phonebook-edit");
    d->EndModal(2);
  });
  PressButton(CPhoneBookDlg::kBtnEdit);
  WhenModal<CPbTransferDlg>([&](CPbTransferDlg* t) {
    t->ListOf(0)->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    t->OnListClick(0);
    shot(t, "phonebook-transfer");
    t->Close();
  });
  PressButton(CPhoneBookDlg::kBtnTransfer);
  // The read's progress window while an answer is held.
  pblists::SetRead(0, false);
  sim.SetFault("AT+CPBR=2", modemsim::Fault::Hold);
  bool seen = false;
  WhenModal<CPbReadProgressDlg>([&](CPbReadProgressDlg* p) {
    seen = true;
    // Entry 1 read, the answer for entry 2 held.
    EXPECT_TRUE(PumpUntil([&] { return p->Position() == 1 && sim.HeldAnswers() == 1; }, 5000));
    shot(p, "phonebook-progress");
    sim.ReleaseHeld();
  });
  ClickItem(Mem());
  EXPECT_TRUE(PumpUntil([&] { return seen && page->ReadProgress() == nullptr; }));
  EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(PbPageGui, GroupViewNewDeviceEditAndDeleteAll) {
  AddGroup("Work");
  Add(Contact("Ann", "1", "Work"));
  phonebook.Load("ME", 1, Entry{"111", 129, u"Alpha"});
  phonebook.Load("ME", 2, Entry{"222", 129, u"Beta"});
  Open();
  TheTestApp().answer = [](long) { return wxYES; };

  // A new contact in a group view starts in that group; delete all there deletes nothing.
  ClickItem("Work");
  WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
    EXPECT_EQ(dynamic_cast<wxComboBox*>(d->FindWindow(CPbEditDlg::kGroup))->GetValue(), "Work");
    d->EndModal(2);
  });
  PressButton(CPhoneBookDlg::kBtnNew);
  PressButton(CPhoneBookDlg::kBtnDeleteAll);
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(Captions().front(), "PC(1)");

  // A device entry edited in the dialog: only name and number can change; an
  // empty name goes to the modem as string 179.
  ClickItem(Mem());
  SelectRows({1});
  WhenModal<CPbEditDlg>([&](CPbEditDlg* d) {
    EXPECT_FALSE(d->FindWindow(CPbEditDlg::kHome)->IsEnabled());
    EXPECT_FALSE(d->FindWindow(CPbEditDlg::kBtnPhoto)->IsEnabled());
    EditOf(d, CPbEditDlg::kName)->ChangeValue("Bea");
    Press(d, 1);
  });
  PressButton(CPhoneBookDlg::kBtnEdit);
  EXPECT_EQ(phonebook.Entries("ME").at(2), (Entry{"222", 129, u"Bea"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Alpha", "Bea"}));
  page->OnAddContact(Contact("", "333"));
  EXPECT_EQ(phonebook.Entries("ME").at(3).name, LangString(179));
  EXPECT_EQ(Column(0).back(), platform::WideToUtf8(LangString(179)));

  // Delete all in the device view empties the modem's phonebook and the list.
  PressButton(CPhoneBookDlg::kBtnDeleteAll);
  EXPECT_TRUE(phonebook.Entries("ME").empty());
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(Captions().back(), Mem() + "(0)");
}

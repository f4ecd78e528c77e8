// The connection profile editor and its new-profile dialog under Xvfb with
// the built language pack, the application's two profile stores and the
// dial-up service's entry store, driven as a person drives them: choosing a
// profile, typing (the number field drops what no number holds, the address
// fields what no address holds), the address radios, saving, new profiles
// with their checks, deleting with its question, the NDIS store.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "connection/ConnProfile.h"
#include "connection/windows/ConnectDlg.h"
#include "connection/windows/IpAddressCtrl.h"
#include "connection/windows/ProfileAdvancedDlg.h"
#include "connection/windows/ProfileDlg.h"
#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/PageSteps.h"
#include "platform/ras/PppdRas.h"
#include "tests/support/TempDir.h"
#include "ui/SkinDraw.h"

namespace fs = std::filesystem;
using platform::WString;
namespace ras = platform::ras;

namespace {


// Several callers pass a predicate that never holds, which turns the call into a plain wait of
// `ms` milliseconds while events go on being handled.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) { return dashgui::PumpUntil(done, ms); }

// Template 0 stands for any template. The dynamic_cast also accepts classes derived from T, so a
// base class finds any shown dialog built on it; with several matches the first in
// wxTopLevelWindows wins, and null means none shows yet.
template <typename T>
T* OpenWindow(int templateId = 0) {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* t = dynamic_cast<T*>(w); t && t->IsShown() && (templateId == 0 || t->TemplateId() == templateId))
      return t;
  return nullptr;
}

// The pollers WhenOpen started (stopped and freed at the end of a test).
std::vector<std::unique_ptr<wxTimer>>& Pollers() {
  // One list shared by every instantiation of WhenOpen. The timers have to outlive the call that
  // starts them, and a fired one stays here because freeing it from its own handler would destroy
  // it while it runs.
  static std::vector<std::unique_ptr<wxTimer>> pollers;
  return pollers;
}

// Runs `fn` with the window of type T (of that template, when given) once
// it shows: a modal dialog the test's own action opened, polled from its
// modal loop.
template <typename T>
void WhenOpen(std::function<void(T*)> fn, int triesLeft = 400, int templateId = 0) {
  // The handler captures `fn` by value since this call returns long before the timer fires. What
  // `fn` itself captured by reference must still live then.
  auto& timer = Pollers().emplace_back(std::make_unique<wxTimer>());
  timer->Bind(wxEVT_TIMER, [fn, triesLeft, templateId](wxTimerEvent&) {
    // Each miss starts a fresh timer with one try less, so 400 tries make 401 looks, about 8
    // seconds. Running out is silent: `fn` is simply not called, and a test that depends on it
    // must check a flag or a result.
    if (T* w = OpenWindow<T>(templateId)) fn(w);
    else if (triesLeft > 0) WhenOpen<T>(fn, triesLeft - 1, templateId);
  });
  // One shot only, because `fn` may open another modal dialog and stay inside this handler; a
  // repeating timer would fire again meanwhile and run `fn` twice.
  timer->StartOnce(20);
}

// Null both for a missing id and for a control of another class.
template <typename T>
T* Item(wxWindow* dlg, int id) {
  return dynamic_cast<T*>(dlg->FindWindow(id));
}

// The event is handled synchronously and goes straight to the handler, whether or not the button
// is enabled. If it opens a modal dialog, this returns only once that dialog has ended, so
// WhenOpen has to be called first. The ASSERT leaves this helper, not the calling test.
void Press(wxWindow* dlg, int id) {
  wxWindow* w = dlg->FindWindow(id);
  ASSERT_NE(w, nullptr);
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(e);
}

void Choose(wxWindow* dlg, int id) {
  auto* r = Item<wxRadioButton>(dlg, id);
  ASSERT_NE(r, nullptr);
  // SetValue changes the button without sending wxEVT_RADIOBUTTON, so the event that lets the
  // dialog react is sent by hand below.
  r->SetValue(true);
  wxCommandEvent e(wxEVT_RADIOBUTTON, id);
  e.SetEventObject(r);
  r->GetEventHandler()->ProcessEvent(e);
}

void Select(wxWindow* dlg, int index) {
  auto* list = Item<wxChoice>(dlg, CProfileDlg::kList);
  ASSERT_NE(list, nullptr);
  // SetSelection is silent too; the event made here carries the index and makes the editor load
  // the profile.
  list->SetSelection(index);
  wxCommandEvent e(wxEVT_CHOICE, CProfileDlg::kList);
  e.SetEventObject(list);
  e.SetInt(index);
  list->GetEventHandler()->ProcessEvent(e);
}

// Types `text` as keys: each character goes through the field's key
// handlers and lands only when they let it through.
void Type(wxTextCtrl* t, const std::string& text) {
  ASSERT_NE(t, nullptr);
  // Focused first (a field selects its text when it takes the focus), then
  // typed at the end of what it holds.
  t->SetFocus();
  // Gives the selection made on focus time to happen. If it came later, it would cover the text
  // and the first character typed would replace it.
  PumpUntil([] { return false; }, 30);
  t->SetInsertionPointEnd();
  // Goes byte by byte, so the text has to be ASCII; a multi-byte UTF-8 character would arrive in
  // pieces.
  for (char c : text) {
    wxKeyEvent e(wxEVT_CHAR);
    e.m_keyCode = static_cast<unsigned char>(c);
    e.m_uniChar = static_cast<unsigned char>(c);
    e.SetEventObject(t);
    // ProcessEvent returns true when a handler consumed the key without skipping it, which is how
    // a field refuses a character. Only unhandled keys are written.
    if (!t->GetEventHandler()->ProcessEvent(e)) t->WriteText(wxString(c));
  }
}

void Retype(wxWindow* dlg, int id, const std::string& text) {
  auto* t = Item<wxTextCtrl>(dlg, id);
  ASSERT_NE(t, nullptr);
  // ChangeValue clears without a text event. With an empty `text` the field just stays empty,
  // which is how the tests blank a number.
  t->ChangeValue("");
  Type(t, text);
}

// An address typed into its four fields, one after the other.
void TypeAddress(CIpAddressCtrl* a, const std::string& text) {
  ASSERT_NE(a, nullptr);
  // Clearing first matters for short input: the loop stops at the last part, and the fields after
  // it stay empty.
  a->Clear();
  size_t start = 0;
  for (int field = 0; field < 4; ++field) {
    const size_t dot = text.find('.', start);
    Type(a->Field(field), text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
}

std::string Value(wxWindow* dlg, int id) {
  auto* t = Item<wxTextCtrl>(dlg, id);
  // A missing field yields a text no test expects, so the comparison fails instead of a null
  // pointer being followed.
  return t ? t->GetValue().utf8_string() : "<none>";
}

ConnProfileRecord Dial(const char16_t* name, const char16_t* number, int isDefault = 0) {
  ConnProfileRecord r;
  platform::CopyToBuffer(r.m_szName, std::size(r.m_szName), name);
  platform::CopyToBuffer(r.m_szNumber, std::size(r.m_szNumber), number);
  r.m_nDefault = isDefault;
  r.m_nConnType = PROFILE_CONN_DIALUP;
  return r;
}

// Each test gets its own temporary folder holding both profile stores and the dial-up entries,
// reached through the application object and globals. TearDown has to undo those globals, since
// they outlive the test.
class ProfileDlgGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("profiles-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    TheTestApp().m_pConnProfiles = std::make_unique<CConnProfile>(root.string(), ProfileStoreKind::DialUp);
    TheTestApp().m_pNdisProfiles = std::make_unique<CConnProfile>(root.string(), ProfileStoreKind::Ndis);
    Dials().Open();
    Ndis().Open();
    // The tests address these three by position: 0 Postpaid, the default, 1 Prepaid and 2 Office.
    Dials().AddProfile(Dial(u"Postpaid", u"#777", 1));
    Dials().AddProfile(Dial(u"Prepaid", u"#777"));
    Dials().AddProfile(Dial(u"Office", u"*99#"));
    ras::PppdRas::Config cfg;
    cfg.entriesPath = (root / "config/dialup-entries").string();
    service = std::make_unique<ras::PppdRas>([] { return std::string(); }, cfg);
    // A plain pointer to an object the fixture owns; TearDown clears it before the fixture goes.
    CConnectDlg::TestOverrides().ras = service.get();
    // Global, and one test sets it to 1, so it is put back before each test.
    Setup_nNDIS = 0;
  }
  void TearDown() override {
    // Pollers go first: their callbacks refer to locals of the finished test body, and the pumping
    // below would otherwise let a late one run.
    for (auto& t : Pollers()) t->Stop();
    Pollers().clear();
    // Destroy only queues the deletion of a top-level window, hence the pumping that follows,
    // before the stores the editor points to are released. `dlg` is null when a test never called
    // Open.
    if (dlg) dlg->Destroy();
    PumpUntil([] { return OpenWindow<CBaseDialog>() == nullptr; }, 2000);
    CConnectDlg::TestOverrides().ras = nullptr;
    TheTestApp().messages.clear();
    TheTestApp().answer = nullptr;
    TheTestApp().m_pConnProfiles.reset();
    TheTestApp().m_pNdisProfiles.reset();
    SetLanguagePack(nullptr);
    g_strAppDir.clear();
    // The error_code form keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  CConnProfile& Dials() { return *TheTestApp().m_pConnProfiles; }
  CConnProfile& Ndis() { return *TheTestApp().m_pNdisProfiles; }

  // The editor as the options page makes it, shown without its modal loop
  // so that the test drives it.
  void Open() {
    // The host holds plain pointers to the fixture's stores and service, so these must outlive the
    // editor.
    CProfileDlg::Host host;
    host.dialStore = &Dials();
    host.ndisStore = &Ndis();
    host.ras = service.get();
    host.modemName = [] { return WString(u"Simulated Modem"); };
    host.refreshConnectPage = [this] { ++refreshes; };
    dlg = new CProfileDlg(nullptr, host);
    ASSERT_TRUE(dlg->CreateFromTemplate());
    // Shown modeless, so Open returns and the test can go on. A second Open overwrites `dlg`; the
    // earlier editor has to be destroyed before that.
    dlg->Show();
    PumpUntil([] { return false; }, 50);
  }
  std::vector<std::string> ListNames() {
    std::vector<std::string> names;
    auto* list = Item<wxChoice>(dlg, CProfileDlg::kList);
    for (unsigned i = 0; i < list->GetCount(); ++i) names.push_back(list->GetString(i).utf8_string());
    return names;
  }
  ConnProfileRecord Stored(int index, ProfileStoreKind kind = ProfileStoreKind::DialUp) {
    // Reads through a second store object opened on the same folder, so the result is what was
    // saved to disk and not what the live store holds in memory.
    CConnProfile again(root.string(), kind);
    again.Open();
    ConnProfileRecord r;
    again.GetProfile(&r, static_cast<uint16_t>(index));
    return r;
  }
  const std::vector<WString>& Boxes() { return TheTestApp().messages; }

  fs::path root;
  std::unique_ptr<ras::PppdRas> service;
  // Freed through Destroy, as wxWidgets requires for windows, not by a smart pointer.
  CProfileDlg* dlg = nullptr;
  int refreshes = 0;
};

// Runs one profile through a refused save, an accepted save and a reopening, checking the stored
// record and the dial-up entry after each as needed.
TEST_F(ProfileDlgGui, EditingAProfileWithItsOwnAddressesWritesItsEntry) {
  Open();
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Postpaid", "Prepaid", "Office"}));
  EXPECT_EQ(Item<wxChoice>(dlg, CProfileDlg::kList)->GetSelection(), 0);
  // Without the NDIS road the store choice is hidden.
  EXPECT_FALSE(dlg->FindWindow(CProfileDlg::kRadioNdis)->IsShown());
  EXPECT_FALSE(dlg->FindWindow(CProfileDlg::kStoreGroup)->IsShown());
  EXPECT_TRUE(Item<wxRadioButton>(dlg, CProfileDlg::kRadioAuto)->GetValue());
  EXPECT_FALSE(dlg->Address(0)->IsEnabled());

  Select(dlg, 2);
  EXPECT_EQ(Value(dlg, CProfileDlg::kNumber), "*99#");
  EXPECT_FALSE(Item<wxCheckBox>(dlg, CProfileDlg::kDefault)->GetValue());
  // Letters and spaces are no part of a number.
  Retype(dlg, CProfileDlg::kNumber, "*99 abc***1#");
  EXPECT_EQ(Value(dlg, CProfileDlg::kNumber), "*99***1#");
  Retype(dlg, CProfileDlg::kUserName, "joe");
  Retype(dlg, CProfileDlg::kPassword, "s3cret");
  Item<wxCheckBox>(dlg, CProfileDlg::kDefault)->SetValue(true);
  Choose(dlg, CProfileDlg::kRadioSpecific);
  EXPECT_TRUE(dlg->Address(0)->IsEnabled());
  TypeAddress(dlg->Address(0), "10.0.0.300");  // a field above 255 reads 255
  TypeAddress(dlg->Address(1), "8.8.8.8");
  // Same address as the DNS field, to make the save fail. The indexes run 0 IP, 1 DNS, 2 DNSAlt, 3
  // WINS.
  TypeAddress(dlg->Address(2), "8.8.8.8");
  Press(dlg, CProfileDlg::kSave);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), u"DNSAlt must be different from DNS!");
  EXPECT_TRUE(dlg->IsShown());
  // A refused save leaves the record on disk untouched, still in automatic mode.
  EXPECT_EQ(Stored(2).m_nAddrMode, 0);

  TypeAddress(dlg->Address(2), "8.8.4.4");
  TypeAddress(dlg->Address(3), "10.0.0.9");
  Press(dlg, CProfileDlg::kSave);
  EXPECT_EQ(Boxes().back(), LangString(396));
  EXPECT_FALSE(dlg->IsShown());  // the save closes the editor
  EXPECT_EQ(refreshes, 1);
  const ConnProfileRecord r = Stored(2);
  EXPECT_EQ(r.m_nDefault, 1);
  // Making Office the default takes the mark away from Postpaid.
  EXPECT_EQ(Stored(0).m_nDefault, 0);
  EXPECT_EQ(platform::FromBuffer(r.m_szNumber, 129), u"*99***1#");
  EXPECT_EQ(platform::FromBuffer(r.m_szUserName, 257), u"joe");
  EXPECT_EQ(r.m_nAddrMode, 1);
  // The last part was typed as 300 and stored as 255.
  EXPECT_EQ(r.m_IpAddr[3], 255);

  ras::Entry e;
  ASSERT_EQ(service->GetEntryProperties(u"Office", e), 0u);
  EXPECT_EQ(e.ipAddr, (ras::Address{10, 0, 0, 255}));
  EXPECT_EQ(e.dnsAltAddr, (ras::Address{8, 8, 4, 4}));
  EXPECT_EQ(e.winsAddr, (ras::Address{10, 0, 0, 9}));
  EXPECT_EQ(e.deviceName, u"Simulated Modem");
  // Goes in with only the entry name; the call fills in the rest, the password among it.
  ras::DialParams p;
  p.entryName = u"Office";
  ASSERT_EQ(service->GetEntryDialParams(p), 0u);
  EXPECT_EQ(p.password, u"s3cret");

  // Opened again, the profile shows its addresses from the entry, updated
  // by the next save.
  dlg->Destroy();
  TheTestApp().messages.clear();
  Open();
  Select(dlg, 2);
  EXPECT_TRUE(Item<wxRadioButton>(dlg, CProfileDlg::kRadioSpecific)->GetValue());
  EXPECT_EQ(dlg->Address(1)->GetAddress(), (ras::Address{8, 8, 8, 8}));
  TypeAddress(dlg->Address(1), "1.1.1.1");
  Press(dlg, CProfileDlg::kSave);
  ASSERT_EQ(service->GetEntryProperties(u"Office", e), 0u);
  EXPECT_EQ(e.dnsAddr, (ras::Address{1, 1, 1, 1}));
  std::vector<WString> names;
  service->EnumEntries(names);
  // The second save reused the entry of that name, so there is still exactly one.
  EXPECT_EQ(names, std::vector<WString>{u"Office"});
}

TEST_F(ProfileDlgGui, EmptyNumberAndAutomaticAddressesOnSave) {
  Open();
  Select(dlg, 1);
  Retype(dlg, CProfileDlg::kNumber, "");
  Press(dlg, CProfileDlg::kSave);
  EXPECT_EQ(Boxes().back(), LangString(222));
  EXPECT_TRUE(dlg->IsShown());
  Retype(dlg, CProfileDlg::kNumber, "#778");
  Press(dlg, CProfileDlg::kSave);
  EXPECT_EQ(Boxes().back(), LangString(396));
  EXPECT_EQ(platform::FromBuffer(Stored(1).m_szNumber, 129), u"#778");
  std::vector<WString> names;
  service->EnumEntries(names);
  EXPECT_TRUE(names.empty());  // automatic addresses: no entry
}

TEST_F(ProfileDlgGui, NewProfilesAreCheckedAndJoinTheList) {
  Setup_nNDIS = 1;  // read from the settings file as the editor opens
  SaveSettings();
  Open();
  EXPECT_TRUE(dlg->FindWindow(CProfileDlg::kRadioNdis)->IsShown());
  EXPECT_TRUE(Item<wxRadioButton>(dlg, CProfileDlg::kRadioDial)->GetValue());

  // Filled inside the modal dialog and compared after it closes, which keeps the expected order of
  // checks in one list.
  std::vector<std::string> steps;
  WhenOpen<CProfileAdvancedDlg>([&](CProfileAdvancedDlg* add) {
    // Starting values: the configured number, CHAP or PAP as configured,
    // automatic addresses with their fields disabled.
    steps.push_back("number " + Value(add, CProfileAdvancedDlg::kNumber));
    steps.push_back(add->FindWindow(CProfileAdvancedDlg::kAddressIds[0])->IsEnabled() ? "addr on" : "addr off");
    Press(add, 1);  // no name
    steps.push_back(platform::WideToUtf8(Boxes().back()));
    Retype(add, CProfileAdvancedDlg::kName, "Office");
    Retype(add, CProfileAdvancedDlg::kNumber, "*99#");
    Press(add, 1);  // the name is taken in this store
    steps.push_back(platform::WideToUtf8(Boxes().back()));
    Retype(add, CProfileAdvancedDlg::kName, "Travel");
    Retype(add, CProfileAdvancedDlg::kUserName, "ann");
    Choose(add, CProfileAdvancedDlg::kRadioPap);
    Choose(add, CProfileAdvancedDlg::kRadioSpecific);
    auto* wins = dynamic_cast<CIpAddressCtrl*>(add->FindWindow(CProfileAdvancedDlg::kAddressIds[3]));
    auto* winsAlt = dynamic_cast<CIpAddressCtrl*>(add->FindWindow(CProfileAdvancedDlg::kAddressIds[4]));
    steps.push_back(wins->IsEnabled() ? "addr on" : "addr off");
    TypeAddress(wins, "10.1.1.1");
    TypeAddress(winsAlt, "10.1.1.1");
    Press(add, 1);
    steps.push_back(platform::WideToUtf8(Boxes().back()));
    steps.push_back(add->IsShown() ? "open" : "closed");
    TypeAddress(winsAlt, "10.1.1.2");
    Press(add, 1);
  });
  // Blocks until the callback's last press closes the new-profile dialog, so `steps` is complete
  // on the next line.
  Press(dlg, CProfileDlg::kNew);
  EXPECT_EQ(steps, (std::vector<std::string>{"number " + platform::WideToUtf8(platform::FromBuffer(
                                                              Internet_szLocalPhoneNumber, 128)),
                                             "addr off", platform::WideToUtf8(LangString(222)),
                                             platform::WideToUtf8(LangString(223)), "addr on",
                                             "WINSAlt must be different from WINS!", "open"}));
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Postpaid", "Prepaid", "Office", "Travel"}));
  // The new profile is appended after the three seeded ones and becomes the selected one.
  EXPECT_EQ(Item<wxChoice>(dlg, CProfileDlg::kList)->GetSelection(), 3);
  EXPECT_EQ(Value(dlg, CProfileDlg::kUserName), "ann");
  EXPECT_EQ(Stored(3).m_nAuthType, PROFILE_AUTH_PAP);
  ras::Entry e;
  ASSERT_EQ(service->GetEntryProperties(u"Travel", e), 0u);
  EXPECT_EQ(e.winsAltAddr, (ras::Address{10, 1, 1, 2}));
  EXPECT_EQ(e.options & ras::kOptRequirePap, ras::kOptRequirePap);

  // The NDIS store: empty, so it gets its default profile, shown without a
  // number. A name of the other store is allowed here.
  Choose(dlg, CProfileDlg::kRadioNdis);
  ASSERT_EQ(Ndis().GetCount(), 1);
  EXPECT_EQ(ListNames().size(), 1u);
  EXPECT_FALSE(dlg->FindWindow(CProfileDlg::kNumber)->IsEnabled());
  bool numberEnabled = true;
  WhenOpen<CProfileAdvancedDlg>([&](CProfileAdvancedDlg* add) {
    numberEnabled = add->FindWindow(CProfileAdvancedDlg::kNumber)->IsEnabled();
    Retype(add, CProfileAdvancedDlg::kName, "Office");
    // Accepted without a number, and although the dial-up store has an Office too.
    Press(add, 1);
  });
  Press(dlg, CProfileDlg::kNew);
  EXPECT_FALSE(numberEnabled);
  EXPECT_EQ(ListNames().back(), "Office");
  EXPECT_EQ(Ndis().GetCount(), 2);
  EXPECT_EQ(Stored(1, ProfileStoreKind::Ndis).m_nConnType, PROFILE_CONN_NDIS);
  EXPECT_EQ(refreshes, 2);
}

TEST_F(ProfileDlgGui, DeletingAsksAndKeepsTheFirstTwo) {
  // Lands at index 3, behind the seeded profiles.
  Dials().AddProfile(Dial(u"Spare", u"1"));
  Open();
  Select(dlg, 1);
  Press(dlg, CProfileDlg::kDelete);
  EXPECT_EQ(Boxes().back(), u"The default profiles cannot be deleted!");
  Select(dlg, 3);
  // With No as the answer the question is asked but all four profiles stay.
  TheTestApp().answer = [](long) { return wxNO; };
  Press(dlg, CProfileDlg::kDelete);
  EXPECT_EQ(Boxes().back(), LangString(121));
  EXPECT_EQ(ListNames().size(), 4u);
  // Yes goes only to boxes that offer Yes and No; plain messages get OK.
  TheTestApp().answer = [](long style) { return (style & wxYES_NO) ? wxYES : wxOK; };
  Press(dlg, CProfileDlg::kDelete);
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Postpaid", "Prepaid", "Office"}));
  // After a deletion the editor falls back to the first profile and loads its fields.
  EXPECT_EQ(Item<wxChoice>(dlg, CProfileDlg::kList)->GetSelection(), 0);
  EXPECT_EQ(Value(dlg, CProfileDlg::kNumber), "#777");
  EXPECT_EQ(Dials().GetCount(), 3);
}

TEST_F(ProfileDlgGui, AFullStoreSaysSoAndOpensNoDialog) {
  // Starts at 3 because SetUp has already added three profiles, so the store ends exactly full.
  for (int i = 3; i < PROFILE_STORE_CAPACITY; ++i) Dials().AddProfile(Dial(u"More", u"1"));
  Open();
  bool opened = false;
  WhenOpen<CProfileAdvancedDlg>(
      [&](CProfileAdvancedDlg* add) {
        opened = true;
        // Reached only if the dialog opens after all; ending it lets the press return and the test
        // fail instead of hanging.
        add->EndModal(2);
      },
      10);
  Press(dlg, CProfileDlg::kNew);
  // Eleven looks of 20 ms take about 220 ms, so 400 ms covers them all before `opened` is checked.
  PumpUntil([] { return false; }, 400);
  EXPECT_FALSE(opened);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(platform::WideToUtf8(Boxes().back()).find("256"), std::string::npos);
}

TEST_F(ProfileDlgGui, TheOptionsCommandOpensTheEditorAndItsInformation) {
  bool infoShown = false;
  // Three pollers chained across nested modal loops: the first opens the information from the
  // editor, the second closes it, and the third closes the editor so that RunProfileDialog can
  // return.
  WhenOpen<CProfileDlg>([&](CProfileDlg* editor) {
    // Started before the press, which does not return until the information dialog ends. The
    // template id is needed because the base class alone could match another dialog.
    WhenOpen<CBaseDialog>(
        [&](CBaseDialog* info) {
          infoShown = true;
          info->EndModal(2);
          WhenOpen<CProfileDlg>([](CProfileDlg* e) { Press(e, 2); });
        },
        400, CProfileDlg::kInfoTemplate);
    Press(editor, CProfileDlg::kInfo);
  });
  RunProfileDialog(nullptr);
  EXPECT_TRUE(infoShown);
  for (const WString& m : Boxes()) EXPECT_EQ(platform::WideToUtf8(m).find("later version"), std::string::npos);
}

}  // namespace

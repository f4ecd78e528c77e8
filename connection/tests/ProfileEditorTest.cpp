// The profile editor's logic without windows: its rules as tables, then the
// editor over the two real profile stores and the dial-up service's real
// entry store (PppdRas, which never dials here), with a scripted window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "connection/ConnProfile.h"
#include "connection/ProfileEditor.h"
#include "connection/ProfileRules.h"
#include "core/settings/Settings.h"
#include "platform/ras/PppdRas.h"
#include "tests/support/TempDir.h"

using platform::WString;
namespace ras = platform::ras;
namespace rules = profile_rules;
namespace fs = std::filesystem;

namespace {

constexpr ras::Address A(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return {a, b, c, d}; }
// The empty address. Two of these in a pair do not count as equal, so unset name servers raise no
// conflict.
const ras::Address kZero{};

TEST(ProfileRules, AddressPairsMustDifferUnlessEmpty) {
  struct Case {
    // The five slots are the own address, DNS, alternate DNS, WINS and alternate WINS. The
    // conflicts looked for here are between slots 1 and 2 and between slots 3 and 4.
    ProfileAddresses addrs;
    const char16_t* expected;
  } cases[] = {
      {{kZero, kZero, kZero, kZero, kZero}, nullptr},
      {{A(10, 0, 0, 2), A(8, 8, 8, 8), A(8, 8, 4, 4), A(10, 0, 0, 5), A(10, 0, 0, 6)}, nullptr},
      {{kZero, A(8, 8, 8, 8), A(8, 8, 8, 8), kZero, kZero}, rules::kTextDnsAlt},
      // Equal in three bytes only: different.
      {{kZero, A(8, 8, 8, 8), A(8, 8, 8, 9), kZero, kZero}, nullptr},
      {{kZero, A(8, 8, 8, 8), kZero, kZero, kZero}, nullptr},
      {{kZero, kZero, kZero, A(10, 1, 1, 1), A(10, 1, 1, 1)}, rules::kTextWinsAlt},
      // Both pairs equal: the DNS pair is named first.
      {{kZero, A(1, 1, 1, 1), A(1, 1, 1, 1), A(2, 2, 2, 2), A(2, 2, 2, 2)}, rules::kTextDnsAlt},
  };
  // A null result means no conflict. Turning it into an empty string lets both sides be compared
  // by content, not by pointer.
  auto text = [](const char16_t* t) { return WString(t ? t : u""); };
  for (const Case& c : cases) EXPECT_EQ(text(rules::AddressConflict(c.addrs)), text(c.expected));
}

TEST(ProfileRules, SaveAndNewProfileChecks) {
  // Each pair sits on the two sides of a limit: 128 characters pass for a number and 129 do not,
  // 256 pass for the user name or password and 257 do not.
  const WString n128(128, u'1'), n129(129, u'1'), t256(256, u'x'), t257(257, u'x');
  struct SaveCase {
    bool dialUp;
    WString number, user, password;
    int expected;
  } saves[] = {
      {true, u"#777", u"", u"", 0},
      {true, u"", u"", u"", rules::kMsgEmpty},
      {true, u"", t257, u"", rules::kMsgEmpty},  // the empty number is named first
      {true, n128, t256, t256, 0},
      {true, n129, u"", u"", rules::kMsgTooLongSave},
      {true, u"1", t257, u"", rules::kMsgTooLongSave},
      {true, u"1", u"", t257, rules::kMsgTooLongSave},
      {false, u"", u"", u"", 0},  // an NDIS profile has no number
      {false, n129, u"", u"", 0},
      {false, u"", u"", t257, rules::kMsgTooLongSave},
  };
  for (const SaveCase& c : saves)
    EXPECT_EQ(rules::SaveCheck(c.dialUp, c.number, c.user, c.password), c.expected) << c.dialUp;

  // Mode 1 is dial-up and 0 is NDIS. The caller passes in whether the name is taken, so the rule
  // needs no store. An empty name is reported before a taken one, and under NDIS the number is not
  // checked at all: 129 characters pass.
  struct NewCase {
    int mode;
    WString name, number, user;
    bool taken;
    int expected;
  } news[] = {
      {1, u"Work", u"*99#", u"", false, 0},
      {1, u"", u"*99#", u"", false, rules::kMsgEmpty},
      {1, u"Work", u"", u"", false, rules::kMsgEmpty},
      {0, u"Work", u"", u"", false, 0},  // no number for NDIS
      {1, u"Work", u"*99#", u"", true, rules::kMsgNameTaken},
      {0, u"", u"", u"", true, rules::kMsgEmpty},
      {1, t257, u"1", u"", false, rules::kMsgTooLongNew},
      {1, t256, n129, u"", false, rules::kMsgTooLongNew},
      {0, t256, n129, t256, false, 0},
      {0, u"Work", u"", t257, false, rules::kMsgTooLongNew},
  };
  for (const NewCase& c : news) {
    rules::NewProfile p;
    p.name = c.name;
    p.number = c.number;
    p.userName = c.user;
    EXPECT_EQ(rules::NewProfileCheck(c.mode, p, c.taken), c.expected) << c.mode;
  }
}

// The editor's window: controls as values, boxes recorded and answered.
class FakeView : public IProfileEditorView {
 public:
  // Only the yes/no question depends on `yes`, so a test sets it before the call that asks. Each
  // text is recorded whatever the answer.
  int MessageBox(const WString& text, Box box) override {
    boxes.push_back(text);
    if (box == kBoxYesNoQuestion) return yes ? kIdYes : kIdNo;
    return kIdOk;
  }
  // Kept apart from `boxes`, so a test can tell which of the two kinds of box the editor used.
  void OwnMessageBox(const WString& text) override { ownBoxes.push_back(text); }
  // A text is its id in angle brackets, so the tests can name messages by number. Id 308 also
  // carries a %d, because the editor formats a number into it: "<308> %d" ends up as "<308> 256".
  WString String(int id) override { return platform::WFormat("<%d>", id) + (id == 308 ? u" %d" : u""); }
  // The whole set of controls is copied in both directions. A test types by changing `controls`
  // between two editor calls and reads back what the editor showed from the same place.
  void ReadControls(ProfileControls& v) override { v = controls; }
  void WriteControls(const ProfileControls& v) override { controls = v; }
  void EnableNumber(bool e) override { numberEnabled = e; }
  void EnableAddresses(bool e) override { addressesEnabled = e; }
  // Filling the list also moves the selection, so a selection set by a test holds until the editor
  // next fills the list.
  void FillList(const std::vector<WString>& n, int s) override {
    names = n;
    selected = s;
  }
  int SelectedIndex() override { return selected; }
  // An empty `newProfile` plays a cancelled dialog, and `out` is then left alone. The mode is
  // recorded first, so even a cancelled dialog leaves a trace, and an empty `newProfileModes`
  // proves that none was opened.
  bool RunNewProfile(int mode, rules::NewProfile& out) override {
    newProfileModes.push_back(mode);
    if (!newProfile) return false;
    out = *newProfile;
    return true;
  }
  void RefreshConnectPage() override { ++refreshes; }
  WString ModemName() override { return u"Sim Modem"; }
  void EndDialog() override { ended = true; }

  ProfileControls controls;
  std::vector<WString> boxes, ownBoxes, names;
  // -1 stands for no selection.
  int selected = -1;
  bool yes = true, numberEnabled = true, addressesEnabled = true, ended = false;
  std::optional<rules::NewProfile> newProfile;
  std::vector<int> newProfileModes;
  int refreshes = 0;
};

// Builds a dial-up record with PAP, while SetUp configures CHAP. The difference lets a test see
// whether a saved value came from the record or from the configured defaults.
ConnProfileRecord Dial(const char16_t* name, const char16_t* number, int isDefault = 0) {
  ConnProfileRecord r;
  platform::CopyToBuffer(r.m_szName, std::size(r.m_szName), name);
  platform::CopyToBuffer(r.m_szNumber, std::size(r.m_szNumber), number);
  r.m_nDefault = isDefault;
  r.m_nConnType = PROFILE_CONN_DIALUP;
  r.m_nAuthType = PROFILE_AUTH_PAP;
  return r;
}

WString Name(const ConnProfileRecord& r) { return platform::FromBuffer(r.m_szName, std::size(r.m_szName)); }

// Holds both profile stores, the dial-up service and the editor over one temporary directory. A
// test first fills the stores, then calls Open, then plays the user by changing `view` and calling
// the editor's handlers. Results are read from the view, from the files through Stored, and from
// the service's entries.
class ProfileEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever follows XDG_CONFIG_HOME ends up in the temporary directory, not in the
    // configuration of the user running the tests.
    setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
    // These settings are global to the process, so they are set again for each test. They reappear
    // in the expectations: "Orvo" in the name of the default NDIS profile, 0x10 in the entry's
    // options and 1 as the sub-entry of the dial parameters.
    platform::CopyToBuffer(Internet_szDefaultConnName, std::size(Internet_szDefaultConnName), u"Orvo");
    platform::CopyToBuffer(Internet_szUserName, std::size(Internet_szUserName), u"user");
    platform::CopyToBuffer(Internet_szPassword, std::size(Internet_szPassword), u"secret");
    platform::CopyToBuffer(Internet_szLocalPhoneNumber, std::size(Internet_szLocalPhoneNumber), u"*99#");
    platform::CopyToBuffer(Internet_szAPN, std::size(Internet_szAPN), u"apn.example");
    Internet_nAuthType = PROFILE_AUTH_CHAP;
    Internet_dwfOptions = 0x10;
    Internet_dwSubEntry = 1;
    // Both stores share one directory; the kind keeps them apart.
    dialStore = std::make_unique<CConnProfile>(dir.path.string(), ProfileStoreKind::DialUp);
    ndisStore = std::make_unique<CConnProfile>(dir.path.string(), ProfileStoreKind::Ndis);
    dialStore->Open();
    ndisStore->Open();
  }
  // Comes after the profiles are added, because OnInitDialog fills the list from the store. A test
  // passes its own path to put the phone book somewhere else, such as a place that cannot be
  // written.
  void Open(std::string entriesPath = {}) {
    ras::PppdRas::Config config;
    config.entriesPath = entriesPath.empty() ? (dir.path / "entries").string() : entriesPath;
    service = std::make_unique<ras::PppdRas>([] { return std::string(); }, config);
    // The editor gets plain pointers, so the fixture keeps ownership of the view, the stores and
    // the service.
    editor = std::make_unique<CProfileEditor>(
        CProfileEditor::Deps{&view, dialStore.get(), ndisStore.get(), service.get()});
    editor->OnInitDialog();
  }
  // Gives "Postpaid" as the default at index 0, then P1, P2 and so on, so a profile's number is
  // also its index: with n = 3 the last one is P2 at index 2.
  void AddDialProfiles(int n) {
    dialStore->AddProfile(Dial(u"Postpaid", u"#777", 1));
    for (int i = 1; i < n; ++i)
      dialStore->AddProfile(Dial(platform::WFormat("P%d", i).c_str(), u"#777"));
  }
  // The kind is found by comparing addresses with `ndisStore`. A second store is then opened on
  // the same directory, so a change made only in the editor's memory would not show up here.
  ConnProfileRecord Stored(CConnProfile& store, int index) {
    // As the file holds it.
    CConnProfile again(dir.path.string(), &store == ndisStore.get() ? ProfileStoreKind::Ndis : ProfileStoreKind::DialUp);
    again.Open();
    ConnProfileRecord r;
    again.GetProfile(&r, static_cast<uint16_t>(index));
    return r;
  }

  // Declared first and therefore destroyed last, after the stores and the service that work with
  // files inside it.
  testsupport::TempDir dir{"profile-editor"};
  std::unique_ptr<CConnProfile> dialStore, ndisStore;
  std::unique_ptr<ras::PppdRas> service;
  std::unique_ptr<CProfileEditor> editor;
  FakeView view;
};

TEST_F(ProfileEditorTest, EmptyNdisStoreGetsOneDefaultProfileShownWithoutNumber) {
  AddDialProfiles(2);
  Open();
  EXPECT_EQ(view.names, (std::vector<WString>{u"Postpaid", u"P1"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_TRUE(view.numberEnabled);
  EXPECT_EQ(view.controls.number, u"#777");

  // The fake window has no radio buttons, so the selector is set by hand before the handler is
  // called.
  view.controls.selector = PROFILE_CONN_NDIS;  // radio 1229
  editor->OnShowNdisProfiles();
  ASSERT_EQ(ndisStore->GetCount(), 1);
  const ConnProfileRecord r = Stored(*ndisStore, 0);
  // The name is the configured default name followed by the text with id 3417.
  EXPECT_EQ(Name(r), u"Orvo <3417>");
  EXPECT_EQ(r.m_nDefault, 1);
  EXPECT_EQ(r.m_nConnType, PROFILE_CONN_NDIS);
  EXPECT_EQ(platform::FromBuffer(r.m_szUserName, 257), u"user");
  // The configured number *99# is not copied, since an NDIS profile has none, while the user name
  // and the APN are.
  EXPECT_EQ(platform::FromBuffer(r.m_szNumber, 129), u"");
  EXPECT_EQ(platform::FromBuffer(r.m_szApn, 102), u"apn.example");
  EXPECT_EQ(view.names, std::vector<WString>{u"Orvo <3417>"});
  EXPECT_EQ(view.selected, 0);
  EXPECT_FALSE(view.numberEnabled);
  EXPECT_EQ(view.controls.userName, u"user");
  EXPECT_EQ(view.controls.password, u"secret");
  EXPECT_TRUE(view.controls.isDefault);
  // Choosing it again adds nothing.
  editor->OnShowNdisProfiles();
  EXPECT_EQ(ndisStore->GetCount(), 1);
}

TEST_F(ProfileEditorTest, TheFirstTwoProfilesStayAndLaterOnesGoAfterYes) {
  AddDialProfiles(4);
  Open();
  // The guard goes by position and not by the default flag: P1 at index 1 is not the default and
  // is refused as well. `yes` is still true here, so it is not the answer that keeps them.
  for (int index : {0, 1}) {
    view.selected = index;
    editor->OnDeleteProfile();
    EXPECT_EQ(view.boxes.back(), CProfileEditor::kTextDefaultsKept);
  }
  view.selected = 3;
  // With "no" the question is asked, but the count stays 4 and the connect page is not refreshed.
  view.yes = false;
  editor->OnDeleteProfile();
  EXPECT_EQ(view.boxes.back(), u"<121>");
  EXPECT_EQ(dialStore->GetCount(), 4);
  EXPECT_EQ(view.refreshes, 0);

  view.yes = true;
  view.selected = 2;
  editor->OnDeleteProfile();
  EXPECT_EQ(dialStore->GetCount(), 3);
  // With P2 gone, P3 moves from index 3 to 2. Any index held across a deletion would now mean
  // another profile, and the list starts again at selection 0.
  EXPECT_EQ(Name(Stored(*dialStore, 2)), u"P3");
  EXPECT_EQ(view.names, (std::vector<WString>{u"Postpaid", u"P1", u"P3"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(view.refreshes, 1);

  // A profile without a name is kept.
  dialStore->AddProfile(Dial(u"", u"1"));
  // Three profiles were left, so the nameless one just added is at index 3, beyond the two
  // protected places. What keeps it is its empty name.
  view.selected = 3;
  editor->OnDeleteProfile();
  EXPECT_EQ(view.boxes.back(), u"<228>");
  EXPECT_EQ(dialStore->GetCount(), 4);
}

TEST_F(ProfileEditorTest, SavingKeepsOneDefaultAndAutomaticAddressesLeaveThePhoneBook) {
  AddDialProfiles(3);
  Open();
  view.selected = 2;
  editor->OnSelectionChange();
  EXPECT_FALSE(view.controls.isDefault);
  EXPECT_FALSE(view.addressesEnabled);
  view.controls.isDefault = true;
  view.controls.number = u"*99***1#";
  view.controls.userName = u"joe";
  view.controls.password = u"pw";
  // No conflict or entry may come of this address, because the mode is still automatic.
  view.controls.addrs[1] = A(9, 9, 9, 9);  // typed, then automatic chosen
  editor->OnSave();
  EXPECT_EQ(view.boxes, std::vector<WString>{u"<396>"});
  EXPECT_TRUE(view.ended);
  EXPECT_EQ(view.refreshes, 1);
  int defaults = 0;
  // The flag is 0 or 1, so the sum counts the defaults. It is 1 only if saving P2 as the default
  // also cleared the flag of "Postpaid".
  for (int i = 0; i < 3; ++i) defaults += Stored(*dialStore, i).m_nDefault;
  EXPECT_EQ(defaults, 1);
  const ConnProfileRecord r = Stored(*dialStore, 2);
  EXPECT_EQ(r.m_nDefault, 1);
  EXPECT_EQ(r.m_nAuthType, PROFILE_AUTH_PAP);  // as it came from the record
  EXPECT_EQ(platform::FromBuffer(r.m_szNumber, 129), u"*99***1#");
  EXPECT_EQ(platform::FromBuffer(r.m_szPassword, 257), u"pw");
  EXPECT_EQ(r.m_nAddrMode, 0);
  EXPECT_EQ(rules::RecordAddresses(r), ProfileAddresses{});
  EXPECT_EQ(view.controls.addrs, ProfileAddresses{});
  std::vector<WString> entries;
  // An automatic profile needs no entry of its own, so the phone book stays empty.
  service->EnumEntries(entries);
  EXPECT_TRUE(entries.empty());
}

TEST_F(ProfileEditorTest, SpecificAddressesWriteTheEntryAndDialParamsBeforeSaved) {
  AddDialProfiles(3);
  Open();
  view.selected = 2;
  editor->OnSelectionChange();
  // The mode is set in the controls first, as the radio button would have done, and the handler
  // then unlocks the address fields.
  view.controls.addrMode = 1;
  editor->OnSpecificAddresses();
  EXPECT_TRUE(view.addressesEnabled);
  view.controls.userName = u"joe";
  view.controls.password = u"pw";
  // Equal name servers are refused, nothing saved.
  view.controls.addrs = {A(10, 0, 0, 2), A(8, 8, 8, 8), A(8, 8, 8, 8), kZero, kZero};
  editor->OnSave();
  EXPECT_EQ(view.boxes.back(), rules::kTextDnsAlt);
  EXPECT_FALSE(view.ended);
  // The refusal comes before anything is written: the file still has the automatic mode, and the
  // window stays open for a correction.
  EXPECT_EQ(Stored(*dialStore, 2).m_nAddrMode, 0);

  // The empty alternate WINS address is no conflict with the set one, so this save goes through.
  view.controls.addrs = {A(10, 0, 0, 2), A(8, 8, 8, 8), A(8, 8, 4, 4), A(10, 0, 0, 5), kZero};
  editor->OnSave();
  EXPECT_EQ(view.boxes.back(), u"<396>");
  EXPECT_TRUE(view.ended);
  const ConnProfileRecord r = Stored(*dialStore, 2);
  EXPECT_EQ(r.m_nAddrMode, 1);
  EXPECT_EQ(rules::RecordAddresses(r), view.controls.addrs);

  ras::Entry e;
  ASSERT_EQ(service->GetEntryProperties(u"P2", e), 0u);
  EXPECT_EQ(e.localPhoneNumber, u"#777");
  EXPECT_EQ(e.deviceName, u"Sim Modem");
  // The configured 0x10 is kept and the flags are added to it. PAP comes from the record, although
  // CHAP is the configured type.
  EXPECT_EQ(e.options, 0x10u | ras::kOptSpecificIpAddr | ras::kOptSpecificNameServers | ras::kOptRequirePap);
  EXPECT_EQ(e.ipAddr, A(10, 0, 0, 2));
  EXPECT_EQ(e.dnsAltAddr, A(8, 8, 4, 4));
  EXPECT_EQ(e.winsAddr, A(10, 0, 0, 5));
  ras::DialParams p;
  // The entry name is the key of the lookup, so it has to be set before the call fills in the
  // rest.
  p.entryName = u"P2";
  ASSERT_EQ(service->GetEntryDialParams(p), 0u);
  EXPECT_EQ(p.phoneNumber, u"#777");
  EXPECT_EQ(p.userName, u"joe");
  EXPECT_EQ(p.password, u"pw");
  // The sub-entry is the configured one from SetUp; a profile does not supply it here.
  EXPECT_EQ(p.subEntry, 1u);
}

TEST_F(ProfileEditorTest, ShowingAProfileTakesItsEntrysAddressesEvenWhenAutomatic) {
  AddDialProfiles(3);
  ras::Entry e;
  e.name = u"P1";
  e.dnsAddr = A(1, 2, 3, 4);
  e.winsAltAddr = A(5, 6, 7, 8);
  {
    // Writes to the same path that Open uses by default. The inner scope ends this store before
    // the service starts on the file.
    ras::EntryStore entries((dir.path / "entries").string());
    ASSERT_TRUE(entries.Set(e));
  }
  Open();
  view.selected = 1;
  editor->OnSelectionChange();
  const ConnProfileRecord r = Stored(*dialStore, 1);
  EXPECT_EQ(r.m_nAddrMode, 0);
  // DNS goes to slot 1 and alternate WINS to slot 4 of the stored record, just by showing the
  // profile. The mode stays 0, so the window shows empty, locked fields even though the record now
  // holds addresses.
  EXPECT_EQ(rules::RecordAddresses(r), (ProfileAddresses{kZero, A(1, 2, 3, 4), kZero, kZero, A(5, 6, 7, 8)}));
  EXPECT_EQ(view.controls.addrs, ProfileAddresses{});
  EXPECT_FALSE(view.addressesEnabled);
}

TEST_F(ProfileEditorTest, NewProfilesJoinTheirStoreWithTheirEntry) {
  AddDialProfiles(2);
  Open();
  rules::NewProfile p;
  p.name = u"Work; rm -rf /";  // an entry name holds anything
  p.number = u"*99#";
  p.userName = u"ann";
  p.password = u"pa ss";
  p.authType = PROFILE_AUTH_CHAP;
  p.addrMode = 1;
  p.addrs = {A(10, 1, 1, 1), A(8, 8, 8, 8), kZero, kZero, kZero};
  // From here on the dialog is answered with this profile each time, until `newProfile` is reset.
  view.newProfile = p;
  editor->OnNewProfile();
  EXPECT_EQ(view.newProfileModes, std::vector<int>{1});
  ASSERT_EQ(dialStore->GetCount(), 3);
  // The configured APN, without which the page refuses to dial under WCDMA.
  EXPECT_EQ(platform::FromBuffer(Stored(*dialStore, 2).m_szApn, 102), u"apn.example");
  // The store held two profiles, so the new one is at index 2, and it is shown at once with its
  // own number and unlocked addresses.
  EXPECT_EQ(view.selected, 2);
  EXPECT_EQ(view.controls.number, u"*99#");
  EXPECT_TRUE(view.addressesEnabled);
  EXPECT_EQ(view.refreshes, 1);
  ras::Entry e;
  ASSERT_EQ(service->GetEntryProperties(p.name, e), 0u);
  // Masked, because the options hold other bits too.
  EXPECT_EQ(e.options & ras::kOptRequireChap, ras::kOptRequireChap);
  EXPECT_EQ(e.ipAddr, A(10, 1, 1, 1));
  ras::DialParams params;
  params.entryName = p.name;
  service->GetEntryDialParams(params);
  EXPECT_TRUE(params.userName.empty() && params.password.empty());  // no dial parameters yet

  // An NDIS profile takes no number and no addresses; a cancelled dialog
  // adds nothing but still refreshes the page.
  view.controls.selector = PROFILE_CONN_NDIS;
  // The NDIS store is still empty, so this call first creates its default profile at index 0. The
  // new one therefore lands at index 1.
  editor->OnShowNdisProfiles();
  editor->OnNewProfile();
  const ConnProfileRecord r = Stored(*ndisStore, 1);
  EXPECT_EQ(r.m_nConnType, PROFILE_CONN_NDIS);
  // The dialog's answer still carries *99# and two addresses with mode 1. They are dropped on the
  // way into the NDIS store.
  EXPECT_EQ(platform::FromBuffer(r.m_szNumber, 129), u"");
  EXPECT_EQ(r.m_nAddrMode, 0);
  EXPECT_EQ(rules::RecordAddresses(r), ProfileAddresses{});
  view.newProfile.reset();
  editor->OnNewProfile();
  EXPECT_EQ(ndisStore->GetCount(), 2);
  // One refresh for each run of the dialog: dial-up, NDIS and the cancelled one. Switching to the
  // NDIS list adds none.
  EXPECT_EQ(view.refreshes, 3);
}

TEST_F(ProfileEditorTest, AFullStoreOpensNoDialog) {
  // Fills the store to its last place, "Postpaid" and P1 to P255.
  AddDialProfiles(PROFILE_STORE_CAPACITY);
  Open();
  editor->OnNewProfile();
  EXPECT_EQ(view.ownBoxes, std::vector<WString>{u"<308> 256"});
  // The mode list would have an entry if the dialog had been run, so the check for a full store
  // comes before it.
  EXPECT_TRUE(view.newProfileModes.empty());
  EXPECT_EQ(dialStore->GetCount(), PROFILE_STORE_CAPACITY);
}

TEST_F(ProfileEditorTest, APhoneBookThatCannotBeWrittenIsReportedAndTheProfileKept) {
  AddDialProfiles(3);
  // The entry store's folder is a file: nothing can be written there.
  const fs::path blocker = dir.path / "blocker";
  // No file can be created below a regular file, whoever runs the test, whereas a folder without
  // write permission would not stop root.
  std::ofstream(blocker) << "x";
  Open((blocker / "entries").string());
  view.selected = 2;
  editor->OnSelectionChange();
  view.controls.addrMode = 1;
  view.controls.addrs = {A(10, 0, 0, 2), kZero, kZero, kZero, kZero};
  editor->OnSave();
  // Order matters here: the entry fails, then the dial parameters are still tried and fail, and
  // the profile is reported as saved all the same. A phone book error does not undo the profile.
  EXPECT_EQ(view.boxes, (std::vector<WString>{CProfileEditor::kTextSyncEntryFailed,
                                              CProfileEditor::kTextSyncParamsFailed, u"<396>"}));
  EXPECT_EQ(Stored(*dialStore, 2).m_nAddrMode, 1);
}

TEST_F(ProfileEditorTest, BadInputSavesNothing) {
  AddDialProfiles(3);
  Open();
  view.selected = 2;
  editor->OnSelectionChange();
  view.controls.number.clear();
  // This change stays in the controls through both refused saves, so finding the stored user name
  // still empty at the end shows that neither wrote anything.
  view.controls.userName = u"changed";
  editor->OnSave();
  EXPECT_EQ(view.boxes.back(), u"<222>");
  view.controls.number = u"1";
  // The number is valid now, so it is the password, one character over the limit of 256, that
  // causes the refusal.
  view.controls.password = WString(257, u'p');
  editor->OnSave();
  EXPECT_EQ(view.boxes.back(), u"<302>");
  EXPECT_FALSE(view.ended);
  EXPECT_EQ(platform::FromBuffer(Stored(*dialStore, 2).m_szUserName, 257), u"");
  // No selection: nothing happens.
  view.selected = -1;
  // The earlier refusals are cleared away, so an empty list means that neither call below showed a
  // box.
  view.boxes.clear();
  editor->OnSave();
  editor->OnDeleteProfile();
  EXPECT_TRUE(view.boxes.empty());
}

TEST_F(ProfileEditorTest, ADamagedPhoneBookLosesNoProfileAndNoReadableEntry) {
  AddDialProfiles(3);
  ConnProfileRecord r;
  dialStore->GetProfile(&r, 2);
  r.m_nAddrMode = 1;
  // P2 gets the specific mode and its own address before the editor opens, so there is something
  // to lose if the damaged entry were taken over.
  rules::SetRecordAddresses(r, {A(10, 0, 0, 2), kZero, kZero, kZero, kZero});
  dialStore->SetProfile(2, r);
  // One readable entry among garbage and an entry with a bad address.
  std::ofstream(dir.path / "entries") << "entry=P1\ndns=1.2.3.4\n\x01garbage\nentry=P2\nip=300.1.1.1\n";
  Open();
  view.selected = 1;
  editor->OnSelectionChange();
  // P1's entry comes before the garbage line and is still read: its DNS address reaches slot 1 of
  // the record.
  EXPECT_EQ(rules::RecordAddresses(Stored(*dialStore, 1))[1], A(1, 2, 3, 4));
  view.selected = 2;
  editor->OnSelectionChange();
  EXPECT_EQ(view.controls.addrs[0], A(10, 0, 0, 2));  // the damaged entry's address is not taken
  EXPECT_EQ(Stored(*dialStore, 2).m_nAddrMode, 1);
  EXPECT_EQ(dialStore->GetCount(), 3);
}

}  // namespace

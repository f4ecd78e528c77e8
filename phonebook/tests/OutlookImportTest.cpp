// The contact-source walk on an in-memory folder tree.

#include <gtest/gtest.h>

#include <map>

#include "phonebook/OutlookImport.h"
#include "phonebook/tests/PbTestSupport.h"
#include "tests/support/StoreTestSupport.h"

using namespace pbtest;
using platform::W;
using platform::WString;

namespace {

// An item without a property answers an empty string, so a test sets just the properties its case
// needs and can add more through `props`.
struct MemItem : IContactItem {
  int cls = kContactClass;
  std::map<uint32_t, WString> props;
  int Class() override { return cls; }
  WString Property(uint32_t id) override {
    auto it = props.find(id);
    return it == props.end() ? WString() : it->second;
  }
};

// The vectors hold unique_ptr, so the references that Add and Sub return stay valid while more
// items or folders are added. Item and Folder lend plain pointers; the tree keeps ownership and
// has to outlive the walk.
struct MemFolder : IContactFolder {
  WString name = u"Contacts";
  std::vector<std::unique_ptr<MemItem>> items;
  std::vector<std::unique_ptr<MemFolder>> folders;
  WString Name() override { return name; }
  WString FolderPath() override { return u"\\\\Mailbox\\" + name; }
  bool HasItems() override { return true; }
  size_t ItemCount() override { return items.size(); }
  IContactItem* Item(size_t i) override { return items[i].get(); }
  bool HasFolders() override { return true; }
  size_t FolderCount() override { return folders.size(); }
  IContactFolder* Folder(size_t i) override { return folders[i].get(); }

  MemItem& Add(const char* fullName, const char* mobile = "", const char* email = "", const char* type = "SMTP") {
    auto item = std::make_unique<MemItem>();
    item->props[0x3001] = W(fullName);
    item->props[0x3A1C] = W(mobile);
    item->props[0x8083] = W(email);
    item->props[0x8082] = W(type);
    items.push_back(std::move(item));
    return *items.back();
  }
  MemFolder& Sub(const char* n) {
    folders.push_back(std::make_unique<MemFolder>());
    folders.back()->name = W(n);
    return *folders.back();
  }
};

// A null `pick` plays the cancelled picker. The folder is borrowed, so the test keeps it alive.
struct MemSource : IContactSource {
  MemFolder* pick = nullptr;
  WString version = u"11.0.0";
  bool Connect() override { return true; }
  void Logoff() override {}
  WString Version() override { return version; }
  IContactFolder* PickFolder() override { return pick; }
};

// Declaration order matters: `store` takes its folder from `dir`, and `import` is built from
// `store`, `ui` and `source`. Destruction runs the other way, so the temporary folder goes last.
struct Walk : ::testing::Test {
  storetest::TempDir dir;
  storetest::RecordingNotifier notifier;
  CPbData store{dir.Dir(), &notifier};
  RecordingUi ui;
  MemSource source;
  COutlookImport import{store, ui, &source};
  void SetUp() override { ASSERT_TRUE(store.LoadContacts()); }
  // Gives the names in slot order. In a store that starts empty this is also the order of import.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& c : store.m_Contacts)
      if (!c.IsEmpty()) out.push_back(U8(c.Name));
    return out;
  }
};

// A folder's own items come before its subfolders: "Mid" precedes "Deep" although "Old" was added
// to "Friends" first. Six of the eleven items are stored; the refused ones take no slot.
TEST_F(Walk, DepthFirstWithTheChecks) {
  MemFolder root;
  root.Add("Ann", "111");
  root.Add("Only Mail", "", "m@example.org");           // no name? it has one: stored
  root.Add("", "", "x@example.org");                     // only an e-mail address: skipped silently
  root.Add("Bad Number", "(030) 123");                   // 195
  root.Add("Plus", "+");                                 // 282
  root.Add("Exchange", "222", "/o=org/cn=ex", "EX");     // kept without its address
  root.Add(std::string(40, 'L').c_str(), "333", std::string(80, 'e').c_str());
  // The literal is split because a hex escape runs on through any following hex digits: unsplit,
  // "0123456789abcdef" would become part of the last escape.
  root.Add("\xe8\xae\xa1" "0123456789abcdef", "444");  // U+8BA1 and 16 more: 277
  MemItem& note = root.Add("Note", "555");
  note.cls = 43;  // not a contact item
  MemFolder& sub = root.Sub("Friends");
  sub.Sub("Old").Add("Deep", "666");
  sub.Add("Mid", "777");

  EXPECT_EQ(import.ImportFolder(&root), 6);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Only Mail", "Exchange", std::string(32, 'L'), "Mid", "Deep"}));
  // One message for each item refused aloud, in item order. The item with only an address and the
  // one of another class add none.
  EXPECT_EQ(ui.messages, (std::vector<int>{195, 282, 277}));
  int exchange = -1, longOne = -1;
  for (int i = 0; i < 500; ++i) {
    if (U8(store.m_Contacts[i].Name) == "Exchange") exchange = i;
    if (U8(store.m_Contacts[i].Name) == std::string(32, 'L')) longOne = i;
  }
  ASSERT_GE(exchange, 0);
  // Exchange keeps its slot with an empty Email, since its address type is "EX" and not "SMTP".
  EXPECT_EQ(store.m_Contacts[exchange].Email[0], 0);
  // The 80 characters given are cut to 64, as the 40 of the name were cut to 32.
  EXPECT_EQ(U8(store.m_Contacts[longOne].Email), std::string(64, 'e'));
}

TEST_F(Walk, FullStoreEndsTheFolderWith194) {
  // A slot with just its Id set counts as used, so slot 499 is the one left for the walk.
  for (int i = 0; i < 499; ++i) store.m_Contacts[i].Id = i + 1;
  // The full store ends each folder's walk; the parent goes on with the next subfolder.
  MemFolder root;
  MemFolder& one = root.Sub("One");
  one.Add("A", "1");
  one.Add("B", "2");
  one.Add("C", "3");
  root.Sub("Two").Add("D", "4");
  // "A" takes the last slot, yet the count for the walk is 0. "One" gives a single 194 although
  // both "B" and "C" find no room, and "Two" gives the second for "D".
  EXPECT_EQ(import.ImportFolder(&root), 0);
  EXPECT_EQ(ui.messages, (std::vector<int>{194, 194}));
  EXPECT_EQ(U8(store.m_Contacts[499].Name), "A");
}

TEST_F(Walk, ChoosingAFolderAndConnecting) {
  EXPECT_TRUE(import.ConnectOutlook());
  WString text = u"stale";
  EXPECT_EQ(import.OnChooseFolder(text), nullptr);  // the picker was cancelled
  EXPECT_EQ(text, u"");
  MemFolder root;
  source.pick = &root;
  EXPECT_EQ(import.OnChooseFolder(text), &root);
  EXPECT_EQ(text, u"\\\\Mailbox\\Contacts");
  // The version decides the text: with "11.0.0" the full folder path is shown, with "12.0" just
  // the folder's name.
  source.version = u"12.0";
  import.OnChooseFolder(text);
  EXPECT_EQ(text, u"Contacts");

  // This platform has no source: message 419.
  RecordingUi ui2;
  auto none = CreateContactSource();
  COutlookImport without(store, ui2, none.get());
  EXPECT_FALSE(without.ConnectOutlook());
  EXPECT_EQ(ui2.messages, std::vector<int>{419});
}

// Property 0x8554 of the item itself decides whether 0x8062 is taken over: "10.0" leaves value 25
// empty, "11.0" fills it. The same item is imported twice, so nothing but that version differs.
TEST_F(Walk, IdentityAddressIsReadOnlyFromVersion11) {
  MemFolder root;
  MemItem& item = root.Add("Ann", "1");
  item.props[0x8062] = u"im:ann";
  item.props[0x8554] = u"10.0";
  import.ImportContactItem(item);
  EXPECT_EQ(import.Values()[25], u"");
  item.props[0x8554] = u"11.0";
  import.ImportContactItem(item);
  EXPECT_EQ(import.Values()[25], u"im:ann");
}

}  // namespace

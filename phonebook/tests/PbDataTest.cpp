/*
 * Runs the contact and group store against real files in temporary folders, and checks both the
 * slots in memory and the bytes on disk. A test usually puts a file in place, loads it through a
 * store, changes slots and then reads the file back or opens a second store on the same folder.
 * Contacts have 500 slots of 1664 bytes and groups 20 of 72; an Id is the slot index plus one when
 * the store assigns it. A recording notifier collects message numbers, failed saves and the paths
 * of damaged files kept aside. The lookup test also fills the process-wide SIM and device lists,
 * which have to be cleared afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "phonebook/PbData.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;
using platform::W;
using platform::WString;

namespace {

// The buffers hold 33 units, that is 32 characters and the terminator. Id stays 0 here: AddContact
// assigns one, while a test that writes into a slot directly sets it where it matters.
PbContactRecord Contact(const char* name, const char* mobile = "", const char* office = "",
                        const char* home = "") {
  PbContactRecord c;
  c.Id = 0;
  platform::CopyToBuffer(c.Name, 33, W(name));
  platform::CopyToBuffer(c.Mobile, 33, W(mobile));
  platform::CopyToBuffer(c.Office, 33, W(office));
  platform::CopyToBuffer(c.Home, 33, W(home));
  return c;
}

WString NameOf(const PbContactRecord& c) { return platform::FromBuffer(c.Name, 33); }

// Has to run before loading, because loading from a folder without these files creates empty ones.
// Tests work on copies, so the fixtures themselves stay unchanged.
void InstallFixture(const TempDir& dir) {
  WriteAll(dir.File("Pbdata.dat"), Fixture("phonebook/tests/fixtures/Pbdata.dat"));
  WriteAll(dir.File("PbGroup.dat"), Fixture("phonebook/tests/fixtures/PbGroup.dat"));
}

// Clears the device lists for the next test.
struct DeviceListsReset {
  // Being a destructor, this also runs when a failed ASSERT leaves the test early. Array, count
  // and read flag are reset together, so that no count outlives its array.
  ~DeviceListsReset() {
    g_pSimContacts.reset();
    g_nSimContacts = 0;
    g_bSimContactsRead = false;
    g_pDeviceContacts.reset();
    g_nDeviceContacts = 0;
    g_bDeviceContactsRead = false;
  }
};

}  // namespace

// Reading and writing must be exact inverses: whatever a load drops or tidies up would show as a
// changed byte after the save.
TEST(PbData, HandMadeFixturesLoadAndSaveToTheSameBytes) {
  TempDir dir;
  InstallFixture(dir);
  RecordingNotifier notes;
  CPbData store(dir.Dir(), &notes);
  ASSERT_TRUE(store.LoadContacts());
  ASSERT_TRUE(store.LoadGroups());
  EXPECT_TRUE(notes.keptAside.empty());

  EXPECT_EQ(store.m_Contacts[0].Id, 1);
  EXPECT_EQ(NameOf(store.m_Contacts[0]), u"Li Wei");
  EXPECT_EQ(platform::FromBuffer(store.m_Contacts[0].Group, 33), u"Family");
  EXPECT_EQ(platform::FromBuffer(store.m_Contacts[0].Email, 201), u"li.wei@example.com");
  // Slot 1 is a gap between used slots. Loading keeps it, because a contact's position is part of
  // the data and the rest must not move up.
  EXPECT_TRUE(store.m_Contacts[1].IsEmpty());
  EXPECT_EQ(platform::FromBuffer(store.m_Contacts[2].Note, 202), u"Berlin office");
  EXPECT_EQ(platform::FromBuffer(store.m_Contacts[2].Photo, 262), u"pic/anna.jpg");
  EXPECT_EQ(NameOf(store.m_Contacts[3]), W("Zh\u00e0ng S\u0101n"));
  EXPECT_TRUE(store.m_Contacts[499].IsEmpty());
  EXPECT_EQ(platform::FromBuffer(store.m_Groups[1].Name, 34), u"Work");
  EXPECT_TRUE(store.m_Groups[2].IsEmpty());

  ASSERT_TRUE(store.SaveContacts());
  ASSERT_TRUE(store.SaveGroups());
  EXPECT_EQ(ReadAll(dir.File("Pbdata.dat")), Fixture("phonebook/tests/fixtures/Pbdata.dat"));
  EXPECT_EQ(ReadAll(dir.File("PbGroup.dat")), Fixture("phonebook/tests/fixtures/PbGroup.dat"));
}

// The sizes follow from the slots: 500 * 1664 = 832000 and 20 * 72 = 1440 bytes. A fresh file has
// its full length from the start.
TEST(PbData, FreshFolderCreatesBothFilesWithEverySlotEmpty) {
  TempDir dir;
  CPbData store(dir.Dir());
  EXPECT_TRUE(store.LoadContacts());
  EXPECT_TRUE(store.LoadGroups());
  const auto contacts = ReadAll(dir.File("Pbdata.dat"));
  const auto groups = ReadAll(dir.File("PbGroup.dat"));
  ASSERT_EQ(contacts.size(), 832000u);
  ASSERT_EQ(groups.size(), 1440u);
  // Looks at the first and last byte of the four-byte Id and at the byte after it, which must be
  // 0: the empty mark is confined to the Id and does not fill the record.
  for (size_t slot = 0; slot < 500; ++slot) {
    ASSERT_EQ(contacts[slot * 1664], 0xFF);  // Id -1, little-endian
    ASSERT_EQ(contacts[slot * 1664 + 3], 0xFF);
    ASSERT_EQ(contacts[slot * 1664 + 4], 0);
  }
  for (size_t slot = 0; slot < 20; ++slot) ASSERT_EQ(groups[slot * 72], 0xFF);
  EXPECT_TRUE(store.IsEmpty());
  EXPECT_FALSE(store.IsFull());
}

TEST(PbData, ReadOnlyFileIsMadeWritable) {
  TempDir dir;
  InstallFixture(dir);
  ::chmod(dir.File("Pbdata.dat").c_str(), 0444);
  CPbData store(dir.Dir());
  ASSERT_TRUE(store.LoadContacts());
  struct stat st {};
  ::stat(dir.File("Pbdata.dat").c_str(), &st);
  // The mode bit is checked rather than a trial write, since a process running as root can write
  // whatever the mode says.
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST(PbData, AddReplaceDeleteAndTheLimits) {
  TempDir dir;
  RecordingNotifier notes;
  CPbData store(dir.Dir(), &notes);
  store.LoadContacts();
  store.LoadGroups();

  // Receives the address of the slot inside `m_Contacts`, not of a copy. Callers that do not need
  // it pass null.
  PbContactRecord* stored = nullptr;
  PbContactRecord first = Contact("First", "111");
  first.Id = 77;  // the store gives the slot number instead
  ASSERT_TRUE(store.AddContact(first, &stored));
  EXPECT_EQ(stored, &store.m_Contacts[0]);
  EXPECT_EQ(stored->Id, 1);

  PbContactRecord replaced = Contact("Replaced", "222");
  replaced.Id = 9;  // replace keeps the caller's record whole, Id included
  ASSERT_TRUE(store.ReplaceContact(replaced, 1));
  EXPECT_EQ(store.m_Contacts[0].Id, 9);
  // Slot numbers passed to ReplaceContact count from 1 to 500, so 0 and 501 are the nearest values
  // outside the range.
  EXPECT_FALSE(store.ReplaceContact(replaced, 0));
  EXPECT_FALSE(store.ReplaceContact(replaced, 501));

  // The pages fill slots in place and save once; the store takes the last slot.
  for (size_t i = 1; i < 499; ++i) {
    // Together with slot 0 this makes 499 used slots, leaving index 499 free for the contact that
    // gets Id 500.
    store.m_Contacts[i] = Contact("c", "1");
    store.m_Contacts[i].Id = static_cast<int32_t>(i + 1);
  }
  ASSERT_TRUE(store.SaveContacts());
  EXPECT_FALSE(store.IsFull());
  ASSERT_TRUE(store.AddContact(Contact("the 500th"), &stored));
  EXPECT_EQ(stored->Id, 500);
  EXPECT_TRUE(store.IsFull());
  EXPECT_FALSE(store.AddContact(Contact("one too many"), nullptr));
  // The message came from the refused 501st contact; filling the last slot gave none.
  EXPECT_EQ(notes.langMessages, std::vector<int>{194});

  // Deleting frees the slot in place. Index 250 is then the first free one, so the next contact
  // added gets Id 251.
  ASSERT_TRUE(store.DeleteContact(&store.m_Contacts[250]));
  EXPECT_FALSE(store.IsFull());
  ASSERT_TRUE(store.AddContact(Contact("reuses the gap"), &stored));
  EXPECT_EQ(stored->Id, 251);

  for (int i = 0; i < 20; ++i) {
    PbGroupRecord g;
    platform::CopyToBuffer(g.Name, 34, W("group " + std::to_string(i)));
    ASSERT_TRUE(store.AddGroup(g, nullptr));
  }
  EXPECT_TRUE(store.IsGroupListFull());
  // The record is empty, but the refusal and message 430 come from the full list: all 20 slots
  // were taken by the loop above.
  EXPECT_FALSE(store.AddGroup(PbGroupRecord{}, nullptr));
  EXPECT_EQ(notes.langMessages, (std::vector<int>{194, 430}));
  EXPECT_TRUE(store.DeleteGroup(u"group 3"));
  EXPECT_TRUE(store.m_Groups[3].IsEmpty());
  // Deleting a name that is not in the list counts as success.
  EXPECT_TRUE(store.DeleteGroup(u"no such group"));

  // A second store on the same folder sees just what reached the disk, which shows that the adding
  // and deleting above were saved.
  CPbData again(dir.Dir());
  again.LoadContacts();
  again.LoadGroups();
  EXPECT_EQ(NameOf(again.m_Contacts[250]), u"reuses the gap");
  EXPECT_TRUE(again.m_Groups[3].IsEmpty());
  EXPECT_TRUE(again.ClearAllContacts());
  EXPECT_TRUE(again.IsEmpty());
}

// Each change is made in memory and then saved, so a failed save has to put the old contents back;
// otherwise the pages would show contacts that the file lacks.
TEST(PbData, FailedSavesRestoreTheSlotAndSayWhy) {
  TempDir dir;
  const std::string folder = dir.File("pb");
  std::filesystem::create_directory(folder);
  RecordingNotifier notes;
  CPbData store(folder, &notes);
  store.LoadContacts();
  ASSERT_TRUE(store.AddContact(Contact("Kept", "123"), nullptr));
  // With the folder gone, no later save can succeed. "Kept" had to be saved before this, so that
  // there is something to restore.
  std::filesystem::remove_all(folder);

  EXPECT_FALSE(store.AddContact(Contact("Lost", "456"), nullptr));
  EXPECT_TRUE(store.m_Contacts[1].IsEmpty());
  EXPECT_EQ(notes.langMessages, std::vector<int>{269});
  // Slot number 1 is index 0, the slot that holds "Kept".
  EXPECT_FALSE(store.ReplaceContact(Contact("Other"), 1));
  EXPECT_EQ(NameOf(store.m_Contacts[0]), u"Kept");
  EXPECT_FALSE(store.DeleteContact(&store.m_Contacts[0]));
  EXPECT_EQ(NameOf(store.m_Contacts[0]), u"Kept");
  EXPECT_FALSE(store.ClearAllContacts());
  EXPECT_EQ(NameOf(store.m_Contacts[0]), u"Kept");
  EXPECT_FALSE(store.IsEmpty());
  // Add, replace, delete and clear each fail once, which makes at least four reports. The bound
  // leaves room for more than one report per save.
  EXPECT_GE(notes.saveFailures.size(), 4u);
}

// A known country prefix is removed first, then the last ten characters are kept. "+8613912345678"
// becomes "13912345678" and then "3912345678"; "+85291234567" becomes "91234567", which is shorter
// than ten and stays whole. Nothing else is filtered: the space and the accented letter in the
// last row remain.
TEST(PbData, NumberKeysDropOneCountryPrefixAndKeepTenCharacters) {
  const struct {
    const char* number;
    const char* key;
  } cases[] = {
      {"+8613912345678", "3912345678"},  // "+86" removed, last ten
      {"8613912345678", "3912345678"},   // dialled with a leading 86
      {"13912345678", "3912345678"},
      {"+85291234567", "91234567"},      // "+852" removed whole
      {"+886912345678", "912345678"},
      {"+33612345678", "3612345678"},    // not in the table: only the last ten count
      {"+4930123456", "30123456"},
      {"+12025550123", "2025550123"},
      {"+961", ""},                      // only a prefix
      {"10086", "10086"},
      {"", ""},
      {"+86 139\u00e912", " 139\u00e912"},  // through the code page: prefix still removed
  };
  for (const auto& c : cases) EXPECT_EQ(CPbData::NumberKey(W(c.number)), W(c.key)) << c.number;
}

// Two numbers match when their keys are equal, whichever of the number fields holds them. The
// lists are asked in a fixed order: PC store, SIM, device memory.
TEST(PbData, LookupOrderAndKeys) {
  TempDir dir;
  DeviceListsReset reset;
  InstallFixture(dir);
  CPbData store(dir.Dir());
  store.LoadContacts();
  // Both this number and "013700000001" in the next slot give the key "3700000001", so the two
  // compete for the same lookup.
  store.m_Contacts[10] = Contact("", "+8613700000001");               // matching, no name
  store.m_Contacts[11] = Contact("Named Second", "013700000001");     // same last ten
  store.m_Contacts[12] = Contact("Paris", "+33612345678");
  store.m_Contacts[13] = Contact("PC wins", "+8613600000000");
  const std::string longName(32, 'N');
  store.m_Contacts[14] = Contact(longName.c_str(), "555000111");

  // The third SIM entry stays a default record, so the lookup also has to pass over an unused
  // entry.
  g_nSimContacts = 3;
  g_pSimContacts = std::make_unique<PbContactRecord[]>(3);
  g_pSimContacts[0] = Contact("SIM loses to PC", "13600000000");
  g_pSimContacts[1] = Contact("SIM entry", "13500000000");
  g_nDeviceContacts = 2;
  g_pDeviceContacts = std::make_unique<PbContactRecord[]>(2);
  g_pDeviceContacts[0] = Contact("Device loses to SIM", "+8613500000000");
  g_pDeviceContacts[1] = Contact("Device entry", "13400000000");
  // Contact leaves Id at 0, so the two filled entries of each list are numbered here.
  for (auto* list : {g_pSimContacts.get(), g_pDeviceContacts.get()}) list[0].Id = 1, list[1].Id = 2;

  // The buffer is filled with '#' beforehand, so a name written without its terminator would show
  // up in the result. "-" stands for not found.
  auto name = [&](const char* number) -> std::string {
    char16_t buf[33];
    std::fill(std::begin(buf), std::end(buf), u'#');
    if (!store.GetNameByNumber(W(number), buf, 33)) return "-";
    return platform::WideToUtf8(platform::FromBuffer(buf, 33));
  };

  // Before the device lists are read only the PC store answers.
  EXPECT_EQ(name("13500000000"), "-");
  // The lists were already filled when the lookup above failed, so these flags alone decide
  // whether they are searched.
  g_bSimContactsRead = g_bDeviceContactsRead = true;

  // For example "0033612345678" has the last ten digits "3612345678", the same as the key of
  // "+33612345678". "0612345678" is ten digits long itself and stays different, so the national
  // form does not match.
  const struct {
    const char* number;
    const char* name;
  } cases[] = {
      {"13912345678", "Li Wei"},          // stored as +8613912345678
      {"8613912345678", "Li Wei"},
      {"+8613912345678", "Li Wei"},
      {"+4930123456", "Anna Schmidt"},    // only in Office
      {"91234567", "Zh\u00e0ng S\u0101n"},    // stored as +85291234567 in Mobile
      {"075512345678", "Zh\u00e0ng S\u0101n"},  // Home
      {"13700000001", "Named Second"},    // nameless match skipped
      {"0033612345678", "Paris"},         // last ten of +33612345678
      {"0612345678", "-"},
      {"13600000000", "PC wins"},
      {"+8613500000000", "SIM entry"},    // SIM before device memory
      {"13400000000", "Device entry"},
      {"555000111", longName.c_str()},
      {"+1", "-"},                        // empty key matches no empty field
      {"", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(name(c.number), c.name) << c.number;

  // Unlike GetNameByNumber, this copies the whole record and does not skip a match without a name.
  PbContactRecord found;
  ASSERT_TRUE(store.FindContactByNumber(u"+4930123456", found));
  EXPECT_EQ(found.Id, 3);
  EXPECT_EQ(platform::FromBuffer(found.Note, 202), u"Berlin office");
  ASSERT_TRUE(store.FindContactByNumber(u"13700000001", found));
  EXPECT_EQ(NameOf(found), u"");  // the first match, nameless or not
  EXPECT_FALSE(store.FindContactByNumber(u"999", found));

  // Only nameless matches: FALSE and an emptied buffer.
  store.m_Contacts[11] = PbContactRecord{};
  // Slot 10 is now the single match and has no name. The text set beforehand makes it visible that
  // the buffer is emptied even though the call returns false.
  char16_t buf[33] = u"untouched";
  EXPECT_FALSE(store.GetNameByNumber(u"13700000001", buf, 33));
  EXPECT_EQ(buf[0], 0);
}

namespace {
// The standard fixes the sequence mt19937 yields for a given seed, so the bytes, and with them the
// slots expected below, are the same on each run.
std::vector<uint8_t> Garbage(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}
}  // namespace

// Whole slots are rescued and a partial one is dropped. 10000 bytes of garbage hold six slots of
// 1664, indexes 0 to 5, with 16 bytes left over. A file of the wrong length is kept aside, while
// the all-zero one has the right length and stays as it is.
TEST(PbData, DamagedContactFiles) {
  const auto fixture = Fixture("phonebook/tests/fixtures/Pbdata.dat");
  auto cut = fixture;
  // Slots 0 to 2 are complete and slot 1 is the fixture's gap, which leaves 0 and 2.
  cut.resize(1664 * 3 + 500);  // slot 3 cut short
  auto longer = fixture;
  longer.insert(longer.end(), 3000, 0x41);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool keptAside;
    std::vector<int> used;  // slots that hold contacts afterwards
  } cases[] = {
      {"zero-length", {}, true, {}},
      {"truncated", cut, true, {0, 2}},
      {"longer than one block", longer, true, {0, 2, 3}},
      {"all zero", std::vector<uint8_t>(832000, 0), false, {}},  // never-written slots, not 500 contacts
      {"garbage", Garbage(10000, 3), true, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteAll(dir.File("Pbdata.dat"), c.bytes);
    RecordingNotifier notes;
    CPbData store(dir.Dir(), &notes);
    store.LoadContacts();
    std::vector<int> used;
    for (int i = 0; i < 500; ++i)
      if (!store.m_Contacts[i].IsEmpty()) used.push_back(i);
    EXPECT_EQ(used, c.used);
    ASSERT_EQ(notes.keptAside.size(), c.keptAside ? 1u : 0u);
    if (c.keptAside) {
      // The copy kept aside must equal the damaged input byte for byte, so that what the load
      // dropped can still be recovered.
      EXPECT_EQ(ReadAll(notes.keptAside[0]), c.bytes);
    }
    // After a repair the file has its full length again, however short or long it was.
    EXPECT_EQ(std::filesystem::file_size(dir.File("Pbdata.dat")), c.keptAside ? 832000u : c.bytes.size());
  }
}

// The same rules with 72-byte slots: 72 + 40 bytes keep slot 0 alone, and 700 bytes hold nine
// whole slots, indexes 0 to 8. Each of these lengths differs from 1440, so each case is kept
// aside.
TEST(PbData, DamagedGroupFiles) {
  const auto fixture = Fixture("phonebook/tests/fixtures/PbGroup.dat");
  auto cut = fixture;
  cut.resize(72 + 40);
  auto longer = fixture;
  longer.resize(2000, 0x20);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<int> used;
  } cases[] = {
      {"zero-length", {}, {}},
      {"truncated", cut, {0}},
      {"longer", longer, {0, 1}},
      {"garbage", Garbage(700, 4), {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteAll(dir.File("PbGroup.dat"), c.bytes);
    RecordingNotifier notes;
    CPbData store(dir.Dir(), &notes);
    store.LoadGroups();
    std::vector<int> used;
    for (int i = 0; i < 20; ++i)
      if (!store.m_Groups[i].IsEmpty()) used.push_back(i);
    EXPECT_EQ(used, c.used);
    ASSERT_EQ(notes.keptAside.size(), 1u);
    EXPECT_EQ(ReadAll(notes.keptAside[0]), c.bytes);
    EXPECT_EQ(std::filesystem::file_size(dir.File("PbGroup.dat")), 1440u);
  }
}

// A folder in the file's place cannot be read as a file. The file inside it shows that the folder
// was moved with its contents. Loading returns false, yet a fresh file is written and the empty
// list can be used.
TEST(PbData, UnreadableFilesAreMovedAsideNotOverwritten) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("PbGroup.dat"));
  WriteAll(dir.File("PbGroup.dat") + "/x", {7});
  RecordingNotifier notes;
  CPbData store(dir.Dir(), &notes);
  EXPECT_FALSE(store.LoadGroups());
  ASSERT_EQ(notes.keptAside.size(), 1u);
  EXPECT_EQ(ReadAll(notes.keptAside[0] + "/x"), std::vector<uint8_t>{7});
  EXPECT_EQ(std::filesystem::file_size(dir.File("PbGroup.dat")), 1440u);
  EXPECT_FALSE(store.IsGroupListFull());
}

// A writer killed during a save leaves "<file>.tmp<pid>-<n>" behind: loading
// removes those of writers that no longer run, and nothing else.
TEST(PbData, LoadRemovesTemporariesOfWritersThatNoLongerRun) {
  // A child that exits at once supplies a process number that belonged to a real process. It has
  // to be waited for, since a finished child holds its number until then. `_exit` keeps the child
  // from running the test program's exit handlers.
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string d = std::to_string(dead), self = std::to_string(::getpid());
  TempDir dir;
  InstallFixture(dir);
  const std::vector<uint8_t> partial(4096, 0x5A);
  const std::vector<std::string> stale = {"Pbdata.dat.tmp" + d + "-123456789", "PbGroup.dat.tmp" + d + "-1"};
  // Process 1 exists for as long as the system runs, so it serves as a running writer other than
  // this one. The remaining names each differ from the pattern in one place.
  const std::vector<std::string> kept = {
      "Pbdata.dat.tmp" + self + "-1",  // this process's own save, still running
      "Pbdata.dat.tmp1-7",             // a running process's
      "Pbdata.dat.tmp" + d + "-",      // names of another shape
      "Pbdata.dat.tmp" + d + "-1x",
      "Pbdata.dat.tmp" + d,
      "Pbdata.datx.tmp" + d + "-1",
      "Other.dat.tmp" + d + "-1",
  };
  for (const auto& name : stale) WriteAll(dir.File(name), partial);
  for (const auto& name : kept) WriteAll(dir.File(name), partial);
  CPbData store(dir.Dir());
  ASSERT_TRUE(store.LoadContacts());
  ASSERT_TRUE(store.LoadGroups());
  // The leftovers do not disturb the load: the contacts come from the real file, never from a
  // partial one.
  EXPECT_EQ(NameOf(store.m_Contacts[0]), u"Li Wei");
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
  for (const auto& name : kept) EXPECT_EQ(ReadAll(dir.File(name)), partial) << name;
}

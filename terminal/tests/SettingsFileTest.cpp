// The settings file: creation, load with its upgrades and fix-ups, saves,
// entries and passwords.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/FileIo.h"
#include "terminal/settings/SettingsFile.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

// Runs SettingsFile against real files in two temporary folders, one standing for the program
// folder and one for the preferences folder. A typical test plants a file with WriteEdited, loads
// it through a second SettingsFile, changes and saves something, then parses the path again with a
// separate ResourceFile, so the check covers the bytes on disk and not the object's memory.
// Objects from Make within one test share the folders, the program resources and the in-memory
// password store, so a later one sees what an earlier one left. The credential file test at the
// end works without the fixture.
std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> b;
  platform::ReadFileBytes(path, b);
  return b;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  // The report callback captures the fixture, so the returned object must not outlive the test.
  SettingsFile Make() {
    return SettingsFile(program, store, [this](int err, int item) { reports.emplace_back(err, item); });
  }
  std::string SettingsPath() const { return prefs / "Serivue Settings"; }
  // Writes a settings file built by `edit` from a fresh one.
  void WriteEdited(const std::function<void(ResourceFile&)>& edit) {
    SettingsFile s = Make();
    ASSERT_EQ(s.openSettingsFile(programDir.path(), prefs.path()), kNoErr);
    edit(s.file());
    ASSERT_EQ(s.file().Save(), kNoErr);
  }

  ResourceFile program = MakeProgramResources();
  MemoryCredentialStore store;
  std::vector<std::pair<int, int>> reports;
  TempDir programDir, prefs;
};

TEST_F(SettingsFileTest, NewFileHasDefaultEntries) {
  SettingsFile s = Make();
  ASSERT_EQ(s.openSettingsFile(programDir.path(), prefs.path()), kNoErr);
  EXPECT_FALSE(platform::FileExists(programDir / "Serivue Settings"));
  ASSERT_TRUE(platform::FileExists(SettingsPath()));
  ResourceFile f;
  ASSERT_EQ(f.Load(SettingsPath()), kNoErr);
  const Resource* local = f.GetNamed(kDialType, "Local");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->id, 3000);
  EXPECT_EQ(local->data.size(), DialRec::kSize);
  ASSERT_NE(f.GetNamed(kStrListType, "Default"), nullptr);
  EXPECT_EQ(f.GetNamed(kStrListType, "Default")->id, 0);
  ASSERT_NE(f.Get(kPrefsType, 1), nullptr);
  EXPECT_EQ(f.Get(kPrefsType, 1)->data.size(), PrefsRec::kSize);
  const StringList global = *ParseStringList(f.Get(kStrListType, 256)->data);
  // Guards the indexes below. They count from 0 while GetItem counts from 1, so global[10] is item
  // 11.
  ASSERT_EQ(global.size(), 15u);
  EXPECT_EQ(global[10], "*70,");
  EXPECT_EQ(global[11], "9,");
  EXPECT_EQ(global[4], "Local");
  EXPECT_EQ(s.currentEntryName, "Local");
  EXPECT_EQ(global[3], "ATZ\r");  // the profile's initialisation string
  EXPECT_TRUE(reports.empty());
}

TEST_F(SettingsFileTest, FileInProgramFolderIsUsedNeverCreated) {
  {
    SettingsFile s = Make();
    ASSERT_EQ(s.openSettingsFile(programDir.path(), prefs.path()), kNoErr);
  }
  // Moving the file leaves the preferences folder empty, so the last check can tell whether
  // opening made a second file there.
  ASSERT_EQ(std::rename(SettingsPath().c_str(), (programDir / "Serivue Settings").c_str()), 0);
  SettingsFile s = Make();
  ASSERT_EQ(s.openSettingsFile(programDir.path(), prefs.path()), kNoErr);
  EXPECT_EQ(s.file().path(), programDir / "Serivue Settings");
  EXPECT_FALSE(platform::FileExists(SettingsPath()));
}

TEST_F(SettingsFileTest, LoadSaveGivesIdenticalBytes) {
  {
    SettingsFile s = Make();
    ASSERT_EQ(s.openSettingsFile(programDir.path(), prefs.path()), kNoErr);
    s.prefs.set_fontSize(12);
    ASSERT_EQ(s.savePrefs(), kNoErr);
  }
  // Taken after the first object's save. Loading can itself rewrite a file that needs fixing, so
  // equal bytes at the end also show that a current file gives the load nothing to change.
  const auto before = Bytes(SettingsPath());
  SettingsFile s = Make();
  ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
  ASSERT_EQ(s.selectEntry(3000), kNoErr);
  EXPECT_EQ(s.savePrefs(), kNoErr);
  EXPECT_EQ(s.flushSettingsFile(), kNoErr);
  // With an explicit id here and none in other tests; both forms save the entry chosen by
  // selectEntry.
  EXPECT_EQ(s.saveEntry(3000), kNoErr);
  EXPECT_EQ(Bytes(SettingsPath()), before);
  EXPECT_EQ(s.prefs.fontSize(), 12);
}

TEST_F(SettingsFileTest, ReservedBytesKeptVerbatim) {
  WriteEdited([](ResourceFile& f) {
    f.Get(kPrefsType, 1)->data[70] = 0xA5;   // reserved
    f.Get(kPrefsType, 1)->data[300] = 0x5A;  // reserved
    f.Get(kDialType, 3000)->data[7] = 0x77;  // reserved
  });
  SettingsFile s = Make();
  ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
  ASSERT_EQ(s.selectEntry(3000), kNoErr);
  EXPECT_EQ(s.prefs.bytes[70], 0xA5);
  // Changing a real field in each record makes the saves write something new. The planted bytes
  // then survive only if the whole record is carried along, not rebuilt from its known fields.
  s.prefs.set_fontSize(14);
  s.entry.set_echo(1);
  ASSERT_EQ(s.savePrefs(), kNoErr);
  ASSERT_EQ(s.saveEntry(), kNoErr);
  ResourceFile f;
  ASSERT_EQ(f.Load(SettingsPath()), kNoErr);
  EXPECT_EQ(f.Get(kPrefsType, 1)->data[70], 0xA5);
  EXPECT_EQ(f.Get(kPrefsType, 1)->data[300], 0x5A);
  // Byte 64 of the preferences holds the font size and byte 5 of the entry the echo flag, so these
  // two checks prove that the records were really rewritten around the reserved bytes.
  EXPECT_EQ(f.Get(kPrefsType, 1)->data[64], 14);
  EXPECT_EQ(f.Get(kDialType, 3000)->data[7], 0x77);
  EXPECT_EQ(f.Get(kDialType, 3000)->data[5], 1);
}

TEST_F(SettingsFileTest, ShortPrefsGrownAndColoursFromTemplate) {
  WriteEdited([](ResourceFile& f) {
    auto& d = f.Get(kPrefsType, 1)->data;
    // Cuts the record off at 300 bytes, as if it had been written with a shorter layout.
    d.resize(300);
    PutBe16(std::span<uint8_t>(d), 0, 4096);  // inputBufferSize
  });
  SettingsFile s = Make();
  ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
  ResourceFile f;
  ASSERT_EQ(f.Load(SettingsPath()), kNoErr);
  const auto& stored = f.Get(kPrefsType, 1)->data;
  ASSERT_EQ(stored.size(), PrefsRec::kSize);
  // No save is called in this test: the load itself wrote the grown record back, with zeros from
  // byte 300 on. The colour and buffer size below are read from memory instead.
  for (size_t i = 300; i < PrefsRec::kSize; ++i) ASSERT_EQ(stored[i], 0) << i;
  EXPECT_EQ(s.prefs.colour(1, 0), 0xFFFF);  // the template's background
  EXPECT_EQ(s.prefs.inputBufferSize(), 16384);
}

TEST_F(SettingsFileTest, LoadFixUps) {
  struct Row {
    int16_t inputBuffer;
    uint16_t fileBuffer;
    uint8_t printFont;
    int16_t inputAfter;
    uint16_t fileAfter;
    uint8_t printAfter;
  };
  // The first row holds values that are replaced, the second their neighbours one higher, which
  // stay. That 61 is kept shows 60 to be a special value for the print font, not an upper limit.
  for (const Row& r : {Row{4096, 8192, 60, 16384, 16384, 12}, Row{4097, 8193, 61, 4097, 8193, 61}}) {
    WriteEdited([&](ResourceFile& f) {
      PrefsRec p;
      // Copying into a PrefsRec gives access to the typed setters. The copy reads kSize bytes, so
      // the stored record must already have its full length, as one from a new file does.
      std::copy_n(f.Get(kPrefsType, 1)->data.begin(), PrefsRec::kSize, p.bytes.begin());
      p.set_inputBufferSize(r.inputBuffer);
      p.set_fileBufferSize(r.fileBuffer);
      p.set_printFontSize(r.printFont);
      p.set_binaryType(OSType("qDAT"));
      f.Get(kPrefsType, 1)->data.assign(p.bytes.begin(), p.bytes.end());
    });
    SettingsFile s = Make();
    ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
    EXPECT_EQ(s.prefs.inputBufferSize(), r.inputAfter);
    EXPECT_EQ(s.prefs.fileBufferSize(), r.fileAfter);
    EXPECT_EQ(s.prefs.printFontSize(), r.printAfter);
    EXPECT_EQ(s.prefs.binaryType(), OSType("????"));
    EXPECT_EQ(s.prefs.binaryCreator(), OSType("????"));
  }
}

TEST_F(SettingsFileTest, ProfileItemSixOfSevenCharacters) {
  // The length alone decides: seven characters become a single carriage return, while six or eight
  // are left as they are.
  for (const auto& [item6, expect] : std::vector<std::pair<std::string, std::string>>{
           {"1234567", "\r"}, {"123456", "123456"}, {"12345678", "12345678"}}) {
    WriteEdited([&](ResourceFile& f) {
      f.Add(kStrListType, 1000, "Generic modem",
            BuildStringList({"ATDT", "^M", "ATDP", "^M", "ATZ^M", item6, "+++", "ATH^M", "",
                             "CCONNECT", "EERROR"}));
    });
    SettingsFile s = Make();
    ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
    ResourceFile f;
    ASSERT_EQ(f.Load(SettingsPath()), kNoErr);
    const StringList p = *ParseStringList(f.Get(kStrListType, 1000)->data);
    EXPECT_EQ(GetItem(p, 6), expect);
    EXPECT_EQ(GetItem(p, 11), "EERROR");
    // The empty ninth item counts too, and "EERROR" still being item 11 shows that replacing item
    // 6 shifted nothing.
    EXPECT_EQ(s.profileItemCount, 11u);
    // The next round reopens this same file and adds id 1000 again, so the list has to be gone
    // from the disk first.
    f.Remove(kStrListType, 1000);
    f.Save();
  }
}

TEST_F(SettingsFileTest, LegacyEntryUpgraded) {
  WriteEdited([](ResourceFile& f) {
    // An entry in the old form keeps its number and auto-start text inside the record and has no
    // list id. The upgrade moves them to items 1 and 9 of a new ten-item list.
    DialRec d;
    d.set_legacyNumber("5551234");
    d.set_legacyAutoStart("rz\r");
    d.set_speed16(9600);
    d.set_speed(115200);
    f.Add(kDialType, 3001, "Old", std::vector<uint8_t>(d.bytes.begin(), d.bytes.end()));
    f.Add(kStrListType, 3000, std::nullopt, BuildStringList({"taken"}));
    DialRec e;
    e.set_legacyNumber("777");
    f.Add(kDialType, 4100, "Far", std::vector<uint8_t>(e.bytes.begin(), e.bytes.end()));
  });
  SettingsFile s = Make();
  ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
  // Entries are handled in file order. Local (3000) finds its own id taken and gets 3500, Old
  // (3001) gets 3001, and Far (4100) gets the next fallback, 3501.
  ASSERT_EQ(s.upgradeEntryLists(), kNoErr);
  ASSERT_EQ(s.selectEntry(3001), kNoErr);
  EXPECT_EQ(s.entry.entryListId(), 3001);
  EXPECT_EQ(s.entryList, (StringList{"5551234", "", "", "", "", "", "", "", "rz\r", "d z "}));
  EXPECT_EQ(entrySpeed(s.entry), 9600u);
  ASSERT_EQ(s.selectEntry(4100), kNoErr);
  EXPECT_EQ(s.entry.entryListId(), 3501);  // its own id is out of range
  EXPECT_EQ(GetItem(s.entryList, 1), "777");
  // "Local" comes first in the file; its own id's list (3000) is taken.
  ASSERT_EQ(s.selectEntry(3000), kNoErr);
  EXPECT_EQ(s.entry.entryListId(), 3500);
  ResourceFile f;
  // No save was called, yet the new list is already on disk.
  ASSERT_EQ(f.Load(SettingsPath()), kNoErr);
  EXPECT_TRUE(f.Has(kStrListType, 3500));
}

TEST_F(SettingsFileTest, GlobalListAndLastCallSaved) {
  {
    SettingsFile s = Make();
    ASSERT_EQ(s.openSettingsFile(programDir.path(), prefs.path()), kNoErr);
    ASSERT_EQ(s.selectEntry(3000), kNoErr);
    SetItem(s.globalList, kPortNameItem, "ttyUSB2");
    // Saves the global list along with the preferences record; nothing else in this block would
    // write the port name.
    ASSERT_EQ(s.savePrefs(), kNoErr);
    // Writes the entry by itself: no saveEntry follows, and the second object still reads the
    // stamp.
    ASSERT_EQ(s.stampLastCall(0x12345678), kNoErr);
    EXPECT_EQ(s.entry.lastCall(), 0x12345678u);
  }
  SettingsFile s = Make();
  ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
  EXPECT_EQ(GetItem(s.globalList, kPortNameItem), "ttyUSB2");
  ASSERT_EQ(s.selectEntry(3000), kNoErr);
  EXPECT_EQ(s.entry.lastCall(), 0x12345678u);
  EXPECT_EQ(s.entry.speed(), 115200u);
}

TEST_F(SettingsFileTest, SpeedRule) {
  DialRec d;
  setEntrySpeed(d, 115200);
  // 115200 is above 65535 and cannot fit 16 bits, so the short field is zeroed and the long one
  // holds the speed. 57600 fits and goes in the short field. When both are set, a nonzero short
  // field wins, so 9600 beats 38400.
  EXPECT_EQ(d.speed16(), 0);
  EXPECT_EQ(d.speed(), 115200u);
  setEntrySpeed(d, 57600);
  EXPECT_EQ(d.speed16(), 57600);
  d.set_speed16(9600);
  d.set_speed(38400);
  EXPECT_EQ(entrySpeed(d), 9600u);
}

TEST_F(SettingsFileTest, ConfirmEntrySave) {
  SettingsFile s = Make();
  ASSERT_EQ(s.openSettingsFile(programDir.path(), prefs.path()), kNoErr);
  ASSERT_EQ(s.upgradeEntryLists(), kNoErr);
  ASSERT_EQ(s.selectEntry(3000), kNoErr);
  int asked = 0;
  // Builds a callback that counts its calls and gives a fixed answer. The answer is captured by
  // value because the parameter is gone once ask returns, while the counter must be shared.
  auto ask = [&](SaveAnswer a) {
    return [&asked, a](const std::string& name) {
      ++asked;
      EXPECT_EQ(name, "Local");
      return a;
    };
  };
  EXPECT_EQ(s.confirmEntrySave(ask(SaveAnswer::kSave)), 1);
  EXPECT_EQ(asked, 0);
  s.appendFileRef = "1:notes";  // only the append file: written without asking
  // Passing kCancel proves that the callback is not consulted, since a cancel would have made the
  // result 0.
  EXPECT_EQ(s.confirmEntrySave(ask(SaveAnswer::kCancel)), 1);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(GetItem(s.ReadList(s.entry.entryListId()), kAppendFileItem), "1:notes");
  s.entry.set_echo(1);
  s.entryChanged = true;
  // A cancel returns 0 and keeps the change pending, so the kSave call after it still has
  // something to write.
  EXPECT_EQ(s.confirmEntrySave(ask(SaveAnswer::kCancel)), 0);
  EXPECT_EQ(s.confirmEntrySave(ask(SaveAnswer::kSave)), 1);
  EXPECT_FALSE(s.entryChanged);
  ResourceFile f;
  ASSERT_EQ(f.Load(SettingsPath()), kNoErr);
  EXPECT_EQ(f.Get(kDialType, 3000)->data[DialRec::k_echo], 1);
}

TEST_F(SettingsFileTest, PasswordsKeptOutOfTheFile) {
  WriteEdited([](ResourceFile& f) {
    DialRec d;
    std::copy_n(f.Get(kDialType, 3000)->data.begin(), DialRec::kSize, d.bytes.begin());
    d.set_entryListId(3000);
    f.Get(kDialType, 3000)->data.assign(d.bytes.begin(), d.bytes.end());
    f.Add(kStrListType, 3000, std::nullopt,
          BuildStringList({"555", "", "", "", "", "user", "old-secret", "", "", "d z "}));
  });
  SettingsFile s = Make();
  ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
  ASSERT_EQ(s.selectEntry(3000), kNoErr);
  // The store is still empty here, so the password comes from the list in the file. The save that
  // follows moves it to the store under "entry:" plus the entry's name.
  EXPECT_EQ(s.getEntryPassword(), "old-secret");  // a file's item 7 is still read
  ASSERT_EQ(s.saveEntry(), kNoErr);
  const auto bytes = Bytes(SettingsPath());
  // The -1 drops the literal's closing zero byte. With it the search would look for 11 bytes
  // instead of 10 and could miss the password in plain sight.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), std::begin("old-secret"), std::end("old-secret") - 1),
            bytes.end());
  EXPECT_EQ(store.entries["entry:Local"], "old-secret");
  EXPECT_EQ(s.getEntryPassword(), "old-secret");
  ASSERT_TRUE(s.setEntryPassword("new-secret"));
  ASSERT_EQ(s.saveEntry(), kNoErr);
  EXPECT_EQ(GetItem(s.ReadList(3000), kPasswordItem), "");
  EXPECT_EQ(s.getEntryPassword(), "new-secret");
}

// An entry whose list does not exist yet: saving it adds the list, which
// moves every resource in memory when the resource list is full. The
// entry's record must still reach the file.
TEST_F(SettingsFileTest, EntrySavedWhenItsNewListMovesTheResources) {
  WriteEdited([](ResourceFile& f) {
    DialRec d;
    std::copy_n(f.Get(kDialType, 3000)->data.begin(), DialRec::kSize, d.bytes.begin());
    // Points the entry at a list that is not in the file, which forces saveEntry to add one.
    d.set_entryListId(3777);
    f.Get(kDialType, 3000)->data.assign(d.bytes.begin(), d.bytes.end());
  });
  SettingsFile s = Make();
  ASSERT_EQ(s.loadSettingsFile(SettingsPath(), false), kNoErr);
  ASSERT_EQ(s.selectEntry(3000), kNoErr);
  ASSERT_FALSE(s.file().Has(kStrListType, 3777));
  // Fills the vector up to its capacity, so that the next Add must reallocate. A pointer to the
  // entry's resource taken before that Add would then dangle, and the echo change would not reach
  // the file.
  for (int16_t id = 20000; s.file().resources().size() < s.file().resources().capacity(); ++id) {
    ASSERT_TRUE(s.file().Add(MakeResType("fill"), id, std::nullopt, {}));
  }
  s.entry.set_echo(1);
  SetItem(s.entryList, kNumberItem, "5550100");
  ASSERT_EQ(s.saveEntry(), kNoErr);
  ResourceFile f;
  ASSERT_EQ(f.Load(SettingsPath()), kNoErr);
  EXPECT_EQ(f.Get(kDialType, 3000)->data[DialRec::k_echo], 1);
  ASSERT_TRUE(f.Has(kStrListType, 3777));
  EXPECT_EQ(GetItem(*ParseStringList(f.Get(kStrListType, 3777)->data), kNumberItem), "5550100");
}

TEST_F(SettingsFileTest, MalformedFilesRefusedAndKept) {
  WriteEdited([](ResourceFile& f) {
    // The count is followed by a length byte of 3 but just one character, so the data ends inside
    // the first string. The resource file around it stays well formed; the junk below breaks the
    // container instead.
    f.Get(kStrListType, 256)->data = {0x00, 0x09, 0x03, 'a'};  // 9 items announced
  });
  const auto badList = Bytes(SettingsPath());
  SettingsFile s = Make();
  EXPECT_EQ(s.loadSettingsFile(SettingsPath(), true), kMapReadErr);
  EXPECT_EQ(Bytes(SettingsPath()), badList);
  std::vector<uint8_t> junk(300, 0xEE);
  ASSERT_TRUE(platform::ReplaceFileAtomically(SettingsPath(), junk));
  // A file that cannot be read must not be treated as a missing one, or opening would replace the
  // user's settings with a new file.
  EXPECT_EQ(s.openSettingsFile(programDir.path(), prefs.path()), kMapReadErr);
  EXPECT_EQ(Bytes(SettingsPath()), junk);
}

TEST(FileCredentialStore, OnlyTheUserCanReadIt) {
  TempDir dir;
  FileCredentialStore store(dir / "sub/credentials");
  EXPECT_FALSE(store.Get("entry:a").has_value());
  // The length is given because a plain literal would end at the zero byte. Spaces, line breaks
  // and zero bytes must all come back unchanged.
  ASSERT_TRUE(store.Set("entry:a", std::string("pa ss\nword\0x", 12)));
  ASSERT_TRUE(store.Set("entry:b", "2"));
  EXPECT_EQ(store.Get("entry:a"), std::string("pa ss\nword\0x", 12));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "sub/credentials").c_str(), &st), 0);
  // The mask removes the file type bits from st_mode. The store made the "sub" folder itself, and
  // its 0700 includes the execute bit the owner needs to reach files inside.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir / "sub").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(store.Remove("entry:a"));
  EXPECT_FALSE(store.Get("entry:a").has_value());
  EXPECT_EQ(store.Get("entry:b"), "2");
}

}  // namespace
}  // namespace terminal::test

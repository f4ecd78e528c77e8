// The phonebook page's rules without windows: captions with their counts,
// the sort comparison, the find's prefix match, recipients, and the photo
// files (only a contact's own copy in the photo folder is ever deleted; new
// copies never take another's name).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "phonebook/PbData.h"
#include "phonebook/PbEditRules.h"
#include "phonebook/PbPageRules.h"
#include "phonebook/PbPhotos.h"
#include "phonebook/PbText.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using platform::WString;

namespace {

// The Id is a fixed 1, so tests that need another Id set it afterwards. Fields without a
// parameter, such as Office and Home, are filled by the test itself.
PbContactRecord Contact(const char16_t* name, const char16_t* mobile, const char16_t* group = u"") {
  PbContactRecord r;
  r.Id = 1;
  pbtext::CopyField(r.Name, name);
  pbtext::CopyField(r.Mobile, mobile);
  pbtext::CopyField(r.Group, group);
  return r;
}

// The temporary stream closes at the end of the statement, so the bytes are written before the
// next line runs. An existing file is truncated.
void Touch(const fs::path& p, const std::string& bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }

}  // namespace

// A caption is split at its first "(": the name is what stands before it and the suffix is the
// rest, so "A(b)c(4)" gives "A" and "(b)c(4)". The counts are then taken from a real store and
// from a plain device array.
TEST(PbPageRules, CaptionsAndCounts) {
  struct Case {
    const char16_t* caption;
    const char16_t* name;
    const char16_t* suffix;
  } cases[] = {
      {u"PC(12)", u"PC", u"(12)"},
      {u"Friends(3)", u"Friends", u"(3)"},
      {u"(Team)(2)", u"(Team)(2)", u""},  // a "(" first: the whole text
      {u"A(b)c(4)", u"A", u"(b)c(4)"},
      {u"Plain", u"Plain", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pbpage::CaptionName(c.caption), WString(c.name)) << platform::WideToUtf8(c.caption);
    EXPECT_EQ(pbpage::CaptionSuffix(c.caption), WString(c.suffix)) << platform::WideToUtf8(c.caption);
  }
  // The new count takes the place of an old suffix instead of following it: "PC(12)" with 0 gives
  // "PC(0)". A caption without a count simply gets one.
  EXPECT_EQ(pbpage::CaptionWithCount(u"PC(12)", 0), u"PC(0)");
  EXPECT_EQ(pbpage::CaptionWithCount(u"Work", 7), u"Work(7)");

  testsupport::TempDir dir("pbrules");
  CPbData store(dir.path.string());
  ASSERT_TRUE(store.LoadContacts());
  // Four contacts, of which two match "Work" exactly. The one in "work" and the one without a
  // group count only towards the total.
  for (auto [name, group] : {std::pair{u"a", u"Work"}, {u"b", u"Work"}, {u"c", u"work"}, {u"d", u""}}) {
    PbContactRecord* stored = nullptr;
    ASSERT_TRUE(store.AddContact(Contact(name, u"1", group), &stored));
  }
  EXPECT_EQ(pbpage::CountContacts(store), 4);
  EXPECT_EQ(pbpage::CountGroup(store, u"Work"), 2);  // exact, case-sensitive
  EXPECT_EQ(pbpage::CountGroup(store, u"Home"), 0);
  // Just slot 1 gets an Id, so the other two records count as free and the result is 1. A null
  // list counts as 0 whatever length is passed with it.
  PbContactRecord list[3];
  list[1].Id = 2;
  EXPECT_EQ(pbpage::CountDevice(list, 3), 1);
  EXPECT_EQ(pbpage::CountDevice(nullptr, 3), 0);
}

// Column 0 compares names and column 1 mobile numbers, and the last argument chooses ascending
// order. An empty text sorts before a filled one.
TEST(PbPageRules, SortComparisonAndPrefixMatch) {
  const PbContactRecord a = Contact(u"Anna", u"+4912"), b = Contact(u"bert", u"0171"), e = Contact(u"", u"");
  EXPECT_LT(pbpage::CompareItems(a, b, 0, true), 0);   // ordinal: 'A' before 'b'
  EXPECT_GT(pbpage::CompareItems(a, b, 0, false), 0);  // operands swapped
  EXPECT_LT(pbpage::CompareItems(a, b, 1, true), 0);   // '+' before '0'
  EXPECT_EQ(pbpage::CompareItems(e, e, 1, true), 0);   // both empty: equal
  EXPECT_LT(pbpage::CompareItems(e, a, 1, true), 0);
  // An unknown column gives -1 for either order of the operands and either direction, so the
  // result says nothing about which record is smaller.
  EXPECT_EQ(pbpage::CompareItems(a, b, 7, true), -1);  // no such column
  EXPECT_EQ(pbpage::CompareItems(b, a, -1, false), -1);

  EXPECT_TRUE(pbpage::MatchPrefix(u"Anna", u"An"));
  // An empty prefix matches any name, while a prefix longer than the name, as in the last check,
  // never does.
  EXPECT_TRUE(pbpage::MatchPrefix(u"Anna", u""));
  EXPECT_FALSE(pbpage::MatchPrefix(u"Hanna", u"an"));  // only at the start
  EXPECT_FALSE(pbpage::MatchPrefix(u"Anna", u"an"));   // case-sensitive
  EXPECT_FALSE(pbpage::MatchPrefix(u"An", u"Anna"));
}

// Office is filled before Home here, yet Home comes out first: the order is fixed by the function.
// The empty mobile number leaves no gap in the list.
TEST(PbPageRules, NumbersAndRecipients) {
  PbContactRecord r = Contact(u"x", u"");
  pbtext::CopyField(r.Office, u"030");
  pbtext::CopyField(r.Home, u"040");
  EXPECT_EQ(pbpage::ContactNumbers(r), (std::vector<WString>{u"040", u"030"}));  // mobile, home, office
  WString to;
  // The separator is added only when there is text that does not already end in one, and an empty
  // number changes nothing. So "1", "" and "2" give "1;2", and "7;" followed by "8" gives "7;8"
  // without a doubled ";".
  pbpage::AppendRecipient(to, u"1");
  pbpage::AppendRecipient(to, u"");
  pbpage::AppendRecipient(to, u"2");
  EXPECT_EQ(to, u"1;2");
  to = u"7;";
  pbpage::AppendRecipient(to, u"8");
  EXPECT_EQ(to, u"7;8");
}

// The folder is filled with a deletable copy, a default picture, a link and a subfolder, with more
// pictures outside it. DeleteOwnPhoto is then tried on single paths and ClearPhotoFolder on the
// whole folder.
TEST(PbPhotos, OnlyOwnCopiesInsideTheFolderAreDeleted) {
  testsupport::TempDir dir("pbphotos");
  const std::string app = dir.path.string();
  const std::string folder = pbphoto::PhotoFolder(app);
  fs::create_directories(folder);
  // PhotoFolder's result ends in a separator, so file names are appended to it directly.
  Touch(folder + "01022026101010.jpg");
  Touch(folder + "DEFAULT.JPG");
  Touch(app + "/default.jpg");
  Touch(app + "/mine.jpg");
  fs::create_directories(app + "/pic/sub");
  Touch(app + "/pic/sub/deep.jpg");
  // By its name the link lies in the folder, but its target lies outside. This tells a check of
  // the path text from a check of the file it leads to.
  fs::create_symlink(app + "/mine.jpg", folder + "link.jpg");

  // Paths outside, through "..", through a link, and the default pictures stay.
  for (const std::string& p : {app + "/mine.jpg", folder + "../mine.jpg", folder + "link.jpg", folder + "DEFAULT.JPG",
                               app + "/default.jpg", folder + "sub/deep.jpg", std::string("/etc/passwd"),
                               std::string()}) {
    EXPECT_FALSE(pbphoto::DeleteOwnPhoto(folder, platform::Utf8ToWide(p))) << p;
  }
  // A false result alone would not show that the files survived, so the disk is checked as well.
  EXPECT_TRUE(fs::exists(app + "/mine.jpg"));
  EXPECT_TRUE(fs::exists(folder + "DEFAULT.JPG"));
  // A stored Windows path inside the folder is the contact's own copy.
  EXPECT_TRUE(pbphoto::DeleteOwnPhoto(folder, platform::Utf8ToWide(app + "\\pic\\01022026101010.jpg")));
  // The stored path has backslashes and the file on disk does not, so the deletion had to match
  // the two forms.
  EXPECT_FALSE(fs::exists(folder + "01022026101010.jpg"));

  Touch(folder + "a.jpg");
  Touch(folder + "b.txt");
  // Clearing goes by place, not by type: b.txt goes as well as a.jpg. The default picture and the
  // contents of the subfolder stay.
  pbphoto::ClearPhotoFolder(folder);
  EXPECT_FALSE(fs::exists(folder + "a.jpg"));
  EXPECT_FALSE(fs::exists(folder + "b.txt"));
  EXPECT_TRUE(fs::exists(folder + "DEFAULT.JPG"));
  EXPECT_TRUE(fs::exists(app + "/mine.jpg"));  // the link went, not its target
  EXPECT_TRUE(fs::exists(folder + "sub/deep.jpg"));
}

// Two different pictures are copied with the same time stamp, then the default picture is restored
// from the spare one. Different contents show which source ended up in which file.
TEST(PbPhotos, CopiesTakeAFreeNameAndDefaultIsRestored) {
  testsupport::TempDir dir("pbphotos2");
  const std::string app = dir.path.string();
  const std::string folder = pbphoto::PhotoFolder(app);
  Touch(app + "/one.jpg", "first");
  Touch(app + "/two.jpg", "second");
  const std::time_t when = 1767225600;  // the same second for both
  // The length is that of a name like 01022026101010.jpg: 14 digits plus 4 characters for the
  // extension.
  EXPECT_EQ(pbphoto::PictureStamp(when).size(), 18u);
  const std::string a = pbphoto::CopyPhoto(app + "/one.jpg", folder, when);
  const std::string b = pbphoto::CopyPhoto(app + "/two.jpg", folder, when);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  // Unequal paths are not enough: reading both files back shows that the second copy did not
  // overwrite the first.
  std::ifstream ia(a), ib(b);
  std::string ta, tb;
  ia >> ta;
  ib >> tb;
  EXPECT_EQ(ta, "first");
  EXPECT_EQ(tb, "second");
  // A source that does not exist is reported by an empty path.
  EXPECT_TRUE(pbphoto::CopyPhoto(app + "/none.jpg", folder, when).empty());

  // Stands in for the picture check that RestoreDefaultPicture takes as a parameter. A missing
  // file leaves s empty and so fails the check, just as the text "broken" does.
  auto isPicture = [](const std::string& p) {
    std::ifstream in(p);
    std::string s;
    in >> s;
    return s == "picture";
  };
  EXPECT_FALSE(pbphoto::RestoreDefaultPicture(app, isPicture));  // neither exists
  // The default now exists but fails the check, while the spare passes it. The restore must
  // therefore judge the content and replace the file, not merely fill a gap.
  Touch(pbphoto::SparePicture(app), "picture");
  Touch(pbphoto::DefaultPicture(app), "broken");
  EXPECT_TRUE(pbphoto::RestoreDefaultPicture(app, isPicture));
  EXPECT_TRUE(isPicture(pbphoto::DefaultPicture(app)));
}

TEST(PbEditRules, WidthsNumbersAndEmail) {
  // One letter above U+0080 lowers the limit for the whole name: 17 plain letters pass, 16 plain
  // letters plus one accented (17 in all) fail, and 15 plus one (16 in all) pass. Notes work
  // alike: 200 plain characters pass, but 33 with one Chinese character fail.
  EXPECT_TRUE(pbedit::CheckNameLength(u"abcdefghijklmnopq"));     // 17 Latin letters
  EXPECT_FALSE(pbedit::CheckNameLength(u"abcdefghijklmnop\u00e9"));  // 17 with one above U+0080
  EXPECT_TRUE(pbedit::CheckNameLength(u"abcdefghijklmno\u00e9"));
  EXPECT_TRUE(pbedit::CheckNoteLength(WString(200, u'x')));
  EXPECT_FALSE(pbedit::CheckNoteLength(WString(32, u'x') + u"\u4e2d"));
  EXPECT_TRUE(pbedit::IsLonePlus(u"+"));
  EXPECT_FALSE(pbedit::IsLonePlus(u"+1"));
  EXPECT_FALSE(pbedit::HasLatePlus(u"+49"));
  // A plus is late when it stands anywhere but at the start.
  EXPECT_TRUE(pbedit::HasLatePlus(u"49+1"));

  // The result is 0 for an accepted address, and an empty one is accepted too. A text without "@"
  // gives 381. The other faults give 383: a second "@", nothing on one side of it, a dot right
  // beside it, or a domain without a dot inside.
  struct Case {
    const char16_t* email;
    int message;
  } cases[] = {
      {u"", 0},           {u"ann@mail.org", 0}, {u"ann.b@x.y.org", 0}, {u"annmail.org", 381},
      {u"@mail.org", 383}, {u"ann@", 383},        {u"a@b@c.org", 383},   {u"ann.@mail.org", 383},
      {u"ann@.mail.org", 383}, {u"ann@m", 383},   {u"ann@mo", 383},      {u"ann@m.", 383},
      {u"annmail@org.", 383},
  };
  for (const Case& c : cases) EXPECT_EQ(pbedit::CheckEmail(c.email), c.message) << platform::WideToUtf8(c.email);

  // The arguments are the old text, the new text and a caret that is set on refusal to the place
  // of the plus: "12+3" gives 2 and "123+" gives 3. A plus at the start is accepted.
  long caret = -1;
  EXPECT_FALSE(pbedit::RefusePlus(u"", u"+", caret));
  EXPECT_FALSE(pbedit::RefusePlus(u"12", u"+12", caret));
  EXPECT_TRUE(pbedit::RefusePlus(u"123", u"12+3", caret));
  EXPECT_EQ(caret, 2);
  EXPECT_TRUE(pbedit::RefusePlus(u"123", u"123+", caret));
  EXPECT_EQ(caret, 3);
}

// Three contacts in slots 0 to 2 serve the duplicate checks first, then the group changes. The
// steps build on each other: the rename turns Work into Office, the membership change empties slot
// 0's group, and the deletion empties slot 2's.
TEST(PbEditRules, DuplicatesAndGroupChanges) {
  testsupport::TempDir dir("pbedit");
  CPbData store(dir.path.string());
  ASSERT_TRUE(store.LoadContacts());
  ASSERT_TRUE(store.LoadGroups());
  for (const char16_t* g : {u"Work", u"Home", u"Club"}) {
    PbGroupRecord r;
    pbtext::CopyField(r.Name, g);
    ASSERT_TRUE(store.AddGroup(r, nullptr));
  }
  PbContactRecord* stored = nullptr;
  // The slot numbers expected below follow from this order of adding: Ann is 0, Bob is 1 and Cy is
  // 2.
  ASSERT_TRUE(store.AddContact(Contact(u"Ann", u"+491711234567", u"Work"), &stored));
  ASSERT_TRUE(store.AddContact(Contact(u"Bob", u"030", u"work"), &stored));
  ASSERT_TRUE(store.AddContact(Contact(u"Cy", u"", u"Work"), &stored));

  // Same key with another country prefix; the own slot is skipped.
  EXPECT_TRUE(pbedit::HasSameNumber(store, {u"", u"01711234567"}, -1));
  EXPECT_FALSE(pbedit::HasSameNumber(store, {u"01711234567"}, 0));
  // Cy has no number, yet an empty number is no duplicate. Otherwise two contacts without numbers
  // would block each other.
  EXPECT_FALSE(pbedit::HasSameNumber(store, {u""}, -1));
  EXPECT_TRUE(pbedit::HasSameName(store, u"Ann", -1));
  EXPECT_FALSE(pbedit::HasSameName(store, u"Ann", 0));
  EXPECT_FALSE(pbedit::HasSameName(store, u"ann", -1));
  // Slot 0 stays a default record, so the device checks also pass over a free slot.
  PbContactRecord device[2];
  device[1] = Contact(u"Dev", u"+441234567890");
  device[1].Id = 2;
  EXPECT_TRUE(pbedit::DeviceHasSameName(device, 2, u"Dev"));
  EXPECT_TRUE(pbedit::DeviceHasSameNumber(device, 2, u"01234567890"));
  EXPECT_FALSE(pbedit::DeviceHasSameNumber(device, 2, u""));

  // The groups were added as Work, Home, Club and come back last first.
  EXPECT_EQ(pbgroups::NamesReversed(store), (std::vector<WString>{u"Club", u"Home", u"Work"}));
  EXPECT_EQ(pbgroups::Members(store, u"Work"), (std::vector<int>{0, 2}));
  EXPECT_EQ(pbgroups::Members(store, u""), (std::vector<int>{}));

  // Rename: exact matches only.
  pbgroups::RenameInMemory(store, u"Work", u"Office");
  EXPECT_TRUE(pbgroups::NameExists(store, u"Office"));
  EXPECT_FALSE(pbgroups::NameExists(store, u"Work"));
  EXPECT_EQ(pbgroups::Members(store, u"Office"), (std::vector<int>{0, 2}));
  EXPECT_EQ(pbtext::Field(store.m_Contacts[1].Group), u"work");

  // Membership, then delete: the members lose the group and both files keep it.
  ASSERT_TRUE(pbgroups::SetMembers(store, u"Club", {1}, {0}));
  // The first list in SetMembers joins the group and the second leaves it with no group: Bob in
  // slot 1 moves from "work" to Club, and Ann in slot 0 loses Office.
  EXPECT_EQ(pbgroups::Members(store, u"Club"), (std::vector<int>{1}));
  EXPECT_EQ(pbgroups::Members(store, u""), (std::vector<int>{0}));
  pbgroups::Delete(store, u"Office");
  EXPECT_EQ(pbgroups::Members(store, u""), (std::vector<int>{0, 2}));
  // A second store on the same folder sees only what was saved, so this proves that the changes
  // reached the files and not just memory.
  CPbData reread(dir.path.string());
  ASSERT_TRUE(reread.LoadContacts());
  ASSERT_TRUE(reread.LoadGroups());
  EXPECT_EQ(pbgroups::NamesReversed(reread), (std::vector<WString>{u"Club", u"Home"}));
  EXPECT_EQ(pbgroups::Members(reread, u"Club"), (std::vector<int>{1}));
}

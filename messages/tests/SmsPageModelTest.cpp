/*
 * Checks the model behind the message page: which rows a view of a folder shows, in what order,
 * and how searching, marking, moving and deleting find the right record behind a row. The model
 * combines the PC store with the two modem lists, and a view is an index of entries, each a
 * storage kind and a position. Tests fill the storages, set up the index with ResetViews or
 * BuildViewIndex, and read rows through GetViewRecord. After rows are moved or deleted the index
 * is rebuilt before it is read again. View 0 shows the PC store, 1 the modem's memory and 3 all
 * storages together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "messages/ModemSmsLists.h"
#include "messages/SmsPageModel.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;
using platform::W;

namespace {

SmsRecord Message(double time, int32_t status, const char* number, const char* text) {
  SmsRecord r;
  r.m_nStatus = status;
  // The time goes in as a raw number, so tests can use small values; only their order matters,
  // larger being newer.
  r.m_dtTime.m_dt = time;
  r.SetNumber(W(number));
  r.SetText(W(text));
  r.m_nKeep = 1;
  return r;
}

class SmsPageModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modem lists are shared by the whole process, so they are created for each test and freed
    // after it; entries of one test cannot reach the next.
    CreateModemSmsLists();
    SetModemSmsCapacity(kModemListMe, kModemListMeSize);
    SetModemSmsCapacity(kModemListSm, kModemListSmSize);
    data.Open();
  }
  void TearDown() override { FreeModemSmsLists(); }

  // Gives the sender column row by row, with names already looked up, so it shows both the order
  // of the view and the text the user sees.
  std::vector<std::string> Senders(int folder, int view) {
    std::vector<std::string> out;
    SmsRecord r;
    for (int i = 0; i < model.GetViewCount(folder, view); ++i) {
      model.GetViewRecord(r, folder, view, i);
      out.push_back(platform::WideToUtf8(model.SenderText(r)));
    }
    return out;
  }
  std::vector<std::string> Texts(int folder, int view) {
    std::vector<std::string> out;
    SmsRecord r;
    for (int i = 0; i < model.GetViewCount(folder, view); ++i) {
      model.GetViewRecord(r, folder, view, i);
      out.push_back(platform::WideToUtf8(r.GetText()));
    }
    return out;
  }

  // The order of these members matters: the store's file lies in dir, and the model refers to data
  // and names. Construction follows this order and destruction reverses it, so the model goes
  // first.
  TempDir dir;
  CSmsData data{dir.File("SmsData.dat")};
  std::map<platform::WString, platform::WString> names;
  CSmsPageModel model{data,
                      [this](platform::WStringView number, platform::WString& name) {
                        // The map is searched at each call, so a test may add names after the
                        // model was built. A number without an entry returns false and is shown as
                        // it is, as "Cid" is in the sort test.
                        auto it = names.find(platform::WString(number));
                        if (it == names.end()) return false;
                        name = it->second;
                        return true;
                      },
                      u"(no number)"};
};

}  // namespace

TEST_F(SmsPageModelTest, AllStoragesViewListsPcThenMemoryThenSim) {
  data.InsertRecord(SMS_FOLDER_INBOX, Message(100, 0, "1", "pc-new"));
  data.InsertRecord(SMS_FOLDER_INBOX, Message(50, 1, "2", "pc-old"));
  AddModemSmsEntry(kModemListSm, 3, Message(300, 0, "3", "sm"));
  AddModemSmsEntry(kModemListMe, 1, Message(200, 1, "4", "me"));
  AddModemSmsEntry(kModemListMe, 2, Message(400, 2, "5", "me-stored"));

  SetModemSmsListsLoaded(false);
  EXPECT_EQ(model.GetViewCount(SMS_FOLDER_INBOX, 3), 2);  // modem rows only once loaded
  SetModemSmsListsLoaded(true);
  model.BuildViewIndex(SMS_FOLDER_ALL, 3);
  // BuildViewIndex does not sort a view by time across storages: the SIM message of time 300 comes
  // last, behind PC rows of 100 and 50. The ME message with status 2 is missing because it belongs
  // to the outbox.
  EXPECT_EQ(Texts(SMS_FOLDER_INBOX, 3), (std::vector<std::string>{"pc-new", "pc-old", "me", "sm"}));
  model.BuildViewIndex(SMS_FOLDER_ALL, 1);
  EXPECT_EQ(Texts(SMS_FOLDER_INBOX, 1), std::vector<std::string>{"me"});
  EXPECT_EQ(Texts(SMS_FOLDER_OUTBOX, 1), std::vector<std::string>{"me-stored"});
  EXPECT_EQ(model.GetViewCount(SMS_FOLDER_DRAFTS, 1), 0);
  EXPECT_EQ(model.GetViewCount(SMS_FOLDER_ARCHIVE, 2), 0);
  EXPECT_EQ(model.GetViewEntry(SMS_FOLDER_OUTBOX, 1, 0).m_nKind, 1);
  EXPECT_EQ(model.GetViewEntry(SMS_FOLDER_OUTBOX, 1, 0).m_wIndex, 1);  // list position, not modem index

  // A fresh modem view is newest first.
  model.ResetViews(3);
  // ResetViews sorts across the storages, giving the times 300, 200, 100, 50.
  EXPECT_EQ(Texts(SMS_FOLDER_INBOX, 3), (std::vector<std::string>{"sm", "me", "pc-new", "pc-old"}));
}

TEST_F(SmsPageModelTest, SenderSortIsStableAndDescendingIsItsReverse) {
  names[u"555"] = u"Bea";
  // Store order (newest first): a1 (Cid), b (555 -> Bea), a2 (Cid), c (no number).
  data.InsertRecord(SMS_FOLDER_INBOX, Message(4, 1, "Cid", "a1"));
  data.InsertRecord(SMS_FOLDER_INBOX, Message(3, 1, "555", "b"));
  data.InsertRecord(SMS_FOLDER_INBOX, Message(2, 1, "Cid", "a2"));
  data.InsertRecord(SMS_FOLDER_INBOX, Message(1, 1, "", "c"));
  model.ResetViews(0);
  model.ClickColumn(SMS_FOLDER_INBOX, 0, 0);
  EXPECT_TRUE(model.IsSortAscending(SMS_FOLDER_INBOX, 0));
  // "(no number)" < "Bea" < "Cid" byte by byte; the two "Cid" keep their order.
  EXPECT_EQ(Texts(SMS_FOLDER_INBOX, 0), (std::vector<std::string>{"c", "b", "a1", "a2"}));
  // A second click on the same column reverses the whole list, equal senders included, so a2 now
  // stands before a1.
  model.ClickColumn(SMS_FOLDER_INBOX, 0, 0);
  EXPECT_EQ(Texts(SMS_FOLDER_INBOX, 0), (std::vector<std::string>{"a2", "a1", "b", "c"}));
  EXPECT_EQ(Senders(SMS_FOLDER_INBOX, 0), (std::vector<std::string>{"Cid", "Cid", "Bea", "(no number)"}));
}

TEST_F(SmsPageModelTest, TimeClickOnAFreshViewSortsOldestFirstThenNewestFirst) {
  for (int view : {0, 1}) {
    SCOPED_TRACE(view);
    SetModemSmsListsLoaded(true);
    // The PC messages get the times 10, 11, 12. For the modem, (i * 2) % 3 yields 0, 2, 1 and so
    // 10, 12, 11, which makes t0, t2, t1 the oldest-first order and tells sorting by time from the
    // order of insertion.
    for (int i = 0; i < 3; ++i) {
      std::string t = "t" + std::to_string(i);
      if (view == 0)
        data.InsertRecord(SMS_FOLDER_INBOX, Message(10 + i, 1, "1", t.c_str()));
      else
        AddModemSmsEntry(kModemListMe, uint16_t(i), Message(10 + (i * 2) % 3, 1, "1", t.c_str()));
    }
    model.ResetViews(view);
    // A fresh view is already newest first, so the first click has to turn it round rather than
    // sort it the same way again.
    model.ClickColumn(SMS_FOLDER_INBOX, view, 1);
    auto asc = Texts(SMS_FOLDER_INBOX, view);
    model.ClickColumn(SMS_FOLDER_INBOX, view, 1);
    auto desc = Texts(SMS_FOLDER_INBOX, view);
    std::vector<std::string> expect =
        view == 0 ? std::vector<std::string>{"t0", "t1", "t2"} : std::vector<std::string>{"t0", "t2", "t1"};
    EXPECT_EQ(asc, expect);
    std::reverse(expect.begin(), expect.end());
    EXPECT_EQ(desc, expect);
  }
}

TEST_F(SmsPageModelTest, ImagesAndAClickMarkingReadOnEveryStore) {
  SetModemSmsListsLoaded(true);
  SmsRecord urgent = Message(5, 0, "1", "u");
  urgent.m_nPriority = 2;
  data.InsertRecord(SMS_FOLDER_INBOX, urgent);
  AddModemSmsEntry(kModemListMe, 1, Message(4, 0, "1", "me"));
  AddModemSmsEntry(kModemListSm, 1, Message(3, 0, "1", "sm"));
  model.ResetViews(3);
  // Puts the rows back into storage order, so that the row numbers in the cases below each stand
  // for a known storage.
  model.BuildViewIndex(SMS_FOLDER_INBOX, 3);  // store order: pc, me, sm
  // In each storage the image of the read message is one above that of the unread one, for example
  // 12 and 13 for the urgent PC message.
  struct Case { int row; int before; int after; } cases[] = {{0, 12, 13}, {1, 4, 5}, {2, 8, 9}};
  for (auto c : cases) {
    SCOPED_TRACE(c.row);
    SmsRecord r;
    ASSERT_TRUE(model.GetViewRecord(r, SMS_FOLDER_INBOX, 3, c.row));
    int kind = model.GetViewEntry(SMS_FOLDER_INBOX, 3, c.row).m_nKind;
    EXPECT_EQ(CSmsPageModel::ListImage(r, SMS_FOLDER_INBOX, kind), c.before);
    bool wasUnread = false;
    ASSERT_TRUE(model.MarkRowRead(SMS_FOLDER_INBOX, 3, c.row, wasUnread));
    EXPECT_TRUE(wasUnread);
    // Fetched again because r still holds the record as it was before the marking.
    model.GetViewRecord(r, SMS_FOLDER_INBOX, 3, c.row);
    EXPECT_EQ(CSmsPageModel::ListImage(r, SMS_FOLDER_INBOX, kind), c.after);
  }
  EXPECT_EQ(data.GetRecord(SMS_FOLDER_INBOX, 0).m_nStatus, 1);  // written back to the store
  SmsRecord draft = Message(1, 2, "1", "d");
  EXPECT_EQ(CSmsPageModel::ListImage(draft, SMS_FOLDER_DRAFTS, 0), SMS_IMAGE_DRAFT);
  // The same record changes its image with the flash flag set and the outbox as its folder.
  draft.m_nFlash = 1;
  EXPECT_EQ(CSmsPageModel::ListImage(draft, SMS_FOLDER_OUTBOX, 0), SMS_IMAGE_FLASH);
}

TEST_F(SmsPageModelTest, RowAndPreviewTexts) {
  SmsRecord r = Message(1, 0, "1", "a\nb\rc\r\nd");
  r.m_nPriority = 2;
  // In the list row each CR and each LF becomes one blank, so the CR LF before "d" leaves two.
  EXPECT_EQ(platform::WideToUtf8(CSmsPageModel::ListText(r)), "<Urgent!>   a b c  d");
  // The preview keeps line breaks: a lone LF becomes CR LF, an existing CR LF stays whole, and a
  // lone CR turns into a blank.
  EXPECT_EQ(platform::WideToUtf8(CSmsPageModel::PreviewText(r)), "<Urgent!> \r\na\r\nb c\r\nd");
  r.m_nPriority = 3;
  EXPECT_EQ(platform::WideToUtf8(CSmsPageModel::ListText(r)).substr(0, 15), "<Emergency!>   ");
}

TEST_F(SmsPageModelTest, CaptionsCountUnreadOverTotal) {
  // Messages 0, 1 and 2 get status 0 and are unread; the other seven are read.
  for (int i = 0; i < 10; ++i) data.InsertRecord(SMS_FOLDER_INBOX, Message(i, i < 3 ? 0 : 1, "1", "x"));
  data.InsertRecord(SMS_FOLDER_ARCHIVE, Message(1, 1, "1", "x"));
  EXPECT_EQ(CSmsPageModel::Caption(u"Inbox", model.PcInboxUnread(), data.GetCount(0)), u"Inbox (3/10)");
  // The PC total adds the archived message, 10 + 1 = 11, while the unread count is that of the
  // inbox.
  EXPECT_EQ(CSmsPageModel::Caption(u"PC", model.PcInboxUnread(), model.PcTotal()), u"PC (3/11)");
  EXPECT_EQ(CSmsPageModel::Caption(u"Archive", 1), u"Archive (1)");
}

TEST_F(SmsPageModelTest, SearchIsCaseSensitiveAndKeepsOnlyShownRows) {
  names[u"777"] = u"xabcx";
  data.InsertRecord(SMS_FOLDER_INBOX, Message(4, 1, "1", "has abc inside"));
  data.InsertRecord(SMS_FOLDER_INBOX, Message(3, 1, "1", "has ABC only"));
  data.InsertRecord(SMS_FOLDER_INBOX, Message(2, 1, "777", "name matches"));
  data.InsertRecord(SMS_FOLDER_INBOX, Message(1, 1, "1", "abc not shown"));
  model.ResetViews(0);
  // Only the first three rows count as shown, so row 3 is left out although it contains "abc". Row
  // 1 fails on case, and row 2 matches through the name found for 777, not through its text.
  auto kept = model.Search(SMS_FOLDER_INBOX, 0, 3, u"abc");
  EXPECT_EQ(kept, (std::vector<int>{0, 2}));
  SmsRecord r;
  model.GetViewRecord(r, SMS_FOLDER_INBOX, 0, 1);
  EXPECT_EQ(platform::WideToUtf8(r.GetText()), "name matches");  // the index follows the kept rows
  // Rebuilding the index undoes the narrowing by the search, and all four rows are back.
  model.BuildViewIndex(SMS_FOLDER_INBOX, 0);
  EXPECT_EQ(model.GetViewCount(SMS_FOLDER_INBOX, 0), 4);
}

TEST_F(SmsPageModelTest, DeletingSeveralRowsInAnyOrderDeletesExactlyThem) {
  // The same three rows come in three orders. Each deletion shifts the records behind it, so the
  // result must not depend on the order in which the rows were picked.
  for (std::vector<int> rows : {std::vector<int>{5, 2, 7}, {2, 7, 5}, {7, 5, 2}}) {
    data.Clear(SMS_FOLDER_INBOX);
    for (int i = 0; i < 10; ++i)
      data.InsertRecord(SMS_FOLDER_INBOX, Message(100 - i, 1, "1", ("m" + std::to_string(i)).c_str()));
    model.ResetViews(0);
    EXPECT_EQ(model.DeletePcRows(SMS_FOLDER_INBOX, 0, rows), 3);
    model.BuildViewIndex(SMS_FOLDER_INBOX, 0);
    EXPECT_EQ(Texts(SMS_FOLDER_INBOX, 0),
              (std::vector<std::string>{"m0", "m1", "m3", "m4", "m6", "m8", "m9"}));
  }
}

TEST_F(SmsPageModelTest, OddRecordsShowAndSortWithoutCrash) {
  SetModemSmsListsLoaded(true);
  SmsRecord wide;  // a UTF-16 number as "+CMGR: " records keep it
  const char16_t number[] = u"+4912";
  // Copies 12 bytes, five characters and the terminator at two bytes each, so every second byte is
  // zero; read as a plain char string the number would end after "+".
  std::memcpy(wide.m_szNumber, number, sizeof(number));
  wide.m_dtTime.m_dt = -1e300;  // far outside any calendar
  data.InsertRecord(SMS_FOLDER_INBOX, wide);
  SmsRecord longText;
  std::string text;
  // Each round adds CR, LF and "xy", four bytes: 387 rounds give 1548, and the next one passes
  // 1551, so resize trims the last character.
  for (int i = 0; text.size() < 1551; ++i) text += (i % 3 == 0) ? "\r" : (i % 3 == 1) ? "\n" : "xy";
  text.resize(1551);
  std::memcpy(longText.m_szText, text.data(), text.size());
  longText.m_nPriority = 3;  // the prefix pushes it past the row's limit
  // NaN compares false with everything, so sorting by time cannot rely on a plain less-than
  // between the raw values.
  longText.m_dtTime.m_dt = std::numeric_limits<double>::quiet_NaN();
  AddModemSmsEntry(kModemListMe, 1, longText);
  SmsRecord unterminated;
  // Neither array holds a terminating zero, so whatever reads them has to stop at the end of the
  // array.
  std::memset(unterminated.m_szText, 'z', sizeof(unterminated.m_szText));
  std::memset(unterminated.m_szNumber, '9', sizeof(unterminated.m_szNumber));
  AddModemSmsEntry(kModemListSm, 1, unterminated);
  model.ResetViews(3);
  // Sorts by each column in turn, so the odd number, time and text each take part in comparisons.
  for (int column = 0; column < 3; ++column) model.ClickColumn(SMS_FOLDER_INBOX, 3, column);
  SmsRecord r;
  for (int row = 0; row < 3; ++row) {
    ASSERT_TRUE(model.GetViewRecord(r, SMS_FOLDER_INBOX, 3, row));
    // One below the buffer size, which leaves room for the terminating zero.
    EXPECT_LE(CSmsPageModel::ListText(r).size(), SMS_ROW_TEXT_BYTES - 1);
    EXPECT_LE(CSmsPageModel::PreviewText(r).size(), SMS_PREVIEW_BYTES - 1);
    model.SenderText(r);
  }
  EXPECT_EQ(model.GetViewCount(SMS_FOLDER_INBOX, 3), 3);
}

TEST_F(SmsPageModelTest, ArchivingIntoANearlyFullArchiveMovesOneAndKeepsTheRest) {
  // The archive holds 500, so 499 leave room for exactly one more.
  for (int i = 0; i < 499; ++i) data.InsertRecord(SMS_FOLDER_ARCHIVE, Message(i, 1, "1", "old"));
  for (int i = 0; i < 3; ++i)
    data.InsertRecord(SMS_FOLDER_INBOX, Message(1000 + i, 1, "1", ("in" + std::to_string(i)).c_str()));
  model.ResetViews(0);
  auto r = model.MovePcRows(SMS_FOLDER_INBOX, 0, {0, 1, 2}, SMS_FOLDER_ARCHIVE, false);
  EXPECT_EQ(r.collected, 3);
  EXPECT_EQ(r.moved, 1);
  EXPECT_TRUE(r.full);
  EXPECT_EQ(data.GetCount(SMS_FOLDER_ARCHIVE), 500);
  model.BuildViewIndex(SMS_FOLDER_INBOX, 0);
  // Row 0 is the newest message, in2, and took the last place; the two that no longer fitted must
  // remain in the inbox, still newest first.
  EXPECT_EQ(Texts(SMS_FOLDER_INBOX, 0), (std::vector<std::string>{"in1", "in0"}));
}

TEST_F(SmsPageModelTest, MovingFromASortedViewMovesExactlyTheSelectedRows) {
  const char* senders[] = {"d", "b", "e", "a", "c"};
  for (int i = 0; i < 5; ++i) data.InsertRecord(SMS_FOLDER_INBOX, Message(100 - i, 1, senders[i], senders[i]));
  model.ResetViews(0);
  model.ClickColumn(SMS_FOLDER_INBOX, 0, 0);  // a b c d e
  // Rows are positions in the sorted view. Taken as store positions, 3, 0 and 2 would have moved
  // a, d and e instead.
  auto r = model.MovePcRows(SMS_FOLDER_INBOX, 0, {3, 0, 2}, SMS_FOLDER_ARCHIVE, false);  // d, a, c
  EXPECT_EQ(r.moved, 3);
  model.BuildViewIndex(SMS_FOLDER_ALL, 0);
  EXPECT_EQ(Texts(SMS_FOLDER_INBOX, 0), (std::vector<std::string>{"b", "e"}));
  EXPECT_EQ(Texts(SMS_FOLDER_ARCHIVE, 0).size(), 3u);
}

TEST_F(SmsPageModelTest, ARecordTheTargetRefusesStaysInItsFolder) {
  // The inbox filled meanwhile and the store itself does not make room: the
  // insert is refused and the archived message must not be lost.
  for (int i = 0; i < 500; ++i) data.InsertRecord(SMS_FOLDER_INBOX, Message(i, 1, "1", "in"));
  data.InsertRecord(SMS_FOLDER_ARCHIVE, Message(5000, 1, "1", "archived"));
  model.ResetViews(0);
  auto r = model.MovePcRows(SMS_FOLDER_ARCHIVE, 0, {0}, SMS_FOLDER_INBOX, true);
  EXPECT_EQ(r.moved, 0);
  // A record may be removed from its source folder only after the target has accepted it.
  EXPECT_EQ(data.GetCount(SMS_FOLDER_ARCHIVE), 1);
  EXPECT_EQ(platform::WideToUtf8(data.GetRecord(SMS_FOLDER_ARCHIVE, 0).GetText()), "archived");
}

TEST_F(SmsPageModelTest, ForwardTextIsCutByAlphabet) {
  // The limit is five parts: 5 * 155 = 775 for the 7-bit alphabet and 5 * 65 = 325 otherwise. One
  // character outside the alphabet is enough to cut 400 down to 325, while the euro sign leaves
  // all 400. The last text grows from 14 to 15 through its line breaks.
  struct Case { std::string text; size_t expect; } cases[] = {
      {std::string(800, 'a'), 775},
      {std::string(399, 'a') + "\xe2", 325},  // a-circumflex is outside the 7-bit alphabet
      {std::string(399, 'a') + "\x80", 400},  // the euro sign is in it (extension table)
      {"line\nbreak\rend", 15},
  };
  for (const auto& c : cases) {
    SmsRecord r;
    // Copied as raw bytes, so 0xE2 and 0x80 reach the record without conversion; the last byte of
    // the array is left for the terminator.
    std::memcpy(r.m_szText, c.text.data(), std::min(c.text.size(), sizeof(r.m_szText) - 1));
    EXPECT_EQ(CSmsPageModel::ForwardText(r).size(), c.expect) << c.text.substr(0, 20);
  }
}

TEST(SmsPageContextMenu, ItemsByStorageAndFolder) {
  using V = std::vector<int>;
  // In the PC view the items change with the folder, while the two modem cases expect one and the
  // same list. The view over all storages offers a single item. Comparing vectors checks the order
  // of the items as well.
  struct Case { int view, folder; V items; } cases[] = {
      {0, 0, {1069, 1070, 1072, 1074, 1075, 0, 1086, 1073}},
      {0, 1, {1069, 1071, 1072, 1074, 1075, 0}},
      {0, 2, {1069, 1071, 1075}},
      {0, 3, {1069, 1087, 1075}},  // the PC archive: new, back to inbox, delete
      {1, 0, {1069, 1070, 1072, 1074, 0, 1073, 1075}},
      {2, 1, {1069, 1070, 1072, 1074, 0, 1073, 1075}},
      {3, 0, {1069}},
  };
  for (const auto& c : cases) EXPECT_EQ(CSmsPageModel::ContextMenuItems(c.view, c.folder), c.items) << c.view << c.folder;
}

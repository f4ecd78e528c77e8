#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>

#include "messages/SmsData.h"
#include "platform/files/OleDate.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;
using platform::W;

namespace {

const char* const kFixture = "messages/tests/fixtures/SmsData.dat";

// Both callbacks write to one list, so a comparison checks their order as well as their values.
struct RecordingHost : ISmsStoreHost {
  std::vector<std::string> calls;
  void SetHostMemoryFull(bool full) override { calls.push_back(full ? "full" : "not-full"); }
  void SetInboxFullWaiting(bool waiting) override { calls.push_back(waiting ? "waiting" : "not-waiting"); }
};

double Ole(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  // The conversion's result is dereferenced unchecked, so callers must pass a real calendar date.
  return *platform::OleDateFromCalendar({y, mo, d, h, mi, s, 0, 0});
}

SmsRecord Message(double time, int32_t status, const char* text) {
  SmsRecord r;
  r.m_nStatus = status;
  r.m_dtTime.m_dt = time;
  r.SetText(W(text));
  r.SetNumber(u"13800138000");
  // With 0 here an insertion stays in memory and does not write the file.
  r.m_nKeep = 1;
  return r;
}

// A data file whose folder `folder` holds `n` messages, newest first, one
// day apart; `status(i)` gives each one's status.
template <typename Status>
std::vector<uint8_t> FolderFile(int folder, int n, Status status) {
  std::vector<uint8_t> out;
  platform::LeWriter w(out);
  // The file opens with one 16-bit count per folder, 8 bytes in all, and the records follow.
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f) w.U16(f == folder ? static_cast<uint16_t>(n) : 0);
  // The text carries the original index, so a test can tell which message was dropped after the
  // others have shifted.
  for (int i = 0; i < n; ++i)
    Message(Ole(2024, 1, 1) + 1000 - i, status(i), ("message " + std::to_string(i)).c_str()).Write(w);
  return out;
}

}  // namespace

TEST(SmsData, HandMadeFixtureLoadsAndSavesToTheSameBytes) {
  TempDir dir;
  const auto fixture = Fixture(kFixture);
  // The 8 bytes of counts are followed by 2 + 0 + 1 + 1 records of 1660 bytes, with none for the
  // empty drafts folder.
  ASSERT_EQ(fixture.size(), 8u + 4 * 1660);
  WriteAll(dir.File("SmsData.dat"), fixture);
  RecordingNotifier notes;
  CSmsData store(dir.File("SmsData.dat"), nullptr, &notes);
  store.Open();
  EXPECT_TRUE(notes.keptAside.empty());
  EXPECT_EQ(store.GetCount(SMS_FOLDER_INBOX), 2);
  EXPECT_EQ(store.GetCount(SMS_FOLDER_OUTBOX), 1);
  EXPECT_EQ(store.GetCount(SMS_FOLDER_DRAFTS), 0);
  EXPECT_EQ(store.GetCount(SMS_FOLDER_ARCHIVE), 1);
  EXPECT_EQ(store.GetUnreadCount(), 1);

  const SmsRecord a = store.GetRecord(SMS_FOLDER_INBOX, 0);
  EXPECT_EQ(a.m_byFlags, SMS_FLAG_NEWEST);
  EXPECT_EQ(a.GetNumber(), u"+8613800138000");  // ANSI number
  EXPECT_EQ(a.GetText(), W("Meet at 6? Caf\u00e9 on the corner"));
  EXPECT_EQ(a.GetCenter(), u"+8613800100500");
  EXPECT_DOUBLE_EQ(a.m_dtTime.Date(), Ole(2024, 3, 5, 14, 30, 0));
  EXPECT_EQ(a.m_nKeep, 1);

  const SmsRecord b = store.GetRecord(SMS_FOLDER_INBOX, 1);
  EXPECT_EQ(b.GetNumber(), u"10086");  // UTF-16 number (second byte 0)
  EXPECT_EQ(b.GetCenter(), u"+8613800100500");
  EXPECT_EQ(b.m_byFlags, SMS_FLAG_PART);
  EXPECT_EQ(b.m_wConcatRef, 0x1234);
  EXPECT_EQ(b.m_byConcatSeq, 1);
  EXPECT_EQ(b.m_byConcatTotal, 2);

  const SmsRecord d = store.GetRecord(SMS_FOLDER_ARCHIVE, 0);
  EXPECT_EQ(d.m_nPriority, 2);
  EXPECT_EQ(d.m_nFlash, 1);
  EXPECT_EQ(d.GetText(), u"Urgent: call back");

  // Saving unchanged records must give back the same bytes, so the ANSI number of the first record
  // may not be rewritten as UTF-16 on the way.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadAll(dir.File("SmsData.dat")), fixture);
}

TEST(SmsData, TemplateFixtureKeepsItsQuickTextsInFolderThree) {
  TempDir dir;
  const auto fixture = Fixture("messages/tests/fixtures/SmsTemplateData.dat");
  WriteAll(dir.File("SmsTemplateData.dat"), fixture);
  CSmsData templates(dir.File("SmsTemplateData.dat"));
  templates.Open();
  // The total covers folders 0 to 2 only, so it is 0 although folder 3 holds two texts.
  EXPECT_EQ(templates.GetCount(SMS_FOLDER_ALL), 0);  // the archive folder is not counted
  ASSERT_EQ(templates.GetCount(SMS_FOLDER_ARCHIVE), 2);
  EXPECT_EQ(templates.GetRecord(SMS_FOLDER_ARCHIVE, 1).GetText(), u"Happy new year!");
  templates.Save();
  EXPECT_EQ(ReadAll(dir.File("SmsTemplateData.dat")), fixture);
}

TEST(SmsData, MissingFileGivesEmptyFoldersAndEightZeroBytes) {
  TempDir dir;
  CSmsData store(dir.File("SmsData.dat"));
  store.Open();
  // Opening creates the file at once, with four zero counts and no records.
  EXPECT_EQ(ReadAll(dir.File("SmsData.dat")), std::vector<uint8_t>(8, 0));
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f) EXPECT_EQ(store.GetCount(f), 0);
}

TEST(SmsData, FoldersStayNewestFirstAndEqualTimesGoFirst) {
  TempDir dir;
  CSmsData store(dir.File("SmsData.dat"));
  store.Open();
  const OleDateTime t1{Ole(2024, 5, 1, 10), kOleDateValid}, t0{Ole(2024, 4, 30), kOleDateValid};
  ASSERT_TRUE(store.AddMessage(SMS_FOLDER_INBOX, 0, u"111", t1, u"first", nullptr, 0, 0, 0, 0));
  ASSERT_TRUE(store.AddMessage(SMS_FOLDER_INBOX, 0, u"222", t0, u"older", nullptr, 0, 0, 0, 0));
  // This has the same time as "first" but is added later, and goes in front of it. "older" was
  // added second and still sits last, because time decides before the order of arrival does.
  ASSERT_TRUE(store.AddMessage(SMS_FOLDER_INBOX, 0, u"333", t1, u"same time", u"+8613800100500", 0, 0, 0, 0));
  EXPECT_EQ(store.GetRecord(SMS_FOLDER_INBOX, 0).GetText(), u"same time");
  EXPECT_EQ(store.GetRecord(SMS_FOLDER_INBOX, 1).GetText(), u"first");
  EXPECT_EQ(store.GetRecord(SMS_FOLDER_INBOX, 2).GetText(), u"older");
  const SmsRecord r = store.GetRecord(SMS_FOLDER_INBOX, 0);
  EXPECT_EQ(r.m_nKeep, 1);
  EXPECT_EQ(r.GetCenter(), u"+8613800100500");

  // Every change is on disk at once.
  CSmsData again(dir.File("SmsData.dat"));
  // A second store on the same path sees only what the first has written, which proves that no
  // explicit Save was needed.
  again.Open();
  EXPECT_EQ(again.GetCount(SMS_FOLDER_INBOX), 3);
  EXPECT_EQ(again.GetRecord(SMS_FOLDER_INBOX, 2).GetNumber(), u"222");
}

TEST(SmsData, LongFieldsAreCutAndStayTerminated) {
  SmsRecord r;
  r.SetNumber(W(std::string(40, '9')));
  r.SetCenter(W(std::string(40, '8')));
  r.SetText(W(std::string(2000, 'x')));
  // The limits differ by field: the number keeps 32 characters, the centre 31, and the text one
  // less than its byte size.
  EXPECT_EQ(r.GetNumber().size(), 32u);
  EXPECT_EQ(r.GetCenter().size(), 31u);
  EXPECT_EQ(r.GetText().size(), SmsRecord::kTextBytes - 1);
}

// One row of the full-folder table: how a message is offered to a folder of 500, and what must
// then be stored, dropped, reported and shown.
struct FullFolderCase {
  const char* name;
  int folder;
  bool insert;  // InsertRecord (received message) or AddMessage
  int32_t autoReplace;
  bool someRead;
  bool stored;
  int droppedIndex;  // index of the message that is gone, -1 none
  std::vector<std::string> hostCalls;
  const char* text;  // message shown, or null
  StoreBox box;
};

// The two ways in differ when a folder is full. With auto-replace, AddMessage drops index 499 even
// though 100 and 490 are read, and tells nobody. InsertRecord drops the read message nearest the
// end, here 490, falls back to 499 when none is read, and reports to the host and the user.
// Without auto-replace both refuse, and a received message is marked as waiting.
TEST(SmsData, FullFolders) {
  const std::vector<FullFolderCase> cases = {
      {"add to full inbox, no auto-replace", SMS_FOLDER_INBOX, false, 0, false, false, -1, {}, nullptr, {}},
      {"add to full outbox, no auto-replace", SMS_FOLDER_OUTBOX, false, 0, false, false, -1, {}, nullptr, {}},
      {"add to full drafts", SMS_FOLDER_DRAFTS, false, 0, false, false, -1, {},
       "Draft  memory is full, Please delete some messages!", StoreBox::SystemModal},
      {"add to full folder 3", SMS_FOLDER_ARCHIVE, false, 0, false, false, -1, {},
       "Draft  memory is full, Please delete some messages!", StoreBox::SystemModal},
      {"add with auto-replace drops the oldest", SMS_FOLDER_OUTBOX, false, 1, true, true, 499, {}, nullptr, {}},
      {"501st received message waits", SMS_FOLDER_INBOX, true, 0, false, false, -1, {"waiting"},
       "Inbox is full,new SMS is waiting...", StoreBox::SystemModal},
      {"auto-replace, none read: index 499 goes", SMS_FOLDER_INBOX, true, 1, false, true, 499,
       {"not-waiting", "full"}, "The last one has been replaceed automatically!", StoreBox::MessagePage},
      {"auto-replace: the read one nearest the end goes", SMS_FOLDER_INBOX, true, 1, true, true, 490,
       {"not-waiting", "full"}, "The last one has been replaceed automatically!", StoreBox::MessagePage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Messages 100 and 490 are read when someRead; all others unread.
    WriteAll(dir.File("SmsData.dat"), FolderFile(c.folder, 500, [&](int i) {
               return c.someRead && (i == 100 || i == 490) ? SMS_STATUS_REC_READ : SMS_STATUS_REC_UNREAD;
             }));
    RecordingNotifier notes;
    RecordingHost host;
    // The store gets the address of this setting, so it is declared first and outlives the store.
    int32_t autoReplace = c.autoReplace;
    CSmsData store(dir.File("SmsData.dat"), &autoReplace, &notes, &host);
    store.Open();
    // Taken after opening, so the later comparison shows only what the attempt to add did.
    const auto before = ReadAll(dir.File("SmsData.dat"));
    bool stored;
    if (c.insert) {
      // The file's newest message is 1000 days after 1 January 2024, which falls in 2026, so one
      // dated 2030 must land at index 0.
      stored = store.InsertRecord(c.folder, Message(Ole(2030, 1, 1), 0, "newest"));
    } else {
      const OleDateTime t{Ole(2030, 1, 1), kOleDateValid};
      stored = store.AddMessage(c.folder, 0, u"1", t, u"newest", nullptr, 0, 0, 0, 0);
    }
    EXPECT_EQ(stored, c.stored);
    // The count is 500 either way: a refusal adds nothing, and a replacement removes one for the
    // one it adds.
    EXPECT_EQ(store.GetCount(c.folder), 500);
    EXPECT_EQ(host.calls, c.hostCalls);
    if (c.text) {
      ASSERT_EQ(notes.texts.size(), 1u);
      EXPECT_EQ(notes.texts[0].first, W(c.text));
      EXPECT_EQ(notes.texts[0].second, c.box);
    } else {
      EXPECT_TRUE(notes.texts.empty());
    }
    if (!c.stored) {
      // A refused message must leave the file untouched, and there is no new record to look for.
      EXPECT_EQ(ReadAll(dir.File("SmsData.dat")), before);
      continue;
    }
    EXPECT_EQ(store.GetRecord(c.folder, 0).GetText(), u"newest");
    // The dropped message is gone and every other one is still there.
    std::set<std::u16string> texts;
    for (uint16_t i = 0; i < 500; ++i) texts.insert(store.GetRecord(c.folder, i).GetText());
    EXPECT_EQ(texts.count(W("message " + std::to_string(c.droppedIndex))), 0u);
    // 499 old texts and "newest" make 500 different ones; a record lost or doubled during the
    // shift would make the set smaller.
    EXPECT_EQ(texts.size(), 500u);
  }
}

TEST(SmsData, HostMemoryFullFollowsTheInbox) {
  TempDir dir;
  // One short of the limit, so a single insertion fills the inbox.
  WriteAll(dir.File("SmsData.dat"), FolderFile(SMS_FOLDER_INBOX, 499, [](int) { return 1; }));
  RecordingHost host;
  CSmsData store(dir.File("SmsData.dat"), nullptr, nullptr, &host);
  store.Open();
  ASSERT_TRUE(store.InsertRecord(SMS_FOLDER_INBOX, Message(Ole(2025, 1, 1), 0, "the 500th")));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"full"}));
  host.calls.clear();
  // Going from 500 to 499 makes room again, so the host hears that memory is not full and that no
  // message is waiting.
  ASSERT_TRUE(store.DeleteRecord(SMS_FOLDER_INBOX, 3));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"not-full", "not-waiting"}));
  host.calls.clear();
  ASSERT_TRUE(store.DeleteRecord(SMS_FOLDER_INBOX, 3));  // from 499: nothing to tell
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(store.GetCount(SMS_FOLDER_INBOX), 498);
  // With 498 messages the last valid index is 497.
  EXPECT_FALSE(store.DeleteRecord(SMS_FOLDER_INBOX, 498));  // past the count
}

TEST(SmsData, TransientRecordIsNotWrittenUntilTheNextSave) {
  TempDir dir;
  CSmsData store(dir.File("SmsData.dat"));
  store.Open();
  SmsRecord r = Message(Ole(2024, 1, 1), 0, "shown once");
  // A record marked this way is counted and readable in memory, but inserting it does not cause a
  // save.
  r.m_nKeep = 0;
  ASSERT_TRUE(store.InsertRecord(SMS_FOLDER_INBOX, r));
  // Still only the count block written on opening.
  EXPECT_EQ(ReadAll(dir.File("SmsData.dat")).size(), 8u);
  EXPECT_EQ(store.GetCount(SMS_FOLDER_INBOX), 1);
}

TEST(SmsData, CountsFlagsAndFlaggedDeletion) {
  TempDir dir;
  CSmsData store(dir.File("SmsData.dat"));
  store.Open();
  const std::array<int, 4> counts = {3, 2, 1, 7};
  for (int f = 0; f < 4; ++f)
    for (int i = 0; i < counts[f]; ++i) {
      // Later messages are newer and go to the front, so the inbox ends up as i = 2, 1, 0, and the
      // unflagged one is at index 2.
      const OleDateTime t{Ole(2024, 1, 1) + i, kOleDateValid};
      const uint8_t flags = (f == 0 && i >= 1) ? (SMS_FLAG_NEWEST | SMS_FLAG_MODEM_COPY) : 0;
      ASSERT_TRUE(store.AddMessage(f, 0, u"1", t, u"x", nullptr, flags, 0, 0, 0));
    }
  // 3 + 2 + 1; the seven in folder 3 are left out.
  EXPECT_EQ(store.GetCount(SMS_FOLDER_ALL), 6);

  // Inbox index 0 and 1 carry the flags (the two newest).
  EXPECT_TRUE(store.ClearFlags(SMS_FOLDER_INBOX, SMS_FLAG_NEWEST, false));
  EXPECT_EQ(store.GetRecord(SMS_FOLDER_INBOX, 0).m_byFlags, SMS_FLAG_MODEM_COPY);
  EXPECT_EQ(store.GetRecord(SMS_FOLDER_INBOX, 1).m_byFlags, SMS_FLAG_NEWEST | SMS_FLAG_MODEM_COPY);
  EXPECT_TRUE(store.ClearFlags(SMS_FOLDER_INBOX, SMS_FLAG_NEWEST, true));
  // The result tells whether anything changed, and by now no message has the flag.
  EXPECT_FALSE(store.ClearFlags(SMS_FOLDER_INBOX, SMS_FLAG_NEWEST, true));

  EXPECT_TRUE(store.DeleteFlagged(SMS_FOLDER_INBOX, SMS_FLAG_MODEM_COPY));
  // Both flagged messages go in one call, including the two neighbours at index 0 and 1, which a
  // loop that skips after a deletion would miss.
  EXPECT_EQ(store.GetCount(SMS_FOLDER_INBOX), 1);
  EXPECT_FALSE(store.DeleteFlagged(SMS_FOLDER_INBOX, SMS_FLAG_MODEM_COPY));

  EXPECT_TRUE(store.Clear(SMS_FOLDER_ALL));
  // Unlike the total above, clearing all folders reaches folder 3 too: its count of seven is zero
  // in the file.
  EXPECT_EQ(ReadAll(dir.File("SmsData.dat")), std::vector<uint8_t>(8, 0));
}

TEST(SmsData, FailedSaveIsReportedAndKeepsTheMessageInMemory) {
  TempDir dir;
  const std::string folder = dir.File("gone");
  std::filesystem::create_directory(folder);
  RecordingNotifier notes;
  CSmsData store(folder + "/SmsData.dat", nullptr, &notes);
  store.Open();
  // With its folder gone the file can no longer be written, while the store opened before that
  // keeps working from memory.
  std::filesystem::remove_all(folder);
  // The insertion succeeds although its save fails; the failure reaches the user through the
  // notifier instead.
  ASSERT_TRUE(store.InsertRecord(SMS_FOLDER_INBOX, Message(Ole(2024, 1, 1), 0, "kept")));
  EXPECT_EQ(notes.saveFailures.size(), 1u);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(store.GetRecord(SMS_FOLDER_INBOX, 0).GetText(), u"kept");
}

// The message page and the AT handler threads use one store at once.
TEST(SmsData, ThreadsInsertingAndReadingKeepTheFolderOrdered) {
  TempDir dir;
  CSmsData store(dir.File("SmsData.dat"));
  store.Open();
  auto writer = [&store](int offset) {
    for (int i = 0; i < 200; ++i) {
      // One writer uses even day offsets and the other odd ones, so the 400 times are all
      // different and the insertions have to interleave.
      SmsRecord r = Message(Ole(2024, 1, 1) + offset + 2 * i, 0, "x");
      r.m_nKeep = 0;  // memory only: the test is about the lock, not the disk
      store.InsertRecord(SMS_FOLDER_INBOX, r);
    }
  };
  std::thread a(writer, 0), b(writer, 1);
  for (int i = 0; i < 200; ++i) {
    const uint16_t n = store.GetCount(SMS_FOLDER_INBOX);
    // The count and the read are two separate calls, but the writers only add, so index n - 1
    // still exists by the time it is read.
    if (n) store.GetRecord(SMS_FOLDER_INBOX, static_cast<uint16_t>(n - 1));
  }
  a.join();
  b.join();
  // 400 stays below the limit of 500, so no insertion is refused and a lost one would show here.
  ASSERT_EQ(store.GetCount(SMS_FOLDER_INBOX), 400);
  // As no two times are equal, each message must be strictly newer than the one after it.
  for (uint16_t i = 1; i < 400; ++i)
    ASSERT_GT(store.GetRecord(SMS_FOLDER_INBOX, i - 1).m_dtTime.Date(), store.GetRecord(SMS_FOLDER_INBOX, i).m_dtTime.Date());
}

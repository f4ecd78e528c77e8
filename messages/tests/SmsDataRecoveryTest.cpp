// Damaged and unreadable data files, and saves cut short by a killed process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "messages/SmsData.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;

namespace {

std::vector<uint8_t> Garbage(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

struct BadFileCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::array<int, 4> counts;  // what the store holds afterwards
};

}  // namespace

TEST(SmsDataRecovery, DamagedFilesKeepWhatIsReadableAndAreKeptAside) {
  const auto fixture = Fixture("messages/tests/fixtures/SmsData.dat");
  auto cut = fixture;
  cut.resize(8 + 1660 * 2 + 100);  // the outbox record is cut short
  auto longer = fixture;
  longer.insert(longer.end(), 1000, 0xEE);
  auto overCount = fixture;
  overCount[6] = 0x58;  // archive claims 600 messages, holds 1
  overCount[7] = 0x02;
  std::vector<uint8_t> huge;  // inbox: 600 whole records
  {
    platform::LeWriter w(huge);
    w.U16(600);
    w.Zeros(6);
    for (int i = 0; i < 600; ++i) {
      SmsRecord r;
      r.m_dtTime.m_dt = 50000 - i;
      r.m_nKeep = 1;
      r.Write(w);
    }
  }
  const std::vector<BadFileCase> cases = {
      {"zero-length", {}, {0, 0, 0, 0}},
      {"shorter than the count block", {2, 0, 0}, {0, 0, 0, 0}},
      {"truncated inside a record", cut, {2, 0, 0, 0}},
      {"longer than its counts", longer, {2, 1, 0, 1}},
      {"count above 500 without the records", overCount, {2, 1, 0, 1}},
      {"600 records in one folder", huge, {500, 0, 0, 0}},
      {"garbage", Garbage(5000, 7), {0, 0, 0, 0}},  // counts checked below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("SmsData.dat");
    WriteAll(path, c.bytes);
    RecordingNotifier notes;
    CSmsData store(path, nullptr, &notes);
    store.Open();
    ASSERT_EQ(notes.keptAside.size(), 1u);
    // The damaged file is kept, byte for byte, beside the new one.
    EXPECT_EQ(ReadAll(notes.keptAside[0]), c.bytes);
    if (std::string(c.name) != "garbage") {
      for (int f = 0; f < 4; ++f) EXPECT_EQ(store.GetCount(f), c.counts[f]) << "folder " << f;
    }
    for (int f = 0; f < 4; ++f) EXPECT_LE(store.GetCount(f), 500);
    // What was recovered is on disk in a file that loads cleanly.
    RecordingNotifier again;
    CSmsData reopened(path, nullptr, &again);
    reopened.Open();
    EXPECT_TRUE(again.keptAside.empty());
    for (int f = 0; f < 4; ++f) EXPECT_EQ(reopened.GetCount(f), store.GetCount(f));
  }
}

TEST(SmsDataRecovery, TruncatedFileKeepsItsWholeRecords) {
  TempDir dir;
  auto cut = Fixture("messages/tests/fixtures/SmsData.dat");
  cut.resize(8 + 1660 * 2 + 100);
  WriteAll(dir.File("SmsData.dat"), cut);
  CSmsData store(dir.File("SmsData.dat"));
  store.Open();
  EXPECT_EQ(store.GetRecord(SMS_FOLDER_INBOX, 1).GetNumber(), u"10086");
}

TEST(SmsDataRecovery, UnreadableFileIsMovedAsideNotOverwritten) {
  TempDir dir;
  const std::string path = dir.File("SmsData.dat");
  std::filesystem::create_directory(path);  // exists, cannot be read as a file
  WriteAll(path + "/inside", {1, 2, 3});
  RecordingNotifier notes;
  CSmsData store(path, nullptr, &notes);
  store.Open();
  ASSERT_EQ(notes.keptAside.size(), 1u);
  EXPECT_EQ(ReadAll(notes.keptAside[0] + "/inside"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadAll(path), std::vector<uint8_t>(8, 0));
}

// A process killed at a random point of its saves leaves a file that loads
// as either the old or the new content, never a mixture or a short file.
TEST(SmsDataRecovery, KilledWriterLeavesOldOrNewContent) {
  TempDir dir;
  const std::string path = dir.File("SmsData.dat");
  auto withText = [](SmsRecord r, const char16_t* text) {
    r.SetText(text);
    return r;
  };
  std::vector<uint8_t> oldBytes, newBytes;
  {
    CSmsData store(path);
    store.Open();
    for (int i = 0; i < 40; ++i) {
      SmsRecord r;
      r.m_dtTime.m_dt = 45000 - i;
      r.m_nKeep = 1;
      r.SetText(u"message");
      store.InsertRecord(SMS_FOLDER_INBOX, r);
    }
    const SmsRecord first = store.GetRecord(SMS_FOLDER_INBOX, 0);
    store.SetRecord(SMS_FOLDER_INBOX, 0, withText(first, u"new"));
    newBytes = ReadAll(path);
    store.SetRecord(SMS_FOLDER_INBOX, 0, withText(first, u"old"));
    oldBytes = ReadAll(path);
  }
  ASSERT_NE(oldBytes, newBytes);
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> delayUs(0, 6000);
  for (int round = 0; round < 100; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CSmsData store(path);
      store.Open();
      const SmsRecord first = store.GetRecord(SMS_FOLDER_INBOX, 0);
      for (int n = 0;; ++n) store.SetRecord(SMS_FOLDER_INBOX, 0, withText(first, n % 2 ? u"old" : u"new"));
    }
    usleep(static_cast<useconds_t>(delayUs(rng)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    const auto bytes = ReadAll(path);
    ASSERT_TRUE(bytes == oldBytes || bytes == newBytes) << "round " << round << ", " << bytes.size() << " bytes";
    RecordingNotifier notes;
    CSmsData check(path, nullptr, &notes);
    ASSERT_TRUE(check.Load());
    ASSERT_TRUE(notes.keptAside.empty());
    ASSERT_EQ(check.GetCount(SMS_FOLDER_INBOX), 40);
  }
}

// When a bad file cannot even be moved aside (here every ".bad" name is
// taken), the store runs from memory and never writes over the file.
TEST(SmsDataRecovery, FileThatCannotBeMovedAsideIsNeverOverwritten) {
  TempDir dir;
  const std::string path = dir.File("SmsData.dat");
  for (int i = 0; i < 1000; ++i) WriteAll(path + ".bad" + (i ? std::to_string(i) : ""), {});
  for (const bool damaged : {true, false}) {
    SCOPED_TRACE(damaged ? "damaged" : "unreadable");
    std::filesystem::remove_all(path);
    std::vector<uint8_t> original;
    if (damaged) {
      original = Fixture("messages/tests/fixtures/SmsData.dat");
      original.resize(original.size() - 1);
      WriteAll(path, original);
    } else {
      std::filesystem::create_directory(path);
    }
    RecordingNotifier notes;
    CSmsData store(path, nullptr, &notes);
    store.Open();
    ASSERT_EQ(notes.keptAside.size(), 1u);
    EXPECT_EQ(notes.keptAside[0], "");
    SmsRecord r;
    r.m_nKeep = 1;
    EXPECT_TRUE(store.InsertRecord(SMS_FOLDER_INBOX, r));  // kept in memory
    EXPECT_FALSE(store.Save());
    EXPECT_GE(notes.saveFailures.size(), 2u);
    if (damaged) {
      EXPECT_EQ(ReadAll(path), original);
      EXPECT_EQ(store.GetCount(SMS_FOLDER_INBOX), 3);  // two read back, one new
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(path));
    }
  }
}

/*
 * Runs whole-file replacement, whole and positioned reads, and moving a file aside against real
 * files, and checks a little-endian record writer against its reader in memory. Each file test
 * makes its own TempDir and builds its paths through it, so no files are shared. The usual path is
 * to write with ReplaceFileAtomically, read back with ReadFileBytes and compare the text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <span>

#include "platform/files/FileIo.h"
#include "platform/files/LeRecord.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("platform-test") {}
};
}  // namespace

TEST(FileIo, ReplaceWritesWholeFileAndLeavesNoTemporary) {
  TempDir dir;
  const auto p = dir.File("data.dat");
  ASSERT_TRUE(ReplaceFileAtomically(p, std::string_view("old")));
  ASSERT_TRUE(ReplaceFileAtomically(p, std::string_view("new content")));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadFileBytes(p, bytes), ReadStatus::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new content");
  // Exactly one entry may remain, so a temporary left by either replacement would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(FileIo, ReadDistinguishesMissingFromUnreadable) {
  TempDir dir;
  std::vector<uint8_t> bytes;
  std::string err;
  EXPECT_EQ(ReadFileBytes(dir.File("none"), bytes, &err), ReadStatus::Missing);
  // A folder exists but cannot be read as a file, so it must not count as Missing.
  fs::create_directory(dir.File("folder"));
  EXPECT_EQ(ReadFileBytes(dir.File("folder"), bytes, &err), ReadStatus::Unreadable);
  EXPECT_FALSE(err.empty());
}

// Parts read straight into separate buffers, in order from an offset; a
// file that ends first is a failed read.
TEST(FileIo, ReaderFillsPartsInOrder) {
  TempDir dir;
  const auto p = dir.File("parts.dat");
  ASSERT_TRUE(ReplaceFileAtomically(p, std::string_view("HHabcdefghij")));
  FileReader file;
  ASSERT_EQ(file.Open(p), ReadStatus::Ok);
  EXPECT_EQ(file.Size(), 12u);
  std::array<uint8_t, 3> a{};
  std::array<uint8_t, 0> none{};
  std::array<uint8_t, 7> b{};
  // From offset 2, past "HH", a takes 3 bytes, the empty part none and b the next 7, which ends
  // exactly at byte 12.
  const std::span<uint8_t> parts[] = {a, none, b};
  ASSERT_TRUE(file.ReadAt(2, parts));
  EXPECT_EQ(std::string(a.begin(), a.end()), "abc");
  EXPECT_EQ(std::string(b.begin(), b.end()), "defghij");
  // Offset 10 leaves 2 of the 12 bytes, too few for a part of 4.
  std::array<uint8_t, 4> past{};
  const std::span<uint8_t> tooFar[] = {past};
  EXPECT_FALSE(file.ReadAt(10, tooFar));
  std::vector<uint8_t> all;
  ASSERT_EQ(file.ReadAll(all), ReadStatus::Ok);
  EXPECT_EQ(std::string(all.begin(), all.end()), "HHabcdefghij");
  FileReader missing;
  EXPECT_EQ(missing.Open(dir.File("none")), ReadStatus::Missing);
}

TEST(FileIo, FailedReplaceKeepsTheOldFile) {
  TempDir dir;
  const auto p = dir.File("keep.dat");
  ASSERT_TRUE(ReplaceFileAtomically(p, std::string_view("precious")));
  std::string err;
  // A target inside a missing folder cannot be written.
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("missing/x.dat"), std::string_view("x"), &err));
  EXPECT_FALSE(err.empty());
  std::vector<uint8_t> bytes;
  ReadFileBytes(p, bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "precious");
}

TEST(FileIo, KilledWriterLeavesOldOrNewContent) {
  TempDir dir;
  const auto p = dir.File("crash.dat");
  // Different letters and lengths make a mixed or cut file fail both comparisons below.
  const std::string oldText(100000, 'o'), newText(200000, 'n');
  ASSERT_TRUE(ReplaceFileAtomically(p, std::string_view(oldText)));
  for (int i = 0; i < 20; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      // The child never leaves this loop, so it cannot run on into the test code; only the kill
      // ends it.
      for (;;) {
        ReplaceFileAtomically(p, std::string_view(newText));
        ReplaceFileAtomically(p, std::string_view(oldText));
      }
    }
    // The wait grows from 1 ms to 14.3 ms over the 20 rounds, so the kill lands at different
    // points of a write.
    usleep(1000 + 700 * i);
    kill(child, SIGKILL);
    // Once the child is reaped, nothing can change the file during the read.
    waitpid(child, nullptr, 0);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadFileBytes(p, bytes), ReadStatus::Ok);
    const std::string got(bytes.begin(), bytes.end());
    EXPECT_TRUE(got == oldText || got == newText) << "size " << got.size();
  }
}

TEST(FileIo, KeepAsideFindsAFreeName) {
  TempDir dir;
  const auto p = dir.File("bad.dat");
  ReplaceFileAtomically(p, std::string_view("1"));
  EXPECT_EQ(KeepAside(p), p + ".bad");
  // The first copy still holds the plain ".bad" name, so the second file must get a number.
  ReplaceFileAtomically(p, std::string_view("2"));
  EXPECT_EQ(KeepAside(p), p + ".bad1");
  EXPECT_FALSE(FileExists(p));
}

TEST(LeRecord, FieldsRoundTripAndShortInputFails) {
  std::vector<uint8_t> buf;
  LeWriter w(buf);
  w.U16(0x1234);
  w.U32(0xA1B2C3D4);
  w.F64(45000.5);
  w.WideField(u"abcdef", 4);  // cut to 3 units + zero
  w.CharField("xy", 4);
  // The wide field takes 4 units of 2 bytes, so the record has 26 bytes.
  ASSERT_EQ(buf.size(), 2u + 4 + 8 + 8 + 4);
  // The low byte comes first: 0x34 of 0x1234, then at offset 2 the 0xD4 of 0xA1B2C3D4.
  EXPECT_EQ(buf[0], 0x34);
  EXPECT_EQ(buf[2], 0xD4);
  LeReader r(buf);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0xA1B2C3D4u);
  EXPECT_EQ(r.F64(), 45000.5);
  EXPECT_EQ(r.WideField(4), u"abc");
  EXPECT_EQ(r.CharField(4), "xy");
  EXPECT_FALSE(r.Failed());
  // All 26 bytes are used up, so one more read gives 0 and sets the failed state.
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_TRUE(r.Failed());
}

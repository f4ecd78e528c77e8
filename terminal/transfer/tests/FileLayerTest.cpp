// The file layer on a real folder: the first-data decision, held header
// bytes, MacBinary forks and names, clashes, trailers of incomplete files,
// resuming and the MacBinary send image.

#include <gtest/gtest.h>

#include <filesystem>

#include "terminal/mac/MacDate.h"
#include "terminal/transfer/files/AppleDouble.h"
#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/files/MacBinary.h"
#include "terminal/transfer/files/TextRules.h"
#include "terminal/transfer/files/TransferFiles.h"
#include "terminal/transfer/tests/XferFixture.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;

// The tests drive the file layer directly, with the test code standing in for a protocol. A
// receive runs in a fixed order: Open passes an offer, Write feeds bytes at the state's file
// position and moves it on, the test sets complete, and closeReceived then keeps the file or marks
// it incomplete. A send calls prepareSendFile, reads through one of the read calls and ends with
// closeSendFile. Both directions work through the one engine state that st() returns, so what a
// step leaves there is what the next step sees.
class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempDir("files");
    // The receive folder lies one level below root_, so a name that climbs out with ".." lands
    // where a test can look for it, and a link can point at a file outside the folder.
    folder_ = root_ + "/in";
    fs::create_directories(folder_);
    rig_ = std::make_unique<EngineRig>(pty_.path(), folder_);
    // No protocol routine runs here, so the tests set the protocol and direction themselves, and
    // only after the engine that owns the state exists.
    st().protocol = 'y';
    st().direction = 'R';
  }
  void TearDown() override {
    // The engine goes first, while its folder still exists. Owner permissions are then restored,
    // because a folder without them could not be listed or emptied.
    rig_.reset();
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, ec);
    for (auto& e : fs::recursive_directory_iterator(root_, ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  XferState& st() { return rig_->engine->state(); }
  TransferFiles& files() { return rig_->engine->files(); }
  // Builds an offer as name, NUL, text, NUL, so Open("a.bin", "100") offers a file of 100 bytes.
  // Without text the size stays unknown. The result is 0 when the file was opened and something
  // else when it was refused.
  int Open(const std::string& name, const std::string& text = "") {
    std::string offer = name;
    offer.push_back('\0');
    offer += text;
    offer.push_back('\0');
    return files().openReceivedFile(std::vector<uint8_t>(offer.begin(), offer.end()));
  }
  // Writes at the current position and then advances it by the full length, even when the write
  // fails, so callers must assert on the result before going on.
  int Write(const std::vector<uint8_t>& data) {
    const int err = files().zWriteData(st().filePos, data.data(), data.size());
    st().filePos += static_cast<int64_t>(data.size());
    return err;
  }
  // A MacBinary II image: header, data and resource forks padded to 128.
  static std::vector<uint8_t> MacBinaryImage(const std::string& name, const std::vector<uint8_t>& data,
                                             const std::vector<uint8_t>& rsrc, uint32_t modDate) {
    MacBinaryHeader h;
    h.name = name;
    h.type = FourCC("APPL");
    h.creator = FourCC("WXYZ");
    h.finderFlags = 0x2000;
    h.dataLen = static_cast<uint32_t>(data.size());
    h.rsrcLen = static_cast<uint32_t>(rsrc.size());
    // modDate must be at least 1000, or the unsigned subtraction wraps.
    h.createDate = modDate - 1000;
    h.modDate = modDate;
    const auto header = BuildMacBinary(h);
    std::vector<uint8_t> image(header.begin(), header.end());
    image.insert(image.end(), data.begin(), data.end());
    // Each fork is filled with zeros to a multiple of 128. With 1000 data bytes the image grows to
    // 128 + 1024 = 1152.
    image.resize(static_cast<size_t>(128 + Padded128(static_cast<int64_t>(data.size()))), 0);
    image.insert(image.end(), rsrc.begin(), rsrc.end());
    // The length already includes the resource bytes, so only their padding is added: 300 bytes
    // pad to 384, giving 1152 + 300 + 84 = 1536.
    image.resize(static_cast<size_t>(image.size() + Padded128(static_cast<int64_t>(rsrc.size())) - rsrc.size()), 0);
    return image;
  }

  std::string root_, folder_;
  PtyPair pty_;
  std::unique_ptr<EngineRig> rig_;
};

// A short first block that starts with NUL waits for 128 bytes; only what
// completes them joins it, the rest of a 1024-byte block is data.
TEST_F(FileLayerTest, HeldFirstBytesTakeOnlyWhatCompletesTheHeader) {
  ASSERT_EQ(Open("held.bin"), 0);
  auto first = RandomBytes(100, 1);
  // A MacBinary header starts with a zero byte, so this block could still be one and cannot be
  // judged at 100 bytes.
  first[0] = 0;
  ASSERT_EQ(Write(first), 0);
  EXPECT_FALSE(fs::exists(folder_ + "/held.bin"));  // not written until more came
  const auto second = RandomBytes(1024, 2);
  ASSERT_EQ(Write(second), 0);
  st().complete = true;
  ASSERT_EQ(files().closeReceived(), 0);
  // The file must hold all 1124 bytes in order. The first 28 of the second block complete the 128,
  // and the other 996 must follow without loss or repetition.
  auto want = first;
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(ReadFile(folder_ + "/held.bin"), want);
  EXPECT_FALSE(fs::exists(folder_ + "/._held.bin"));  // a plain file needs no companion
}

// Five bytes starting with NUL never reach 128, so closing is the last chance to write them;
// without that flush the file would be lost or empty.
TEST_F(FileLayerTest, HeldBytesAreFlushedAtClose) {
  ASSERT_EQ(Open("short.bin"), 0);
  const std::vector<uint8_t> data = {0, 1, 2, 3, 4};
  ASSERT_EQ(Write(data), 0);
  st().complete = true;
  ASSERT_EQ(files().closeReceived(), 0);
  EXPECT_EQ(ReadFile(folder_ + "/short.bin"), data);
}

TEST_F(FileLayerTest, TextIsConvertedAndAnInterruptedTextKeepsItsCount) {
  ASSERT_EQ(Open("notes.txt", "100"), 0);
  // 15 bytes arrive and 14 are stored: CR LF shrinks to one LF, and the lone CR at the end also
  // becomes LF.
  const std::string text = "line 1\r\nline 2\r";
  ASSERT_EQ(Write(std::vector<uint8_t>(text.begin(), text.end())), 0);
  EXPECT_EQ(st().fileKind, 'T');
  st().complete = false;
  files().closeReceived();
  const std::string marked = folder_ + "/notes.txt" + std::string(kIncompleteMark);
  ASSERT_TRUE(fs::exists(marked));
  EXPECT_FALSE(fs::exists(folder_ + "/notes.txt"));
  const auto got = ReadFile(marked);
  // The converted text is followed by a four-byte trailer.
  ASSERT_EQ(got.size(), 14u + 4u);
  EXPECT_EQ(std::string(got.begin(), got.begin() + 14), "line 1\nline 2\n");
  // The trailer counts bytes received, 15, and not the 14 stored, because a resumed transfer must
  // continue at a position in the sender's file. The count is below 256, so its last byte holds
  // all of it.
  EXPECT_EQ(got[17], text.size());  // the received count, big-endian
  EXPECT_TRUE(fs::exists(folder_ + "/._notes.txt" + std::string(kIncompleteMark)));
}

// A ZModem receive of the same name continues after the trailer's count,
// but only when the count is consistent with what the file holds.
TEST_F(FileLayerTest, ResumeTrustsOnlyConsistentTrailers) {
  const std::string marked = "res.txt" + std::string(kIncompleteMark);
  // Lays down what an interrupted receive leaves: the held bytes, the count with its high byte
  // first (50 becomes 00 00 00 32 in hex), and a companion under the same marked name that gives
  // the type TEXT.
  auto makeIncomplete = [&](uint32_t count, size_t held) {
    std::vector<uint8_t> bytes(held, 'a');
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(count >> (8 * i)));
    WriteFile(folder_ + "/" + marked, bytes);
    FinderData fd;
    fd.type = FourCC("TEXT");
    std::vector<uint8_t> ad = BuildAppleDouble(fd);
    WriteFile(folder_ + "/._" + marked, ad);
  };
  st().protocol = 'Z';
  struct Case {
    uint32_t count;
    size_t held;
    bool resumes;
  } cases[] = {{50, 50, true}, {40, 50, false}, {0xFFFFFFF0u, 50, false}, {1000, 50, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // Whatever the previous case stored would clash with this one's name.
    for (auto& e : fs::directory_iterator(folder_)) fs::remove(e.path());
    makeIncomplete(c.count, c.held);
    ASSERT_EQ(Open("res.txt", "100"), 0);
    EXPECT_EQ(st().resumeOffset, c.resumes ? c.count : 0);
    // A resumed file has lost its mark as soon as it is open, while a refused one stays untouched
    // under the marked name and the receive starts at 0.
    EXPECT_EQ(fs::exists(folder_ + "/" + marked), !c.resumes);
    st().complete = true;
    files().closeReceived();
  }
}

TEST_F(FileLayerTest, MacBinaryForksDatesAndTheSameImageSentBack) {
  rig_->entry.set_sendFormat('S');
  const auto data = RandomBytes(1000, 3);
  const auto rsrc = RandomBytes(300, 4);
  const uint32_t modDate = MacDateFromUnix(1500000000);
  const auto image = MacBinaryImage("Program", data, rsrc, modDate);
  ASSERT_EQ(Open("offered.bin", std::to_string(image.size())), 0);
  // The 1536 bytes go in as blocks of 1024 and 512, so the first block holds the whole header and
  // nothing has to be held back.
  for (size_t at = 0; at < image.size(); at += 1024) {
    const size_t n = std::min<size_t>(1024, image.size() - at);
    ASSERT_EQ(Write(std::vector<uint8_t>(image.begin() + at, image.begin() + at + n)), 0);
  }
  st().complete = true;
  ASSERT_EQ(files().closeReceived(), 0);
  // Stored under the header's name: data fork as the file, the rest in the
  // companion; the mtime from the header.
  EXPECT_EQ(ReadFile(folder_ + "/Program"), data);
  const auto ad = ParseAppleDouble(ReadFile(folder_ + "/._Program"));
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->rsrc, rsrc);
  EXPECT_EQ(ad->type, FourCC("APPL"));
  EXPECT_EQ(ad->creator, FourCC("WXYZ"));
  // Mac dates count local time from the Mac epoch, so both the epoch offset and the zone offset
  // come off to reach Unix time. The widening cast keeps the subtraction signed.
  EXPECT_EQ(MtimeOf(folder_ + "/Program"), static_cast<time_t>(static_cast<int64_t>(modDate) - kMacEpochOffset -
                                                                  TransferEngine::gmtOffset()));
  // Sent in mode M, it is the same image.
  rig_->entry.set_sendFormat('M');
  st().direction = 'S';
  const int64_t count = files().prepareSendFile(folder_ + "/Program", false);
  ASSERT_EQ(count, static_cast<int64_t>(image.size()));
  std::vector<uint8_t> sent(image.size());
  ASSERT_EQ(files().zReadData(0, sent.data(), static_cast<int>(sent.size())), static_cast<int>(image.size()));
  // Equality covers the header as well, so the creation date and Finder flags must have survived
  // being stored.
  EXPECT_EQ(sent, image);
  files().closeSendFile();
}

// The header's name passes the folder's rule like every other name.
TEST_F(FileLayerTest, MacBinaryNameStaysInTheFolder) {
  const auto image = MacBinaryImage("../x", RandomBytes(200, 5), {}, MacDateFromUnix(1500000000));
  ASSERT_EQ(Open("innocent.bin"), 0);
  ASSERT_EQ(Write(image), 0);
  st().complete = true;
  ASSERT_EQ(files().closeReceived(), 0);
  EXPECT_TRUE(fs::exists(folder_ + "/x"));
  // Joined to the folder unchanged, "../x" would have landed here.
  EXPECT_FALSE(fs::exists(root_ + "/x"));
}

TEST_F(FileLayerTest, ClashAnswers) {
  struct Case {
    int action;
    bool opens;
    std::string newName;
  } cases[] = {{1, true, "keep.txt #1"}, {2, false, ""}, {3, true, "keep.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    for (auto& e : fs::directory_iterator(folder_)) fs::remove(e.path());
    WriteFile(folder_ + "/keep.txt", {'o', 'l', 'd'});
    rig_->engine->setClashDefault(c.action);
    const int opened = Open("keep.txt", "3");
    EXPECT_EQ(opened == 0, c.opens);
    if (opened == 0) {
      ASSERT_EQ(Write({'n', 'e', 'w'}), 0);
      st().complete = true;
      ASSERT_EQ(files().closeReceived(), 0);
      EXPECT_EQ(ReadFile(folder_ + "/" + c.newName), std::vector<uint8_t>({'n', 'e', 'w'}));
    }
    if (c.action != 3) {
      EXPECT_EQ(ReadFile(folder_ + "/keep.txt"), std::vector<uint8_t>({'o', 'l', 'd'}));
    }
  }
}

// A link in the folder under the offered name is never followed.
TEST_F(FileLayerTest, LinksAreNotFollowed) {
  const std::string outside = root_ + "/outside.txt";
  WriteFile(outside, {'s', 'a', 'f', 'e'});
  fs::create_symlink(outside, folder_ + "/link.txt");
  // With answer 1 the link counts as a name already taken, so the data goes elsewhere and both the
  // link and its target stay as they were.
  rig_->engine->setClashDefault(1);
  ASSERT_EQ(Open("link.txt", "3"), 0);
  ASSERT_EQ(Write({'b', 'a', 'd'}), 0);
  st().complete = true;
  files().closeReceived();
  EXPECT_EQ(ReadFile(outside), std::vector<uint8_t>({'s', 'a', 'f', 'e'}));
  EXPECT_TRUE(fs::is_symlink(folder_ + "/link.txt"));
}

// An incomplete file never replaces one that already has the marked name.
TEST_F(FileLayerTest, IncompleteMarkNeverReplacesAFile) {
  const std::string marked = folder_ + "/a.bin" + std::string(kIncompleteMark);
  WriteFile(marked, {'k', 'e', 'e', 'p'});
  ASSERT_EQ(Open("a.bin", "100"), 0);
  ASSERT_EQ(Write(RandomBytes(50, 6)), 0);
  st().complete = false;
  files().closeReceived();
  EXPECT_EQ(ReadFile(marked), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
  // With the marked name taken, the partial data stays under its plain name.
  EXPECT_TRUE(fs::exists(folder_ + "/a.bin"));
}

TEST_F(FileLayerTest, SendKinds) {
  const std::string plain = folder_ + "/plain.txt";
  WriteFile(plain, {'a', '\r', 'b'});
  struct Case {
    char mode;
    char kind;
    // Mode M counts the whole image: 128 for the header and 3 data bytes padded to 128 make 256.
    // Text stays at 3, since CR to LF is one byte for one. Mode S sends this file as binary
    // because it has no companion yet.
    int64_t count;
  } cases[] = {{'S', 'B', 3}, {'B', 'B', 3}, {'T', 'T', 3}, {'M', 'M', 256}};
  for (const auto& c : cases) {
    rig_->entry.set_sendFormat(c.mode);
    EXPECT_EQ(files().prepareSendFile(plain, false), c.count) << c.mode;
    EXPECT_EQ(st().fileKind, c.kind) << c.mode;
    files().closeSendFile();
  }
  // With a companion of type TEXT, mode S sends text; another type MacBinary.
  FinderData fd;
  fd.type = FourCC("TEXT");
  WriteFile(folder_ + "/._plain.txt", BuildAppleDouble(fd));
  rig_->entry.set_sendFormat('S');
  files().prepareSendFile(plain, false);
  EXPECT_EQ(st().fileKind, 'T');
  uint8_t buf[16];
  st().sendPos = 0;
  ASSERT_EQ(files().readSendData(buf, 16), 3);
  EXPECT_EQ(buf[1], '\n');  // CR goes as LF
  files().closeSendFile();
  fd.type = FourCC("APPL");
  WriteFile(folder_ + "/._plain.txt", BuildAppleDouble(fd));
  EXPECT_EQ(files().prepareSendFile(plain, false), 256);
  EXPECT_EQ(st().fileKind, 'M');
  files().closeSendFile();
}

TEST_F(FileLayerTest, LastSendBlockIsPaddedWithSub) {
  // 130 bytes make one full block and one with 2 bytes of data and 126 of padding. Both calls
  // return 128, so the end shows only in the 0 of the third call.
  WriteFile(folder_ + "/p.bin", RandomBytes(130, 7));
  rig_->entry.set_sendFormat('B');
  ASSERT_EQ(files().prepareSendFile(folder_ + "/p.bin", false), 130);
  uint8_t buf[128];
  EXPECT_EQ(files().readSendBlock(buf, 128), 128);
  EXPECT_EQ(files().readSendBlock(buf, 128), 128);
  EXPECT_TRUE(std::all_of(buf + 2, buf + 128, [](uint8_t b) { return b == 0x1A; }));
  EXPECT_EQ(files().readSendBlock(buf, 128), 0);
  files().closeSendFile();
}

}  // namespace
}  // namespace terminal::test

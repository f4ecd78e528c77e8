// XModem and YModem against lrzsz: our engine on one pseudo-terminal, the
// lrzsz program on another, a relay between them.

#include <gtest/gtest.h>

#include <filesystem>

#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/tests/XferFixture.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;

// The end of a peer's messages (lrzsz reports every block).
std::string Tail(const std::string& s) { return s.size() > 600 ? s.substr(s.size() - 600) : s; }

class LrzszTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempDir("lrzsz");
    ours_ = root_ + "/ours";
    theirs_ = root_ + "/theirs";
    fs::create_directories(ours_);
    fs::create_directories(theirs_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Files of these sizes in `theirs_`, with random content and a fixed mtime.
  std::vector<std::string> MakeFiles(const std::vector<size_t>& sizes, const std::string& dir) {
    std::vector<std::string> names;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string name = "f" + std::to_string(sizes[i]) + ".bin";
      WriteFile(dir + "/" + name, RandomBytes(sizes[i], static_cast<uint32_t>(i + sizes[i])));
      SetMtime(dir + "/" + name, kMtime + static_cast<time_t>(i));
      names.push_back(name);
    }
    return names;
  }
  static constexpr time_t kMtime = 1600000000;
  std::string root_, ours_, theirs_;
  PtyPair a_, b_;
  OutPipe out_;
};

// Our receive from sb: every size of one batch arrives byte-equal with its
// mtime, in 128-byte and in 1K blocks.
TEST_F(LrzszTest, YModemBatchFromSb) {
  const std::vector<size_t> sizes = {0, 1, 127, 128, 129, 1000, 1024, 1025, 3 * 1024 * 1024 + 7};
  for (const bool oneK : {false, true}) {
    SCOPED_TRACE(oneK ? "sb -k" : "sb");
    for (auto& e : fs::directory_iterator(ours_)) fs::remove(e.path());
    const auto names = MakeFiles(sizes, theirs_);
    EngineRig rig(a_.path(), ours_);
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    std::vector<std::string> args = {"sb"};
    if (oneK) args.push_back("-k");
    args.insert(args.end(), names.begin(), names.end());
    Peer peer(args, b_.slave(), theirs_, 60, out_.write());
    EXPECT_EQ(rig.engine->xferReceive('y'), 0) << rig.host.AllLines();
    EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(ReadFile(ours_ + "/" + names[i]), ReadFile(theirs_ + "/" + names[i])) << names[i];
      EXPECT_EQ(MtimeOf(ours_ + "/" + names[i]), kMtime + static_cast<time_t>(i)) << names[i];
    }
    EXPECT_EQ(ListFolder(ours_).size(), names.size());
  }
}

TEST_F(LrzszTest, YModemGFromSb) {
  const auto names = MakeFiles({1025, 200000}, theirs_);
  EngineRig rig(a_.path(), ours_);
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"sb", "-k", names[0], names[1]}, b_.slave(), theirs_, 60, out_.write());
  EXPECT_EQ(rig.engine->xferReceive('G'), 0) << rig.host.AllLines();
  EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
  for (const auto& n : names) EXPECT_EQ(ReadFile(ours_ + "/" + n), ReadFile(theirs_ + "/" + n)) << n;
}

// XModem from sx: checksum (our entry asks for it), CRC, and 1K blocks.
// XModem has no size: the last block's padding stays.
TEST_F(LrzszTest, XModemFromSx) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    uint8_t xferFlags;
  } cases[] = {{"checksum", {}, 4}, {"crc", {}, 0}, {"1k", {"-k"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& e : fs::directory_iterator(ours_)) fs::remove(e.path());
    const auto data = RandomBytes(5000, 7);
    WriteFile(theirs_ + "/x.bin", data);
    EngineRig rig(a_.path(), ours_);
    rig.entry.set_xferFlags(c.xferFlags);
    rig.host.renameTo = "x.bin";
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    std::vector<std::string> args = {"sx"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.push_back("x.bin");
    Peer peer(args, b_.slave(), theirs_, 60, out_.write());
    EXPECT_EQ(rig.engine->xferReceive('x'), 0) << rig.host.AllLines();
    EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
    // The made-up name was offered for renaming, and renamed.
    ASSERT_EQ(rig.host.renameAsked.size(), 1u);
    EXPECT_EQ(rig.host.renameAsked[0].rfind("QRcv ", 0), 0u);
    const auto got = ReadFile(ours_ + "/x.bin");
    ASSERT_GE(got.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(data.size()), got.end(),
                            [](uint8_t b) { return b == 0x1A; }));
    EXPECT_EQ(got.size() % 128, 0u);
  }
}

// Our send to rb: YModem with 128-byte and 1K blocks.
TEST_F(LrzszTest, YModemBatchToRb) {
  // The sender waits up to a tick for a second answer byte after each block,
  // so the large file is kept to a few hundred blocks.
  const std::vector<size_t> small = {0, 1, 127, 128, 129, 1000, 1024, 1025};
  for (const char letter : {'y', 'Y'}) {
    SCOPED_TRACE(letter);
    std::vector<size_t> sizes = small;
    if (letter == 'Y') sizes.push_back(300 * 1024 + 3);
    for (auto& e : fs::directory_iterator(theirs_)) fs::remove(e.path());
    const auto names = MakeFiles(sizes, ours_);
    std::vector<std::string> paths;
    for (auto& n : names) paths.push_back(ours_ + "/" + n);
    EngineRig rig(a_.path(), theirs_);
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    Peer peer({"rb"}, b_.slave(), theirs_, 60, out_.write());
    EXPECT_EQ(rig.engine->xferSend(paths, letter), 0) << rig.host.AllLines();
    EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(ReadFile(theirs_ + "/" + names[i]), ReadFile(ours_ + "/" + names[i])) << names[i];
      EXPECT_EQ(MtimeOf(theirs_ + "/" + names[i]), kMtime + static_cast<time_t>(i)) << names[i];
    }
  }
}

// Our XModem send to rx, which asks with NAK (checksum) or with 'C' (-c).
TEST_F(LrzszTest, XModemToRx) {
  struct Case {
    char letter;
    std::vector<std::string> flags;
  } cases[] = {{'x', {}}, {'x', {"-c"}}, {'X', {"-c"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + (c.flags.empty() ? "" : " -c"));
    const auto data = RandomBytes(3000, 11);
    WriteFile(ours_ + "/x.bin", data);
    fs::remove(theirs_ + "/x.bin");
    EngineRig rig(a_.path(), theirs_);
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    std::vector<std::string> args = {"rx"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.push_back("x.bin");
    Peer peer(args, b_.slave(), theirs_, 60, out_.write());
    EXPECT_EQ(rig.engine->xferSend({ours_ + "/x.bin"}, c.letter), 0) << rig.host.AllLines();
    EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
    const auto got = ReadFile(theirs_ + "/x.bin");
    ASSERT_GE(got.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
  }
}

// YModem-G between two of our engines: our receiver asks for 'G', our
// sender streams.
TEST_F(LrzszTest, YModemGBetweenOurEngines) {
  const auto names = MakeFiles({1000, 300000}, ours_);
  std::vector<std::string> paths;
  for (auto& n : names) paths.push_back(ours_ + "/" + n);
  EngineRig sender(a_.path(), ours_);
  EngineRig receiver(b_.path(), theirs_);
  Relay relay(a_.master(), b_.master());
  int received = -1;
  std::thread t([&] { received = receiver.engine->xferReceive('G'); });
  EXPECT_EQ(sender.engine->xferSend(paths, 'Y'), 0) << sender.host.AllLines();
  t.join();
  EXPECT_EQ(received, 0) << receiver.host.AllLines();
  EXPECT_TRUE(sender.engine->state().ymodemG);
  for (auto& n : names) EXPECT_EQ(ReadFile(theirs_ + "/" + n), ReadFile(ours_ + "/" + n)) << n;
}

}  // namespace
}  // namespace terminal::test

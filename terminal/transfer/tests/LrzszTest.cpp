// XModem and YModem against lrzsz: our engine on one pseudo-terminal, the
// lrzsz program on another, a relay between them.

#include <gtest/gtest.h>

#include <filesystem>

#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/tests/XferFixture.h"

namespace terminal::test {

namespace fs = std::filesystem;

// The end of a peer's messages (lrzsz reports every block).
inline std::string Tail(const std::string& s) { return s.size() > 600 ? s.substr(s.size() - 600) : s; }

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

namespace {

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
  // rb takes a second to answer each file's end, so the sizes are shared
  // out between the two block sizes; the large file goes in 1K blocks.
  for (const char letter : {'y', 'Y'}) {
    SCOPED_TRACE(letter);
    const std::vector<size_t> sizes = letter == 'y' ? std::vector<size_t>{0, 1, 127, 128, 129}
                                                    : std::vector<size_t>{1000, 1024, 1025, 300 * 1024 + 3};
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

namespace terminal::test {
namespace {

class LrzszHostileTest : public LrzszTest {};

// sb -f sends the names as given: "../" and absolute paths. Every file lands
// inside our folder under its last component; a file already there is kept.
TEST_F(LrzszHostileTest, OfferedPathsStayInTheFolder) {
  fs::create_directories(theirs_ + "/a/b");
  WriteFile(theirs_ + "/evil.txt", RandomBytes(300, 1));
  WriteFile(theirs_ + "/abs.txt", RandomBytes(200, 2));
  WriteFile(ours_ + "/evil.txt", {'m', 'i', 'n', 'e'});
  EngineRig rig(a_.path(), ours_);
  rig.engine->setClashDefault(1);
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"sb", "-f", "../../evil.txt", theirs_ + "/abs.txt"}, b_.slave(), theirs_ + "/a/b", 60,
            out_.write());
  EXPECT_EQ(rig.engine->xferReceive('y'), 0) << rig.host.AllLines();
  EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
  EXPECT_EQ(ReadFile(ours_ + "/evil.txt"), std::vector<uint8_t>({'m', 'i', 'n', 'e'}));
  EXPECT_EQ(ReadFile(ours_ + "/evil.txt #1"), ReadFile(theirs_ + "/evil.txt"));
  EXPECT_EQ(ReadFile(ours_ + "/abs.txt"), ReadFile(theirs_ + "/abs.txt"));
  EXPECT_EQ(ListFolder(root_), std::vector<std::string>({"ours", "theirs"}));
  EXPECT_EQ(ListFolder(ours_), std::vector<std::string>({"abs.txt", "evil.txt", "evil.txt #1"}));
}

// Seeded damage on the line: each file ends intact, or the transfer fails
// with the cancel string and an incomplete file; never a wrong file that is
// called complete.
TEST_F(LrzszHostileTest, NoiseNeverGivesAWrongCompleteFile) {
  struct Case {
    uint32_t seed;
    Noise toPeer, toUs;
  } cases[] = {
      {1, {}, {.seed = 1, .flip = 0.0004, .quietUntil = 200}},
      {2, {}, {.seed = 2, .drop = 0.0001, .quietUntil = 200}},
      {3, {}, {.seed = 3, .garbage = 0.0004, .quietUntil = 200}},
      {4, {.seed = 4, .garbage = 0.05}, {}},
      {5, {}, {.seed = 5, .stallAt = 6000, .stallMs = 3000}},
      {6, {}, {.seed = 6, .flip = 0.003, .drop = 0.003, .garbage = 0.003, .quietUntil = 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    for (auto& e : fs::directory_iterator(ours_)) fs::remove(e.path());
    const auto data = RandomBytes(20000, c.seed);
    WriteFile(theirs_ + "/n.bin", data);
    EngineRig rig(a_.path(), ours_);
    Relay relay(a_.master(), b_.master(), c.toPeer, c.toUs, out_.read());
    Peer peer({"sb", "-k", "n.bin"}, b_.slave(), theirs_, 60, out_.write());
    const int r = rig.engine->xferReceive('y');
    peer.Wait();
    if (fs::exists(ours_ + "/n.bin")) {
      EXPECT_EQ(ReadFile(ours_ + "/n.bin"), data);
    }
    if (r == 0) {
      EXPECT_TRUE(fs::exists(ours_ + "/n.bin"));
    } else {
      EXPECT_NE(rig.host.AllLines(), "");
    }
    // Let the peer's last bytes drain before the next case.
    ::poll(nullptr, 0, 100);
    uint8_t junk[4096];
    while (::read(a_.master(), junk, sizeof junk) > 0) {
    }
  }
}

// Cancelling from the window: the cancel string goes out, the peer stops,
// and the part received is kept as an incomplete file.
TEST_F(LrzszHostileTest, CancelKeepsAnIncompleteFile) {
  const auto data = RandomBytes(400000, 9);
  WriteFile(theirs_ + "/c.bin", data);
  EngineRig rig(a_.path(), ours_);
  rig.host.cancelAfterPumps = 200;
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"sb", "c.bin"}, b_.slave(), theirs_, 60, out_.write());
  EXPECT_EQ(rig.engine->xferReceive('y'), 7);
  EXPECT_NE(peer.Wait(), 0);
  EXPECT_FALSE(fs::exists(ours_ + "/c.bin"));
  const auto part = ReadFile(ours_ + "/c.bin" + std::string(kIncompleteMark));
  ASSERT_GT(part.size(), 0u);
  ASSERT_LT(part.size(), data.size());
  EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
}

}  // namespace
}  // namespace terminal::test

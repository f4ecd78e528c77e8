// ZModem against lrzsz's sz and rz: our engine on one pseudo-terminal, the
// peer on another, a relay between them.

#include <gtest/gtest.h>

#include <filesystem>

#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/tests/PeerDirsTest.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;

std::string Tail(const std::string& s) { return s.size() > 800 ? s.substr(s.size() - 800) : s; }

constexpr time_t kMtime = 1600000000;

class ZmodemLrzszTest : public PeerDirsTest {
 protected:
  ZmodemLrzszTest() : PeerDirsTest("zmodem") {}
  std::vector<std::string> MakeFiles(const std::vector<size_t>& sizes, const std::string& dir) {
    std::vector<std::string> names;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string name = "z" + std::to_string(sizes[i]) + ".bin";
      WriteFile(dir + "/" + name, RandomBytes(sizes[i], static_cast<uint32_t>(i * 7 + sizes[i])));
      SetMtime(dir + "/" + name, kMtime + static_cast<time_t>(i));
      names.push_back(name);
    }
    return names;
  }
  void Clear(const std::string& dir) {
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
  // Receives what `sz args` sends; returns our result.
  int ReceiveFromSz(std::vector<std::string> args, EngineRig& rig, int& peerStatus, std::string& peerErrors,
                    Noise toPeer = {}, Noise toUs = {}, char letter = 'Z') {
    Relay relay(a_.master(), b_.master(), toPeer, toUs, out_.read());
    args.insert(args.begin(), "sz");
    Peer peer(args, b_.slave(), theirs_, 90, out_.write());
    const int r = rig.engine->xferReceive(letter);
    peerStatus = peer.Wait();
    peerErrors = peer.Errors();
    return r;
  }
  int SendToRz(std::vector<std::string> args, EngineRig& rig, const std::vector<std::string>& paths,
               int& peerStatus, std::string& peerErrors) {
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    args.insert(args.begin(), "rz");
    Peer peer(args, b_.slave(), theirs_, 90, out_.write());
    const int r = rig.engine->xferSend(paths, 'Z');
    peerStatus = peer.Wait();
    peerErrors = peer.Errors();
    return r;
  }
};

// A batch from sz with empty, odd and multi-MiB files, in each framing that
// sz offers: every file arrives equal, with its mtime.
TEST_F(ZmodemLrzszTest, BatchFromSz) {
  const std::vector<size_t> sizes = {0, 1, 1023, 1024, 1025, 2 * 1024 * 1024 + 13};
  struct Case {
    const char* name;
    std::vector<std::string> flags;
  } cases[] = {{"default", {}}, {"-e", {"-e"}}, {"-w 4096", {"-w", "4096"}}, {"-l 512", {"-l", "512"}},
               {"-L 256", {"-L", "256"}}, {"-o (CRC-16)", {"-o"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(ours_);
    Clear(theirs_);
    const auto names = MakeFiles(sizes, theirs_);
    EngineRig rig(a_.path(), ours_);
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), names.begin(), names.end());
    int status = -1;
    std::string errors;
    EXPECT_EQ(ReceiveFromSz(args, rig, status, errors), 0) << rig.host.AllLines();
    EXPECT_EQ(status, 0) << Tail(errors);
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(ReadFile(ours_ + "/" + names[i]), ReadFile(theirs_ + "/" + names[i])) << names[i];
      EXPECT_EQ(MtimeOf(ours_ + "/" + names[i]), kMtime + static_cast<time_t>(i)) << names[i];
    }
    EXPECT_EQ(ListFolder(ours_).size(), names.size());
  }
}

// Our batch to rz, plain and with controls escaped on our side (our
// ZSINIT), and to an rz that asks for escaping (rz -e).
TEST_F(ZmodemLrzszTest, BatchToRz) {
  const std::vector<size_t> sizes = {0, 1, 1023, 1025, 2 * 1024 * 1024 + 13};
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    bool ourEscape;
  } cases[] = {{"plain", {}, false}, {"our ESCCTL", {}, true}, {"rz -e", {"-e"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(ours_);
    Clear(theirs_);
    const auto names = MakeFiles(sizes, ours_);
    std::vector<std::string> paths;
    for (auto& n : names) paths.push_back(ours_ + "/" + n);
    EngineRig rig(a_.path(), ours_);
    rig.entry.set_escapeFlags(c.ourEscape ? 1 : 0);
    int status = -1;
    std::string errors;
    EXPECT_EQ(SendToRz(c.flags, rig, paths, status, errors), 0) << rig.host.AllLines();
    EXPECT_EQ(status, 0) << Tail(errors);
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(ReadFile(theirs_ + "/" + names[i]), ReadFile(ours_ + "/" + names[i])) << names[i];
      EXPECT_EQ(MtimeOf(theirs_ + "/" + names[i]), kMtime + static_cast<time_t>(i)) << names[i];
    }
    if (c.ourEscape || !c.flags.empty()) {
      EXPECT_TRUE(rig.engine->state().escapeControls);
    }
  }
}

}  // namespace
}  // namespace terminal::test

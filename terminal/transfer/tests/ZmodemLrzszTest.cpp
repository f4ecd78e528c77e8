// ZModem against lrzsz's sz and rz: our engine on one pseudo-terminal, the
// peer on another, a relay between them.

#include <gtest/gtest.h>

#include <filesystem>

#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/files/MacBinary.h"
#include "terminal/transfer/files/TextRules.h"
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
  // Drops what an earlier run left on both lines.
  void Drain() {
    ::poll(nullptr, 0, 100);
    tcflush(b_.slave(), TCIOFLUSH);
    tcflush(a_.slave(), TCIOFLUSH);
    uint8_t junk[4096];
    while (::read(a_.master(), junk, sizeof junk) > 0) {
    }
    while (::read(b_.master(), junk, sizeof junk) > 0) {
    }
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
    Drain();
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
    Drain();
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

// A YModem send that meets rz: the receiver's '*' makes it a ZModem send.
TEST_F(ZmodemLrzszTest, YModemSendServedByZmodem) {
  const auto names = MakeFiles({5000, 70000}, ours_);
  std::vector<std::string> paths;
  for (auto& n : names) paths.push_back(ours_ + "/" + n);
  EngineRig rig(a_.path(), ours_);
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"rz"}, b_.slave(), theirs_, 90, out_.write());
  EXPECT_EQ(rig.engine->xferSend(paths, 'Y'), 0) << rig.host.AllLines();
  EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
  EXPECT_TRUE(rig.engine->state().zmodemSeen);
  for (auto& n : names) EXPECT_EQ(ReadFile(theirs_ + "/" + n), ReadFile(ours_ + "/" + n)) << n;
}

// The sender's management option (ZF1) against a file we already hold:
// -y overwrites, -p keeps ours, -n and -N take only a newer file.
TEST_F(ZmodemLrzszTest, ManagementOptionsFromSz) {
  const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
  struct Case {
    const char* flag;
    time_t theirMtime;
    bool replaced;
  } cases[] = {{"-y", kMtime - 100, true},  {"-p", kMtime + 100, false}, {"-n", kMtime + 100, true},
               {"-n", kMtime - 100, false}, {"-N", kMtime + 100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + (c.theirMtime > kMtime ? " newer" : " older"));
    Drain();
    Clear(ours_);
    Clear(theirs_);
    WriteFile(ours_ + "/m.bin", mine);
    SetMtime(ours_ + "/m.bin", kMtime);
    const auto data = RandomBytes(5000, 3);
    WriteFile(theirs_ + "/m.bin", data);
    SetMtime(theirs_ + "/m.bin", c.theirMtime);
    EngineRig rig(a_.path(), ours_);
    rig.host.clash = 2;  // a question would skip
    int status = -1;
    std::string errors;
    EXPECT_EQ(ReceiveFromSz({c.flag, "m.bin"}, rig, status, errors), 0) << rig.host.AllLines();
    EXPECT_EQ(status, 0) << Tail(errors);
    EXPECT_EQ(ReadFile(ours_ + "/m.bin"), c.replaced ? data : mine);
    EXPECT_EQ(ListFolder(ours_), std::vector<std::string>({"m.bin"}));
  }
}

// sz -f sends paths as given: each file lands inside our folder under its
// last component.
TEST_F(ZmodemLrzszTest, OfferedPathsStayInTheFolder) {
  fs::create_directories(theirs_ + "/a/b");
  WriteFile(theirs_ + "/evil.txt", RandomBytes(300, 1));
  WriteFile(theirs_ + "/abs.bin", RandomBytes(200, 2));
  EngineRig rig(a_.path(), ours_);
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"sz", "-f", "../../evil.txt", theirs_ + "/abs.bin"}, b_.slave(), theirs_ + "/a/b", 60,
            out_.write());
  EXPECT_EQ(rig.engine->xferReceive('Z'), 0) << rig.host.AllLines();
  EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
  EXPECT_EQ(ReadFile(ours_ + "/evil.txt"), ReadFile(theirs_ + "/evil.txt"));
  EXPECT_EQ(ReadFile(ours_ + "/abs.bin"), ReadFile(theirs_ + "/abs.bin"));
  EXPECT_EQ(ListFolder(root_), std::vector<std::string>({"ours", "theirs"}));
  EXPECT_EQ(ListFolder(ours_), std::vector<std::string>({"abs.bin", "evil.txt"}));
}

// Text both ways: sz -a offers ZCNL and sends CR LF, which we store with
// Linux line ends; a text file of ours (CR line ends) is offered with
// ZF0 = 2 and rz stores it with LF.
TEST_F(ZmodemLrzszTest, TextFiles) {
  const std::string text = "first line\nsecond line\n\nlast\n";
  WriteFile(theirs_ + "/t.txt", std::vector<uint8_t>(text.begin(), text.end()));
  {
    EngineRig rig(a_.path(), ours_);
    int status = -1;
    std::string errors;
    EXPECT_EQ(ReceiveFromSz({"-a", "t.txt"}, rig, status, errors), 0) << rig.host.AllLines();
    EXPECT_EQ(status, 0) << Tail(errors);
    EXPECT_EQ(ReadFile(ours_ + "/t.txt"), std::vector<uint8_t>(text.begin(), text.end()));
  }
  Clear(ours_);
  Clear(theirs_);
  const std::string mac = "one\rtwo\r";
  WriteFile(ours_ + "/m.txt", std::vector<uint8_t>(mac.begin(), mac.end()));
  EngineRig rig(a_.path(), ours_);
  rig.entry.set_sendFormat('T');
  int status = -1;
  std::string errors;
  EXPECT_EQ(SendToRz({}, rig, {ours_ + "/m.txt"}, status, errors), 0) << rig.host.AllLines();
  EXPECT_EQ(status, 0) << Tail(errors);
  const std::string unix = "one\ntwo\n";
  EXPECT_EQ(ReadFile(theirs_ + "/m.txt"), std::vector<uint8_t>(unix.begin(), unix.end()));
}

// sz -8 asks for 8K subpackets: ours hold 1024 bytes, longer ones are
// refused and never stored beyond the buffer; whatever is kept is right.
TEST_F(ZmodemLrzszTest, LongSubpacketsAreRefused) {
  const auto names = MakeFiles({40000}, theirs_);
  EngineRig rig(a_.path(), ours_);
  int status = -1;
  std::string errors;
  const int r = ReceiveFromSz({"-8", names[0]}, rig, status, errors);
  const std::string path = ours_ + "/" + names[0];
  if (r == 0) {
    EXPECT_EQ(ReadFile(path), ReadFile(theirs_ + "/" + names[0]));
  } else {
    EXPECT_FALSE(fs::exists(path));
    EXPECT_NE(rig.host.AllLines().find("Data subpacket too long"), std::string::npos) << rig.host.AllLines();
  }
}

// A receive cancelled mid-file keeps "name•"; the next receive of the same
// file continues at its size and ends with the whole file.
TEST_F(ZmodemLrzszTest, CancelledReceiveResumes) {
  const auto data = RandomBytes(3000000, 21);
  WriteFile(theirs_ + "/r.bin", data);
  const std::string marked = ours_ + "/r.bin" + std::string(kIncompleteMark);
  {
    EngineRig rig(a_.path(), ours_);
    // The user cancels once a part is on disk; the line stalls meanwhile.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
      while (!done) {
        std::error_code ec;
        if (fs::file_size(ours_ + "/r.bin", ec) > 200000 && !ec) {
          rig.engine->RequestCancel();
          return;
        }
        ::poll(nullptr, 0, 2);
      }
    });
    int status = -1;
    std::string errors;
    Noise stall{.stallAt = 400000, .stallMs = 1500};
    EXPECT_EQ(ReceiveFromSz({"r.bin"}, rig, status, errors, {}, stall), 7);
    done = true;
    watcher.join();
    EXPECT_NE(status, 0);
  }
  const auto part = ReadFile(marked);
  ASSERT_GT(part.size(), 0u);
  ASSERT_LT(part.size(), data.size());
  EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
  Drain();
  EngineRig rig(a_.path(), ours_);
  int status = -1;
  std::string errors;
  EXPECT_EQ(ReceiveFromSz({"r.bin"}, rig, status, errors), 0) << rig.host.AllLines();
  EXPECT_EQ(status, 0) << Tail(errors);
  EXPECT_EQ(ReadFile(ours_ + "/r.bin"), data);
  EXPECT_FALSE(fs::exists(marked));
  EXPECT_NE(rig.host.AllLines().find("Resume binary transfer."), std::string::npos);
  EXPECT_EQ(rig.engine->state().resumeOffset, static_cast<int64_t>(part.size()));
}

// Resume of a text file (sz -a: CR LF on the line, LF stored) and of a
// MacBinary image (data fork and Finder information stored apart): the
// cancelled receive keeps "name•", the next one continues where it stopped
// and ends with the whole file.
TEST_F(ZmodemLrzszTest, TextAndMacBinaryResume) {
  std::string text;
  for (int i = 0; text.size() < 1500000; ++i) text += "line " + std::to_string(i) + " of the text file\n";
  const std::vector<uint8_t> textBytes(text.begin(), text.end());
  const auto fork = RandomBytes(1500000, 31);
  MacBinaryHeader h;
  h.name = "r.dat";  // the name stored is the header's
  h.type = FourCC("APPL");
  h.creator = FourCC("TEST");
  h.dataLen = static_cast<uint32_t>(fork.size());
  const auto head = BuildMacBinary(h);
  std::vector<uint8_t> image(head.begin(), head.end());
  image.insert(image.end(), fork.begin(), fork.end());
  image.resize(static_cast<size_t>(Padded128(static_cast<int64_t>(image.size()))), 0);
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    std::vector<uint8_t> source, stored;
    const char* resumeText;
  } cases[] = {{"text", {"-a"}, textBytes, textBytes, "Resume TEXT transfer."},
               {"MacBinary", {"-b"}, image, fork, "Resume MacBinary transfer."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drain();
    Clear(ours_);
    Clear(theirs_);
    WriteFile(theirs_ + "/r.dat", c.source);
    const std::string marked = ours_ + "/r.dat" + std::string(kIncompleteMark);
    {
      EngineRig rig(a_.path(), ours_);
      std::atomic<bool> done{false};
      std::thread watcher([&] {
        while (!done) {
          std::error_code ec;
          if (fs::file_size(ours_ + "/r.dat", ec) > 300000 && !ec) {
            rig.engine->RequestCancel();
            return;
          }
          ::poll(nullptr, 0, 2);
        }
      });
      int status = -1;
      std::string errors;
      std::vector<std::string> args = c.flags;
      args.push_back("r.dat");
      EXPECT_EQ(ReceiveFromSz(args, rig, status, errors, {}, Noise{.stallAt = 600000, .stallMs = 1500}), 7);
      done = true;
      watcher.join();
    }
    ASSERT_TRUE(fs::exists(marked)) << testing::PrintToString(ListFolder(ours_));
    Drain();
    EngineRig rig(a_.path(), ours_);
    int status = -1;
    std::string errors;
    std::vector<std::string> args = c.flags;
    args.push_back("r.dat");
    EXPECT_EQ(ReceiveFromSz(args, rig, status, errors), 0) << rig.host.AllLines();
    EXPECT_EQ(status, 0) << Tail(errors);
    EXPECT_EQ(ReadFile(ours_ + "/r.dat"), c.stored);
    EXPECT_NE(rig.host.AllLines().find(c.resumeText), std::string::npos) << rig.host.AllLines();
    EXPECT_GT(rig.engine->state().resumeOffset, 0);
  }
}

// The serial poll sees sz's header and starts our receive.
class AutoStartRig : public EngineRig {
 public:
  using EngineRig::EngineRig;
  void StartZmodemReceive() override { started = true; }
  bool started = false;
};

TEST_F(ZmodemLrzszTest, AutoStartFromSerialPoll) {
  const auto names = MakeFiles({3000, 70000}, theirs_);
  AutoStartRig rig(a_.path(), ours_);
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"sz", names[0], names[1]}, b_.slave(), theirs_, 60, out_.write());
  for (int i = 0; i < 500 && !rig.started; ++i) {
    rig.line.serialPoll();
    ::poll(nullptr, 0, 10);
  }
  ASSERT_TRUE(rig.started);
  EXPECT_EQ(rig.engine->xferReceive('z'), 0) << rig.host.AllLines();
  EXPECT_EQ(peer.Wait(), 0) << Tail(peer.Errors());
  for (const auto& n : names) EXPECT_EQ(ReadFile(ours_ + "/" + n), ReadFile(theirs_ + "/" + n)) << n;
}

// Auto-start on anything but a header does nothing: no window, no file.
TEST_F(ZmodemLrzszTest, AutoStartWithoutHeaderDoesNothing) {
  EngineRig rig(a_.path(), ours_);
  rig.entry.set_receiveTimeout(1);
  const std::string junk = "B0123456789";
  ASSERT_EQ(::write(a_.master(), junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  EXPECT_EQ(rig.engine->xferReceive('z'), 0);
  EXPECT_FALSE(rig.engine->windowOpen());
  EXPECT_TRUE(ListFolder(ours_).empty());
}

// Our send under seeded damage towards rz: rz asks again with ZRPOS and
// our sender goes back; rz's copy is whole, or the send failed.
TEST_F(ZmodemLrzszTest, SendNoiseRecoversByZrpos) {
  struct Case {
    uint32_t seed;
    Noise toPeer;
  } cases[] = {{1, {.seed = 1, .flip = 0.0002, .quietUntil = 2000}},
               {2, {.seed = 2, .drop = 0.0002, .quietUntil = 2000}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    Drain();
    Clear(theirs_);
    const auto data = RandomBytes(150000, c.seed + 40);
    WriteFile(ours_ + "/s.bin", data);
    EngineRig rig(a_.path(), ours_);
    // A byte lost from a subpacket that waits for an answer leaves rz
    // waiting for the rest: rz asks again with ZRPOS after its own 10 s
    // time-out, so ours must be longer (the program's default is 60 s; the
    // rig's 10 s tied with rz's and, depending on timing, gave up first).
    rig.entry.set_sendTimeout(30);
    Relay relay(a_.master(), b_.master(), c.toPeer, {}, out_.read());
    Peer peer({"rz"}, b_.slave(), theirs_, 90, out_.write());
    const int r = rig.engine->xferSend({ours_ + "/s.bin"}, 'Z');
    const int status = peer.Wait();
    if (r == 0) {
      EXPECT_EQ(status, 0) << Tail(peer.Errors());
      EXPECT_EQ(ReadFile(theirs_ + "/s.bin"), data);
      EXPECT_GT(rig.engine->state().errorCount, 0) << "no ZRPOS was needed";
    }
    EXPECT_EQ(r, 0) << rig.host.AllLines() << Tail(peer.Errors());
  }
}

// Seeded damage on the line: ZModem recovers by ZRPOS; a file is intact,
// or the transfer failed and it is kept incomplete, never wrong and called
// complete.
TEST_F(ZmodemLrzszTest, NoiseRecoversOrFailsCleanly) {
  struct Case {
    uint32_t seed;
    Noise toPeer, toUs;
  } cases[] = {
      {1, {}, {.seed = 1, .flip = 0.0003, .quietUntil = 300}},
      {2, {}, {.seed = 2, .drop = 0.0002, .quietUntil = 300}},
      {3, {}, {.seed = 3, .garbage = 0.0003, .quietUntil = 300}},
      {4, {.seed = 4, .garbage = 0.02}, {}},
      {5, {}, {.seed = 5, .stallAt = 30000, .stallMs = 3000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    Clear(ours_);
    const auto data = RandomBytes(120000, c.seed);
    WriteFile(theirs_ + "/n.bin", data);
    EngineRig rig(a_.path(), ours_);
    int status = -1;
    std::string errors;
    const int r = ReceiveFromSz({"n.bin"}, rig, status, errors, c.toPeer, c.toUs);
    if (fs::exists(ours_ + "/n.bin")) {
      EXPECT_EQ(ReadFile(ours_ + "/n.bin"), data);
    }
    if (r == 0) {
      EXPECT_TRUE(fs::exists(ours_ + "/n.bin"));
    }
    Drain();
  }
}

}  // namespace
}  // namespace terminal::test

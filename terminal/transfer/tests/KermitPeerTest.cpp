// Kermit against gkermit and C-Kermit: our engine on one pseudo-terminal,
// the peer on another, a relay between them.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/tests/PeerDirsTest.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;

// Each test runs a real Kermit program as a child process against our engine and compares the
// files in ours_ and theirs_ afterwards. The engine opens the first pseudo-terminal, the peer uses
// the second, and a relay carries bytes between their masters, with damage added in the noise
// tests. The relay and the peer must be running before the engine's blocking call starts, and the
// peer is waited for after it returns. Tests that loop reuse the terminals and folders, so they
// drain and clear them before each round.
std::string Tail(const std::string& s) { return s.size() > 800 ? s.substr(s.size() - 800) : s; }

class KermitPeerTest : public PeerDirsTest {
 protected:
  KermitPeerTest() : PeerDirsTest("kermit") {}
  // Bytes left from one round would look like packets to the next. The pause lets late ones
  // arrive, then both directions are flushed and the masters read empty. The masters must not
  // block, or the last read would wait forever, and no relay may be running, since it reads the
  // same masters.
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
  // The one file a peer stored (C-Kermit turns received names to lower case).
  std::string OnlyName(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& n : ListFolder(dir)) {
      if (n[0] != '.') names.push_back(n);
    }
    return names.size() == 1 ? names[0] : std::string();
  }
  std::vector<uint8_t> OnlyFile(const std::string& dir) {
    const std::string name = OnlyName(dir);
    return name.empty() ? std::vector<uint8_t>{} : ReadFile(dir + "/" + name);
  }
  void Clear(const std::string& dir) {
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  }
  // C-Kermit on the far pseudo-terminal, with `commands` before the action.
  std::vector<std::string> CKermit(const std::string& commands, std::vector<std::string> action) {
    std::vector<std::string> args = {"kermit", "-Y", "-l", b_.path(), "-C",
                                     "set carrier-watch off, set flow none" + commands};
    args.insert(args.end(), action.begin(), action.end());
    return args;
  }
  // Runs `ours` while the peer runs; gkermit talks on the line's stdio,
  // C-Kermit opens the line itself.
  int Run(const std::vector<std::string>& peerArgs, const std::function<int()>& ours, int& peerStatus,
          std::string& peerErrors) {
    const bool stdio = peerArgs[0] == "gkermit";
    // The relay and peer are already at work when `ours` blocks this thread. gkermit's output
    // reaches the relay through a pipe of its own; C-Kermit needs none, so -1 is passed.
    Relay relay(a_.master(), b_.master(), {}, {}, stdio ? out_.read() : -1);
    Peer peer(peerArgs, stdio ? b_.slave() : -1, theirs_, 90, stdio ? out_.write() : -1);
    const int r = ours();
    // Errors are read only after the peer has ended, so that its last words are included.
    peerStatus = peer.Wait();
    peerErrors = peer.Errors();
    return r;
  }
};

// One row configures both ends: packet and check go into our entry, and the two argument forms ask
// a peer for a matching packet length. `ckermit` starts with a comma because it extends a command
// list.
struct Setting {
  const char* name;
  int16_t packet;
  uint8_t check;
  std::string ckermit;  // C-Kermit's settings
  std::vector<std::string> gkermit;
};

// 94 is the longest ordinary Kermit packet, so the rows with 1000 need the long-packet extension.
const Setting kSettings[] = {
    {"94, check 1", 94, 1, ", set block-check 1, set receive packet-length 94", {"-e", "94"}},
    {"1000, check 2", 1000, 2, ", set block-check 2, set receive packet-length 1000", {"-e", "1000"}},
    {"1000, check 3", 1000, 3, ", set block-check 3, set receive packet-length 1000", {"-e", "1000"}},
};

// Files of odd sizes and every byte value arrive equal from either peer,
// at each packet length and check.
TEST_F(KermitPeerTest, ReceiveFromPeers) {
  for (const char* program : {"gkermit", "kermit"}) {
    for (const Setting& s : kSettings) {
      SCOPED_TRACE(std::string(program) + " " + s.name);
      Drain();
      Clear(ours_);
      // The length follows the packet setting, giving 30094 or 31000 bytes, and the seed is fixed,
      // so a failure can be repeated.
      const auto data = RandomBytes(30000 + s.packet, s.packet);
      WriteFile(theirs_ + "/K.BIN", data);
      EngineRig rig(a_.path(), ours_);
      rig.entry.set_kermitPacket(s.packet);
      rig.entry.set_kermitCheck(s.check);
      std::vector<std::string> args;
      if (std::string(program) == "gkermit") {
        args = {"gkermit", "-i", "-P", "-s", "K.BIN"};
        args.insert(args.end(), s.gkermit.begin(), s.gkermit.end());
      } else {
        // Binary type keeps C-Kermit from converting line ends, and literal names keep "K.BIN" as
        // it is, so the file can be looked up by that name below.
        args = CKermit(s.ckermit + ", set file type binary, set file names literal", {"-s", "K.BIN"});
      }
      int status = -1;
      std::string errors;
      EXPECT_EQ(Run(args, [&] { return rig.engine->KermitReceive(); }, status, errors), 0) << rig.host.AllLines();
      EXPECT_EQ(status, 0) << Tail(errors);
      EXPECT_EQ(ReadFile(ours_ + "/K.BIN"), data);
    }
  }
}

TEST_F(KermitPeerTest, SendToPeers) {
  for (const char* program : {"gkermit", "kermit"}) {
    for (const Setting& s : kSettings) {
      SCOPED_TRACE(std::string(program) + " " + s.name);
      Drain();
      Clear(theirs_);
      const auto data = RandomBytes(30000 + s.packet, s.packet + 1);
      WriteFile(ours_ + "/S.BIN", data);
      EngineRig rig(a_.path(), ours_);
      rig.entry.set_kermitPacket(s.packet);
      rig.entry.set_kermitCheck(s.check);
      std::vector<std::string> args;
      if (std::string(program) == "gkermit") {
        args = {"gkermit", "-i", "-P", "-r"};
        args.insert(args.end(), s.gkermit.begin(), s.gkermit.end());
      } else {
        args = CKermit(s.ckermit + ", set file type binary, set file names literal", {"-r"});
      }
      int status = -1;
      std::string errors;
      EXPECT_EQ(Run(args, [&] { return rig.engine->kermitSend(ours_ + "/S.BIN"); }, status, errors), 0)
          << rig.host.AllLines();
      EXPECT_EQ(status, 0) << Tail(errors);
      // The peer may have changed the case of the name, so the file is found by being the only
      // one.
      EXPECT_EQ(OnlyFile(theirs_), data);
      // Short packets would also bring the file over whole. This checks that the peer really
      // agreed to longer ones.
      if (s.packet == 1000) {
        EXPECT_GT(rig.engine->state().k.peerMaxLen, 94);
      }
    }
  }
}

// Even parity on a 7-bit line: both ways with eighth-bit prefixing.
TEST_F(KermitPeerTest, EvenParityPrefixesTheEighthBit) {
  const auto data = RandomBytes(5000, 77);
  WriteFile(ours_ + "/P.BIN", data);
  {
    // The block ends this engine's life before the second one opens the same terminal.
    EngineRig rig(a_.path(), ours_);
    if (getenv("XFER_LINES")) rig.engine->state().debugLevel = 6;
    // With seven data bits and parity the eighth bit cannot carry data, so bytes from 128 up must
    // be sent as a prefix and a seven-bit character.
    rig.line.setDataBits('7');
    rig.line.setParity('E');
    int status = -1;
    std::string errors;
    EXPECT_EQ(Run(CKermit(", set parity even, set file type binary, set file names literal", {"-r"}),
                  [&] { return rig.engine->kermitSend(ours_ + "/P.BIN"); }, status, errors),
              0)
        << rig.host.AllLines();
    EXPECT_EQ(status, 0) << Tail(errors);
    // Random data is about half high bytes, so prefixing must have been agreed for the file to
    // arrive intact.
    EXPECT_TRUE(rig.engine->state().k.qbinInUse);
  }
  EXPECT_EQ(OnlyFile(theirs_), data);
  Drain();
  // Our copy is removed so that the check after the return trip cannot pass on the original. The
  // peer's copy gets its name back because C-Kermit may have stored it in lower case.
  fs::remove(ours_ + "/P.BIN");
  fs::rename(theirs_ + "/" + OnlyName(theirs_), theirs_ + "/P.BIN");
  EngineRig rig(a_.path(), ours_);
  if (getenv("XFER_LINES")) rig.engine->state().debugLevel = 6;
  rig.line.setDataBits('7');
  rig.line.setParity('E');
  int status = -1;
  std::string errors;
  EXPECT_EQ(Run(CKermit(", set parity even, set file type binary, set file names literal", {"-s", "P.BIN"}),
                [&] { return rig.engine->KermitReceive(); }, status, errors),
            0)
      << rig.host.AllLines();
  EXPECT_EQ(status, 0) << Tail(errors);
  EXPECT_EQ(ReadFile(ours_ + "/P.BIN"), data);
}

// gkermit -P sends the name as given: it lands inside our folder.
TEST_F(KermitPeerTest, OfferedPathStaysInTheFolder) {
  WriteFile(theirs_ + "/x", RandomBytes(700, 3));
  EngineRig rig(a_.path(), ours_);
  int status = -1;
  std::string errors;
  EXPECT_EQ(Run({"gkermit", "-i", "-P", "-a", "../../x", "-s", "x"}, [&] { return rig.engine->KermitReceive(); },
                status, errors),
            0)
      << rig.host.AllLines();
  EXPECT_EQ(status, 0) << Tail(errors);
  EXPECT_EQ(ReadFile(ours_ + "/x"), ReadFile(theirs_ + "/x"));
  // A name that escaped by one level would show up beside the two folders.
  EXPECT_EQ(ListFolder(root_), std::vector<std::string>({"ours", "theirs"}));
}

// A cancel sends the error packet with its text, our side ends at once, and
// what was received is kept incomplete.
TEST_F(KermitPeerTest, CancelSendsTheErrorPacket) {
  WriteFile(theirs_ + "/c.bin", RandomBytes(3000000, 5));
  EngineRig rig(a_.path(), ours_);
  rig.entry.set_kermitPacket(1000);
  // Stops the watcher when the receive ends before 50000 bytes have arrived; otherwise join would
  // never return.
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done) {
      std::error_code ec;
      // On an error file_size returns the largest possible number, which passes the comparison, so
      // `ec` must be tested too. The 3000000-byte file is large enough that the transfer is still
      // running at this point.
      if (fs::file_size(ours_ + "/c.bin", ec) > 50000 && !ec) {
        rig.engine->RequestCancel();
        return;
      }
      ::poll(nullptr, 0, 2);
    }
  });
  Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
  Peer peer({"gkermit", "-i", "-P", "-S", "-s", "c.bin"}, b_.slave(), theirs_, 20, out_.write());
  const auto t0 = std::chrono::steady_clock::now();
  // 7 is the result of a cancelled receive. The checks before join are EXPECT and not ASSERT: an
  // early return would destroy a running thread and end the whole program.
  EXPECT_EQ(rig.engine->KermitReceive(), 7);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15));
  done = true;
  watcher.join();
  EXPECT_NE(peer.Wait(), 0);
  EXPECT_NE(rig.host.AllLines().find("Cancelled by user"), std::string::npos) << rig.host.AllLines();
  EXPECT_FALSE(fs::exists(ours_ + "/c.bin"));
  EXPECT_TRUE(fs::exists(ours_ + "/c.bin" + std::string(kIncompleteMark)));
}

// Seeded damage on the line: Kermit recovers by NAK; the file is intact or
// the transfer failed, never wrong and called complete.
TEST_F(KermitPeerTest, NoiseRecoversOrFailsCleanly) {
  // toUs damages what the peer sends and toPeer what we send; an empty pair of braces leaves that
  // direction alone.
  struct Case {
    uint32_t seed;
    Noise toPeer, toUs;
  } cases[] = {
      {1, {}, {.seed = 1, .flip = 0.0005, .quietUntil = 300}},
      {2, {.seed = 2, .drop = 0.0005, .quietUntil = 100}, {}},
      {3, {}, {.seed = 3, .garbage = 0.0005, .quietUntil = 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    Drain();
    Clear(ours_);
    const auto data = RandomBytes(40000, c.seed);
    WriteFile(theirs_ + "/n.bin", data);
    EngineRig rig(a_.path(), ours_);
    rig.entry.set_kermitPacket(1000);
    // Check 3 is a 16-bit CRC, which catches damage that the simple sums of checks 1 and 2 can
    // miss.
    rig.entry.set_kermitCheck(3);
    Relay relay(a_.master(), b_.master(), c.toPeer, c.toUs, out_.read());
    Peer peer({"gkermit", "-i", "-P", "-b", "2", "-s", "n.bin"}, b_.slave(), theirs_, 90, out_.write());
    const int r = rig.engine->KermitReceive();
    // The peer's exit status is ignored, because a failed transfer is an allowed outcome here.
    peer.Wait();
    // A file under its plain name claims to be complete and must match whatever the result was.
    // Result 0 must in turn come with such a file, so a success without one cannot slip through.
    if (fs::exists(ours_ + "/n.bin")) {
      EXPECT_EQ(ReadFile(ours_ + "/n.bin"), data);
    }
    if (r == 0) {
      EXPECT_TRUE(fs::exists(ours_ + "/n.bin")) << rig.host.AllLines();
    }
  }
}

// Our send under seeded damage both ways: gkermit's NAKs and our repeats
// bring the file over whole, or the send fails.
TEST_F(KermitPeerTest, SendNoiseRecoversByNak) {
  struct Case {
    uint32_t seed;
    Noise toPeer, toUs;
  } cases[] = {
      {4, {.seed = 4, .flip = 0.0005, .quietUntil = 300}, {}},
      {5, {}, {.seed = 5, .drop = 0.01, .quietUntil = 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    Drain();
    Clear(theirs_);
    const auto data = RandomBytes(40000, c.seed);
    WriteFile(ours_ + "/N.BIN", data);
    EngineRig rig(a_.path(), ours_);
    rig.entry.set_kermitPacket(1000);
    rig.entry.set_kermitCheck(3);
    Relay relay(a_.master(), b_.master(), c.toPeer, c.toUs, out_.read());
    // gkermit is told to accept packets of 1000, so that our long packets are the ones exposed to
    // the damage.
    Peer peer({"gkermit", "-i", "-P", "-b", "2", "-e", "1000", "-r"}, b_.slave(), theirs_, 90, out_.write());
    const int r = rig.engine->kermitSend(ours_ + "/N.BIN");
    const int status = peer.Wait();
    // Unlike the receive test, this one demands success for both seeds. The `if` below only spares
    // further messages once the send has failed.
    EXPECT_EQ(r, 0) << rig.host.AllLines();
    if (r == 0) {
      EXPECT_EQ(status, 0) << Tail(peer.Errors());
      EXPECT_EQ(OnlyFile(theirs_), data);
    }
  }
}

}  // namespace
}  // namespace terminal::test

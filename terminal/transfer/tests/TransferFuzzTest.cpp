// Fuzz targets of the transfer run as tests: mutated offers, MacBinary
// headers, Finder companions, first blocks through the file layer and
// damaged block streams through the receiver. The question is "a result or
// an error, never a crash or a file outside the folder" (the sanitizers
// watch every access). FUZZ_ITERATIONS scales the runs up by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "terminal/mac/TickClock.h"
#include "terminal/transfer/files/AppleDouble.h"
#include "terminal/transfer/files/MacBinary.h"
#include "terminal/transfer/files/TextRules.h"
#include "terminal/transfer/files/TransferFiles.h"
#include "terminal/transfer/tests/XferFixture.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;

// FUZZ_ITERATIONS replaces the base, it does not multiply it: with 1000 set, a test with base 8
// and one with base 20000 both run 1000 rounds. Text that atoi reads as 0 still gives one round.
int Iterations(int base) {
  const char* env = std::getenv("FUZZ_ITERATIONS");
  return env ? std::max(1, std::atoi(env)) : base;
}

// Works on its own copy, so a seed can be reused. The position is drawn from the current size
// before each of the 1 to 8 edits, since earlier edits may have shortened or lengthened the bytes.
std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  // A cut at position 0 empties the vector, and the modulo by its size would then divide by zero.
  // Callers can therefore get an empty result.
  for (int e = 0; e < edits && !b.empty(); ++e) {
    const size_t at = rng() % b.size();
    switch (rng() % 6) {
      case 0: b[at] = static_cast<uint8_t>(rng()); break;
      case 1: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
      case 2: b.resize(at); break;
      case 3: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng())); break;
      case 4: b[at] = 0xFF; break;
      case 5: b[at] = 0; break;
    }
  }
  return b;
}

std::vector<uint8_t> MacBinarySeed(const std::string& name) {
  MacBinaryHeader h;
  h.name = name;
  h.type = FourCC("APPL");
  h.creator = FourCC("ABCD");
  h.dataLen = 200;
  h.rsrcLen = 40;
  const auto head = BuildMacBinary(h);
  std::vector<uint8_t> v(head.begin(), head.end());
  // 128 bytes of header, the 200 data bytes padded to 256 and the 40 resource bytes padded to 128:
  // 512 in all.
  v.resize(128 + 256 + 128, 0x55);
  return v;
}

TEST(TransferFuzzTest, Offers) {
  std::mt19937 rng(1);
  // The NULs are added as characters because a string built from a literal ends at the first one.
  const std::string seed = std::string("name.bin") + '\0' + "12345 14371573573 100644 1 5" + '\0';
  for (int i = 0; i < Iterations(20000); ++i) {
    const auto bytes = Mutate(std::vector<uint8_t>(seed.begin(), seed.end()), rng);
    const FileOffer o = ParseFileOffer(bytes);
    ASSERT_EQ(o.name.find('\0'), std::string::npos);
    // An offered size of 0 must not come back as 0; -1 is the one value allowed below 1.
    ASSERT_TRUE(o.size == -1 || o.size > 0);
    ASSERT_GE(o.mtime, 0);
  }
}

TEST(TransferFuzzTest, MacBinaryHeadersAndCompanions) {
  std::mt19937 rng(2);
  FinderData fd;
  fd.type = FourCC("TEXT");
  fd.rsrc = {1, 2, 3};
  fd.hasCreateDate = true;
  const auto companion = BuildAppleDouble(fd);
  for (int i = 0; i < Iterations(20000); ++i) {
    const auto header = Mutate(MacBinarySeed("A name"), rng);
    // The span below needs 128 bytes and Mutate may have cut the image shorter, so this test must
    // answer kNot for short input.
    if (TestMacBinary(header) != MacBinaryTest::kNot) {
      const MacBinaryHeader h = ParseMacBinary(std::span<const uint8_t, 128>(header.data(), 128));
      ASSERT_LE(h.name.size(), 63u);
    }
    // Refusing a damaged companion is fine, but one that parses must survive being built and
    // parsed again.
    if (auto parsed = ParseAppleDouble(Mutate(companion, rng))) {
      const auto again = ParseAppleDouble(BuildAppleDouble(*parsed));
      ASSERT_TRUE(again);
      ASSERT_EQ(again->rsrc, parsed->rsrc);
      ASSERT_EQ(again->type, parsed->type);
    }
  }
}

// First blocks of every kind, cut anywhere, through the file layer: what
// is written stays inside the folder.
TEST(TransferFuzzTest, FirstBlocksThroughTheFileLayer) {
  const std::string root = MakeTempDir("fuzzfiles");
  // The extra level makes a file that climbs out by one "../" show up in root, where the last loop
  // looks.
  const std::string folder = root + "/in";
  fs::create_directories(folder);
  PtyPair pty;
  EngineRig rig(pty.path(), folder);
  XferState& st = rig.engine->state();
  // No xferReceive runs here, so the test sets the protocol and moves filePos itself.
  st.protocol = 'y';
  rig.engine->setClashDefault(1);
  std::mt19937 rng(3);
  const std::vector<std::vector<uint8_t>> seeds = {MacBinarySeed("../up"), MacBinarySeed("x"),
                                                   {'t', 'e', 'x', 't', '\r', '\n', 0x1A, 'z'},
                                                   RandomBytes(300, 9)};
  const char modes[] = {'S', 'M', 'B', 'T'};
  for (int i = 0; i < Iterations(400); ++i) {
    rig.entry.set_sendFormat(modes[i % 4]);
    const auto data = Mutate(seeds[static_cast<size_t>(i) % seeds.size()], rng);
    // Seven names serve all rounds, so later offers can meet files already there. The size, 0 to
    // 599, is drawn without regard to the data's length.
    std::string offer = "f" + std::to_string(i % 7);
    offer.push_back('\0');
    offer += std::to_string(rng() % 600);
    ASSERT_EQ(rig.engine->files().openReceivedFile(std::vector<uint8_t>(offer.begin(), offer.end())), 0);
    size_t at = 0;
    while (at < data.size()) {
      const size_t n = std::min<size_t>(data.size() - at, 1 + rng() % 200);
      rig.engine->files().zWriteData(st.filePos, data.data() + at, n);
      st.filePos += static_cast<int64_t>(n);
      at += n;
    }
    // Closes some files as complete and others as broken off, whatever was written.
    st.complete = rng() % 2;
    rig.engine->files().closeReceived();
  }
  for (auto& e : fs::directory_iterator(root)) EXPECT_EQ(e.path().filename(), "in");
  std::error_code ec;
  fs::remove_all(root, ec);
}

// Damaged block streams: the receiver ends with a result, never hangs or
// writes a wrong file called complete.
TEST(TransferFuzzTest, DamagedBlockStreams) {
  ScaledTickClock clock(50);
  SetTickClock(&clock);
  const std::string folder = MakeTempDir("fuzzblocks");
  std::mt19937 rng(4);
  const auto data = RandomBytes(400, 5);
  for (int i = 0; i < Iterations(8); ++i) {
    PtyPair pty;
    EngineRig rig(pty.path(), folder);
    rig.engine->setClashDefault(1);
    // One YModem file as a sender would put it on the line, then damaged.
    std::vector<uint8_t> stream;
    // Each block is 133 bytes: SOH, number, complement, 128 data bytes and the CRC, high byte
    // first.
    auto block = [&](int n, const uint8_t* p, size_t len) {
      std::vector<uint8_t> d(p, p + len);
      d.resize(128, 0x1A);
      stream.push_back(ctl::SOH);
      stream.push_back(static_cast<uint8_t>(n));
      stream.push_back(static_cast<uint8_t>(255 - n));
      stream.insert(stream.end(), d.begin(), d.end());
      const uint16_t c = Crc16Xmodem(d.data(), d.size());
      stream.push_back(static_cast<uint8_t>(c >> 8));
      stream.push_back(static_cast<uint8_t>(c));
    };
    const std::string b0 = std::string("z.bin") + '\0' + "400";
    block(0, reinterpret_cast<const uint8_t*>(b0.data()), b0.size());
    // Blocks 1 to 3 are full; block 4 carries 400 - 384 = 16 bytes and 112 of padding.
    for (int n = 1; n <= 4; ++n) block(n, data.data() + (n - 1) * 128, std::min<size_t>(128, 400 - (n - 1) * 128));
    stream.push_back(ctl::EOT);
    stream.push_back(ctl::EOT);
    stream = Mutate(stream, rng);
    // Sends without reading the receiver's answers. A refused write on the non-blocking master
    // leaves `at` alone and is tried again after 2 ms.
    std::thread feeder([&] {
      size_t at = 0;
      while (at < stream.size()) {
        const size_t n = std::min<size_t>(stream.size() - at, 1 + rng() % 300);
        if (::write(pty.master(), stream.data() + at, n) > 0) at += n;
        ::poll(nullptr, 0, 2);
      }
    });
    const int r = rig.engine->xferReceive('y');
    // The thread uses stream, rng and pty, so it must end before the next round touches them.
    feeder.join();
    if (fs::exists(folder + "/z.bin")) {
      // Called complete: then it is the file.
      EXPECT_EQ(ReadFile(folder + "/z.bin"), data);
    }
    (void)r;
    // A z.bin left here would be judged as the next round's result.
    for (auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
  }
  // The clock is a local object, so it is unset before it goes away.
  SetTickClock(nullptr);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace terminal::test

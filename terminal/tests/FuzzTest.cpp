// Fuzz targets run as tests: many random and mutated inputs through the
// resource reader, the settings load and the emulator's parser. The only
// question is "a result or an error, never a crash" (the sanitizers watch
// every access). FUZZ_ITERATIONS scales the runs up by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/files/FileIo.h"
#include "terminal/emulator/Terminal.h"
#include "terminal/resources/ResourceFile.h"
#include "terminal/resources/StringList.h"
#include "terminal/settings/SettingsFile.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

// The variable replaces the base count, so each target then runs the same number of times. Text
// that is not a number reads as 0 and is raised to 1.
int Iterations(int base) {
  const char* env = std::getenv("FUZZ_ITERATIONS");
  return env ? std::max(1, std::atoi(env)) : base;
}

// Works on its own copy, so the caller's seed stays intact. Makes one to eight edits; cutting at
// position 0 can empty the input, and the loop then stops because the modulo below needs a size
// above zero.
std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits && !b.empty(); ++e) {
    const size_t at = rng() % b.size();
    switch (rng() % 6) {
      case 0: b[at] = static_cast<uint8_t>(rng()); break;
      case 1: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
      case 2: b.resize(at); break;
      case 3: b.insert(b.begin() + at, static_cast<uint8_t>(rng())); break;
      case 4: b[at] = 0xFF; break;
      case 5: b[at] = 0; break;
    }
  }
  return b;
}

// Gives the fuzzers a well-formed file to damage: the settings are opened with a file name that
// was never created, the entry lists are filled in, and the resulting file is read back as bytes.
std::vector<uint8_t> SeedSettingsFile(const TempDir& dir) {
  ResourceFile program = MakeProgramResources();
  MemoryCredentialStore store;
  SettingsFile s(program, store);
  s.openSettingsFile(dir / "none", dir.path());
  s.upgradeEntryLists();
  std::vector<uint8_t> bytes;
  platform::ReadFileBytes(dir / "Serivue Settings", bytes);
  return bytes;
}

TEST(Fuzz, ResourceReader) {
  TempDir dir;
  const std::vector<uint8_t> seed = SeedSettingsFile(dir);
  ASSERT_FALSE(seed.empty());
  // A fixed seed gives the same inputs on every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  const int n = Iterations(20000);
  int parsed = 0;
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> input;
    // One input in ten is pure noise of up to 599 bytes. The rest are damaged copies of the seed,
    // which keep enough structure to reach the deeper parts of the reader.
    if (i % 10 == 0) {
      input.resize(rng() % 600);
      for (auto& b : input) b = static_cast<uint8_t>(rng());
    } else {
      input = Mutate(seed, rng);
    }
    ResourceFile f;
    if (ResourceFile::Parse(input, f) != kNoErr) continue;
    ++parsed;
    // What was read is written and read back the same.
    const auto out = f.Serialize();
    if (out.empty()) continue;  // more than the format's 16-bit offsets can hold
    ResourceFile g;
    ASSERT_EQ(ResourceFile::Parse(out, g), kNoErr);
    // Compares the two written forms and not the mutated input, which need not be laid out the way
    // Serialize lays it out.
    ASSERT_EQ(g.Serialize(), out);
    for (const auto& r : f.resources()) {
      if (r.type == kStrListType) (void)ParseStringList(r.data);
    }
  }
  // If each input were refused, the round trip above would never have run and the test would prove
  // nothing.
  EXPECT_GT(parsed, 0);
}

TEST(Fuzz, SettingsLoad) {
  TempDir dir;
  const std::vector<uint8_t> seed = SeedSettingsFile(dir);
  ResourceFile program = MakeProgramResources();
  MemoryCredentialStore store;
  std::mt19937 rng(777);
  const std::string path = dir / "fuzzed";
  for (int i = 0, n = Iterations(300); i < n; ++i) {
    const auto input = Mutate(seed, rng);
    ASSERT_TRUE(platform::ReplaceFileAtomically(path, input));
    SettingsFile s(program, store);
    if (s.loadSettingsFile(path, false) != kNoErr) {
      // A refusal has to leave the file byte for byte as it was, so that a damaged settings file
      // is not overwritten.
      std::vector<uint8_t> after;
      platform::ReadFileBytes(path, after);
      ASSERT_EQ(after, input) << "a refused file was changed";
      continue;
    }
    s.upgradeEntryLists();
    // Selects and saves just the first dial entry, which takes damaged entry data through both
    // reading and writing.
    for (const Resource* d : s.file().OfType(kDialType)) {
      s.selectEntry(d->id);
      s.saveEntry();
      break;
    }
    s.savePrefs();
  }
}

struct NullHost : ITermHost {
  size_t sent = 0;
  void SendToPort(std::string_view b) override { sent += b.size(); }
  void QueueSend(std::string_view b) override { sent += b.size(); }
  void Bell() override {}
  // Kept lines are 160 bytes long whatever the screen width, although the test asks for widths
  // from 1 to 170.
  void KeepLine(std::string_view line) override { ASSERT_EQ(line.size(), 160u); }
};

TEST(Fuzz, EmulatorParser) {
  std::mt19937 rng(4242);
  // Bytes that steer the parser into its states, weighted among random ones.
  const std::string grammar = "\x1b\x1b\x1b[[[;;;0123456789?#()$*+!<=>\r\n\b\t\x05\x07\x0e\x0f\x18\x7f";
  const std::string finals = "@ABCDHJKLMPfcghlmnrsuv`i78=>DEMHZI";
  for (int i = 0, n = Iterations(400); i < n; ++i) {
    NullHost host;
    TermConfig config;
    config.termFlags = static_cast<uint8_t>(rng());
    config.lineOptions = static_cast<uint8_t>(rng() % 2);
    config.textMode = static_cast<uint8_t>(rng() % 2);
    config.xferFlags = static_cast<uint8_t>(rng());
    config.twoByte = rng() % 3 == 0;
    config.captureByLines = rng() % 2;
    config.answerBack = "ab";
    Terminal t(host, config);
    t.Resize(1 + static_cast<int>(rng() % 100), 1 + static_cast<int>(rng() % 170));
    if (rng() % 8 == 0) t.setInterpretControls(false);
    std::string stream;
    for (int k = 0; k < 3000; ++k) {
      const unsigned pick = rng() % 10;
      // About four bytes in ten come from the grammar, two from the final letters and four are
      // arbitrary. ESC, [ and ; are repeated in the grammar to make them more frequent.
      if (pick < 4) stream.push_back(grammar[rng() % grammar.size()]);
      else if (pick < 6) stream.push_back(finals[rng() % finals.size()]);
      else stream.push_back(static_cast<char>(rng()));
    }
    size_t pos = 0;
    while (pos < stream.size()) {
      // Writes of 1 to 64 bytes cut sequences at random places, and the limits are checked after
      // each write, close to the bytes that broke them.
      const size_t len = std::min<size_t>(1 + rng() % 64, stream.size() - pos);
      t.termWrite(std::string_view(stream).substr(pos, len));
      pos += len;
      ASSERT_GE(t.column(), 0);
      // The column may equal the width, when the last cell has been filled and the wrap is
      // pending; a row has no such state.
      ASSERT_LE(t.column(), t.screen().columns());
      ASSERT_GE(t.row(), 0);
      ASSERT_LT(t.row(), t.screen().rows());
      ASSERT_LE(t.regionTop(), t.regionBottom());
      ASSERT_LT(t.regionBottom(), t.screen().rows());
    }
    if (rng() % 16 == 0) t.termReset();
  }
}

}  // namespace
}  // namespace terminal::test

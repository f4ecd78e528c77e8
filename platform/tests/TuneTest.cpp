// Tunes: the player chosen by the file header, and each of the program's
// tunes rendered by FluidSynth with the General MIDI sound font is not
// silent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/sound/Tune.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Tune, KindByHeader) {
  struct Row {
    std::string bytes;
    platform::TuneKind kind;
  } rows[] = {
      {std::string("MThd\0\0\0\6", 8), platform::TuneKind::Midi},
      {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), platform::TuneKind::Wav},
      {std::string("RIFF\x24\0\0\0AVI LIST", 16), platform::TuneKind::Unknown},
      {"MTh", platform::TuneKind::Unknown},
      {"ID3\3", platform::TuneKind::Unknown},  // a name ending in ".mid" decides nothing
      {"", platform::TuneKind::Unknown},
  };
  for (const Row& r : rows)
    EXPECT_EQ(platform::DetectTune(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size()), r.kind)
        << r.bytes;
}

TEST(Tune, EachTuneRendersToSound) {
  const std::string font = platform::DefaultSoundFont();
  ASSERT_FALSE(font.empty()) << "no General MIDI sound font installed";
  for (const char* name : {"orvovendalAnthem.mid", "Suprabhat.mid"}) {
    const std::string path = std::string(DASH_SOURCE_DIR) + "/wav/" + name;
    EXPECT_EQ(platform::DetectTuneFile(path), platform::TuneKind::Midi) << name;
    std::vector<float> samples;
    ASSERT_TRUE(platform::RenderMidi(path, font, 30, samples)) << name;
    ASSERT_GT(samples.size(), 44100u) << name;  // longer than half a second of stereo
    double energy = 0, peak = 0;
    for (float s : samples) {
      energy += double(s) * s;
      peak = std::max(peak, double(std::fabs(s)));
    }
    // Silence renders as zeros; a tune's notes reach well above the noise.
    EXPECT_GT(peak, 0.02) << name;
    EXPECT_GT(std::sqrt(energy / samples.size()), 0.0005) << name;
  }
}

TEST(Tune, BadFilesAreSilenceNotFailure) {
  testsupport::TempDir dir{"tune"};
  const std::string path = (dir.path / "ring.mid").string();
  std::ofstream(path) << "not a midi file";
  std::vector<float> samples;
  EXPECT_FALSE(platform::RenderMidi(path, platform::DefaultSoundFont(), 5, samples));
  EXPECT_FALSE(platform::RenderMidi((dir.path / "missing.mid").string(), platform::DefaultSoundFont(), 5, samples));
  platform::MidiPlayer player;
  EXPECT_FALSE(player.Play(path, true));
  EXPECT_FALSE(player.Playing());
  player.Stop();
}

}  // namespace

/*
 * Recognises tunes by their first bytes and plays or renders MIDI files through FluidSynth. Synth
 * owns the library objects, and its Make builds them for both uses: RenderMidi pulls the samples
 * itself, while MidiPlayer adds an audio driver that pulls them on its own. MidiPlayer keeps the
 * current Synth behind a mutex, so Play, Stop and Playing may come from different threads.
 */
#include "platform/sound/Tune.h"

#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace platform {

TuneKind DetectTune(const uint8_t* data, size_t size) {
  if (size >= 4 && std::memcmp(data, "MThd", 4) == 0) return TuneKind::Midi;
  // RIFF also heads other formats, AVI for one, so the type at offset 8 decides; bytes 4 to 7 hold
  // a length and are skipped.
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) return TuneKind::Wav;
  return TuneKind::Unknown;
}

TuneKind DetectTuneFile(const std::string& path) {
  uint8_t head[12] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return TuneKind::Unknown;
  // A shorter file just gives a smaller n, which DetectTune checks before it compares.
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return DetectTune(head, n);
}

std::string DefaultSoundFont() {
  // The variable's path is not tested here; a wrong one shows up when Make fails to load it.
  if (const char* env = std::getenv("DASHBOARD_SOUNDFONT"); env && *env) return env;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return {};
}

namespace {

// FluidSynth's own messages stay out of the program's output.
void QuietLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

// Owns one playback chain. The destructor takes it down from the user to the used: the driver
// draws from the synth, the player feeds it, and both synth and driver were made from the
// settings. Null members are skipped, so a chain that Make left half built is freed as well.
struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  fluid_audio_driver_t* driver = nullptr;
  ~Synth() {
    if (driver) delete_fluid_audio_driver(driver);
    if (player) {
      fluid_player_stop(player);
      delete_fluid_player(player);
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
  bool Make(const std::string& midiPath, const std::string& soundFont, bool loop) {
    QuietLogs();
    if (soundFont.empty() || DetectTuneFile(midiPath) != TuneKind::Midi) return false;
    settings = new_fluid_settings();
    if (!settings) return false;
    // Has to precede new_fluid_synth, which takes its rate from the settings; RenderMidi counts
    // its frames at the same 44100.
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) return false;
    player = new_fluid_player(synth);
    if (!player || fluid_player_add(player, midiPath.c_str()) != FLUID_OK) return false;
    // -1 repeats without end, 1 plays the tune once.
    fluid_player_set_loop(player, loop ? -1 : 1);
    return true;
  }
};

}  // namespace

bool RenderMidi(const std::string& midiPath, const std::string& soundFont, double maxSeconds,
                std::vector<float>& samples) {
  Synth s;
  if (!s.Make(midiPath, soundFont, false)) return false;
  if (fluid_player_play(s.player) != FLUID_OK) return false;
  constexpr int kBlock = 1024;
  // 2.0 seconds give 88200 frames. A frame is two floats, so the loop halves samples.size() before
  // comparing.
  const size_t maxFrames = static_cast<size_t>(maxSeconds * 44100.0);
  float block[kBlock * 2];
  samples.clear();
  while (fluid_player_get_status(s.player) == FLUID_PLAYER_PLAYING && samples.size() / 2 < maxFrames) {
    // Left starts at 0 and right at 1, both in steps of 2: frame 5 lands in block[10] and
    // block[11].
    if (fluid_synth_write_float(s.synth, kBlock, block, 0, 2, block, 1, 2) != FLUID_OK) return false;
    samples.insert(samples.end(), block, block + kBlock * 2);
  }
  return true;
}

// The mutex guards the pointer; null means that no tune is loaded.
struct MidiPlayer::Impl {
  std::mutex m;
  std::unique_ptr<Synth> synth;
};

MidiPlayer::MidiPlayer() : impl_(std::make_unique<Impl>()) {}
MidiPlayer::~MidiPlayer() { Stop(); }

bool MidiPlayer::Play(const std::string& midiPath, bool loop) {
  // The old tune ends first, so it is silent even when the new one cannot start.
  Stop();
  auto s = std::make_unique<Synth>();
  if (!s->Make(midiPath, DefaultSoundFont(), loop)) return false;
  // No sound device: silence, not a failure of the caller.
  s->driver = new_fluid_audio_driver(s->settings, s->synth);
  if (!s->driver || fluid_player_play(s->player) != FLUID_OK) return false;
  // Locked only for the hand-over, so loading a sound font does not hold up Playing.
  std::lock_guard<std::mutex> lock(impl_->m);
  impl_->synth = std::move(s);
  return true;
}

void MidiPlayer::Stop() {
  // Declared outside the locked block, so the old chain is taken down after the mutex is free
  // again.
  std::unique_ptr<Synth> old;
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    old = std::move(impl_->synth);
  }
}

bool MidiPlayer::Playing() const {
  std::lock_guard<std::mutex> lock(impl_->m);
  // A tune that has run out gives false, though its Synth stays until the next Stop or Play.
  return impl_->synth && fluid_player_get_status(impl_->synth->player) == FLUID_PLAYER_PLAYING;
}

}  // namespace platform

#pragma once
// The sound stand-in of the dashboard and the terminal: tunes are chosen by
// their file header (a standard MIDI file or a RIFF WAVE file), MIDI is
// rendered by FluidSynth with a small General MIDI sound font, and where
// no sound device exists a tune is silence, never a failure. WAV files are
// played through wx (platform/wx). The ring loops until it is stopped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class TuneKind { Unknown, Midi, Wav };

// By the first bytes: "MThd" a MIDI file, "RIFF" .. "WAVE" a WAV file.
TuneKind DetectTune(const uint8_t* data, size_t size);
TuneKind DetectTuneFile(const std::string& path);

// The General MIDI sound font in use: $DASHBOARD_SOUNDFONT, else the
// Debian package's; empty when none is installed.
std::string DefaultSoundFont();

// Renders a MIDI file to 44.1 kHz stereo samples (interleaved), at most
// `maxSeconds` long, without a sound device. False when the file or the
// sound font cannot be read.
bool RenderMidi(const std::string& midiPath, const std::string& soundFont, double maxSeconds,
                std::vector<float>& samples);

// Plays a MIDI file on the sound device (looping when asked) until Stop or
// destruction. Without a device or a sound font it plays nothing.
class MidiPlayer {
 public:
  MidiPlayer();
  ~MidiPlayer();
  MidiPlayer(const MidiPlayer&) = delete;
  MidiPlayer& operator=(const MidiPlayer&) = delete;

  // False (and silence) when nothing could be started.
  bool Play(const std::string& midiPath, bool loop);
  void Stop();
  bool Playing() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

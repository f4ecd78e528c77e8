#pragma once
// The ring tune of the call pop-up: a MIDI file through the sound layer's
// FluidSynth player, a WAV file through wx, chosen by the file's header;
// looping until stopped. Mute and the pop-up's end stop either kind.

#include <memory>
#include <string>

namespace platform {
class MidiPlayer;
}
class wxSound;

class CRingTone {
 public:
  CRingTone();
  ~CRingTone();
  // Starts `path` (looping); false when nothing plays (no file, no device).
  bool Play(const std::string& path, bool loop = true);
  void Stop();
  bool Playing() const { return m_bPlaying; }

 private:
  std::unique_ptr<platform::MidiPlayer> m_midi;
  std::unique_ptr<wxSound> m_wav;
  bool m_bPlaying = false;
};

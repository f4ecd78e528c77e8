/*
 * Plays one tune at a time, through the MIDI player or wxSound as the file's detected type
 * demands.
 */
#include "calls/windows/RingTone.h"

#include <wx/sound.h>

#include "platform/sound/Tune.h"

CRingTone::CRingTone() : m_midi(std::make_unique<platform::MidiPlayer>()) {}

CRingTone::~CRingTone() { Stop(); }

bool CRingTone::Play(const std::string& path, bool loop) {
  // Ends the previous tune of either kind and resets m_bPlaying, so an unknown file type returns
  // false.
  Stop();
  switch (platform::DetectTuneFile(path)) {
    case platform::TuneKind::Midi:
      m_bPlaying = m_midi->Play(path, loop);
      break;
    case platform::TuneKind::Wav:
#if wxUSE_SOUND
      m_wav = std::make_unique<wxSound>(wxString::FromUTF8(path));
      m_bPlaying = m_wav->IsOk() && m_wav->Play(wxSOUND_ASYNC | (loop ? wxSOUND_LOOP : 0));
#endif
      break;
    default:
      break;
  }
  return m_bPlaying;
}

void CRingTone::Stop() {
  m_midi->Stop();
#if wxUSE_SOUND
  // wxSound::Stop is static and not tied to one object, hence the check that this one holds a WAV.
  if (m_wav) wxSound::Stop();
  m_wav.reset();
#endif
  m_bPlaying = false;
}

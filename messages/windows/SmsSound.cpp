/*
 * Rings the display's bell and counts the rings, and starts sound files without waiting for their
 * end; unplayable files and empty paths stay silent.
 */
#include "messages/windows/SmsSound.h"

#include <wx/log.h>
#include <wx/sound.h>
#include <wx/utils.h>

#include <atomic>

namespace {
std::atomic<int> g_nBeeps{0};
}

void SmsBeep(unsigned, unsigned) {
  ++g_nBeeps;
  wxBell();
}

void SmsPlaySoundFile(const std::string& path) {
  if (path.empty() || path.find("mid") != std::string::npos) return;
  wxLogNull quiet;
  wxSound sound(wxString::FromUTF8(path));
  if (sound.IsOk()) sound.Play(wxSOUND_ASYNC);
}

int SmsBeepCount() { return g_nBeeps.load(); }

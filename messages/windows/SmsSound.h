#pragma once
// The two sounds of the message dialogs: the short beep of a refused key or
// number (600 Hz, 50 ms) and playing a sound file (mid or wav) the user
// chose. A small stand-in until the program's sound layer takes them over:
// the display's bell, and WAV files through wx (a MIDI file stays silent).
// Silence, not failure, where no sound device exists.

#include <string>

void SmsBeep(unsigned hz, unsigned ms);
void SmsPlaySoundFile(const std::string& path);
// Beeps so far (the window tests read it).
int SmsBeepCount();

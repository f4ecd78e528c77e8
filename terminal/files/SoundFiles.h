#pragma once
// The named sounds' files: a WAV file of the sound's name (string list 350)
// in the Preferences folder, else in the sounds folder that string list 310
// item 7 names (relative to the Preferences folder). Plain names only.

#include <string>

namespace terminal {

// The file to play, or "" when the name is empty, not plain, or not found.
std::string SoundFilePath(const std::string& prefsFolder, const std::string& name, const std::string& soundsFolder);

}  // namespace terminal

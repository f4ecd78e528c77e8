/*
 * Finds a sound's file by trying, in up to two folders, the bare name and then the name with
 * ".wav"; the first regular file wins.
 */
#include "terminal/files/SoundFiles.h"

#include <sys/stat.h>

namespace terminal {

std::string SoundFilePath(const std::string& prefsFolder, const std::string& name, const std::string& soundsFolder) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  std::string folders[2] = {prefsFolder, {}};
  if (!soundsFolder.empty()) folders[1] = soundsFolder[0] == '/' ? soundsFolder : prefsFolder + "/" + soundsFolder;
  for (const std::string& folder : folders) {
    // Without this skip an unset folder would turn "Bell" into "/Bell", at the root.
    if (folder.empty()) continue;
    for (const std::string& file : {name, name + ".wav"}) {
      const std::string path = folder + "/" + file;
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
  }
  return {};
}

}  // namespace terminal

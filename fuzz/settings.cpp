// The dashboard's settings file ("HSDPA.ini" in the program's folder) read
// as the start-up road reads it: every string and number key, the code
// pages and the protected dial-up password; then the application password
// check against what was read, as the password dialog makes it.

#include <cstdlib>

#include "core/settings/Settings.h"
#include "fuzz/FuzzSupport.h"

namespace {

const fuzz::ScratchFolder& Folder() {
  static const fuzz::ScratchFolder folder;
  static const bool once = [] {
    ::setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    g_strAppDir = folder.Path();
    return true;
  }();
  (void)once;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ScratchFolder& folder = Folder();
  folder.Write("HSDPA.ini", data, size);
  fuzz::Check(LoadSettings() == 0, "loading the settings failed");
  for (const auto& k : g_IniStringKeys) {
    fuzz::Check(k.size > 0 && k.buffer[k.size - 1] == 0, "a string setting is not ended inside its buffer");
    CheckPassword(u"", platform::FromBuffer(k.buffer, k.size));
    CheckPassword(u"secret", platform::FromBuffer(k.buffer, k.size));
  }
  return 0;
}

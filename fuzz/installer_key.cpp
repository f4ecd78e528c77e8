// The installer's key file, as the user's configuration folder may hold it:
// the text goes through the value lookup for the names the switcher and the
// launcher read, with their 256-byte buffer and smaller ones, and through
// the file reader. Invariants: a value found fits its buffer with its
// terminating zero and holds no control character, and the file reader
// answers as the text lookup does.

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/registry/InstallerKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder scratch;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  scratch.Reset("USB Modem.conf", data, size);
  for (const char* name : {"Default", "Path", "", "="}) {
    for (const size_t buffer : {size_t{256}, size_t{1}, size_t{9}}) {
      std::string value;
      const bool found = platform::FindInstallerValue(text, name, buffer, value);
      if (found) {
        fuzz::Check(value.size() + 1 <= buffer, "a value longer than its buffer");
        for (const char c : value) {
          fuzz::Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control character in a value");
        }
      }
      std::string fromFile;
      const bool read = platform::ReadInstallerValue(scratch.File("USB Modem.conf"), name, buffer, fromFile);
      fuzz::Check(read == found && fromFile == value, "the file reader and the text lookup disagree");
    }
  }
  return 0;
}

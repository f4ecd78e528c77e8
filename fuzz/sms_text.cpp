// Texts from the modem's AT channel: a message or phonebook text as
// hexadecimal UCS-2, and UCS-2 bytes as the port carries them, through the
// decoders. Invariants: at most one unit per whole group of four digits
// (a surrogate pair the code page cannot hold comes back as one '?'), and
// the byte decoder's result ends inside its buffer.

#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "messages/SmsText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view hex(reinterpret_cast<const char*>(data), size);
  const platform::WString text = DecodeUcs2Hex(hex);
  fuzz::Check(text.size() <= size / 4, "more units than groups of four digits");
  char16_t wide[33];
  const size_t n = Ucs2BytesToWide(data, size, wide, std::size(wide));
  fuzz::Check(n < std::size(wide) && wide[n] == 0, "decoded text not ended inside its buffer");
  return 0;
}

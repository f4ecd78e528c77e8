// A URL as a caller or a server's redirection gives it, through the URL
// splitter. Invariants: the object starts with "/" and holds no byte that
// could change the shape of a request line (blanks, controls, non-ASCII),
// and the host is a name or address of printable characters only, so it
// can neither end the Host line nor add to it.

#include <string>
#include <string_view>

#include "download/HttpUrl.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  CHttpUrl out;
  if (!CHttpUrl::Split(url, out)) return 0;
  fuzz::Check(!out.object.empty() && out.object[0] == '/', "an object that does not start with /");
  for (const char c : out.object) {
    const auto b = static_cast<unsigned char>(c);
    fuzz::Check(b > 0x20 && b < 0x7F, "a request-line byte left unencoded");
  }
  fuzz::Check(!out.host.empty(), "an empty host");
  for (const char c : out.host) {
    const auto b = static_cast<unsigned char>(c);
    fuzz::Check(b > 0x20 && b < 0x7F && b != '/' && b != '@', "a host byte that is no part of a name");
  }
  out.HostHeader();
  return 0;
}

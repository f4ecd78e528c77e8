// pppd's log as the dial-up service reads it from pppd's log pipe: the input
// is the stream, cut into lines at line feeds, each line to the log parser.
// Invariants: an interface name comes only with the interface event and is
// 1 to 15 letters and digits (it becomes a path under the counters' root);
// every other event carries no name.

#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/ras/PppdLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const platform::ras::PppdLogEvent e = platform::ras::ParsePppdLine(line);
    if (e.kind == platform::ras::PppdLogEvent::kInterface) {
      fuzz::Check(!e.interfaceName.empty() && e.interfaceName.size() <= 15, "interface name length");
      for (char c : e.interfaceName)
        fuzz::Check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'),
                    "interface name character");
    } else {
      fuzz::Check(e.interfaceName.empty(), "a name without the interface event");
    }
  }
  return 0;
}

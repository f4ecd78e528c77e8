// The modem's unsolicited lines through the main window's parsers, as the
// dispatcher hands them over: the input is cut at line feeds into lines of
// at most 799 bytes, and each line goes to every line parser, the PIN tries
// reader and, with what they read, the status row's rule.
// Invariants: an operator name of at most 127 bytes; a call text no longer
// than its quoted text; at most two label updates, each with a picture.

#include <string>
#include <string_view>

#include "calls/PinStatus.h"
#include "core/mainwindow/StatusIndicators.h"
#include "core/mainwindow/UnsolicitedLines.h"
#include "fuzz/FuzzSupport.h"

namespace {

void Indicate(int indicator, int value, int srv, int rat) {
  indicators::Context ctx;
  ctx.srvStatus = srv;
  ctx.nwRat = rat;
  ctx.callFeatures = (value & 1) != 0;
  const indicators::Effect e = indicators::Apply(indicator, value, ctx);
  fuzz::Check(e.count >= 0 && e.count <= 2, "more than two label updates");
  for (int i = 0; i < e.count; ++i) fuzz::Check(e.updates[i].picture != 0, "a label update without a picture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= in.size()) {
    size_t end = in.find('\n', start);
    if (end == std::string_view::npos) end = in.size();
    const std::string line(in.substr(start, std::min<size_t>(end - start, 799)));
    start = end + 1;

    const int rssi = unsolicited::ParseRssi(line);
    const int rat = unsolicited::ParseNetworkStatus(line);
    const unsolicited::NetworkService service = unsolicited::MapNetworkService(rssi);
    fuzz::Check(service.type >= 0 && service.type <= 6 && service.cls >= 0 && service.cls <= 2,
                "network service out of its table");
    fuzz::Check(unsolicited::ParsePlmn(line).size() <= 127, "operator name above 127 bytes");
    const platform::WString wide = platform::AnsiToWide(line);
    unsolicited::ParseHandsetNotify(wide);
    if (auto text = unsolicited::ParseCdText(wide)) fuzz::Check(text->size() <= wide.size(), "call text too long");
    uint16_t pin = 0, puk = 0;
    pinanswers::ParseRetryCounts(line.c_str(), "OK", pin, puk);
    for (int indicator = -1; indicator <= 17; ++indicator) Indicate(indicator, rssi, rat, rssi);
  }
  return 0;
}

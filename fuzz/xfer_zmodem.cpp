// ZModem frames from the far side: the bytes arrive on a pseudo-terminal and
// are read as headers (zgethdr) and data subpackets (zrdata) until the line
// is quiet. The first byte chooses escaped controls and CRC-32 subpackets.
// Invariants: a subpacket never holds more than its buffer (the buffer is
// exactly that long, so the sanitizer sees any byte beyond it), the count
// matches, and every read ends.

#include <array>
#include <vector>

#include "fuzz/XferFuzzLine.h"
#include "terminal/transfer/zmodem/ZmodemFrames.h"

using namespace terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 3000) return 0;
  fuzz::XferFuzzLine far;
  TransferEngine& engine = far.engine;
  XferState& st = engine.state();
  st.escapeControls = data[0] & 1;
  st.z.rxCrc32 = data[0] & 2;
  st.timeoutTenths = 1;
  far.Feed(data + 1, size - 1);
  ZmodemFrames frames(engine);
  const size_t max = (data[0] & 4) ? 32 : 1024;
  for (int round = 0; round < 200; ++round) {
    std::array<uint8_t, 4> header{};
    const int t = frames.zgethdr(header, 0);
    std::vector<uint8_t> buf(max);
    const int r = frames.zrdata(buf.data(), max);
    fuzz::Check(st.z.rxDataCount >= 0 && static_cast<size_t>(st.z.rxDataCount) <= max, "subpacket count beyond its buffer");
    if (t == -2 && r == -2) break;
  }
  return 0;
}

// ZModem frames from the far side: the bytes arrive on a pseudo-terminal and
// are read as headers (zgethdr) and data subpackets (zrdata) until the line
// is quiet. The first byte chooses escaped controls and CRC-32 subpackets.
// Invariants: a subpacket never holds more than its buffer (the buffer is
// exactly that long, so the sanitizer sees any byte beyond it), the count
// matches, and every read ends.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/zmodem/ZmodemFrames.h"

using namespace terminal;

namespace {

class NoSerialHost : public ISerialHost {
 public:
  void ToScreen(const uint8_t*, size_t) override {}
};

struct Pty {
  int master = -1;
  std::string path;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    fuzz::Check(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0, "no pseudo-terminal");
    path = ptsname(master);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 3000) return 0;
  static Pty pty;
  static ManualTickClock clock;
  static const ResourceFile program = MakeProgramResources();
  SetTickClock(&clock);
  PrefsRec prefs;
  DialRec entry;
  std::copy_n(program.Get(kPrefsType, 0)->data.begin(), PrefsRec::kSize, prefs.bytes.begin());
  std::copy_n(program.Get(kDialType, 128)->data.begin(), DialRec::kSize, entry.bytes.begin());
  NoSerialHost serialHost;
  SerialLine line(serialHost, entry);
  line.setPorts({SerialPortInfo{"pty", pty.path}});
  line.setCurrentPortName("pty");
  line.loadEntrySettings();
  fuzz::Check(line.openPort() == 0, "cannot open the pseudo-terminal");
  ITransferHost host;
  TransferEngine engine(host, line, entry, prefs);
  XferState& st = engine.state();
  st.escapeControls = data[0] & 1;
  st.z.rxCrc32 = data[0] & 2;
  st.timeoutTenths = 1;
  fuzz::Check(::write(pty.master, data + 1, size - 1) == static_cast<ssize_t>(size - 1), "short write");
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
  line.closePort();
  SetTickClock(nullptr);
  return 0;
}

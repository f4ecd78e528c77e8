// CIS B-Plus packets from the host: the bytes arrive on a pseudo-terminal
// and are read by readPkt (after a DLE, or inside an ACK wait), as the
// terminal reads them. The first byte chooses CRC or the B checksum, the
// window and whether the header was already read. Invariants: a packet
// never holds more than 1032 bytes, its length is in range, and every read
// ends; what the terminal answers goes to the line and is drained.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/bplus/Bplus.h"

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
  Bplus bplus(engine);
  bplus.bplusReset();
  XferState& st = engine.state();
  st.bplusAgreed = data[0] & 1;
  st.b.useCrc = data[0] & 2;
  st.b.sendWindow = (data[0] & 4) ? 2 : 1;
  fuzz::Check(::write(pty.master, data + 1, size - 1) == static_cast<ssize_t>(size - 1), "short write");
  uint8_t junk[4096];
  for (int round = 0; round < 50; ++round) {
    const int got = bplus.readPkt(round == 0 && (data[0] & 8), round % 2 == 1);
    if (got) {
      fuzz::Check(st.b.rxLength >= 0 && st.b.rxLength <= 1032, "a packet beyond its buffer");
      fuzz::Check(st.b.seqNum >= 0 && st.b.seqNum <= 9, "a sequence digit out of range");
    }
    while (::read(pty.master, junk, sizeof junk) > 0) {
    }
    size_t n = 1;
    if (!got && (!line.serialRead(n) || n == 0)) break;
    if (!got) line.serialUnread(1);
  }
  while (::read(pty.master, junk, sizeof junk) > 0) {
  }
  line.closePort();
  SetTickClock(nullptr);
  return 0;
}

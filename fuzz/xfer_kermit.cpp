// Kermit packets from the far side: the bytes arrive on a pseudo-terminal
// and are read by ReadPkt into a buffer of exactly its size (the 96-byte
// answer buffer or a packet buffer), and each packet's data is decoded.
// The first byte chooses the buffer, the check type, a 7-bit line and the
// prefixes in use. Invariants: nothing is stored beyond the buffer (the
// sanitizer sees it), a length is never negative or beyond the buffer, and
// every read ends.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/kermit/Kermit.h"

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
  Kermit kermit(engine);
  kermit.kermitInit();
  KermitState& k = engine.state().k;
  const uint8_t flags = data[0];
  k.checkInUse = 1 + (flags & 3);
  k.checkLen = k.checkInUse == 3 ? 3 : k.checkInUse == 1 ? 1 : 2;
  k.sevenBit = flags & 4;
  k.reptInUse = flags & 8;
  k.qbinInUse = flags & 16;
  const size_t max = (flags & 32) ? 96 : 1500;
  fuzz::Check(::write(pty.master, data + 1, size - 1) == static_cast<ssize_t>(size - 1), "short write");
  for (int round = 0; round < 100; ++round) {
    std::vector<uint8_t> buf(max);
    int length = -1, seq = -1;
    const int type = kermit.ReadPkt(length, seq, buf.data(), max);
    if (type == 0) {
      size_t n = 1;
      if (!line.serialRead(n) || n == 0) break;
      continue;
    }
    fuzz::Check(length >= 0 && static_cast<size_t>(length) < max, "a packet length beyond its buffer");
    fuzz::Check(seq >= 0 && seq < 64, "a sequence number out of range");
    std::vector<uint8_t> out;
    Kermit::DecodeField(k, buf.data(), length, out);
    fuzz::Check(out.size() <= static_cast<size_t>(length) * 94, "a decoded field longer than repeats allow");
  }
  line.closePort();
  SetTickClock(nullptr);
  return 0;
}

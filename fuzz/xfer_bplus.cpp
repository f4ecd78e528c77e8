// CIS B-Plus packets from the host: the bytes arrive on a pseudo-terminal
// and are read by readPkt (after a DLE, or inside an ACK wait), as the
// terminal reads them. The first byte chooses CRC or the B checksum, the
// window and whether the header was already read. Invariants: a packet
// never holds more than 1032 bytes, its length is in range, and every read
// ends; what the terminal answers goes to the line and is drained.

#include <vector>

#include "fuzz/XferFuzzLine.h"
#include "terminal/transfer/bplus/Bplus.h"

using namespace terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 3000) return 0;
  fuzz::XferFuzzLine far;
  TransferEngine& engine = far.engine;
  SerialLine& line = far.line;
  Bplus bplus(engine);
  bplus.bplusReset();
  XferState& st = engine.state();
  st.bplusAgreed = data[0] & 1;
  st.b.useCrc = data[0] & 2;
  st.b.sendWindow = (data[0] & 4) ? 2 : 1;
  far.Feed(data + 1, size - 1);
  for (int round = 0; round < 50; ++round) {
    const int got = bplus.readPkt(round == 0 && (data[0] & 8), round % 2 == 1);
    if (got) {
      fuzz::Check(st.b.rxLength >= 0 && st.b.rxLength <= 1032, "a packet beyond its buffer");
      fuzz::Check(st.b.seqNum >= 0 && st.b.seqNum <= 9, "a sequence digit out of range");
    }
    far.Drain();
    size_t n = 1;
    if (!got && (!line.serialRead(n) || n == 0)) break;
    if (!got) line.serialUnread(1);
  }
  far.Drain();
  return 0;
}

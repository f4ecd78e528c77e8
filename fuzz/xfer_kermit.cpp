// Kermit packets from the far side: the bytes arrive on a pseudo-terminal
// and are read by ReadPkt into a buffer of exactly its size (the 96-byte
// answer buffer or a packet buffer), and each packet's data is decoded.
// The first byte chooses the buffer, the check type, a 7-bit line and the
// prefixes in use. Invariants: nothing is stored beyond the buffer (the
// sanitizer sees it), a length is never negative or beyond the buffer, and
// every read ends.

#include <vector>

#include "fuzz/XferFuzzLine.h"
#include "terminal/transfer/kermit/Kermit.h"

using namespace terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 3000) return 0;
  fuzz::XferFuzzLine far;
  TransferEngine& engine = far.engine;
  SerialLine& line = far.line;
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
  far.Feed(data + 1, size - 1);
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
  return 0;
}

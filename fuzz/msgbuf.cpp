// The QMI message buffer over bytes received from the device: the bytes
// themselves steer a walk of gets (header, TLV type and length, values of
// every width, byte runs), then the buffer is copied, dumped and packed
// again. Invariants: the cursor never leaves the buffer, a get past the end
// fails, touches nothing and marks the buffer overrun, and a packed copy
// holds the same bytes.

#include <cstring>
#include <sstream>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "qmi/framework/MsgBuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return 0;
  const int32_t n = static_cast<int32_t>(size);
  MsgBuf buf(data, n);
  fuzz::Check(buf.GetSize() == n, "size differs from the bytes given");
  uint8_t flags = 0;
  uint16_t transaction = 0, message = 0, tlvLength = 0;
  buf.GetUInt8(flags) && buf.GetUInt16(transaction) && buf.GetUInt16(message) && buf.GetUInt16(tlvLength);
  std::vector<uint8_t> value(1024);
  while (!buf.AtEnd() && !buf.Overrun()) {
    const int32_t before = buf.GetPosition();
    uint8_t type = 0;
    uint16_t length = 0;
    if (!buf.GetUInt8(type) || !buf.GetUInt16(length)) break;
    bool ok = true;
    switch (type % 6) {
      case 0: ok = buf.GetBytes(value.data(), length % 1024); break;
      case 1: { uint8_t v; ok = buf.GetUInt8(v); break; }
      case 2: { uint16_t v; ok = buf.GetUInt16(v); break; }
      case 3: { uint32_t v; ok = buf.GetUInt32(v); break; }
      case 4: { int8_t v; ok = buf.GetInt8(v); break; }
      case 5: buf.GetUInt32(); ok = !buf.Overrun(); break;
    }
    fuzz::Check(buf.GetPosition() >= before && buf.GetPosition() <= n, "cursor outside the buffer");
    fuzz::Check(buf.Remaining() == n - buf.GetPosition(), "remaining bytes miscounted");
    if (!ok) fuzz::Check(buf.Overrun(), "a failed get left the buffer unmarked");
  }
  MsgBuf copy(buf);
  fuzz::Check(copy.GetPosition() == 0 && copy.GetSize() == n, "copy not at its start");
  fuzz::Check(n == 0 || std::memcmp(copy.GetData(), data, size) == 0, "copy holds other bytes");
  std::ostringstream dump;
  copy.Print(dump);

  // The same bytes packed: half of them marked secret.
  MsgBuf packed(n);
  const int32_t half = n / 2;
  fuzz::Check(packed.PutBytes(data, half), "put within capacity refused");
  fuzz::Check(packed.PutSecretBytes(data + half, n - half), "put within capacity refused");
  fuzz::Check(!packed.PutUInt8(0) && packed.Overrun(), "put past the end accepted");
  fuzz::Check(n == 0 || std::memcmp(packed.GetData(), data, size) == 0, "packed bytes differ");
  std::ostringstream masked;
  packed.Print(masked);
  packed.Rewind();
  fuzz::Check(!packed.Overrun() && packed.GetPosition() == 0, "rewind left the buffer overrun");
  return 0;
}

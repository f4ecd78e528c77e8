// The QMI device's byte stream through the QMUX parser, once whole and once
// in pieces of varied sizes (the first byte seeds the cut), and every
// control-service frame through the CTL message parser. Invariants: the cut
// never changes the frames (it may change how many bytes of junk that
// cannot start a frame wait for more), a frame's SDU matches its length
// field, what is held back is never more than one frame, and a CTL message
// that parses is built back to the same bytes.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/qmidevice/QmuxParser.h"

using platform::QmuxFrame;
using platform::QmuxParser;

namespace {

struct Collected {
  std::vector<QmuxFrame> frames;
  size_t errors = 0;
};

bool Same(const QmuxFrame& a, const QmuxFrame& b) {
  return a.flags == b.flags && a.service == b.service && a.clientId == b.clientId && a.sdu == b.sdu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t cut = data[0] * 2654435761u + 1;
  const uint8_t* stream = data + 1;
  const size_t length = size - 1;

  Collected whole, pieces;
  QmuxParser a([&](QmuxFrame&& f) { whole.frames.push_back(std::move(f)); }, [&](const std::string&) { ++whole.errors; });
  QmuxParser b([&](QmuxFrame&& f) { pieces.frames.push_back(std::move(f)); }, [&](const std::string&) { ++pieces.errors; });
  a.Feed(stream, length);
  for (size_t pos = 0; pos < length;) {
    cut = cut * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(length - pos, 1 + (cut >> 16) % 64);
    b.Feed(stream + pos, n);
    pos += n;
    fuzz::Check(b.Pending() <= platform::kQmuxMaxLength, "more than one frame held back");
  }
  fuzz::Check(whole.frames.size() == pieces.frames.size(), "the cut changed the frames");
  size_t framed = 0;
  for (size_t i = 0; i < whole.frames.size(); ++i) {
    const QmuxFrame& f = whole.frames[i];
    fuzz::Check(Same(f, pieces.frames[i]), "the cut changed a frame");
    framed += platform::kQmuxHeaderSize + f.sdu.size();
    fuzz::Check(f.sdu.size() + platform::kQmuxHeaderSize - 1 <= platform::kQmuxMaxLength, "frame longer than allowed");
    if (f.service != platform::kQmiCtlService) continue;
    platform::CtlMessage msg;
    if (platform::ParseCtlSdu(f.sdu, msg)) {
      fuzz::Check(platform::BuildCtlSdu(msg) == f.sdu, "a parsed CTL message builds to other bytes");
    }
  }
  fuzz::Check(framed + a.Pending() <= length, "frames hold more bytes than the stream");
  return 0;
}

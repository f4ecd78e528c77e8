// Bytes from the serial line through the terminal: the VT100/ANSI parser,
// the terminal state and the screen store. The first four bytes set the
// entry's terminal settings and the screen size, as an entry would; the
// rest is the line, written in pieces as reads deliver it. Invariants: the
// cursor and the scroll region stay inside the screen, every line kept or
// captured is a whole screen line, and answers to the peer stay short.

#include <algorithm>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "terminal/emulator/Terminal.h"

using namespace terminal;

namespace {

struct Host : ITermHost {
  void SendToPort(std::string_view b) override { fuzz::Check(b.size() <= 256, "an answer longer than any reply"); }
  void QueueSend(std::string_view b) override { fuzz::Check(b.size() <= 256, "an answer longer than any reply"); }
  void Bell() override {}
  void KeepLine(std::string_view line) override {
    fuzz::Check(line.size() == ScreenStore::kMaxColumns, "a kept line that is not a screen line");
  }
  void CaptureLine(std::string_view line) override {
    fuzz::Check(line.size() == ScreenStore::kMaxColumns, "a captured line that is not a screen line");
  }
};

void CheckState(const Terminal& t) {
  const ScreenStore& s = t.screen();
  fuzz::Check(t.column() >= 0 && t.column() <= s.columns(), "cursor column outside the screen");
  fuzz::Check(t.row() >= 0 && t.row() < s.rows(), "cursor row outside the screen");
  fuzz::Check(t.regionTop() >= 0 && t.regionTop() <= t.regionBottom() && t.regionBottom() < s.rows(),
              "scroll region outside the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Host host;
  TermConfig config;
  config.termFlags = data[0];
  config.lineOptions = data[1] & 1;
  config.textMode = (data[1] >> 1) & 1;
  config.twoByte = (data[1] >> 2) & 1;
  config.captureByLines = (data[1] >> 3) & 1;
  config.quiet = (data[1] >> 4) & 1;
  config.xferFlags = data[1] & 0x08;
  config.answerBack = "answer";
  config.identText = "ident";
  Terminal t(host, config);
  t.Resize(1 + data[2] % ScreenStore::kMaxRows, 1 + data[3] % ScreenStore::kMaxColumns);
  if ((data[1] >> 5) & 1) t.setInterpretControls(false);
  CheckState(t);
  const uint8_t* line = data + 4;
  size_t left = size - 4, piece = 1 + data[3] % 61;
  while (left > 0) {
    const size_t n = std::min(left, piece);
    t.termWrite(line, n);
    CheckState(t);
    line += n;
    left -= n;
    piece = piece % 61 + 7;
  }
  t.screen().Dump();
  return 0;
}

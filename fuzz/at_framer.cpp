// The modem's AT port: bytes as the port delivers them go through the line
// framer, and every complete response through the answer parsers. The first
// byte chooses whether a command is outstanding (ordinary lines kept) and
// where the line buffer is reset, as the dispatcher does after a time-out.
// Invariants: a response never holds more lines than the framer has, every
// line ends inside its buffer, and the class is one of the table's.

#include <cstring>
#include <string>
#include <string_view>

#include "core/atchannel/AtAnswers.h"
#include "core/atchannel/AtFramer.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The framer keeps one line more than a response's 30: the body of a
// message header that follows an answer's 29 lines.
constexpr int kFramerLines = kAtMaxLines + 1;

std::string_view Line(CAtFramer::Lines lines, uint16_t i) {
  return {lines[i], ::strnlen(lines[i], kAtLineSize)};
}

void ParseAnswers(CAtFramer::Lines lines, uint16_t count) {
  if (count == 0) return;
  const std::string_view first = Line(lines, 0), last = Line(lines, count - 1);
  std::string name;
  atanswers::ParseOperator(first, last, 0, name);
  fuzz::Check(name.size() <= 128, "operator name longer than its buffer");
  name.clear();
  atanswers::ParseOperator(first, last, 1, name, 16);
  fuzz::Check(name.size() <= 16, "operator name longer than its buffer");
  int a = 0, b = 0;
  atanswers::ParseSignal(first, a);
  atanswers::ParseHmin(first, last, a, b);
  atanswers::ParseStorageAnswer(first, last, "$CSMSS:", a);
  atanswers::ParseStorageAnswer(first, last, "$CPBSS:", a);
  atanswers::ParseSysConfig(lines, count, a, b);
  atanswers::NetModeChoice(a, b);
  atanswers::ParseFirmware(first);
  const platform::WString id = atanswers::ParseIdentity(first);
  atanswers::AppendLuhnDigit(id);
  atanswers::ParseMdn(first);
  atanswers::ParseSimLock(first);
  std::string countText;
  atanswers::ParseVoiceMail(lines, count, countText, a);
  platform::WString caller;
  for (uint16_t i = 0; i < count; ++i) atanswers::ParseClip(Line(lines, i), caller);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  bool outstanding = (control & 1) != 0;
  CAtFramer framer([](int cls, CAtFramer::Lines lines, uint16_t count) {
    fuzz::Check(cls >= 0 && cls < kAtOrdinaryClass, "response class outside the table");
    fuzz::Check(count <= kFramerLines, "more lines than the framer holds");
    for (uint16_t i = 0; i < count; ++i) {
      fuzz::Check(::memchr(lines[i], 0, kAtLineSize) != nullptr, "line not ended inside its buffer");
    }
    ParseAnswers(lines, count);
  });
  framer.SetOrdinaryLineFilter([&outstanding] { return outstanding; });
  const size_t resetAt = control >> 1 ? 1 + (size * (control >> 1)) / 128 : size;
  for (size_t i = 1; i < size; ++i) {
    if (i == resetAt) {
      framer.ResetAtLineBuffer();
      outstanding = !outstanding;
    }
    framer.Feed(data[i]);
    fuzz::Check(framer.LineCount() <= kFramerLines, "line count beyond the framer's lines");
  }
  return 0;
}

// The dialer's outside input: a modem's answer classified against the
// profile (and the speed it may lower), the numbers read from answers, and
// the line a second copy of the terminal hands to the running one.
// Invariants: a class is one of c f i p q; the connection speed never
// rises, and a lowered one is a multiple of 300 above 250; the documents of
// a decoded hand-over line come back the same through their encoding.

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "terminal/app/ProgramArguments.h"
#include "terminal/dialer/DialRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const terminal::StringList kProfile = {"ATDT", "\r", "ATDP", "\r", "ATZ\r", "\r", "+++", "ATH\r", "",
                                                "cCONNECT", "fBUSY", "fNO CARRIER", "iRING", "iOK", "pCARRIER",
                                                "qBLACKLISTED"};
  uint32_t speed = 115200;
  const char cls = terminal::classifyResponse(text, kProfile, "CONNECT", speed);
  fuzz::Check(std::string_view("cfipq").find(cls) != std::string_view::npos, "unknown class");
  fuzz::Check(speed <= 115200, "the connection speed rose");
  if (speed != 115200) fuzz::Check(speed > 250 && speed % 300 == 0, "a speed that is no modem speed");

  long value = 0;
  const size_t end = terminal::parseDecimal(text, 0, value);
  fuzz::Check(end <= text.size(), "parsed past the end");
  terminal::parseOctal(text, 0, value);

  if (const auto docs = terminal::DecodeHandOver(std::string(text))) {
    fuzz::Check(terminal::DecodeHandOver(terminal::EncodeHandOver(*docs)) == docs, "documents changed by their encoding");
  }
  return 0;
}

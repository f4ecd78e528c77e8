/*
 * Converts between the settings record's fields and the texts, flags and 1-based popup positions
 * that dialogs show. A FromEntry function fills a values struct from the record; its Ok partner
 * brings the values into range, writes them back and compares the record with a copy taken first,
 * so the caller learns whether anything changed. Typed numbers pass through ItemNumber and prompt
 * bytes through the caret pair. Nothing is kept between calls.
 */
#include "terminal/session/DialogRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace terminal {

std::string ToCaretText(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 30) {
      // 30 + 64 is '^', and "^^" reads back as '^': "^~" reads back as 30.
      out += "^~";
    } else if (c < 32) {
      out.push_back('^');
      out.push_back(static_cast<char>(c + 64));
    } else if (c == '^') {
      out += "^^";
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  // The limit counts caret characters, not source bytes: 128 control bytes already make 256
  // characters.
  if (out.size() > 255) out.resize(255);
  return out;
}

std::string FromCaretText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size()) {
      ++i;
      // The mask drops the letter's case: 'M' (0x4D) and 'm' (0x6D) both give 13, and '~' (0x7E)
      // gives 30.
      out.push_back(text[i] == '^' ? '^' : static_cast<char>(text[i] & 0x1F));
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

long ItemNumber(std::string_view text) {
  std::string s(text);
  char* end = nullptr;
  // Reading stops at the first character that is no digit, so "12x" gives 12. A number too large
  // for long comes back as the largest long, which the callers' clamps then bring into range.
  const long v = std::strtol(s.c_str(), &end, 10);
  return end == s.c_str() ? 0 : v;
}

PacingValues PacingFromEntry(const DialRec& entry) {
  PacingValues v;
  v.waitEcho = entry.pacingFlags() & 1;
  v.charDelay = std::to_string(entry.charDelay());
  v.lineDelay = std::to_string(entry.lineDelay());
  const char prompt = entry.promptChar();
  v.prompt = prompt != 0 ? ToCaretText(std::string_view(&prompt, 1)) : "";
  return v;
}

bool PacingOk(const PacingValues& v, DialRec& entry) {
  const DialRec before = entry;
  entry.set_pacingFlags(static_cast<uint8_t>((entry.pacingFlags() & ~1) | (v.waitEcho ? 1 : 0)));
  // Clamped while still a long: narrowing 300 to eight bits first would store 44 instead of 60.
  entry.set_charDelay(static_cast<uint8_t>(std::clamp(ItemNumber(v.charDelay), 0L, 60L)));
  entry.set_lineDelay(static_cast<int16_t>(std::clamp(ItemNumber(v.lineDelay), 0L, 1000L)));
  const std::string prompt = FromCaretText(v.prompt);
  // One byte is stored, so only the first decoded character counts: "^M" stores 13, and an empty
  // item stores 0, which PacingFromEntry shows as no prompt.
  entry.set_promptChar(prompt.empty() ? 0 : prompt[0]);
  return !(before == entry);
}

namespace {
constexpr const char* kSendItems = "kxXyYZ";
constexpr const char* kReceiveItems = "kXYGZ";
// The 1-based place of a letter: 'Y' is 5 in "kxXyYZ" but 3 in "kXYGZ". An absent letter gives
// item 1. Zero is kept from strchr because it would match the string's end and give a position
// past the last item.
int Position(const char* letters, char c) {
  const char* p = c != 0 ? std::strchr(letters, c) : nullptr;
  return p ? static_cast<int>(p - letters) + 1 : 1;
}
}  // namespace

ProtocolValues ProtocolFromEntry(const DialRec& entry) {
  ProtocolValues v;
  const uint8_t flags = entry.xferFlags() & 6;
  // Both bits set, like neither, shows as item 1.
  v.blockCheck = flags == 2 ? 2 : flags == 4 ? 3 : 1;
  v.kermitOption = entry.kermitOption() + 1;
  v.sendProtocol = Position(kSendItems, entry.sendProtocol());
  v.receiveProtocol = Position(kReceiveItems, entry.receiveProtocol());
  v.bplusOnEnq = entry.xferFlags() & 8;
  v.kermitCheck = (entry.kermitCheck() & 3) == 0 ? 1 : entry.kermitCheck() & 3;
  const int16_t packet = entry.kermitPacket();
  v.kermitPacket = std::to_string(packet < 32 && packet <= 9024 ? 94 : packet);
  return v;
}

bool ProtocolOk(const ProtocolValues& v, DialRec& entry, char& sendLetter, char& receiveLetter) {
  const DialRec before = entry;
  // Kermit sizes its packet buffer from this value: only the range the
  // dialog shows is stored.
  entry.set_kermitPacket(static_cast<int16_t>(std::clamp(ItemNumber(v.kermitPacket), 32L, 9024L)));
  uint8_t flags = entry.xferFlags() & ~6 & ~8;
  if (v.blockCheck == 2) flags |= 2;
  if (v.blockCheck == 3) flags |= 4;
  if (v.bplusOnEnq) flags |= 8;
  entry.set_xferFlags(flags);
  entry.set_kermitOption(static_cast<uint8_t>(std::max(0, v.kermitOption - 1)));
  entry.set_kermitCheck(static_cast<uint8_t>(v.kermitCheck));
  // The letters go back to the caller instead of into the record, so the result below compares
  // them with the record's present protocols separately.
  sendLetter = kSendItems[std::clamp(v.sendProtocol, 1, 6) - 1];
  receiveLetter = kReceiveItems[std::clamp(v.receiveProtocol, 1, 5) - 1];
  return !(before == entry) || sendLetter != entry.sendProtocol() || receiveLetter != entry.receiveProtocol();
}

int16_t ZmodemWindowValue(long typed) {
  long v = typed;
  if (v >= 1 && v <= 255) v = 256;
  if (v > 16384) v = 16384;
  if (v < 0) v = 0;
  // Whole steps of 64, rounded down: 1000 / 64 is 15, giving 960. A typed 1 was raised to 256
  // above, while 0 stays 0.
  return static_cast<int16_t>(v / 64 * 64);
}

uint8_t DialTimeoutValue(long typed) { return static_cast<uint8_t>(std::clamp(typed, 15L, 255L)); }

bool FontSizeAccepted(long typed) { return typed >= 5 && typed <= 48; }

uint16_t MarginFromText(std::string_view text, bool metric, bool& ok) {
  // Digits, an optional '.', decimal digits.
  size_t i = 0;
  double value = 0;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0'), digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i++] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  // Every character must be used and one digit seen: ".5" and "5." pass, while "", "." and "1 in"
  // fail and give 0.
  ok = digits && i == text.size();
  if (!ok) return 0;
  // One inch is 1152 units. One millimetre is 65536 / 254 * 45 / 256, about 45.354 units, the
  // divisor MarginToText uses; 10 mm is stored as 454.
  const double sixteenths = metric ? value * 65536.0 / 254 * 45 / 256 : value * 1152;
  return static_cast<uint16_t>(std::clamp(std::lround(sixteenths), 0L, 65535L));
}

std::string MarginToText(uint16_t value, bool metric) {
  const double units = metric ? value / 45.354 : value / 1152.0;
  // Rounding to whole tenths before splitting lets the carry reach the units: 1151 gives 10 tenths
  // and prints "1".
  const long tenths = std::lround(units * 10);
  std::string s = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    s += '.';
    s += std::to_string(tenths % 10);
  }
  return s;
}

}  // namespace terminal

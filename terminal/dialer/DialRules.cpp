/*
 * Everything is computed from the arguments, with no line or dialog involved. DialCommand
 * assembles and expands the whole text, and buildDialCommand rebuilds it on each call to cut out
 * one line, so a caller asks for index 0, 1, 2 until it returns false. classifyResponse matches an
 * answer against the profile and passes any number behind the match through ParseDigits to lower
 * the caller's speed. The name order rests on a fold table built at compile time.
 */
#include "terminal/dialer/DialRules.h"

#include <array>
#include <cstdlib>

#include "terminal/mac/MacDate.h"

namespace terminal {

std::string DialCommand(const DialInputs& in) {
  std::string cmd = in.entryInit;
  // The CR makes the init a line of its own: init "ATZ", prefix "ATDT" and number "555" give
  // "ATZ\rATDT555" before the suffix.
  if (!in.manual && !cmd.empty() && cmd.back() != '\r') cmd += '\r';
  const bool pulse = in.dialMode == 'P';
  // A number that begins with "AT" in either case is a full command already, so it gets no prefix;
  // the suffix still follows.
  const bool raw = in.number.size() >= 2 && (in.number[0] == 'A' || in.number[0] == 'a') &&
                   (in.number[1] == 'T' || in.number[1] == 't');
  if (!raw) cmd += GetItem(in.profile, pulse ? kPulseDialPrefix : kToneDialPrefix);
  cmd += in.number;
  cmd += GetItem(in.profile, pulse ? kPulseDialSuffix : kToneDialSuffix);
  // The snippets, from the end so that an inserted text is not scanned.
  for (size_t i = cmd.size(); i-- > 0;) {
    // Expanding at i changes only text from i on, which the descending index has passed. 0xA5
    // followed by '3' becomes item 11 + 2 = 13; with '6' behind it, it stays as it is.
    if (static_cast<uint8_t>(cmd[i]) == 0xA5 && i + 1 < cmd.size() && cmd[i + 1] >= '1' && cmd[i + 1] <= '5') {
      cmd.replace(i, 2, GetItem(in.global, kFirstSnippetItem + (cmd[i + 1] - '1')));
    }
  }
  // Cut last, because the snippets can lengthen the command.
  if (cmd.size() > kDialCommandMax) cmd.resize(kDialCommandMax);
  return cmd;
}

bool buildDialCommand(const DialInputs& in, int index, std::string& out) {
  const std::string cmd = DialCommand(in);
  size_t start = 0;
  // For "ATZ\rATDT5\r" and index 1, start moves to 4 and `out` becomes "ATDT5\r"; that reaches the
  // end, so the result is false although a line was delivered.
  for (int i = 0; i < index && start < cmd.size(); ++i) {
    const size_t cr = cmd.find('\r', start);
    start = cr == std::string::npos ? cmd.size() : cr + 1;
  }
  out.clear();
  if (start >= cmd.size()) return false;
  const size_t cr = cmd.find('\r', start);
  const size_t end = cr == std::string::npos ? cmd.size() : cr + 1;
  out = cmd.substr(start, end - start);
  return end < cmd.size();
}

namespace {
size_t ParseDigits(std::string_view text, size_t from, long& value, int base) {
  size_t i = from;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long v = 0;
  const char last = base == 8 ? '7' : '9';
  while (i < text.size() && text[i] >= '0' && text[i] <= last) {
    // Further digits are skipped once v reaches 100000000, so v stays below 1000000000 and fits a
    // 32-bit long, while the returned position still passes the whole number.
    if (v < 100000000) v = v * base + (text[i] - '0');
    ++i;
  }
  value = negative ? -v : v;
  return i;
}

void NoteSpeed(std::string_view response, size_t after, uint32_t& connectionSpeed) {
  long speed = 0;
  ParseDigits(response, after, speed, 10);
  // With 19200 set, " 9600/ARQ" lowers it to 9600, while 38400 changes nothing. The lower bound
  // also rejects 0 and negative numbers before the cast.
  if (speed > 250 && speed % 300 == 0 && static_cast<uint32_t>(speed) < connectionSpeed) {
    connectionSpeed = static_cast<uint32_t>(speed);
  }
}
}  // namespace

size_t parseDecimal(std::string_view text, size_t from, long& value) { return ParseDigits(text, from, value, 10); }
size_t parseOctal(std::string_view text, size_t from, long& value) { return ParseDigits(text, from, value, 8); }

char classifyResponse(std::string_view response, const StringList& profile, std::string_view connectWord,
                      uint32_t& connectionSpeed) {
  // The connect word may stand anywhere in the answer, unlike the profile's texts, and it affects
  // only the speed, not the class.
  if (!connectWord.empty()) {
    const size_t at = response.find(connectWord);
    if (at != std::string_view::npos) NoteSpeed(response, at + connectWord.size(), connectionSpeed);
  }
  const int last = std::min<int>(kLastResultItem, static_cast<int>(profile.size()));
  for (int i = kFirstResultItem; i <= last; ++i) {
    const std::string item = GetItem(profile, i);
    if (item.empty()) continue;
    // An item is its class letter followed by the text the answer must begin with. The first match
    // wins, so a longer text has to precede its own prefix, and a lone class letter matches every
    // answer.
    const std::string_view text = std::string_view(item).substr(1);
    if (response.substr(0, text.size()) != text) continue;
    NoteSpeed(response, text.size(), connectionSpeed);
    const char cls = item[0];
    if (cls == 'i' && response.size() == 2 && response[0] == 'O') return 'c';
    if (cls == 'c' || cls == 'i' || cls == 'p' || cls == 'q') return cls;
    return 'f';
  }
  return 'f';
}

bool FixDialTimes(uint8_t& redialDelay, uint8_t& dialTimeout) {
  // Only the pair counts: 16 with a time-out of 30 is left alone.
  if (redialDelay != 16 || dialTimeout != 16) return false;
  redialDelay = 8;
  dialTimeout = 60;
  return true;
}

namespace {
// Mac Roman's accented letters: the plain letter and an accent rank.
struct Folded {
  uint8_t base;
  uint8_t accent;
};
constexpr std::array<Folded, 256> MakeFoldTable() {
  std::array<Folded, 256> t{};
  // Each byte first stands for itself with rank 0; the small letters and then the accented ones
  // overwrite their places, so this order matters.
  for (int i = 0; i < 256; ++i) t[i] = {static_cast<uint8_t>(i), 0};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = {static_cast<uint8_t>(c - 32), 0};
  // acute 1, grave 2, circumflex 3, diaeresis 4, tilde 5, ring 6, cedilla 7,
  // stroke 8, ligature 9.
  const struct {
    uint8_t byte;
    char base;
    uint8_t accent;
  } accented[] = {
      {0x80, 'A', 4}, {0x81, 'A', 6}, {0x82, 'C', 7}, {0x83, 'E', 1}, {0x84, 'N', 5}, {0x85, 'O', 4},
      {0x86, 'U', 4}, {0x87, 'A', 1}, {0x88, 'A', 2}, {0x89, 'A', 3}, {0x8A, 'A', 4}, {0x8B, 'A', 5},
      {0x8C, 'A', 6}, {0x8D, 'C', 7}, {0x8E, 'E', 1}, {0x8F, 'E', 2}, {0x90, 'E', 3}, {0x91, 'E', 4},
      {0x92, 'I', 1}, {0x93, 'I', 2}, {0x94, 'I', 3}, {0x95, 'I', 4}, {0x96, 'N', 5}, {0x97, 'O', 1},
      {0x98, 'O', 2}, {0x99, 'O', 3}, {0x9A, 'O', 4}, {0x9B, 'O', 5}, {0x9C, 'U', 1}, {0x9D, 'U', 2},
      {0x9E, 'U', 3}, {0x9F, 'U', 4}, {0xAE, 'A', 9}, {0xAF, 'O', 8}, {0xBE, 'A', 9}, {0xBF, 'O', 8},
      {0xCB, 'A', 2}, {0xCC, 'A', 5}, {0xCD, 'O', 5}, {0xCE, 'O', 9}, {0xCF, 'O', 9}, {0xD8, 'Y', 4},
      {0xD9, 'Y', 4}, {0xE5, 'A', 3}, {0xE6, 'E', 3}, {0xE7, 'A', 1}, {0xE8, 'E', 4}, {0xE9, 'E', 2},
      {0xEA, 'I', 1}, {0xEB, 'I', 3}, {0xEC, 'I', 4}, {0xED, 'I', 2}, {0xEE, 'O', 1}, {0xEF, 'O', 3},
      {0xF1, 'O', 2}, {0xF2, 'U', 1}, {0xF3, 'U', 3}, {0xF4, 'U', 2}, {0xA7, 'S', 9},
  };
  for (const auto& a : accented) t[a.byte] = {static_cast<uint8_t>(a.base), a.accent};
  return t;
}
constexpr std::array<Folded, 256> kFold = MakeFoldTable();
}  // namespace

int CompareEntryNames(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const Folded x = kFold[static_cast<uint8_t>(a[i])], y = kFold[static_cast<uint8_t>(b[i])];
    // Ranks stay below 16, so an accent cannot reach the next letter: 'A' is 1040, A with
    // diaeresis 1044, 'B' 1056. The accent counts at its own position, before later letters are
    // looked at.
    const int kx = x.base * 16 + x.accent, ky = y.base * 16 + y.accent;
    if (kx != ky) return kx < ky ? -1 : 1;
  }
  // With an equal beginning the shorter name comes first.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string DataFormatText(char parity, char dataBits, char stopBits) {
  std::string out(1, parity);
  out += dataBits;
  out += stopBits == '5' ? std::string("1.5") : std::string(1, stopBits);
  return out;
}

std::string LastCallText(uint32_t lastCallMacDate, std::time_t now) {
  if (lastCallMacDate == 0) return "-";
  const std::time_t t = UnixFromMacDate(lastCallMacDate);
  // The sign is kept so that a call dated slightly ahead of `now` still shows its time.
  const long long diff = static_cast<long long>(t) - static_cast<long long>(now);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  if (diff <= 12 * 3600 && diff >= -12 * 3600) std::strftime(buf, sizeof buf, "%H:%M", &local);
  else std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

}  // namespace terminal

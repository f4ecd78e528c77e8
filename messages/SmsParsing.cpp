/*
 * Turns the text of modem replies into message records, time stamps, part numbers and storage
 * figures, and finds telephone numbers in message texts. ParseCmgrResponse is the centre: it
 * splits the head line into its quoted fields, chooses their meaning by status and network type,
 * and hands them to the time stamp and part parsers. Fields that are missing or malformed mostly
 * end in a default instead of a failure. Only ExtractNumbers keeps its result in shared state,
 * which its next call overwrites.
 */
#include "messages/SmsParsing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "messages/SmsText.h"
#include "platform/files/OleDate.h"

char16_t g_szSmsCenter[34] = {};
// Holds the result of the latest ExtractNumbers call; copy what is needed before calling it again.
ExtractedNumbers g_ExtractedNumbers;

namespace {

// The decimal prefix of a field, as atoi reads it (overflow saturates).
long DecimalPrefix(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Nine digits at most are taken, so the value stays below 1000000000 and fits a 32-bit long.
    // Further digits are passed over: "12345678901" gives 123456789.
    if (value < 100000000) value = value * 10 + (s[i] - '0');
  }
  return negative ? -value : value;
}

// The last field takes the unsplit rest: "1/2/3/4" with three fields gives "1", "2" and "3/4". An
// empty input still gives one empty field. The results are views into the caller's text and must
// not outlive it.
std::vector<std::string_view> Split(std::string_view s, char sep, size_t maxFields) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < maxFields) {
    const size_t p = s.find(sep);
    if (p == std::string_view::npos) break;
    out.push_back(s.substr(0, p));
    s.remove_prefix(p + 1);
  }
  out.push_back(s);
  return out;
}

// Quoted fields of a reply: a quote outside quotes starts a field, a comma
// outside quotes ends one; the quotes are stripped. At most `maxFields`.
std::vector<std::string> QuotedFields(std::string_view s, size_t maxFields) {
  // Unquoted fields are dropped without leaving a gap, so an index counts quoted fields, not
  // commas. An empty pair of quotes does count. Commas inside quotes are kept, which holds a time
  // stamp such as "24/05/01,12:30:45+08" together.
  std::vector<std::string> fields;
  bool inQuotes = false, open = false;
  std::string cur;
  for (char c : s) {
    if (c == '"') {
      if (!inQuotes && !open) {
        if (fields.size() == maxFields) break;
        open = true;
        cur.clear();
      }
      inQuotes = !inQuotes;
      continue;
    }
    if (c == ',' && !inQuotes) {
      if (open) fields.push_back(cur);
      open = false;
      continue;
    }
    if (open) cur.push_back(c);
  }
  // The last field has no comma behind it and is stored here, even when its closing quote is
  // missing.
  if (open && fields.size() < maxFields) fields.push_back(cur);
  return fields;
}

// Copies an 8-bit field into a record's number-like field as UTF-16.
void CopyWide(char* field, size_t fieldBytes, std::string_view text, size_t maxUnits) {
  // Each byte becomes the low half of a little-endian unit, which is right for digits and other
  // ASCII. The caller must choose `maxUnits` so that twice that number fits the field.
  std::memset(field, 0, fieldBytes);
  const size_t n = std::min(text.size(), maxUnits);
  for (size_t i = 0; i < n; ++i) {
    field[i * 2] = text[i];
    field[i * 2 + 1] = 0;
  }
}

// In the Japanese page the bytes from 0xA0 to 0xDF are not lead bytes, hence two ranges. For a
// page not named here each byte is taken as a character of its own.
bool IsLeadByte(unsigned char b, const std::string& codePage) {
  if (codePage == "CP932" || codePage == "SHIFT_JIS")
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (codePage == "CP936" || codePage == "GBK" || codePage == "CP949" || codePage == "CP950" ||
      codePage == "BIG5")
    return b >= 0x81 && b <= 0xFE;
  return false;
}

}  // namespace

std::vector<std::string> SplitQuotedFields(std::string_view text, size_t maxFields) {
  return QuotedFields(text, maxFields);
}

// Reads "yy/MM/dd,hh:mm:ss" and ignores a zone behind it: in "24/05/01,12:30:45+08" the last clock
// field is "45+08", whose decimal prefix is 45. `time` is written only on success.
bool ParseSmsTimeStamp(std::string_view stamp, OleDateTime& time) {
  stamp = stamp.substr(0, std::min<size_t>(stamp.size(), 29));
  stamp = stamp.substr(0, std::min(stamp.size(), stamp.find('\0')));
  const size_t stop = stamp.find_first_of(",+");
  // A plus sign ahead of the first comma means there is no date part to split off.
  if (stop == std::string_view::npos || stamp[stop] == '+') return false;
  const std::string_view date = stamp.substr(0, stop);
  const std::string_view clock = stamp.substr(stop + 1);
  if (clock.empty()) return false;
  const auto d = Split(date, '/', 4);
  const auto t = Split(clock, ':', 4);
  if (d.size() < 3 || t.size() < 3) return false;
  platform::CalendarTime c;
  c.year = static_cast<int>(DecimalPrefix(d[0])) + 2000;
  c.month = static_cast<int>(DecimalPrefix(d[1]));
  c.day = static_cast<int>(DecimalPrefix(d[2]));
  c.hour = static_cast<int>(DecimalPrefix(t[0]));
  c.minute = static_cast<int>(DecimalPrefix(t[1]));
  c.second = static_cast<int>(DecimalPrefix(t[2]));
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour < 0 || c.hour > 23 ||
      c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59)
    return false;
  const auto ole = platform::OleDateFromCalendar(c);
  if (!ole) return false;  // 31 April and the like
  time.m_dt = *ole;
  time.m_status = kOleDateValid;
  return true;
}

bool ParseConcatInfo(std::string_view text, uint16_t& ref, uint8_t& seq, uint8_t& total) {
  // Cleared first, so after a refusal the caller finds zeros and not old values. "7/2/3" is part 2
  // of 3 with reference 7; a part number of 0 or above the total is refused.
  ref = 0;
  seq = 0;
  total = 0;
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  const auto f = Split(text, '/', 3);
  if (f.size() < 3) return false;
  const uint16_t r = static_cast<uint16_t>(DecimalPrefix(f[0]));
  const uint8_t s = static_cast<uint8_t>(DecimalPrefix(f[1]));
  const uint8_t t = static_cast<uint8_t>(DecimalPrefix(f[2]));
  if (s == 0 || t == 0 || t < s) return false;
  ref = r;
  seq = s;
  total = t;
  return true;
}

bool IsCdma2000Type(platform::WStringView type) {
  return platform::EqualsNoCase(type, u"CDMA2000");
}

// Refusals come before the first write, so a false result leaves the record as it was. On success
// the part fields are written only when the reply has them, so a reused record must be cleared by
// the caller beforehand.
bool ParseCmgrResponse(const char (*lines)[kAtLineSize], uint16_t count, SmsRecord& record,
                       int mode, bool cdma2000) {
  if (!lines || count < 1) return false;
  const std::string_view head(lines[0], strnlen(lines[0], kAtLineSize));
  const std::string_view prefix = "+CMGR: ";
  if (head.substr(0, prefix.size()) != prefix) return false;
  const auto f = QuotedFields(head.substr(prefix.size()), 5);
  if (f.empty()) return false;
  // 4 stands for a status text that matches none of the four names.
  int status = 4;
  for (int i = 0; i < 4; ++i) {
    static const char* const kNames[] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT"};
    if (f[0] == kNames[i]) status = i;
  }
  if (status > 3 || (mode == kCmgrReceivedOnly && status >= 2)) return false;
  record.m_nStatus = status;
  CopyWide(record.m_szNumber, sizeof record.m_szNumber, f.size() > 1 ? f[1] : "", 16);

  // The order of the fields depends on direction and network. Received messages have the time at
  // 2, with centre and part info at 3 and 4, swapped for CDMA2000. Stored ones have the centre at
  // 4 and the part info at 3, or at 2 for CDMA2000, which has no time field; -1 makes the lookup
  // below return an empty text.
  int timeField, concatField, centerField;
  if (status <= 1) {
    timeField = 2;
    concatField = cdma2000 ? 3 : 4;
    centerField = cdma2000 ? 4 : 3;
  } else {
    timeField = cdma2000 ? -1 : 2;
    concatField = cdma2000 ? 2 : 3;
    centerField = 4;
    // From here on the record no longer tells a stored message from a received one that was read.
    record.m_nStatus = SMS_STATUS_REC_READ;
  }
  auto field = [&f](int i) -> std::string_view {
    return i >= 0 && static_cast<size_t>(i) < f.size() ? std::string_view(f[i]) : "";
  };
  if (!ParseSmsTimeStamp(field(timeField), record.m_dtTime)) {
    // Without a usable stamp the message gets the time of reading, so that it still has a valid
    // time.
    record.m_dtTime.m_dt = platform::OleDateNow();
    record.m_dtTime.m_status = kOleDateValid;
  }
  CopyWide(record.m_szCenter, sizeof record.m_szCenter, field(centerField), 15);
  uint16_t ref;
  uint8_t seq, total;
  if (ParseConcatInfo(field(concatField), ref, seq, total)) {
    record.m_wConcatRef = ref;
    record.m_byConcatSeq = seq;
    record.m_byConcatTotal = total;
    record.m_byFlags |= SMS_FLAG_PART;
  }
  std::memset(record.m_szText, 0, sizeof record.m_szText);
  // Only a reply of exactly three lines has its second line taken as the body. Any other count
  // leaves the text empty, and the result is still true.
  if (count == 3) {
    const std::string_view body(lines[1], strnlen(lines[1], kAtLineSize));
    const std::string ansi = platform::WideToAnsi(DecodeUcs2Hex(body));
    std::memcpy(record.m_szText, ansi.data(), std::min<size_t>(ansi.size(), 160));
  }
  return true;
}

bool FormatPartLabel(char* buffer, size_t capacity, int part, int total) {
  if (part < 1 || part > total) return false;
  char text[32];
  const int n = std::snprintf(text, sizeof text, "(%d/%d)", part, total);
  // The terminator needs room too: "(2/5)" has five characters and wants a capacity of six. A
  // label that does not fit leaves the buffer untouched.
  if (n < 0 || static_cast<size_t>(n) >= capacity) return false;
  std::memcpy(buffer, text, static_cast<size_t>(n) + 1);
  return true;
}

bool FormatPartPrefix(char* buffer, size_t capacity, int /*ref*/, int part, int total) {
  return FormatPartLabel(buffer, capacity, part, total);
}

bool CheckConcatInfo(SmsRecord& r) {
  if ((r.m_byFlags & SMS_FLAG_PART) && r.m_byConcatSeq != 0 && r.m_byConcatTotal != 0 &&
      r.m_byConcatSeq <= r.m_byConcatTotal)
    return true;
  // Flag, part, total and reference are cleared together, so that no half-valid part information
  // stays behind.
  r.m_byFlags &= static_cast<uint8_t>(~SMS_FLAG_PART);
  r.m_byConcatSeq = 0;
  r.m_byConcatTotal = 0;
  r.m_wConcatRef = 0;
  return false;
}

int ExtractNumbers(std::string_view text) {
  g_ExtractedNumbers = ExtractedNumbers{};
  const std::string codePage = platform::AnsiCodePage();
  std::string running;
  auto finish = [&running]() {
    // Runs of 5 to 32 digits count. A longer run is dropped whole rather than cut, and separators
    // split a number: "12345-678" gives only 12345.
    if (running.size() >= 5 && running.size() <= 32 && g_ExtractedNumbers.m_byCount < 10) {
      std::memcpy(g_ExtractedNumbers.m_szNumbers[g_ExtractedNumbers.m_byCount++], running.data(),
                  running.size());
    }
    running.clear();
  };
  for (size_t i = 0; i < text.size() && text[i] != '\0' && g_ExtractedNumbers.m_byCount < 10;
       ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b, codePage)) {
      // A double-byte character ends the run like any other non-digit. Its second byte is skipped
      // so that it is not judged as a character by itself.
      finish();
      ++i;
      continue;
    }
    if (b < '0' || b > '9') {
      finish();
      continue;
    }
    running.push_back(static_cast<char>(b));
  }
  // A number at the very end of the text has no separator after it to finish it.
  finish();
  return g_ExtractedNumbers.m_byCount;
}

std::vector<std::string> SplitNoticeFields(std::string_view s, bool unquotedFourth) {
  std::vector<std::string> fields;
  std::string cur;
  bool open = false, quoted = false;
  int commas = 0;
  for (char c : s) {
    if (fields.size() == 4) break;
    if (c == '"') {
      if (!open) {
        open = true;
        cur.clear();
      }
      quoted = !quoted;
      continue;
    }
    if (c == ',' && !quoted) {
      if (open) fields.push_back(cur);
      open = false;
      ++commas;
      continue;
    }
    // Three commas outside quotes mean the fourth place has been reached. There `"a","b","c",5`
    // gives four fields, and without `unquotedFourth` only three.
    if (!open && unquotedFourth && commas >= 3) {
      open = true;
      cur.clear();
    }
    if (open) cur.push_back(c);
  }
  if (open && fields.size() < 4) fields.push_back(cur);
  return fields;
}

// Returns how many fields were present, not how many held digits. "3,50,3,50" gives 4 and leaves
// the fifth figure 0; an empty text counts as one field with the value 0.
int ParseCpmsFigures(std::string_view text, long (&figures)[5]) {
  for (long& f : figures) f = 0;
  int count = 0;
  size_t pos = 0;
  while (count < 5 && pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view field = text.substr(pos, end - pos);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    // Leading digits only, saturating: an oversized figure cannot wrap.
    long value = 0;
    for (char ch : field) {
      if (ch < '0' || ch > '9') break;
      value = std::min(kMaxCpmsFigure, value * 10 + (ch - '0'));
    }
    figures[count++] = value;
    if (end == text.size()) break;
    pos = end + 1;
  }
  return count;
}

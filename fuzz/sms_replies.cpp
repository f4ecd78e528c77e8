// The modem's message replies through the message parsers: byte 0 picks
// the network type (bit 0: "CDMA2000") and the "+CMGR: " mode (bit 1: all
// statuses); the rest, cut at line feeds into at most three 800-byte lines,
// is a "+CMGR: " reply as the dispatcher hands it over, and each line also
// goes to the time-stamp, multipart, quoted-field, notice-field, "+CPMS: "
// figure and number parsers.
// Invariants: a parsed record is a received message (status 0 or 1) with
// at most 160 text bytes and its number and service centre ended inside
// their fields; multipart values are valid or all 0; at most 5 fields, 4
// notice fields, 5 "+CPMS: " figures within 0..65535, and 10 numbers of 5
// to 32 digits.

#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "messages/SmsParsing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool cdma = data[0] & 1;
  const int mode = data[0] & 2 ? kCmgrAll : kCmgrReceivedOnly;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  static char lines[3][kAtLineSize];
  std::memset(lines, 0, sizeof lines);
  uint16_t count = 0;
  size_t start = 0;
  while (count < 3 && start <= rest.size()) {
    size_t end = rest.find('\n', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view line = rest.substr(start, std::min<size_t>(end - start, kAtLineSize - 1));
    std::memcpy(lines[count++], line.data(), line.size());
    start = end + 1;
  }
  SmsRecord r;
  if (ParseCmgrResponse(lines, count, r, mode, cdma)) {
    fuzz::Check(r.m_nStatus == 0 || r.m_nStatus == 1, "status other than received");
    fuzz::Check(strnlen(r.m_szText, sizeof r.m_szText) <= 160, "more than 160 text bytes");
    fuzz::Check(r.m_szNumber[32] == 0 && r.m_szNumber[33] == 0, "number not ended in its field");
    fuzz::Check(r.m_szCenter[30] == 0 && r.m_szCenter[31] == 0, "centre not ended in its field");
    if (r.m_byFlags & SMS_FLAG_PART)
      fuzz::Check(r.m_byConcatSeq >= 1 && r.m_byConcatSeq <= r.m_byConcatTotal, "bad part numbering");
  }
  for (uint16_t i = 0; i < count; ++i) {
    const std::string_view line(lines[i]);
    OleDateTime t;
    ParseSmsTimeStamp(line, t);
    uint16_t ref;
    uint8_t seq, total;
    if (ParseConcatInfo(line, ref, seq, total))
      fuzz::Check(seq >= 1 && seq <= total, "concat accepted out of order");
    else
      fuzz::Check(ref == 0 && seq == 0 && total == 0, "refused concat left values");
    fuzz::Check(SplitQuotedFields(line, 5).size() <= 5, "more than 5 fields");
    for (bool unquoted : {false, true}) {
      const auto notice = SplitNoticeFields(line, unquoted);
      fuzz::Check(notice.size() <= 4, "more than 4 notice fields");
      for (const auto& f : notice) fuzz::Check(f.size() <= line.size(), "notice field longer than its line");
    }
    long figures[5];
    const int read = ParseCpmsFigures(line, figures);
    fuzz::Check(read >= 1 && read <= 5, "figure count out of 1..5");
    for (long f : figures) fuzz::Check(f >= 0 && f <= kMaxCpmsFigure, "figure out of range");
    const int n = ExtractNumbers(line);
    fuzz::Check(n >= 0 && n <= 10, "more than 10 numbers");
    for (int k = 0; k < n; ++k) {
      const size_t len = strnlen(g_ExtractedNumbers.m_szNumbers[k], 34);
      fuzz::Check(len >= 5 && len <= 32, "number length out of 5..32");
    }
  }
  return 0;
}

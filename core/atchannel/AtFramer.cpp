/*
 * Walks the incoming bytes through a state machine that collects lines in a fixed array and passes
 * finished runs of them to the sink. Feed stores bytes until CR and classifies the line by kRows;
 * the class decides whether more lines are awaited or the next LF makes Complete deliver. No
 * terminator is written behind a line: the code relies on its being zeroed before use, so a new
 * path that reuses a line must clear it. There is no lock, so only one thread at a time may feed
 * or reset.
 */
#include "core/atchannel/AtFramer.h"

#include <cstring>

namespace {

using S = AtFramerState;

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;

// The first matching row wins, and its number is the class passed to the sink. The header rows are
// also fixed by number in kAtRowCmt and its companions, so an inserted row shifts those constants.
const AtResponseRow kRows[32] = {
    {"OK", true, true, 26, false},
    {"ERROR", true, true, 26, false},
    {"RING", true, false, 0, true},
    {"NO CARRIER", true, false, 3, false},
    {"NO DIALTONE", true, false, 4, true},
    {"+CME ERROR:", false, true, 26, false},
    {"+CMS ERROR:", false, true, 26, false},
    {"+CMS ERROR: 500", false, false, -1, false},
    {"+CMS ERROR: 322", false, false, -1, false},
    {"+CMTI: ", false, false, 1, false},
    {"+CMT: ", false, false, 2, false},
    {"+CFT: ", false, false, 17, false},
    {"+CPT: ", false, false, 18, false},
    {"+RVMFB: ", false, false, 19, false},
    {"+RVMFBUPDATE: ", false, false, 20, false},
    {"+RSSI: ", false, false, 5, false},
    {"+CSMSS:", false, false, 6, false},
    {"+CPBSS:", false, false, 7, false},
    {"+CLIP: ", false, false, 8, true},
    {"Network status: ", false, false, 9, false},
    {"Network Service: ", false, false, 10, false},
    {"Roaming status: ", false, false, 11, false},
    {"HANDSET_NOTIFY: ", false, false, 12, false},
    {"SIM_READY: ", false, false, 13, false},
    {"Current PLMN: ", false, false, 14, false},
    {"Srv status: ", false, false, 15, false},
    {"+CDS: ", false, false, 16, false},
    {"+CUSD: ", false, false, 21, false},
    {"+QCPDSI:", false, false, 22, false},
    {"Programming", false, false, 23, false},
    {"+HVPRIV", false, false, 24, false},
    {"+CDTEXT", false, false, 25, false},
};

}  // namespace

CAtFramer::CAtFramer(Sink sink) : m_sink(std::move(sink)) { ResetAtLineBuffer(); }

// A whole-line row needs an exact match, so "RINGING" is not a RING, while a prefix row accepts
// whatever follows its text.
int CAtFramer::ClassifyAtLine(const char* line) {
  for (int i = 0; i < 32; ++i) {
    const AtResponseRow& r = kRows[i];
    if (r.wholeLine ? std::strcmp(line, r.text) == 0
                    : std::strncmp(line, r.text, std::strlen(r.text)) == 0)
      return i;
  }
  return kAtOrdinaryClass;
}

const AtResponseRow& CAtFramer::Row(int cls) { return kRows[cls & 31]; }

bool CAtFramer::IsHeaderClass(int cls) {
  return cls == kAtRowCmt || cls == kAtRowCft || cls == kAtRowCpt || cls == kAtRowCds;
}

void CAtFramer::ResetAtLineBuffer() {
  std::memset(m_lines, 0, sizeof m_lines);
  m_nCount = 0;
  m_nWriteLine = 0;
  m_nWritePos = 0;
  m_nState = S::kLineStart;
  m_nLastClass = kAtOrdinaryClass;
  m_nClassIndex = 0;
  m_bUncounted = false;
}

void CAtFramer::Store(uint8_t byte) {
  // Characters beyond 799 in a line, and lines beyond the area, are dropped.
  if (m_nWriteLine >= kAtMaxLines + 1 || m_nWritePos >= kAtLineSize - 1) return;
  m_lines[m_nWriteLine][m_nWritePos++] = static_cast<char>(byte);
}

void CAtFramer::CountLine() {
  // Only a header's body reaches the extra line.
  if (m_nCount < kAtMaxLines + 1) ++m_nCount;
  m_bUncounted = false;
}

void CAtFramer::DropCurrentLine() {
  // An uncounted line never raised m_nCount, so lowering it here would throw away a good line
  // stored before it.
  if (m_bUncounted) {
    m_bUncounted = false;
  } else if (m_nCount > 0) {
    --m_nCount;
  }
  m_nWriteLine = m_nCount;
  if (m_nWriteLine < kAtMaxLines + 1) std::memset(m_lines[m_nWriteLine], 0, kAtLineSize);
  m_nWritePos = 0;
  m_nLastClass = kAtOrdinaryClass;
  m_nState = S::kLineStart;
}

void CAtFramer::Complete() {
  const int cls = m_nLastClass;
  const bool final = cls == kAtPromptClass || kRows[cls & 31].final;
  // A final result takes the whole run, an unsolicited code only its own line and body. With two
  // answer lines held and "+CMTI: " arriving at index 2, start is 2 and n is 3 - 2 = 1; the count
  // then goes back to 2, and a later OK is delivered together with both answer lines.
  int start = final ? 0 : m_nClassIndex;
  if (start > m_nCount) start = m_nCount;
  const uint16_t n = static_cast<uint16_t>(m_nCount - start);
  // The sink gets a pointer into m_lines, which is cleared right after the call, so it must copy
  // what it wants to keep.
  if (n > 0 && m_sink) m_sink(cls, &m_lines[start], n);
  if (final || start == 0) {
    ResetAtLineBuffer();
    return;
  }
  // An unsolicited code in the middle of an answer went out on its own; the
  // answer's lines stay for the answer.
  for (int i = start; i < kAtMaxLines + 1; ++i) std::memset(m_lines[i], 0, kAtLineSize);
  m_nCount = static_cast<uint16_t>(start);
  m_nWriteLine = start;
  m_nWritePos = 0;
  m_nLastClass = kAtOrdinaryClass;
  m_nState = S::kLineStart;
  m_bUncounted = false;
}

void CAtFramer::Feed(uint8_t b) {
  switch (m_nState) {
    case S::kLineStart:
      if (b == CR) {
        // An empty line straight after a header stands for an empty body; it is not counted, so
        // the header goes out alone.
        m_nState = IsHeaderClass(m_nLastClass) ? S::kAfterResultLine : S::kAfterCr;
      } else if (m_nCount > 0) {
        Store(b);
        m_nState = S::kInLine;
      }
      break;
    case S::kAfterCr:
      if (b == LF) m_nState = S::kAfterCrLf;
      else if (b != CR) m_nState = S::kLineStart;
      break;
    case S::kAfterCrLf:
      if (b == '>') {
        Store(b);
        // CountLine leaves m_nWriteLine alone, so the blank that follows still lands behind the
        // '>' in the same line.
        CountLine();
        m_nState = S::kAfterPrompt;
      } else if (b == CR) {
        m_nState = S::kAfterCr;
      } else {
        Store(b);
        m_nState = S::kInLine;
      }
      break;
    case S::kAfterOrdinaryLine:
      if (b == LF) m_nState = S::kLineStart;
      else if (b != CR) DropCurrentLine();
      break;
    case S::kInLine:
      if (b != CR) {
        Store(b);
      } else if (IsHeaderClass(m_nLastClass)) {
        CountLine();  // the header's body
        m_nState = S::kAfterResultLine;
      } else {
        const int line = m_nWriteLine;
        const int cls = line < kAtMaxLines ? ClassifyAtLine(m_lines[line]) : kAtOrdinaryClass;
        if (cls == kAtOrdinaryClass && (line >= kAtMaxLines - 1 || (m_accept && !m_accept()))) {
          // No room (the last line is kept for the final result), or no
          // command is waiting for it.
          if (line < kAtMaxLines) std::memset(m_lines[line], 0, kAtLineSize);
          m_bUncounted = true;
          m_nLastClass = cls;
          m_nWritePos = 0;
          m_nState = S::kAfterOrdinaryLine;
          break;
        }
        m_nLastClass = cls;
        m_nClassIndex = line;
        CountLine();
        m_nWriteLine = m_nCount;
        m_nWritePos = 0;
        m_nState =
            (cls == kAtOrdinaryClass || IsHeaderClass(cls)) ? S::kAfterOrdinaryLine : S::kAfterResultLine;
      }
      break;
    case S::kAfterResultLine:
      if (b == LF) {
        m_nState = S::kComplete;
        Complete();
      } else if (b != CR) {
        DropCurrentLine();
      }
      break;
    case S::kAfterPrompt:
      if (b == ' ') {
        Store(b);
        m_nLastClass = kAtPromptClass;
        m_nClassIndex = 0;
        m_nState = S::kComplete;
        Complete();
      } else if (b != '>') {
        DropCurrentLine();
      }
      break;
    default:
      ResetAtLineBuffer();
      break;
  }
}

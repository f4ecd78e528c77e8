#pragma once
// The AT line framer: turns the bytes the modem sends into complete
// responses (runs of lines, the classifying line last) and classifies each
// line against the 32-row response table. Bytes in, responses out; no I/O,
// no allocation while framing.

#include <cstdint>
#include <functional>

constexpr int kAtMaxLines = 30;
constexpr int kAtLineSize = 800;  // 799 characters and the terminating zero
constexpr int kAtOrdinaryClass = 32;
constexpr int kAtPromptClass = 0;  // "> " counts as "OK"
// The header rows: "+CMT: ", "+CFT: ", "+CPT: " and "+CDS: " are dispatched
// together with the line that follows them (their body).
constexpr int kAtRowCmt = 10;
constexpr int kAtRowCft = 11;
constexpr int kAtRowCpt = 12;
constexpr int kAtRowCds = 26;

// The framer's states: where it stands in the byte stream.
enum class AtFramerState : uint8_t {
  kLineStart = 0,          // nothing of a line yet
  kAfterCr = 1,            // CR seen
  kAfterCrLf = 2,          // CR LF seen: a line or the "> " prompt starts
  kAfterOrdinaryLine = 3,  // an ordinary line or a header ended with CR
  kInLine = 4,             // storing a line's bytes
  kAfterResultLine = 5,    // a result or a header's body ended with CR
  kAfterPrompt = 6,        // '>' seen after CR LF
  kComplete = 7,           // a response is complete and dispatched
};

// One row of the response table.
struct AtResponseRow {
  const char* text;
  bool wholeLine;   // rows 0 to 4 match the whole line, the others a prefix
  bool final;       // a final result of the command in progress
  int slot;         // dispatcher slot, -1 for none
  bool needsCall;   // only while voice-call features are on
};

class CAtFramer {
 public:
  using Lines = const char (*)[kAtLineSize];
  // A complete response of class `cls` (0 to 31): `count` lines, the
  // classifying line (or a header and its body) last.
  using Sink = std::function<void(int cls, Lines lines, uint16_t count)>;

  explicit CAtFramer(Sink sink);
  // Ordinary lines are kept only while this says a command is outstanding;
  // stray lines from the modem would otherwise join the next answer.
  void SetOrdinaryLineFilter(std::function<bool()> accept) { m_accept = std::move(accept); }
  void Feed(uint8_t byte);
  void ResetAtLineBuffer();

  // Row (0 to 31) of the first matching table row, or 32 for an ordinary line.
  static int ClassifyAtLine(const char* line);
  static const AtResponseRow& Row(int cls);
  static bool IsHeaderClass(int cls);

  uint16_t LineCount() const { return m_nCount; }
  AtFramerState State() const { return m_nState; }

 private:
  void Store(uint8_t byte);
  void DropCurrentLine();
  void CountLine();
  void Complete();

  Sink m_sink;
  std::function<bool()> m_accept;
  // One line more than a response holds: the body of a "+CMT: " or "+CDS: "
  // header that arrives after an answer's 29 lines still has its place.
  char m_lines[kAtMaxLines + 1][kAtLineSize];
  uint16_t m_nCount = 0;
  int m_nWriteLine = 0;   // line being written
  int m_nWritePos = 0;    // next byte in it
  AtFramerState m_nState = AtFramerState::kLineStart;
  int m_nLastClass = kAtOrdinaryClass;
  int m_nClassIndex = 0;  // line of the last classified line
  bool m_bUncounted = false;  // the last ordinary line did not fit and was not counted
};

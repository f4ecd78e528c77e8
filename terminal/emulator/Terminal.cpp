/*
 * Turns the peer's bytes into changes of the cursor, the modes and the line store. Bytes enter in
 * termWrite and go through the parser, which calls back Text, ControlInSequence, EscDispatch,
 * Designate or CsiDispatch; control-sequence handlers then read their parameters from parser_.
 * After the last cell of a row is written, column_ equals the column count and the wrap waits for
 * the next character, so code that needs a real cell uses EffectiveColumn. Text to be saved is
 * passed to Keep before it is erased or scrolled away.
 */
#include "terminal/emulator/Terminal.h"

#include <algorithm>
#include <cstring>

namespace terminal {

namespace {
constexpr uint8_t kStripBit7 = 0x01;    // termFlags bit 0
constexpr uint8_t kCrOnly = 0x02;       // termFlags bit 1
constexpr uint8_t kBsErases = 0x10;     // termFlags bit 4
constexpr uint8_t kKeepErased = 0x20;   // termFlags bit 5
constexpr uint8_t kKeepNoLines = 0x01;  // lineOptions bit 0
constexpr uint8_t kBPlusAllowed = 0x08; // xferFlags bit 3
// The geta mark, shown for characters that have no Shift-JIS form.
constexpr uint8_t kReplacement1 = 0x81, kReplacement2 = 0xAC;
}  // namespace

// Two JIS rows share one Shift-JIS lead byte, so an odd j1 takes the lower half of the trail bytes
// and an even j1 the upper. In the lower half, j2 from 0x60 up gets one more to skip 0x7F.
// Example: 0x24 0x22 gives 0x12 + 0x70 = 0x82 and 0x22 + 0x7E = 0xA0.
void JisToShiftJis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2) {
  s1 = static_cast<uint8_t>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
  s2 = static_cast<uint8_t>(j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E));
}

Terminal::Terminal(ITermHost& host, TermConfig config) : host_(host), config_(std::move(config)) {
  termInitLines();
  ResetTabs();
  DECSC();
  termHome();
}

// The second call repeats the line set-up at the new size and also resets the cursor and the
// scroll region. Tab stops and the saved cursor stay as they were, which is why DECRC clamps what
// it restores.
void Terminal::Resize(int rows, int columns) {
  screen_.InitLines(rows, columns);
  termInitLines();
}

void Terminal::ResetTabs() {
  tabs_.fill(false);
  for (int c = 8; c < 160; c += 8) tabs_[c] = true;
}

void Terminal::termInitLines() {
  screen_.InitLines(screen_.rows(), screen_.columns());
  column_ = row_ = 0;
  regionTop_ = 0;
  regionBottom_ = screen_.rows() - 1;
  cursorBlock_ = config_.blockCursor;
  cursorSteady_ = config_.steadyCursor;
}

void Terminal::termWrite(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t c = bytes[i];
    // Bit 7 goes before the CR test, so 0x8D counts as a CR when stripping is on.
    if (config_.termFlags & kStripBit7) c &= 0x7F;
    if (!(config_.termFlags & kCrOnly) && c == 13) {
      // CR starts a new line; a LF right after it is swallowed.
      if (interpret_) CR();
      else Glyph(c);
      // This CR bypasses the parser, so the CrArrived call inside LF is what ends a paced wait for
      // it.
      termNewLine();
      last_ = c;
      parser_.SkipFollowingLf();
      continue;
    }
    last_ = c;
    parser_.Feed(c);
  }
}

void Terminal::termNewLine() {
  CR();
  LF();
}

void Terminal::Keep(int row) {
  if (config_.lineOptions & kKeepNoLines) return;
  host_.KeepLine(screen_.RowText(row));
}

void Terminal::termClearScreen() {
  for (int r = 0; r < screen_.rows(); ++r) Keep(r);
  for (int r = 0; r < screen_.rows(); ++r) screen_.BlankRow(r);
}

void Terminal::termHome() {
  column_ = 0;
  row_ = origin_ ? regionTop_ : 0;
}

void Terminal::termSoftReset() {
  face_ = 0;
  reverse_ = false;
  fore_ = back_ = -1;
  bright_ = 0;
  UpdatePen();
  cursorKeys_ = origin_ = newline_ = appKeypad_ = insert_ = false;
  cursorBlock_ = config_.blockCursor;
  cursorSteady_ = config_.steadyCursor;
  g_[0] = g_[1] = 'U';
  shift_ = 0;
  ResetTabs();
}

// The old text must pass through Keep before termInitLines sets up the lines again, so the clear
// comes first.
void Terminal::termReset() {
  cursorHidden_ = true;
  termClearScreen();
  termHome();
  DECSC();
  termSoftReset();
  termInitLines();
  ResetTabs();
  parser_.Reset();
  jis_ = 0;
  // A half-received two-byte character is dropped, or the next byte would be paired with it.
  pending_ = -1;
  cursorHidden_ = false;
  host_.Bell();
}

void Terminal::setInterpretControls(bool on) {
  const bool was = interpret_;
  interpret_ = on;
  // Only the change from off to on resets the modes; a repeated on leaves them alone.
  if (on && !was) termSoftReset();
}

// Looks in the cursor's row and, while the cursor is still near its left edge, in the row above.
// For a text of six characters, column 3 includes the row above and column 6 does not. A text
// split over two rows is not found, and an empty text matches at once.
bool Terminal::termFindOnScreen(std::string_view text) const {
  auto inRow = [&](int r) {
    return screen_.RowText(r).substr(0, screen_.columns()).find(text) != std::string_view::npos;
  };
  if (inRow(row_)) return true;
  if (row_ == 0) return false;
  if (column_ >= 6 && column_ >= static_cast<int>(text.size())) return false;
  return inRow(row_ - 1);
}

void Terminal::termMoveTo(int column, int row) {
  if (paced_.echoCount > 0) --paced_.echoCount;
  column_ = std::clamp(column, 0, screen_.columns() - 1);
  row_ = std::clamp(row, 0, screen_.rows() - 1);
}

// Counts from the visible cell: on 80 columns with a wrap waiting, column_ is 80 and a move by -1
// gives 78.
void Terminal::termMoveBy(int dColumn, int dRow) {
  termMoveTo(EffectiveColumn() + dColumn, row_ + dRow);
}

// ---- text -------------------------------------------------------------

void Terminal::Text(uint8_t c) {
  if (config_.twoByte && c >= 32) {
    TwoByte(c);
    return;
  }
  // Short path for plain characters that need no wrap, insertion or line-drawing set. It bypasses
  // termControlOrGlyph, so it has to end a paced wait itself.
  if (c >= 32 && c <= 126 && g_[shift_] != 'G' && !insert_ && column_ < screen_.columns()) {
    if (c == paced_.awaited) paced_.awaited = -1;
    screen_.Put(row_, column_++, c);
    return;
  }
  termControlOrGlyph(c);
}

void Terminal::TwoByte(uint8_t c) {
  if (jis_ != 0) {
    if (pending_ < 0) {
      pending_ = c;
      return;
    }
    const uint8_t j1 = static_cast<uint8_t>(pending_);
    pending_ = -1;
    const bool inRange = j1 >= 0x21 && j1 <= 0x7E && c >= 0x21 && c <= 0x7E;
    if (jis_ == 1 && inRange) {
      uint8_t s1, s2;
      JisToShiftJis(j1, c, s1, s2);
      StorePair(s1, s2);
    } else {
      // JIS X 0212 has no Shift-JIS form; neither has a pair out of range.
      StorePair(kReplacement1, kReplacement2);
    }
    return;
  }
  if (pending_ >= 0) {
    const uint8_t first = static_cast<uint8_t>(pending_);
    pending_ = -1;
    StorePair(first, c);
    return;
  }
  // The two ranges do not overlap. A byte in neither, such as 0x80 or 0xA0, is held as a first
  // byte just like a lead byte.
  const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  const bool single = (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF);
  if (single && !lead) {
    // A single-byte character also fills two cells, with 0 in the first, so pairs keep an even
    // alignment from the left edge.
    StorePair(0, c);
  } else {
    pending_ = c;
  }
}

void Terminal::StorePair(uint8_t first, uint8_t second) {
  // A pair is not split over two rows: on 80 columns it fits at column 78, while at 79 it moves to
  // the next row.
  if (column_ + 2 > screen_.columns()) termNewLine();
  screen_.Put(row_, column_++, first);
  screen_.Put(row_, column_++, second);
}

void Terminal::termControlOrGlyph(uint8_t c) {
  if (c == 13 && paced_.awaited == 13) paced_.CrArrived();
  else if (c == paced_.awaited) paced_.awaited = -1;
  // In ANSI mode many control codes are drawn instead of executed, among them ENQ, VT, SO and SI;
  // NUL, BEL, BS, HT, LF, FF, CR and ESC remain controls. With interpretation off they are drawn
  // as well, but LF still starts a new line.
  const bool ansi = config_.textMode == 1;
  const bool glyph = c > 31 || (ansi && ((c >= 1 && c <= 6) || c == 11 || (c >= 14 && c <= 26) ||
                                         (c >= 28 && c <= 31)));
  if (glyph || !interpret_) {
    Glyph(c);
    if (!interpret_ && c == 10) termNewLine();
    return;
  }
  if (c == 27) {
    parser_.EnterEscape();
    return;
  }
  Execute(c);
}

void Terminal::Glyph(uint8_t c) {
  if (c == 127 || c == 255) return;
  // Moves 96-126 to 224-254, so 'q' (113) is stored as 241. Higher bytes are left alone, which
  // keeps the sum within a byte.
  if (g_[shift_] == 'G' && c >= 96 && c <= 126) c = static_cast<uint8_t>(c + 128);
  // The wrap happens here, on the character after the last column, so a row filled exactly does
  // not scroll the screen by itself. With autowrap off, the last cell is overwritten instead.
  if (column_ >= screen_.columns()) {
    if (autowrap_) {
      termNewLine();
    } else {
      column_ = screen_.columns() - 1;
    }
  }
  if (insert_) screen_.InsertBlanks(row_, column_, 1);
  screen_.Put(row_, column_++, c);
}

void Terminal::Execute(uint8_t c) {
  switch (c) {
    case 5:  // ENQ
      if (!config_.answerBack.empty()) Send(config_.answerBack);
      break;
    case 7:  // BEL
      if (!config_.quiet) host_.Bell();
      break;
    case 8:
      BS();
      break;
    case 9:
      HT();
      break;
    case 10:
    case 11:
      LF();
      break;
    case 12:  // FF
      if (config_.textMode == 1) {
        termClearScreen();
        termHome();
      } else {
        LF();
      }
      break;
    case 13:
      CR();
      paced_.CrArrived();
      break;
    case 14:  // SO
      shift_ = 1;
      break;
    case 15:  // SI
      shift_ = 0;
      break;
    default:
      break;
  }
}

// ---- controls ---------------------------------------------------------

void Terminal::LF() {
  // The line is captured before any scrolling, while row_ still refers to it. IND, NEL and
  // automatic wraps come through here too.
  if (config_.captureByLines) host_.CaptureLine(screen_.RowText(row_));
  paced_.CrArrived();
  if (newline_) column_ = 0;
  // Only the region's bottom row scrolls. With a region of rows 0-20 on a 24-row screen, a cursor
  // on row 22 moves to 23 and then stays there.
  if (row_ != regionBottom_) {
    if (row_ < screen_.rows() - 1) ++row_;
    return;
  }
  // The top row is kept before the scroll discards it. This applies to partial regions as well as
  // to the full screen.
  Keep(regionTop_);
  screen_.ScrollUp(regionTop_, regionBottom_);
}

void Terminal::RI() {
  if (row_ != regionTop_) {
    if (row_ > 0) --row_;
    return;
  }
  screen_.ScrollDown(regionTop_, regionBottom_);
}

void Terminal::BS() {
  column_ = EffectiveColumn();
  if (column_ > 0) --column_;
  if (config_.termFlags & kBsErases) screen_.Put(row_, column_, ' ');
}

void Terminal::HT() {
  const int last = screen_.columns() - 1;
  // The search starts one cell on, so a cursor already on a stop moves to the next. With no stop
  // left c ends at 160, and the minimum below puts the cursor in the last column.
  int c = EffectiveColumn() + 1;
  while (c < 160 && !tabs_[c]) ++c;
  column_ = std::min(c, last);
}

void Terminal::DECSC() {
  saved_ = {column_, row_, face_, reverse_, g_[0], g_[1], shift_, origin_};
}

void Terminal::DECRC() {
  // The saved position may come from a larger screen or hold a waiting wrap, so it is clamped.
  // Colours are not part of the saved state; the restored face is combined with the current ones.
  column_ = std::clamp(saved_.column, 0, screen_.columns() - 1);
  row_ = std::clamp(saved_.row, 0, screen_.rows() - 1);
  face_ = saved_.face;
  reverse_ = saved_.reverse;
  UpdatePen();
  g_[0] = saved_.g0;
  g_[1] = saved_.g1;
  shift_ = saved_.shift;
  origin_ = saved_.origin;
}

void Terminal::DECALN() { screen_.FillAll('E'); }

void Terminal::EscDispatch(uint8_t final) {
  switch (final) {
    case '7':
      DECSC();
      break;
    case '8':
      DECRC();
      break;
    case '=':
      appKeypad_ = true;
      break;
    case '>':
      appKeypad_ = false;
      break;
    case 'D':  // IND
      LF();
      break;
    case 'E':  // NEL
      termNewLine();
      break;
    case 'M':
      RI();
      break;
    case 'H':  // HTS
      tabs_[EffectiveColumn()] = true;
      break;
    case 'Z':  // DECID
      if (parser_.Param(0) == 0 && parser_.Marker() == 0) DA();
      break;
    case 'I':
      if (config_.xferFlags & kBPlusAllowed) {
        // The reply ends with the decimal sum of the text's bytes: "AB" is sent as "AB131" and a
        // CR. Reading the characters as unsigned keeps bytes above 127 from counting as negative.
        unsigned sum = 0;
        for (unsigned char ch : config_.identText) sum += ch;
        Send(config_.identText + std::to_string(sum) + "\r");
      }
      break;
    default:
      break;
  }
}

void Terminal::Designate(uint8_t i, uint8_t previous, uint8_t f) {
  // Any designation with '(' leaves two-byte mode, whatever its final. This must come first,
  // because ESC $ ( D also arrives with '(' and sets mode 3 below.
  if (i == '(') jis_ = 0;
  pending_ = -1;
  if (f == '0') {
    // The low two bits of '(' to '+' are 0 to 3, the index of the set.
    if (i >= '(' && i <= '+') g_[i & 3] = 'G';
  } else if (f == '8' && i == '#') {
    DECALN();
  } else if ((f == '@' || f == 'B') && i == '$') {
    jis_ = 1;
  } else if (f == 'A' || f == 'B') {
    if (i == '(') g_[0] = 'U';
    if (i == ')') g_[1] = 'U';
  } else if (f == 'D' && i == '(' && previous == '$') {
    jis_ = 3;
  }
}

// ---- control sequences ------------------------------------------------

void Terminal::CsiDispatch(uint8_t final) {
  switch (final) {
    case '@': ICH(); break;
    case 'A': CUU(); break;
    case 'B': CUD(); break;
    case 'C': CUF(); break;
    case 'D': CUB(); break;
    case 'H':
    case 'f': CUP(); break;
    case 'J': ED(); break;
    case 'K': EL(); break;
    case 'L': IL(); break;
    case 'M': DL(); break;
    case 'P': DCH(); break;
    case '`': HPA(); break;
    case 'c':
      if (parser_.Marker() == 0 && parser_.Param(0) == 0) DA();
      break;
    case 'g': TBC(); break;
    case 'h': SM_RM(true); break;
    case 'l': SM_RM(false); break;
    case 'i':  // media copy: clears the screen
      if (parser_.Marker() == 0 && (parser_.Param(0) == 4 || parser_.Param(0) == 5)) {
        termClearScreen();
        termHome();
      }
      break;
    case 'm': SGR(); break;
    case 'n': DSR(); break;
    case 'r': DECSTBM(); break;
    case 's': DECSC(); break;
    case 'u': DECRC(); break;
    case 'v': CursorStyle(); break;
    default: break;
  }
}

void Terminal::DA() { Send("\x1b[?1;0c"); }

void Terminal::ICH() {
  screen_.InsertBlanks(row_, EffectiveColumn(), static_cast<int>(parser_.ParamOr(0, 1)));
}

// In origin mode the region's top stops the cursor, unless it is already above it. With the top at
// row 5, ten up from row 8 ends at 5, but from row 3 at 0.
void Terminal::CUU() {
  const int n = static_cast<int>(parser_.ParamOr(0, 1));
  const int stop = origin_ ? regionTop_ : 0;
  row_ = row_ < stop ? std::max(row_ - n, 0) : std::max(row_ - n, stop);
  column_ = EffectiveColumn();
}

void Terminal::CUD() {
  const int n = static_cast<int>(parser_.ParamOr(0, 1));
  const int stop = origin_ ? regionBottom_ : screen_.rows() - 1;
  row_ = row_ > stop ? std::min(row_ + n, screen_.rows() - 1) : std::min(row_ + n, stop);
  column_ = EffectiveColumn();
}

void Terminal::CUF() {
  column_ = std::min(EffectiveColumn() + static_cast<int>(parser_.ParamOr(0, 1)),
                     screen_.columns() - 1);
}

void Terminal::CUB() {
  column_ = std::max(EffectiveColumn() - static_cast<int>(parser_.ParamOr(0, 1)), 0);
}

// Positions count from 1, and 0 or a missing value reads as 1, so r and c cannot be negative. In
// origin mode rows count from the region: with its top at row 4, ESC [ 3 H goes to row 6.
void Terminal::CUP() {
  const int r = static_cast<int>(parser_.ParamOr(0, 1)) - 1;
  const int c = static_cast<int>(parser_.ParamOr(1, 1)) - 1;
  if (origin_) {
    row_ = std::min(regionTop_ + r, regionBottom_);
  } else {
    row_ = std::min(r, screen_.rows() - 1);
  }
  column_ = std::min(c, screen_.columns() - 1);
}

void Terminal::ED() {
  const int col = EffectiveColumn();
  switch (parser_.Param(0)) {
    case 0: {
      int from = row_;
      // A row erased only from the middle is blanked without being kept; from column 0 the whole
      // row goes, so the loop keeps it first.
      if (col > 0) {
        screen_.BlankColumns(row_, col, 160);
        from = row_ + 1;
      }
      for (int r = from; r < screen_.rows(); ++r) {
        Keep(r);
        screen_.BlankRow(r);
      }
      break;
    }
    case 1:
      for (int r = 0; r < row_; ++r) {
        Keep(r);
        screen_.BlankRow(r);
      }
      screen_.BlankColumns(row_, 0, col + 1);
      break;
    case 2:
      termClearScreen();
      if (config_.textMode == 1) termHome();
      break;
    default:
      break;
  }
}

void Terminal::EL() {
  const uint32_t p = parser_.Param(0);
  const int col = EffectiveColumn();
  const std::string_view text = screen_.RowText(row_);
  // Decided and kept before the erase, since afterwards the text is gone. A pager's --MORE--
  // prompt stays out of the scroll-back.
  const bool keep = ((p == 2 && (config_.termFlags & kKeepErased)) || (p == 0 && col == 0)) &&
                    text.substr(0, 8) != "--MORE--";
  if (p > 2) return;
  if (keep) Keep(row_);
  switch (p) {
    case 0: screen_.BlankColumns(row_, col, 160); break;
    case 1: screen_.BlankColumns(row_, 0, col + 1); break;
    case 2: screen_.BlankRow(row_); break;
  }
}

void Terminal::IL() {
  if (row_ < regionTop_ || row_ > regionBottom_) return;
  // Limits the count to the rows from the cursor to the region's bottom: cursor on 18, bottom 20,
  // at most 3. Larger counts would only repeat scrolls of blank rows.
  const int n = std::min(static_cast<int>(parser_.ParamOr(0, 1)), regionBottom_ - row_ + 1);
  for (int i = 0; i < n; ++i) screen_.ScrollDown(row_, regionBottom_);
}

void Terminal::DL() {
  if (row_ < regionTop_ || row_ > regionBottom_) return;
  const int n = std::min(static_cast<int>(parser_.ParamOr(0, 1)), regionBottom_ - row_ + 1);
  for (int i = 0; i < n; ++i) screen_.ScrollUp(row_, regionBottom_);
}

void Terminal::DCH() {
  const int col = EffectiveColumn();
  const int n = std::min(static_cast<int>(parser_.ParamOr(0, 1)), screen_.columns() - col - 1);
  screen_.DeleteChars(row_, col, n);
}

void Terminal::HPA() {
  column_ = std::min(static_cast<int>(parser_.ParamOr(0, 1)) - 1, screen_.columns() - 1);
}

void Terminal::TBC() {
  const uint32_t p = parser_.Param(0);
  if (p == 0) tabs_[EffectiveColumn()] = false;
  if (p == 3) tabs_.fill(false);
}

void Terminal::SM_RM(bool set) {
  for (int i = 0; i < parser_.paramCount(); ++i) {
    const uint32_t p = parser_.Param(i);
    if (parser_.Marker() == '?') {
      if (p == 1) cursorKeys_ = set;
      if (p == 6) {
        // Origin mode changes what home means, so the new value must be set before termHome reads
        // it.
        origin_ = set;
        termHome();
      }
      if (p == 7) autowrap_ = set;
    } else if (parser_.Marker() == 0) {
      if (p == 4) insert_ = set;
      if (p == 20) newline_ = set;
    }
  }
}

void Terminal::SGR() {
  // Parameters apply in order, and a bare ESC [ m still has one parameter, 0, which resets
  // everything. ESC [ 0;1;31 m ends as bold, bright 8 and foreground 1.
  for (int i = 0; i < parser_.paramCount(); ++i) {
    const uint32_t p = parser_.Param(i);
    if (p == 0) {
      face_ = 0;
      reverse_ = false;
      fore_ = back_ = -1;
      bright_ = 0;
    } else if (p == 1) {
      face_ |= 1;
      bright_ = 8;
    } else if (p == 4) {
      face_ |= 4;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 22) {
      face_ &= ~1;
      bright_ = 0;
    } else if (p == 24) {
      face_ &= ~4;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      fore_ = static_cast<int>(p - 30);
    } else if (p >= 40 && p <= 47) {
      back_ = static_cast<int>(p - 40);
    }
  }
  UpdatePen();
}

void Terminal::UpdatePen() {
  Pen pen;
  pen.fore = fore_ < 0 ? Pen::kDefaultColour : static_cast<uint8_t>(fore_);
  pen.back = back_ < 0 ? Pen::kDefaultColour : static_cast<uint8_t>(back_);
  pen.bright = static_cast<uint8_t>(bright_);
  pen.face = static_cast<uint8_t>((face_ & (Pen::kBold | Pen::kUnderline)) | (reverse_ ? Pen::kReverse : 0));
  screen_.setPen(pen);
}

void Terminal::DSR() {
  const uint32_t p = parser_.Param(0);
  if (p == 5) host_.QueueSend("\x1b[0n");
  if (p == 6) {
    // The report counts from 1, and a waiting wrap on 80 columns is reported as column 80, not 81.
    Send("\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(EffectiveColumn() + 1) + "R");
  }
}

void Terminal::DECSTBM() {
  int top = std::max(static_cast<int>(parser_.Param(0)) - 1, 0);
  int bottom = static_cast<int>(parser_.Param(1));
  if (bottom == 0 || bottom > screen_.rows()) bottom = screen_.rows();
  // ESC [ 5;20 r gives rows 4-19. If fewer than two rows would remain, the top moves to 0 and the
  // bottom stays: ESC [ 10;10 r gives rows 0-9.
  if (bottom < top + 2) top = 0;
  regionTop_ = top;
  regionBottom_ = bottom - 1;
  termHome();
}

void Terminal::CursorStyle() {
  switch (parser_.Param(0)) {
    case 0: cursorHidden_ = false; break;
    case 1: cursorHidden_ = true; break;
    case 2: cursorBlock_ = false; break;
    case 3: cursorBlock_ = true; break;
    case 4: cursorSteady_ = true; break;
    case 5: cursorSteady_ = false; break;
    default: break;
  }
}

}  // namespace terminal

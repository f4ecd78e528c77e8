#pragma once
// The terminal model: cursor, scroll region, modes, tab stops, character sets
// and the VT100/ANSI control functions, over the line store. Bytes enter
// through `termWrite`; the parser calls back into the handlers below, which
// are named by the standard's mnemonics. Answers leave through `ITermHost`.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/emulator/ScreenStore.h"
#include "terminal/emulator/TermHost.h"
#include "terminal/emulator/VtParser.h"

namespace terminal {

class Terminal : private IVtDispatch {
 public:
  Terminal(ITermHost& host, TermConfig config = {});

  TermConfig& config() { return config_; }
  PacedWait& pacedWait() { return paced_; }
  ScreenStore& screen() { return screen_; }
  const ScreenStore& screen() const { return screen_; }

  // Sets the screen size and re-initialises the lines.
  void Resize(int rows, int columns);

  void termWrite(const uint8_t* bytes, size_t count);
  void termWrite(std::string_view bytes) {
    termWrite(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  void termPutChar(uint8_t c) { termWrite(&c, 1); }
  void termPutCStr(const char* text) { termWrite(std::string_view(text)); }
  // A length-prefixed string: length byte, then the characters.
  void termPutPStr(const uint8_t* pstr) { termWrite(pstr + 1, pstr[0]); }
  void termPutNum(long number) { termWrite(std::to_string(number)); }
  void termNewLine();
  void termClearScreen();
  void termHome();
  void termSoftReset();
  void termReset();
  void termInitLines();
  std::string_view termLineText(int row) const { return screen_.RowText(row); }
  bool termFindOnScreen(std::string_view text) const;
  void termMoveTo(int column, int row);
  void termMoveBy(int dColumn, int dRow);

  // State read by the keyboard, drawing and tests.
  int column() const { return column_; }
  int row() const { return row_; }
  int regionTop() const { return regionTop_; }        // 0-based
  int regionBottom() const { return regionBottom_; }  // 0-based
  uint8_t face() const { return face_; }
  bool reverse() const { return reverse_; }
  int foreColour() const { return fore_; }
  int backColour() const { return back_; }
  int bright() const { return bright_; }
  bool cursorKeyMode() const { return cursorKeys_; }
  bool applicationKeypad() const { return appKeypad_; }
  bool originMode() const { return origin_; }
  bool autowrap() const { return autowrap_; }
  bool insertMode() const { return insert_; }
  bool newlineMode() const { return newline_; }
  bool interpretControls() const { return interpret_; }
  void setInterpretControls(bool on);
  bool cursorHidden() const { return cursorHidden_; }
  bool cursorBlock() const { return cursorBlock_; }
  bool cursorSteady() const { return cursorSteady_; }
  bool tabStop(int column) const { return column >= 0 && column < 160 && tabs_[column]; }
  char charset(int g) const { return g_[g & 3]; }
  char currentSet() const { return g_[shift_]; }
  int shift() const { return shift_; }
  int jisMode() const { return jis_; }
  uint8_t lastByte() const { return last_; }

 private:
  // IVtDispatch
  void Text(uint8_t c) override;
  void ControlInSequence(uint8_t c) override { termControlOrGlyph(c); }
  void EscDispatch(uint8_t final) override;
  void Designate(uint8_t intermediate, uint8_t previous, uint8_t final) override;
  void CsiDispatch(uint8_t final) override;

  void termControlOrGlyph(uint8_t c);
  void TwoByte(uint8_t c);
  void StorePair(uint8_t first, uint8_t second);
  void Glyph(uint8_t c);
  void Execute(uint8_t c);

  // Control functions.
  void LF();
  void RI();
  void CR() { column_ = 0; }
  void BS();
  void HT();
  void DECSC();
  void DECRC();
  void DECALN();
  void DA();
  void ICH();
  void CUU();
  void CUD();
  void CUF();
  void CUB();
  void CUP();
  void ED();
  void EL();
  void IL();
  void DL();
  void DCH();
  void HPA();
  void TBC();
  void SM_RM(bool set);
  void SGR();
  void DSR();
  void DECSTBM();
  void CursorStyle();

  void Keep(int row);
  // The screen store's pen follows the SGR state.
  void UpdatePen();
  int EffectiveColumn() const { return column_ < screen_.columns() ? column_ : screen_.columns() - 1; }
  void ResetTabs();
  void Send(std::string_view s) { host_.SendToPort(s); }

  ITermHost& host_;
  TermConfig config_;
  PacedWait paced_;
  ScreenStore screen_;
  VtParser parser_{*this};

  int column_ = 0, row_ = 0;
  int regionTop_ = 0, regionBottom_ = 23;
  uint8_t face_ = 0;
  bool reverse_ = false;
  int fore_ = -1, back_ = -1, bright_ = 0;
  bool cursorKeys_ = false, appKeypad_ = false, origin_ = false, autowrap_ = true;
  bool insert_ = false, newline_ = false, interpret_ = true;
  bool cursorHidden_ = false, cursorBlock_ = false, cursorSteady_ = false;
  std::array<bool, 160> tabs_{};
  std::array<char, 4> g_{{'U', 'U', 'U', 'U'}};
  int shift_ = 0;
  int jis_ = 0;
  int pending_ = -1;  // first byte of a two-byte character, or -1
  uint8_t last_ = 0;

  struct Saved {
    int column = 0, row = 0;
    uint8_t face = 0;
    bool reverse = false;
    char g0 = 'U', g1 = 'U';
    int shift = 0;
    bool origin = false;
  } saved_;
};

// JIS X 0208 row/cell bytes (0x21-0x7E each) to their Shift-JIS pair.
void JisToShiftJis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2);

}  // namespace terminal

#pragma once
// The terminal window's text area and status bar. GTK keeps no window
// pixels, so every drawing step goes into a backing bitmap and invalidates
// what it touched; painting copies from the bitmap and adds the cursor.
// Rows are drawn from the line store's characters and pens (the
// scroll-back's lines in the default colours), so the text keeps the colours
// it arrived in: each run of cells that look alike takes one text call, its
// glyphs standing exactly on their cells.
//
// Received text is drawn at most once per frame: the emulator marks the rows
// it changed and the scrolls it made, and the drawing takes them all at
// once, so a fast peer is held back by the emulator, not by the drawing.

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/emulator/ScreenStore.h"
#include "terminal/session/Palette.h"
#include "terminal/session/TwoByteLayout.h"

namespace terminal {

class TermSession;

class TermCanvas : public wxWindow {
 public:
  static constexpr int kMargin = 3;
  static constexpr int kStatusHeight = 16;

  TermCanvas(wxWindow* parent, TermSession& session);

  // The font chosen for the terminal (name "" for the desktop's monospace).
  void setTermFont(const wxFont& font);
  const wxFont& termFont() const { return font_; }
  int charWidth() const { return charW_; }
  int lineHeight() const { return lineH_; }
  int ascent() const { return ascent_; }
  // Rows and columns that fit the text area.
  void FitScreen();

  // The text area's update: the scrolls since the last one as pixel moves,
  // then the changed rows (nothing while the view is scrolled back).
  void drawScreen();
  // The screen changed: drawScreen runs now when a frame has passed since
  // the last drawing, else once at the end of the frame.
  void ScreenChanged();
  void DrawAll();
  void blinkCursor();
  void setCursorShown(bool shown);
  void setMonochrome(bool on) { monochrome_ = on; }
  bool optionDown() const { return optionDown_; }
  // Whether a point of the text area lies on the selection.
  bool PointOverSelection(const wxPoint& p);
  // While the selection is being dragged out of this window.
  bool draggingOut() const { return draggingOut_; }
  void setDraggingOut(bool on) { draggingOut_ = on; }
  // The text calls of the last drawing of rows (tests read it).
  int textCalls() const { return textCalls_; }
  // The pointer shape shown now (tests read it).
  int pointerShape() const { return pointer_; }

  // The status bar's right ends of the speed and of the format texts.
  int speedEnd() const { return speedEnd_; }
  int formatEnd() const { return formatEnd_; }
  void DrawStatus() { RefreshRect(wxRect(0, GetClientSize().y - kStatusHeight, GetClientSize().x, kStatusHeight)); }

  // The text area's pixels as they are on the screen (for tests).
  wxBitmap& backing() { return backing_; }
  wxRect CellRect(int row, int column, int rows = 1, int columns = 1) const;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void DrawRow(wxDC& dc, int row);
  // Cells [from, to) of a row in one look: one text call for each stretch of
  // glyphs that stand exactly on their cells, blanks under an underline as
  // lines.
  void DrawGlyphRun(wxDC& dc, int row, std::string_view text, int from, int to, const CellLook& look);
  // Which glyphs of the plain and the bold font a run may hold: those drawn
  // in one call exactly as one by one (one cell's advance, ink inside the
  // cell, the font's own baseline), measured in a bitmap like the backing.
  void MeasureGlyphs();
  void DrawTwoByteRow(wxDC& dc, int row, std::string_view text, const Pen* pens,
                      const std::vector<TwoByteGlyph>& layout, const CellLook& plain, int selFrom, int selTo);
  void EnsureBacking();
  void ToggleCursor();
  void StatusClick(int x);
  // The mouse pointer's shape for where it is and the keys held.
  void UpdatePointer(const wxPoint& p);
  bool TextPoint(const wxPoint& p, int& line, int& column) const;

  TermSession& session_;
  wxBitmap backing_;
  wxFont font_, boldFont_, underlineFont_;
  std::array<std::array<bool, 256>, 2> runGlyph_{};  // [bold][byte]
  static constexpr std::chrono::microseconds kFrame{16667};
  static constexpr std::chrono::milliseconds kSlowestFrame{100};
  std::chrono::steady_clock::time_point lastDraw_{};
  std::chrono::steady_clock::duration frameGap_ = kFrame;  // from one drawing to the next
  wxTimer frame_;
  int charW_ = 8, lineH_ = 16, ascent_ = 12, descent_ = 4;
  bool monochrome_ = false;
  bool cursorShown_ = true;
  bool cursorDrawn_ = false;
  uint32_t nextBlink_ = 0;
  wxRect cursorRect_;
  int speedEnd_ = 0, formatEnd_ = 0;
  int anchorLine_ = -1, anchorColumn_ = 0;
  bool dragging_ = false;
  bool pressOnSelection_ = false;  // a press on the selection: a drag out once it moves
  bool draggingOut_ = false;
  // The Option (Super) key is held: followed by its own key events, since
  // X servers need not map it to a modifier.
  bool optionDown_ = false;
  int pointer_ = -1;
  int textCalls_ = 0;
};

}  // namespace terminal

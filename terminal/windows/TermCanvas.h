#pragma once
// The terminal window's text area and status bar. GTK keeps no window
// pixels, so every drawing step goes into a backing bitmap and invalidates
// what it touched; painting copies from the bitmap and adds the cursor.
// Rows are drawn cell by cell from the line store's characters and pens
// (the scroll-back's lines in the default colours), so the text keeps the
// colours it arrived in.

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/window.h>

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
  void fitScreen();

  // Draws the changed rows (nothing while the view is scrolled back).
  void drawChanged();
  void drawAll();
  void blinkCursor();
  void setCursorShown(bool shown);
  void setMonochrome(bool on) { monochrome_ = on; }
  bool optionDown() const { return optionDown_; }
  // Whether a point of the text area lies on the selection.
  bool pointOverSelection(const wxPoint& p);
  // While the selection is being dragged out of this window.
  bool draggingOut() const { return draggingOut_; }
  void setDraggingOut(bool on) { draggingOut_ = on; }
  // The pointer shape shown now (tests read it).
  int pointerShape() const { return pointer_; }

  // The status bar's right ends of the speed and of the format texts.
  int speedEnd() const { return speedEnd_; }
  int formatEnd() const { return formatEnd_; }
  void drawStatus() { RefreshRect(wxRect(0, GetClientSize().y - kStatusHeight, GetClientSize().x, kStatusHeight)); }

  // The text area's pixels as they are on the screen (for tests).
  wxBitmap& backing() { return backing_; }
  wxRect cellRect(int row, int column, int rows = 1, int columns = 1) const;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void DrawRow(wxDC& dc, int row);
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
};

}  // namespace terminal

/*
 * Draws a session's text, cursor and status bar in a window and turns key, mouse and wheel events
 * into calls on the session. Text is painted into the bitmap backing_: drawAll repaints it whole,
 * drawChanged moves scrolled pixels and redraws the changed rows, and OnPaint copies it to the
 * window. OnPaint then adds the cursor and status bar, which are not kept in the bitmap, so a
 * blink redraws no text. Drawing, fitScreen and mouse hit-testing share the cell size that
 * setTermFont measures. A press leaves pressOnSelection_ or dragging_ set for the later moves and
 * the release to act on.
 */
#include "terminal/windows/TermCanvas.h"
#include "terminal/windows/TermDrag.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

#include "terminal/session/GlyphTable.h"
#include "terminal/session/Palette.h"
#include "terminal/session/TermSession.h"
#include "terminal/session/TwoByteLayout.h"
#include "terminal/mac/TickClock.h"
#include "terminal/windows/KeyTranslate.h"
#include "terminal/windows/TermWindow.h"

namespace terminal {

namespace {
wxColour ToWx(const Rgb& c) { return wxColour(c.r, c.g, c.b); }
// The caret's blink time in ticks.
uint32_t CaretTicks() {
  // A tick is a sixtieth of a second, so 500 ms gives 30 ticks. A system that reports no usable
  // time gets 32.
  const int ms = wxSystemSettings::GetMetric(wxSYS_CARET_ON_MSEC);
  return ms > 0 ? static_cast<uint32_t>(ms * 60 / 1000) : 32;
}
}  // namespace

// The session is held by reference and must outlive the canvas. wxWANTS_CHARS lets keys such as
// Tab and Enter reach the handlers instead of being used for dialog navigation. The font is set
// here because fitScreen divides by the cell size it yields.
TermCanvas::TermCanvas(wxWindow* parent, TermSession& session)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      session_(session) {
  // Tells wx that OnPaint covers the whole window, so the background is not erased first, which
  // would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &TermCanvas::OnPaint, this);
  Bind(wxEVT_SIZE, &TermCanvas::OnSize, this);
  Bind(wxEVT_KEY_DOWN, &TermCanvas::OnKeyDown, this);
  Bind(wxEVT_KEY_UP, &TermCanvas::OnKeyUp, this);
  Bind(wxEVT_CHAR, &TermCanvas::OnChar, this);
  // Once the focus is gone, the release of the Option key goes to another window. Without this
  // reset optionDown_ would stay set.
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    optionDown_ = false;
    e.Skip();
  });
  Bind(wxEVT_LEFT_DOWN, &TermCanvas::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &TermCanvas::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &TermCanvas::OnMouse, this);
  Bind(wxEVT_MOTION, &TermCanvas::OnMouse, this);
  Bind(wxEVT_MOUSEWHEEL, &TermCanvas::OnWheel, this);
  setTermFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE)));
}

// Measures the cell from "0" alone, so the grid is right only for a fixed-width font. It neither
// refits nor redraws: after a later change of font, fitScreen must run to bring rows, columns and
// pixels into line with the new cell.
void TermCanvas::setTermFont(const wxFont& font) {
  font_ = font;
  boldFont_ = font.Bold();
  underlineFont_ = font.Underlined();
  wxClientDC dc(this);
  dc.SetFont(font_);
  wxCoord w = 0, h = 0, descent = 0, leading = 0;
  dc.GetTextExtent("0", &w, &h, &descent, &leading);
  // At least 1, as fitScreen and TextPoint divide by the cell's width and height.
  charW_ = std::max(1, w);
  descent_ = descent;
  ascent_ = h - descent;
  lineH_ = std::max(1, ascent_ + descent_);
}

wxRect TermCanvas::cellRect(int row, int column, int rows, int columns) const {
  return wxRect(column * charW_ + kMargin, row * lineH_ + kMargin, columns * charW_, rows * lineH_);
}

// Derives the grid from the window's size, less the margins and the status bar. With 640 pixels
// left and 8-pixel cells there are 80 columns, or 160 cells in two-byte mode. The clamps keep a
// tiny window at one row and two columns, and a huge one within the store's limits.
void TermCanvas::fitScreen() {
  const wxSize size = GetClientSize();
  const int rows = std::clamp((size.y - kStatusHeight - 2 * kMargin) / lineH_, 1, ScreenStore::kMaxRows);
  // In two-byte mode each character takes two cells of the line store.
  const int halfColumns = (size.x - 2 * kMargin) / charW_;
  const bool twoByte = session_.terminal().config().twoByte;
  const int columns = std::clamp(twoByte ? 2 * halfColumns : halfColumns, 2, ScreenStore::kMaxColumns);
  ScreenStore& screen = session_.terminal().screen();
  if (rows != screen.rows() || columns != screen.columns()) {
    // Done before Resize, while the terminal still has its old size. A change of width alone does
    // not clear.
    if (rows != screen.rows()) session_.terminal().termClearScreen();
    session_.terminal().Resize(rows, columns);
  }
  // Needed even when the grid stays the same: a few pixels more or less make EnsureBacking create
  // a new, blank bitmap.
  drawAll();
}

// Keeps the bitmap at the client size, and at least 1 by 1 because an empty bitmap is not valid. A
// new one holds only the background colour, so the rows must be drawn again after a change of
// size.
void TermCanvas::EnsureBacking() {
  const wxSize size = GetClientSize();
  if (!backing_.IsOk() || backing_.GetWidth() != std::max(1, size.x) || backing_.GetHeight() != std::max(1, size.y)) {
    backing_.Create(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(backing_);
    const CellLook look = DefaultLook(session_.settings().prefs, monochrome_);
    dc.SetBackground(wxBrush(ToWx(look.back)));
    dc.Clear();
  }
}

void TermCanvas::DrawRow(wxDC& dc, int row) {
  const ScreenStore& screen = session_.terminal().screen();
  const Scrollback& back = session_.scrollback();
  const PrefsRec& prefs = session_.settings().prefs;
  const int textMode = session_.terminal().config().textMode;
  const int kept = static_cast<int>(back.lineCount());
  const int line = back.viewValue() + row;  // in the combined text
  std::string_view text;
  const Pen* pens = nullptr;
  if (line < kept) {
    text = back.Line(static_cast<size_t>(line));
  } else if (line - kept < screen.rows()) {
    text = screen.RowText(line - kept).substr(0, screen.columns());
    pens = screen.PenRow(line - kept);
  }
  const CellLook plain = DefaultLook(prefs, monochrome_);
  // The selection's columns on this line.
  int selFrom = 0, selTo = 0;
  if (back.hasSelection()) {
    const auto s = back.selectionStart(), e = back.selectionEnd();
    if (line >= s.line && line <= e.line) {
      selFrom = line == s.line ? s.column : 0;
      selTo = line == e.line ? e.column : ScreenStore::kMaxColumns;
    }
  }
  const int columns = screen.columns();
  const GlyphTable& glyphs = GlyphTable::Get();
  if (session_.terminal().config().twoByte) {
    // Screen rows are laid out by their cells, scrollback lines as Shift-JIS text; a null pens
    // tells the two apart.
    DrawTwoByteRow(dc, row, text, pens, pens ? LayoutTwoByteRow(text, columns) : LayoutShiftJisText(text), plain,
                   selFrom, selTo);
    return;
  }
  // The row's background first (the margin's colour to the right edge).
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToWx(plain.back)));
  dc.DrawRectangle(kMargin, row * lineH_ + kMargin, GetClientSize().x, lineH_);
  // Backgrounds first, then the glyphs over them (a glyph may reach past
  // its cell).
  std::vector<CellLook> looks(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    CellLook& look = looks[static_cast<size_t>(c)];
    look = pens ? LookOf(pens[c], prefs, textMode, monochrome_) : plain;
    // Selected cells swap their colours before the background test below, so the selection shows
    // on plain text too.
    if (c >= selFrom && c < selTo) std::swap(look.fore, look.back);
    if (look.back != plain.back) {
      dc.SetBrush(wxBrush(ToWx(look.back)));
      dc.DrawRectangle(cellRect(row, c));
    }
  }
  for (int c = 0; c < columns; ++c) {
    // Text shorter than the row is padded with blanks. The cast keeps bytes of 128 and up from
    // becoming negative indexes into the glyph table.
    const uint8_t byte = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
    const CellLook& look = looks[static_cast<size_t>(c)];
    const wxRect r = cellRect(row, c);
    if (byte != ' ') {
      dc.SetFont(look.bold ? boldFont_ : look.underline ? underlineFont_ : font_);
      dc.SetTextForeground(ToWx(look.fore));
      dc.DrawText(wxString(wxUniChar(glyphs[byte])), r.x, r.y);
    } else if (look.underline) {
      // Blanks skip DrawText, so their underline is drawn by hand; otherwise an underlined phrase
      // would have gaps between its words.
      dc.SetPen(wxPen(ToWx(look.fore)));
      dc.DrawLine(r.x, r.y + ascent_ + 1, r.x + r.width, r.y + ascent_ + 1);
      dc.SetPen(*wxTRANSPARENT_PEN);
    }
  }
}

// The two-byte counterpart of DrawRow's cell loops. A glyph has two positions: g.cell, its place
// in the stored text, is used for the pen and the selection, while g.column and g.width say where
// it goes on the screen. Backgrounds again come before glyphs, with looks holding one entry per
// glyph in layout order.
void TermCanvas::DrawTwoByteRow(wxDC& dc, int row, std::string_view /*text*/, const Pen* pens,
                                const std::vector<TwoByteGlyph>& layout, const CellLook& plain, int selFrom,
                                int selTo) {
  const PrefsRec& prefs = session_.settings().prefs;
  const int textMode = session_.terminal().config().textMode;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToWx(plain.back)));
  dc.DrawRectangle(kMargin, row * lineH_ + kMargin, GetClientSize().x, lineH_);
  std::vector<CellLook> looks;
  for (const TwoByteGlyph& g : layout) {
    CellLook look = pens ? LookOf(pens[g.cell + (g.width == 1 ? 1 : 0)], prefs, textMode, monochrome_) : plain;
    if (g.cell >= selFrom && g.cell < selTo) std::swap(look.fore, look.back);
    if (look.back != plain.back) {
      dc.SetBrush(wxBrush(ToWx(look.back)));
      dc.DrawRectangle(cellRect(row, g.column, 1, g.width));
    }
    looks.push_back(look);
  }
  for (size_t i = 0; i < layout.size(); ++i) {
    const TwoByteGlyph& g = layout[i];
    if (g.glyph == U' ') continue;
    const wxRect r = cellRect(row, g.column, 1, g.width);
    dc.SetFont(looks[i].bold ? boldFont_ : looks[i].underline ? underlineFont_ : font_);
    dc.SetTextForeground(ToWx(looks[i].fore));
    dc.DrawText(wxString(wxUniChar(g.glyph)), r.x, r.y);
  }
}

void TermCanvas::drawChanged() {
  ScreenStore& screen = session_.terminal().screen();
  // Returning before TakeChanged leaves the changes in the store, to be picked up by a later draw.
  if (session_.scrollback().scrolledBack()) return;  // nothing is drawn while scrolled back
  EnsureBacking();
  // Scrolled regions move their pixels; only the rows that changed are
  // drawn again.
  const std::vector<ScreenStore::Scroll> scrolls = screen.scrolls();
  const auto changed = screen.TakeChanged();
  if (changed.none() && scrolls.empty()) return;
  wxMemoryDC dc(backing_);
  const int width = backing_.GetWidth();
  for (const ScreenStore::Scroll& s : scrolls) {
    // Both ends of the region are inclusive, so one row fewer than its height moves. For rows 2 to
    // 5 scrolled up, the pixels of rows 3 to 5 go to rows 2 to 4. A one-row region has nothing to
    // move.
    const int moved = (s.bottom - s.top) * lineH_;
    if (moved <= 0) continue;
    const int top = s.top * lineH_ + kMargin;
    // The pixels are taken out as a separate bitmap first, because source and destination overlap.
    // The refresh below covers one row more than was moved, so the whole region is repainted.
    const wxBitmap part = backing_.GetSubBitmap(wxRect(0, s.up ? top + lineH_ : top, width, moved));
    dc.DrawBitmap(part, 0, s.up ? top : top + lineH_);
    RefreshRect(wxRect(0, top, width, moved + lineH_));
  }
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  for (int r = 0; r < screen.rows(); ++r) {
    if (!changed.test(static_cast<size_t>(r))) continue;
    DrawRow(dc, r);
    RefreshRect(wxRect(0, r * lineH_ + kMargin, GetClientSize().x, lineH_));
  }
  // Run after the rows are drawn, since output may have moved the cursor.
  setCursorShown(cursorShown_);
}

void TermCanvas::drawAll() {
  EnsureBacking();
  {
    wxMemoryDC dc(backing_);
    const CellLook look = DefaultLook(session_.settings().prefs, monochrome_);
    dc.SetBackground(wxBrush(ToWx(look.back)));
    dc.Clear();
    ScreenStore& screen = session_.terminal().screen();
    // The result is dropped on purpose: each row is drawn below, and changes left in the store
    // would be drawn a second time by drawChanged.
    screen.TakeChanged();
    for (int r = 0; r < screen.rows(); ++r) DrawRow(dc, r);
  }
  Refresh(false);
  setCursorShown(cursorShown_);
}

// Records whether the cursor is wanted and places its rectangle; whether it can be seen also
// depends on the terminal, the scrollback and the background state. Callers pass cursorShown_ back
// in to update the place without changing the wish.
void TermCanvas::setCursorShown(bool shown) {
  cursorShown_ = shown;
  const Terminal& t = session_.terminal();
  const bool visible = shown && !t.cursorHidden() && !session_.scrollback().scrolledBack() &&
                       !session_.inBackground();
  const wxRect old = cursorRect_;
  // A cursor standing past the last column is held on it, so that it stays in view.
  int column = std::min(t.column(), t.screen().columns() - 1);
  if (session_.terminal().config().twoByte) {
    column = TwoByteColumnOfCell(t.screen().RowText(t.row()), t.screen().columns(), column);
  }
  wxRect r = cellRect(t.row(), column);
  // The non-block cursor is a bar from the baseline down, at least 2 pixels high so that a font
  // with little descent still shows it.
  if (!t.cursorBlock()) r = wxRect(r.x, r.y + ascent_, r.width, std::max(2, descent_));
  cursorRect_ = r;
  if (!visible) {
    cursorDrawn_ = false;
  } else if (old != r) {
    cursorDrawn_ = true;
    nextBlink_ = TickCount() + CaretTicks();
  }
  // The old rectangle is repainted from the bitmap, which erases the cursor there; the new one
  // gets it drawn.
  RefreshRect(old);
  RefreshRect(r);
}

// Meant to be called repeatedly: it flips the cursor only when nextBlink_ has come. A steady
// cursor is switched on once and then left alone.
void TermCanvas::blinkCursor() {
  const Terminal& t = session_.terminal();
  if (!cursorShown_ || t.cursorHidden() || session_.scrollback().scrolledBack()) return;
  if (t.cursorSteady()) {
    if (!cursorDrawn_) {
      cursorDrawn_ = true;
      RefreshRect(cursorRect_);
    }
    return;
  }
  const uint32_t now = TickCount();
  // The signed difference survives the tick counter's wrap: with nextBlink_ at 0xFFFFFFF0 and now
  // at 5 it is 21, so the blink is due, where a plain comparison would wait.
  if (static_cast<int32_t>(now - nextBlink_) < 0) return;
  nextBlink_ = now + CaretTicks();
  cursorDrawn_ = !cursorDrawn_;
  RefreshRect(cursorRect_);
}

void TermCanvas::OnPaint(wxPaintEvent&) {
  EnsureBacking();
  wxPaintDC dc(this);
  dc.DrawBitmap(backing_, 0, 0);
  // Cut to the bitmap, because GetSubBitmap needs a rectangle that lies within it.
  const wxRect cursor = cursorRect_.Intersect(wxRect(backing_.GetSize()));
  if (cursorDrawn_ && !cursor.IsEmpty()) {
    // The cursor is its pixels inverted (cairo has no inverting raster
    // operation).
    wxImage cell = backing_.GetSubBitmap(cursor).ConvertToImage();
    unsigned char* p = cell.GetData();
    for (int i = 0, n = cell.GetWidth() * cell.GetHeight() * 3; i < n; ++i) p[i] = static_cast<unsigned char>(255 - p[i]);
    dc.DrawBitmap(wxBitmap(cell), cursor.x, cursor.y);
  }
  // The status bar.
  const wxSize size = GetClientSize();
  const int top = size.y - kStatusHeight;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.DrawRectangle(0, top, size.x, kStatusHeight);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawLine(0, top, size.x, top);
  dc.SetFont(wxFont(wxFontInfo(9)));
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  // Returns the right edge of the text drawn. The speed's and the format's edges are kept in
  // speedEnd_ and formatEnd_, which StatusClick uses to tell what was clicked.
  const auto text = [&](const std::string& s, int x) {
    dc.DrawText(wxString::FromUTF8(s), x, top + 2);
    return x + dc.GetTextExtent(wxString::FromUTF8(s)).x;
  };
  const uint32_t seconds = (TickCount() - session_.connectClock()) / 60;
  char clock[16];
  // Minutes and seconds below an hour, then hours and minutes: 3599 seconds shows 59:59 and 3725
  // shows 1:02.
  if (seconds < 3600) std::snprintf(clock, sizeof clock, "%u:%02u", seconds / 60, seconds % 60);
  else std::snprintf(clock, sizeof clock, "%u:%02u", seconds / 3600, (seconds / 60) % 60);
  if (size.x > 71) text(clock, 10);
  const ScreenStore& screen = session_.terminal().screen();
  text(std::to_string(screen.rows()) + "x" + std::to_string(screen.columns()), 60);
  text(std::to_string(session_.scrollback().kilobytes()) + "k", 110);
  if (size.x > 221) {
    SerialLine& line = session_.line();
    speedEnd_ = text(std::to_string(line.lineSpeed()), 145);
    // Parity, data bits and stop bits run together: 'E', 7 and '1' give E71. A stop-bit code of
    // '5' is written out as 1.5.
    std::string format(1, line.parity());
    format += std::to_string(line.dataBits());
    format += line.stopBits() == '5' ? std::string("1.5") : std::string(1, line.stopBits());
    formatEnd_ = text(format, speedEnd_ + 4);
  } else {
    speedEnd_ = formatEnd_ = 0;
  }
  // The letter of a script's command at work.
  if (size.x > 446 && session_.scripts().Letter() != ' ') text(std::string(1, session_.scripts().Letter()), 400);
}

void TermCanvas::OnSize(wxSizeEvent& event) {
  fitScreen();
  event.Skip();
}

// Option only updates the state and the pointer, whose shape depends on it. Special keys go to the
// session here; other keys are skipped on, so that wx follows with the character event for OnChar.
void TermCanvas::OnKeyDown(wxKeyEvent& event) {
  if (IsOptionKey(event)) {
    optionDown_ = true;
    UpdatePointer(ScreenToClient(wxGetMousePosition()));
    return;
  }
  if (auto key = TranslateSpecialKey(event, optionDown_)) {
    session_.KeyDown(*key);
    return;
  }
  event.Skip();  // the character event follows
}

void TermCanvas::OnKeyUp(wxKeyEvent& event) {
  if (IsOptionKey(event)) {
    optionDown_ = false;
    UpdatePointer(ScreenToClient(wxGetMousePosition()));
  }
  event.Skip();
}

void TermCanvas::OnChar(wxKeyEvent& event) {
  // A special key was already sent by OnKeyDown, so its character event must not send it again or
  // ring the bell.
  if (TranslateSpecialKey(event, optionDown_)) return;
  if (auto key = TranslateCharacter(event, optionDown_)) {
    session_.KeyDown(*key);
  } else {
    wxBell();
  }
}

// Turns a window point into a line of the combined text and a column. The result is false only on
// the status bar, but line and column are set even then, with the row held to the last one, so a
// drag that runs below the text still selects. Points beside the text are not ruled out; callers
// that care test x themselves.
bool TermCanvas::TextPoint(const wxPoint& p, int& line, int& column) const {
  const Scrollback& back = session_.scrollback();
  const int rows = session_.terminal().screen().rows();
  int row = (p.y - kMargin) / lineH_;
  // Division rounds toward zero, so a point just above the text would otherwise count as row 0.
  // The line then becomes -1, which callers test for.
  if (p.y < kMargin) row = -1;
  row = std::min(row, rows - 1);
  line = row < 0 ? -1 : back.viewValue() + row;
  column = std::max(0, (p.x - 1) / charW_);
  return p.y < GetClientSize().y - kStatusHeight;
}

// Pops up the speed or format menu for the part of the status bar under x. The menus' items carry
// combined menu and item numbers, which are split again for doMenuCommand, so a choice here runs
// the same command as the menu bar's.
void TermCanvas::StatusClick(int x) {
  if (GetClientSize().x <= 221) return;
  wxMenu menu;
  int base = 0;
  if (x >= 145 && x < speedEnd_) {
    base = MenuId(410, 0);
    const int current = session_.line().speedIndex();
    for (size_t i = 1; i < kSpeedTable.size(); ++i) {
      menu.AppendCheckItem(base + static_cast<int>(i), std::to_string(kSpeedTable[i]));
      if (static_cast<int>(i) == current) menu.Check(base + static_cast<int>(i), true);
    }
  } else if (x >= speedEnd_ && x < formatEnd_) {
    base = MenuId(400, 0);
    const SerialLine& line = session_.line();
    // Eight data bits tick the first item whatever the parity; with fewer, even parity ticks the
    // second and any other the third.
    const int current = line.dataBits() == 8 ? 1 : line.parity() == 'E' ? 2 : 3;
    menu.AppendCheckItem(base + 1, "8 bits, no parity");
    menu.AppendCheckItem(base + 2, "7 bits, even parity");
    menu.AppendCheckItem(base + 3, "7 bits, odd parity");
    menu.Check(base + current, true);
  } else {
    return;
  }
  const int chosen = GetPopupMenuSelectionFromUser(menu, x, GetClientSize().y - kStatusHeight);
  if (chosen != wxID_NONE) session_.doMenuCommand(MenuOf(chosen), ItemOf(chosen), 0, false);
}

bool TermCanvas::pointOverSelection(const wxPoint& p) {
  int line = 0, column = 0;
  const bool inText = TextPoint(p, line, column) && p.x >= 0 && p.y >= 0 && p.x < GetClientSize().x;
  const Scrollback& back = session_.scrollback();
  if (!inText || line < 0 || !back.hasSelection()) return false;
  const auto a = back.selectionStart(), b = back.selectionEnd();
  const auto before = [](int l1, int c1, int l2, int c2) { return l1 < l2 || (l1 == l2 && c1 < c2); };
  return !before(line, column, a.line, a.column) && before(line, column, b.line, b.column);
}

void TermCanvas::UpdatePointer(const wxPoint& p) {
  int line = 0, column = 0;
  const bool inText = TextPoint(p, line, column) && p.x >= 0 && p.y >= 0 && p.x < GetClientSize().x;
  const bool overSelection = pointOverSelection(p);
  const PointerShape shape =
      TermPointerShape(inText, optionDown_, session_.sender().remoteTargetSet(), overSelection);
  // pointer_ remembers the last shape, so the cursor is not set again on each mouse move.
  if (static_cast<int>(shape) == pointer_) return;
  pointer_ = static_cast<int>(shape);
  switch (shape) {
    case PointerShape::kArrow: SetCursor(wxCursor(wxCURSOR_ARROW)); break;
    case PointerShape::kIBeam: SetCursor(wxCursor(wxCURSOR_IBEAM)); break;
    case PointerShape::kRemoteCursor: SetCursor(wxCursor(wxCURSOR_CROSS)); break;
  }
}

// Handles presses first, then a press waiting on the selection, then a running drag, then its
// release. Alt acts as the Command key here, while Option comes from the tracked optionDown_.
void TermCanvas::OnMouse(wxMouseEvent& event) {
  UpdatePointer(event.GetPosition());
  // Movement without a button stops here, before SetFocus, so that merely passing over the canvas
  // does not take the focus.
  if (event.Moving()) return;
  SetFocus();
  int line = 0, column = 0;
  const bool inText = TextPoint(event.GetPosition(), line, column);
  const int modifiers = (event.AltDown() ? kCmdKey : 0) | (event.ShiftDown() ? kShiftKey : 0) |
                        (optionDown_ ? kOptionKey : 0);
  if (event.LeftDown() || event.LeftDClick()) {
    if (!inText) {
      StatusClick(event.GetX());
      return;
    }
    if (line < 0) return;
    // A plain press on the selection drags it out once the mouse moves.
    if (event.LeftDown() && modifiers == 0 && pointOverSelection(event.GetPosition())) {
      // The click is held back, because it could change the selection about to be dragged. The
      // next drag or release decides which was meant.
      pressOnSelection_ = true;
      return;
    }
    session_.clickInText(line, column, modifiers, event.LeftDClick(), event.ShiftDown());
    if (!(modifiers & kOptionKey)) {
      const auto s = session_.scrollback().selectionStart();
      // Shift-clicks and double-clicks have just made or extended a selection, so dragging on
      // continues from its start rather than from the mouse. That is why the anchor is read after
      // clickInText.
      anchorLine_ = event.ShiftDown() || event.LeftDClick() ? s.line : line;
      anchorColumn_ = event.ShiftDown() || event.LeftDClick() ? s.column : column;
      dragging_ = true;
      // With the capture, the release arrives even when the button comes up outside the window, so
      // dragging_ is cleared.
      CaptureMouse();
    }
    return;
  }
  if (pressOnSelection_) {
    if (event.Dragging()) {
      // Cleared before the call, so that later moves do not start a second drag.
      pressOnSelection_ = false;
      DragSelectionOut(*this, session_);
      return;
    }
    if (event.LeftUp()) {
      // Released without moving: an ordinary click there.
      pressOnSelection_ = false;
      if (line >= 0) session_.clickInText(line, column, modifiers, false, false);
      return;
    }
  }
  if (event.Dragging() && dragging_ && line >= 0) {
    session_.scrollback().setSelection(anchorLine_, anchorColumn_, line, column);
    drawAll();
    return;
  }
  if (event.LeftUp() && dragging_) {
    dragging_ = false;
    // wx does not allow releasing a capture the window no longer holds, hence the test.
    if (HasCapture()) ReleaseMouse();
    Scrollback& back = session_.scrollback();
    back.NoteClick(line, column);
    // A Command-click that selected within one line sends it as a line.
    if ((modifiers & kCmdKey) && back.hasSelection() &&
        back.selectionStart().line == back.selectionEnd().line) {
      session_.sender().sendSelectionLine(GetItem(session_.settings().entryList, kDownloadPrefixItem),
                                          session_.scrollback().scrollbackText(session_.ScreenRows()));
    }
  }
}

void TermCanvas::OnWheel(wxMouseEvent& event) {
  const Scrollback& back = session_.scrollback();
  // One line for each wheel event, whatever the size of the rotation. Turning up lowers the view
  // value, toward older lines, and the clamp stops it at either end.
  const int value = back.viewValue() + (event.GetWheelRotation() > 0 ? -1 : 1);
  session_.ScrollViewTo(std::clamp(value, 0, back.viewMax()));
  session_.ui().ScrollbackChanged(true);
}

}  // namespace terminal

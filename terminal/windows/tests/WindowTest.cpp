// The terminal window under Xvfb, driven as a person would: keys typed
// through X (xdotool, the XTEST extension), clicks on the status bar, the
// settings dialogs; the peer is a pseudo-terminal. What the peer writes is
// grabbed from the screen and compared, cell by cell, with the expected rows
// drawn off-screen in the same font and colours.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "terminal/mac/TickClock.h"
#include "terminal/session/GlyphTable.h"
#include "terminal/session/Palette.h"
#include "terminal/session/TermSession.h"
#include "terminal/session/TwoByteLayout.h"
#include "terminal/tests/PeerProgram.h"
#include "terminal/tests/PtyPeer.h"
#include "terminal/tests/TempDir.h"
#include "terminal/windows/ItemDialog.h"
#include "terminal/windows/TermCanvas.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/WxEventWait.h"
#include "terminal/windows/tests/WindowTestSupport.h"
#include "tools/modem-sim/AtModem.h"


namespace terminal::test {
namespace {

using Clock = std::chrono::steady_clock;

// The folder lies under the build directory and not in the test's TempDir, so the pictures can
// still be looked at after the run. It is created on demand, and create_directories accepts one
// that is already there. A name used twice overwrites the earlier picture.
std::string ShotPath(const std::string& name) {
  const std::string dir = std::string(DASH_BINARY_DIR) + "/terminal-screenshots";
  std::filesystem::create_directories(dir);
  return dir + "/" + name + ".png";
}

// Fixture with a window and a session that SetUp opens but does not start. A test makes its peer,
// calls Start with the peer's port, and then drives the loop itself through Run or Drain; nothing
// is read from the line or painted while a test simply waits.
class TermWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTermWindow(dir, wait, window, session);
  }
  // The order matters. Destroy leaves the deletion of a top-level window to the event loop, so the
  // pointer is cleared first, which makes Run take its branch without window and session. Those
  // 100 ms let wx delete the window while the session still exists, and the session goes last.
  void TearDown() override {
    window->Destroy();
    window = nullptr;
    Run(100);
    session.reset();
  }
  // Starts the session on `port`; `prefs` adjusts the settings first.
  void Start(const std::string& port, const std::function<void(PrefsRec&)>& prefs = {}) {
    StartOptions o = HeldStart(dir, port);
    // An ASSERT in a helper returns from the helper and not from the test, so a failed start is
    // recorded but the test's next lines still run.
    ASSERT_TRUE(session->Start(o));
    // The session has already started here, so a changed preference must be applied with
    // ApplyEntry and the window redrawn in full before the test looks at it.
    if (prefs) {
      prefs(session->settings().prefs);
      session->ApplyEntry();
      window->RedrawAll();
    }
    window->MacrosChanged();
    window->Raise();
    Run(300);
  }
  // The program's loop for `ms` milliseconds.
  void Run(int ms) {
    // The time is checked between passes, so a call may last longer than `ms` by one pass of the
    // loop.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (session && window) {
        window->canvas().blinkCursor();
        session->RunOnce();
      } else {
        // Reached from TearDown, where the window is already gone: wx events are still handled,
        // but neither the canvas nor the session is touched.
        WxEventWait().WaitForEvent(1);
      }
    }
  }
  // Runs the loop until the line has been quiet for `quietMs` (at most 10 s).
  void Drain(int quietMs = 300) {
    // Two clocks: `last` moves forward whenever a pass has read bytes, `start` stays. A silent
    // peer therefore costs quietMs, while one that keeps sending ends the wait after 10 s. The
    // caller is not told which of the two it was.
    const auto start = Clock::now();
    auto last = start;
    while (Clock::now() - last < std::chrono::milliseconds(quietMs) &&
           Clock::now() - start < std::chrono::seconds(10)) {
      window->canvas().blinkCursor();
      session->RunOnce();
      if (session->line().lastReadCount() > 0) last = Clock::now();
    }
  }
  // Runs xdotool with the loop running meanwhile; its exit status.
  int Xdo(std::vector<std::string> args) {
    // The qualifier is needed because this member hides the free function of the same name. The
    // callback keeps the window answering X while xdotool runs; otherwise a step that waits for
    // the window could not finish.
    return test::Xdo(std::move(args), [this](int ms) { Run(ms); });
  }
  // Gives the window the keyboard focus the way a window manager would.
  void Focus() {
    // The pattern is anchored at both ends so that a window whose title merely contains the name
    // is not picked. The found window is passed on to windowfocus within the same xdotool run, and
    // --sync waits for each step to take effect.
    ASSERT_EQ(Xdo({"search", "--sync", "--onlyvisible", "--name", "^Serivue$", "windowfocus", "--sync"}), 0);
  }
  // The text area as it is on the screen, read from the X server by
  // ImageMagick's import (the screen device context of wx on GTK 3 keeps
  // showing its first picture).
  wxImage Grab() {
    // Time for pending paints to reach the X server, since the picture is taken from there and not
    // from the program.
    Run(200);
    TermCanvas& c = window->canvas();
    // The crop is cut from the root window, so the origin must be in screen coordinates. A canvas
    // of 640 by 400 at (10, 30) gives "640x400+10+30". With +repage the offset is dropped and
    // pixel (0, 0) of the picture is the canvas's own corner, as cellRect expects.
    const wxPoint origin = c.GetScreenPosition();
    const wxSize size = c.GetClientSize();
    const std::string path = dir / "grab.png";
    const std::string crop = std::to_string(size.x) + "x" + std::to_string(size.y) + "+" + std::to_string(origin.x) +
                             "+" + std::to_string(origin.y);
    const pid_t pid = SpawnAsync({"import", "-window", "root", "-crop", crop, "+repage", path});
    if (pid < 0) return {};
    // The loop goes on during the grab, so the window can still paint while import reads the
    // screen.
    WaitRunning(pid, [this](int ms) { Run(ms); });
    wxImage shot;
    shot.LoadFile(path, wxBITMAP_TYPE_PNG);
    return shot;
  }

  // The text area on the screen equals the line store's rows drawn
  // off-screen, cell by cell (the cursor hidden for the grab).
  void ExpectScreenDrawn(const std::string& name, int maxColumns = 160);

  // Members are destroyed in reverse order: the session before the event wait, the activator
  // before the loop it points to, and the directory last.
  TempDir dir;
  // The program's loop runs on an active wx event loop, as in serivue.
  wxGUIEventLoop loop;
  wxEventLoopActivator active{&loop};
  WxEventWait wait;
  // Not owned here: wx deletes the window after TearDown has called Destroy.
  TermWindow* window = nullptr;
  std::unique_ptr<TermSession> session;
};

// ---- keys ----------------------------------------------------------------------

TEST_F(TermWindowTest, KeysTypedThroughXReachTheLineAsTheirBytes) {
  PtyPeer peer;
  Start(peer.path());
  Focus();
  struct Row {
    const char* name;
    std::vector<std::string> keys;
    // Modes set here stay on for the following rows, so the order of the table matters. "keypad
    // Enter, application" sends nothing first and relies on the ESC = of the row above it; the row
    // after it switches back with ESC >.
    std::string before;  // what the peer writes first
    // Chooses what the Command key (Alt under X) does in a row: with 0 it runs a macro, with 1 it
    // acts as Control ('c' 0x63 becomes 0x03), with 2 it sets bit 7 ('a' 0x61 becomes 0xE1), with
    // 3 it puts ESC before the letter.
    uint8_t keyOptions;
    std::string expect;
  };
  const std::vector<Row> rows = {
      {"letters", {"type", "hi"}, "", 0, "hi"},
      {"Delete", {"key", "BackSpace"}, "", 0, "\x08"},
      {"Option-Delete", {"key", "super+BackSpace"}, "", 0, "\x7f"},
      {"Control-3", {"key", "ctrl+3"}, "", 0, "\x1b"},
      {"Control-A", {"key", "ctrl+a"}, "", 0, "\x01"},
      {"Return", {"key", "Return"}, "", 0, "\r"},
      {"up arrow", {"key", "Up"}, "", 0, "\x1b[A"},
      {"up arrow after CSI ?1h", {"key", "Up"}, "\x1b[?1h", 0, "\x1bOA"},
      {"left arrow, back to ANSI cursor keys", {"key", "Left"}, "\x1b[?1l", 0, "\x1b[D"},
      {"keypad 7, numeric", {"key", "KP_Home"}, "", 0, "7"},
      {"keypad 7, application", {"key", "KP_Home"}, "\x1b=", 0, "\x1bOw"},
      {"keypad Enter, application", {"key", "KP_Enter"}, "", 0, "\x1bOM"},
      {"keypad minus, numeric again", {"key", "KP_Subtract"}, "\x1b>", 0, "-"},
      {"F1", {"key", "F1"}, "", 0, "\x1bOP"},
      {"Command-1 runs macro 1", {"key", "alt+1"}, "", 0, "AT\r"},
      {"Meta sets bit 7", {"key", "alt+a"}, "", 2, "\xe1"},
      {"Meta sends ESC first", {"key", "alt+b"}, "", 3, "\x1b" "b"},
      {"Control from Command", {"key", "alt+c"}, "", 1, "\x03"},
      {"e acute in Mac Roman", {"key", "eacute"}, "", 0, "\x8e"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Set for every row, also when it is 0, so that no row inherits the option of the one before.
    session->settings().prefs.set_keyOptions(r.keyOptions);
    if (!r.before.empty()) {
      peer.Write(r.before);
      // The emulator must have read the mode change before the key is pressed, or the key would be
      // sent in the old mode.
      Run(150);
    }
    // Throws away what is still waiting from earlier rows, so that `got` holds this row's bytes.
    peer.ReadSome(10);
    std::vector<std::string> args = r.keys;
    Xdo(args);
    // What the line sends, once the expected count arrived (or 3 s passed).
    std::string got;
    for (int i = 0; i < 60 && got.size() < r.expect.size(); ++i) {
      Run(50);
      got += peer.ReadSome(0);
    }
    // The loop above stops as soon as enough bytes are there. This extra time catches surplus
    // ones, such as a key that is sent twice, which would otherwise pass unnoticed.
    Run(100);
    got += peer.ReadSome(50);
    EXPECT_EQ(got, r.expect);
  }
}

// ---- drawing ---------------------------------------------------------------------

struct Cell {
  // An index into GlyphTable, not a Unicode character. A space draws no glyph, so such a cell
  // shows its background and, if set, its underline.
  uint8_t byte = ' ';
  // The colours as they end up on the screen: a reversed cell is given with the two already
  // exchanged.
  Rgb fore, back;
  bool bold = false;
  bool underline = false;
};

// Draws the expected rows off-screen as the window should: the default
// background, then each cell's background and glyph at its place.
wxImage Expected(TermCanvas& canvas, const std::vector<std::vector<Cell>>& rows, const Rgb& background) {
  // The same size as the grabbed picture, so that a cell has the same pixel coordinates in both.
  const wxSize size = canvas.GetClientSize();
  wxBitmap bitmap(size.x, size.y, 24);
  {
    // The inner block ends the device context before the bitmap is converted; a bitmap should not
    // be read while it is still selected into a wxMemoryDC.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(background.r, background.g, background.b)));
    dc.Clear();
    // Text must not paint a box of its own, which would cover the backgrounds drawn before it,
    // including that of a neighbour a glyph reaches into.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // With a pen set, DrawRectangle would outline the cell in the pen's colour; without one the
    // brush alone fills it.
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Rows and columns that are not given keep the default background, so a caller may list just
    // the part with text and still compare a larger area.
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const Cell& cell = rows[r][c];
        dc.SetBrush(wxBrush(wxColour(cell.back.r, cell.back.g, cell.back.b)));
        dc.DrawRectangle(canvas.cellRect(static_cast<int>(r), static_cast<int>(c)));
      }
      // The glyphs over the row's backgrounds (a glyph may reach past its cell).
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const Cell& cell = rows[r][c];
        const wxRect rect = canvas.cellRect(static_cast<int>(r), static_cast<int>(c));
        if (cell.byte != ' ') {
          // Bold is asked first, so a cell that is both bold and underlined is drawn with the
          // Bold() font.
          dc.SetFont(cell.bold ? canvas.termFont().Bold()
                               : cell.underline ? canvas.termFont().Underlined() : canvas.termFont());
          dc.SetTextForeground(wxColour(cell.fore.r, cell.fore.g, cell.fore.b));
          dc.DrawText(wxString(wxUniChar(GlyphTable::Get()[cell.byte])), rect.x, rect.y);
        } else if (cell.underline) {
          // A blank has no glyph to carry the underline, so it is drawn as a line one pixel below
          // the baseline. The pen is taken away again afterwards, or the next row's rectangles
          // would get outlines.
          dc.SetPen(wxPen(wxColour(cell.fore.r, cell.fore.g, cell.fore.b)));
          dc.DrawLine(rect.x, rect.y + canvas.ascent() + 1, rect.x + rect.width, rect.y + canvas.ascent() + 1);
          dc.SetPen(*wxTRANSPARENT_PEN);
        }
      }
    }
  }
  return bitmap.ConvertToImage();
}

// GetBottom and GetRight name the last pixel inside the rectangle, hence the + 1: y = 10 with
// height 3 gives GetBottom 12, and the loop covers 10, 11 and 12. The rectangle must lie within
// the image.
void Invert(wxImage& img, const wxRect& r) {
  for (int y = r.y; y < r.GetBottom() + 1; ++y) {
    for (int x = r.x; x < r.GetRight() + 1; ++x) {
      img.SetRGB(x, y, 255 - img.GetRed(x, y), 255 - img.GetGreen(x, y), 255 - img.GetBlue(x, y));
    }
  }
}

// The cells (row, column) whose pixels differ.
std::vector<std::pair<int, int>> DifferentCells(TermCanvas& canvas, const wxImage& a, const wxImage& b, int rows,
                                                int columns) {
  // Pixels must match exactly, without tolerance. `same` in both loop conditions leaves a cell at
  // its first difference, so a cell is listed at most once. The order is by row and then column,
  // so the first entry is the topmost, leftmost difference. Pixels outside the given cells, such
  // as the status bar's, are not looked at.
  std::vector<std::pair<int, int>> out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const wxRect rect = canvas.cellRect(r, c);
      bool same = true;
      for (int y = rect.y; same && y < rect.GetBottom() + 1; ++y) {
        for (int x = rect.x; same && x < rect.GetRight() + 1; ++x) {
          same = a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
                 a.GetBlue(x, y) == b.GetBlue(x, y);
        }
      }
      if (!same) out.emplace_back(r, c);
    }
  }
  return out;
}

// One cell per byte, so text outside ASCII is given as the screen's own codes. The cast keeps a
// byte such as 0xEC from turning negative where char is signed.
std::vector<Cell> Text(std::string_view s, Rgb fore, Rgb back, bool bold = false) {
  std::vector<Cell> cells;
  for (char ch : s) cells.push_back(Cell{static_cast<uint8_t>(ch), fore, back, bold});
  return cells;
}

void Append(std::vector<Cell>& row, const std::vector<Cell>& more) { row.insert(row.end(), more.begin(), more.end()); }

TEST_F(TermWindowTest, PeerTextIsDrawnCellByCellInItsColours) {
  for (const bool block : {true, false}) {
    SCOPED_TRACE(block ? "block cursor" : "underline cursor");
    if (!block) {
      // The second cursor shape gets a new window and session, so nothing drawn or set in the
      // first pass is carried over. The test framework's own SetUp and TearDown still enclose the
      // whole test.
      TearDown();
      SetUp();
    }
    PtyPeer peer;
    // Bits 7 and 6 are cleared and then set anew. From 0x08 the block pass makes 0xC8 and the
    // underline pass 0x88; the lower six bits keep their values.
    Start(peer.path(), [&](PrefsRec& p) {
      // A steady cursor, so the grab does not depend on the blink.
      p.set_options(static_cast<uint8_t>((p.options() & ~0xC0) | 0x80 | (block ? 0x40 : 0)));
    });
    session->terminal().config().steadyCursor = true;
    session->terminal().config().blockCursor = block;
    session->terminal().termSoftReset();
    // The last row has no line end, so the cursor stays right after "cur", at row 2, column 3,
    // where the expected picture puts it.
    peer.Write("plain \x1b[31mred\x1b[0m \x1b[7mrev\x1b[0m \x1b[1;44mbold\x1b[0m\r\n"
               "\x1b(0lqqk\x1b(B x\x1b[42m \x1b[0m\r\n"
               "\x1b[33mcur");
    Drain();
    const wxImage shot = Grab();
    const PrefsRec& p = session->settings().prefs;
    // Slot 0 is the text colour and slot 1 the background; the eight ANSI colours follow from slot
    // 2. So ESC [31m is slot 2 + 1 and the background of ESC [44m is slot 2 + 4.
    const Rgb text = PaletteSlot(p, 0), paper = PaletteSlot(p, 1);
    std::vector<std::vector<Cell>> rows(3);
    Append(rows[0], Text("plain ", text, paper));
    Append(rows[0], Text("red", PaletteSlot(p, 2 + 1), paper));
    Append(rows[0], Text(" ", text, paper));
    // Reverse video: the two default colours exchanged.
    Append(rows[0], Text("rev", paper, text));
    Append(rows[0], Text(" ", text, paper));
    // Bold changes the font here and not the colour, which stays the default text colour in slot
    // 0.
    Append(rows[0], Text("bold", PaletteSlot(p, 0), PaletteSlot(p, 2 + 4), true));
    // In the screen store, line-drawing characters are the letters sent with bit 7 set: 'l' 0x6C
    // becomes 0xEC, 'q' 0x71 becomes 0xF1 and 'k' 0x6B becomes 0xEB.
    Append(rows[1], Text("\xEC\xF1\xF1\xEB", text, paper));  // DEC graphics: corners and lines
    Append(rows[1], Text(" x", text, paper));
    // A coloured blank, to show that a background is painted even where there is no glyph.
    Append(rows[1], Text(" ", text, PaletteSlot(p, 2 + 2)));
    Append(rows[2], Text("cur", PaletteSlot(p, 2 + 3), paper));
    wxImage expect = Expected(window->canvas(), rows, paper);
    // The cursor after "cur": the cell inverted, or its underline.
    TermCanvas& c = window->canvas();
    wxRect cursor = c.cellRect(2, 3);
    // The underline cursor covers the cell from the baseline down: with a height of 15 and an
    // ascent of 12, the lowest 3 pixel rows.
    if (!block) cursor = wxRect(cursor.x, cursor.y + c.ascent(), cursor.width, cursor.height - c.ascent());
    Invert(expect, cursor);
    // Both pictures are saved before the comparison, so that a failure can be judged by eye.
    shot.SaveFile(ShotPath(block ? "colours-block" : "colours-underline"), wxBITMAP_TYPE_PNG);
    expect.SaveFile(ShotPath(block ? "colours-block-expected" : "colours-underline-expected"), wxBITMAP_TYPE_PNG);
    // The longest row, "plain red rev bold", has 18 characters; the remaining columns up to 30
    // check that nothing was painted beyond the text.
    const auto diff = DifferentCells(c, shot, expect, 3, 30);
    EXPECT_TRUE(diff.empty()) << diff.size() << " cells differ, first at row " << (diff.empty() ? 0 : diff[0].first)
                              << " column " << (diff.empty() ? 0 : diff[0].second);
  }
}

// The expected picture is built from the screen store and not from known text. This shows that the
// window draws what the store holds, and says nothing about whether the emulator stored the right
// thing.
void TermWindowTest::ExpectScreenDrawn(const std::string& name, int maxColumns) {
  Drain();
  window->canvas().setCursorShown(true);
  // This first grab, with the cursor, is the picture that is kept; the comparison uses the second
  // one, without it.
  Grab().SaveFile(ShotPath(name), wxBITMAP_TYPE_PNG);
  window->canvas().setCursorShown(false);
  const wxImage plain = Grab();
  const ScreenStore& screen = session->terminal().screen();
  const PrefsRec& p = session->settings().prefs;
  const int textMode = session->terminal().config().textMode;
  std::vector<std::vector<Cell>> rows(static_cast<size_t>(screen.rows()));
  for (int r = 0; r < screen.rows(); ++r) {
    for (int c = 0; c < screen.columns(); ++c) {
      const CellLook look = LookOf(screen.PenRow(r)[c], p, textMode, false);
      rows[static_cast<size_t>(r)].push_back(
          Cell{static_cast<uint8_t>(screen.RowText(r)[static_cast<size_t>(c)]), look.fore, look.back, look.bold,
               look.underline});
    }
  }
  const wxImage expect = Expected(window->canvas(), rows, DefaultLook(p, false).back);
  // A caller can narrow the comparison through maxColumns; a screen with fewer columns sets the
  // limit itself.
  const auto diff = DifferentCells(window->canvas(), plain, expect, screen.rows(), std::min(screen.columns(), maxColumns));
  EXPECT_TRUE(diff.empty()) << name << ": " << diff.size() << " cells differ, first at row "
                            << (diff.empty() ? 0 : diff[0].first) << " column " << (diff.empty() ? 0 : diff[0].second);
  // Shown again because a test may call this several times on the same window.
  window->canvas().setCursorShown(true);
}

TEST_F(TermWindowTest, ScrollingRegionsMoveTheirPixelsAndDrawAsTheScreenHolds) {
  PtyPeer peer;
  Start(peer.path());
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\x1b[3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\x1b[0m\r\n";
  // A scroll region in the middle, scrolled up by line feeds and down by
  // reverse index, and lines inserted and deleted.
  text += "\x1b[5;12r\x1b[12;1Hin the region\n\nagain\x1b[5;1H\x1bM\x1bMtop\x1b[8;1H\x1b[2L\x1b[3M\x1b[r\x1b[24;1Hend";
  // The line feeds are sent on row 12, the region's last, and the reverse indexes on row 5, its
  // first. There they scroll the region; on a row between they would just move the cursor.
  peer.Write(text);
  Drain();
  ExpectScreenDrawn("scrolling");
}

TEST_F(TermWindowTest, FuzzStreamIsDrawnWithoutACrashAndAsTheScreenHolds) {
  PtyPeer peer;
  Start(peer.path());
  // The fixed seed gives the same stream on every run, so a failure can be repeated. An added or
  // removed rng() call changes everything that follows it.
  std::mt19937 rng(777);
  // ESC, '[' and ';' stand here three times each so that they are drawn more often and more of the
  // stream forms control sequences.
  const std::string grammar = "\x1b\x1b\x1b[[[;;;0123456789?#()$*+!<=>\r\n\b\t\x05\x0e\x0f\x18\x7f";
  const std::string finals = "@ABCDHJKLMPfcghlmnrsuv`i78=>DEMHZI";
  for (int round = 0; round < 4; ++round) {
    std::string stream;
    for (int k = 0; k < 3000; ++k) {
      // Of ten values, 0 to 3 take a grammar character, 4 and 5 a final one, and 6 to 9 an
      // arbitrary byte: about 40, 20 and 40 percent.
      const unsigned pick = rng() % 10;
      if (pick < 4) stream.push_back(grammar[rng() % grammar.size()]);
      else if (pick < 6) stream.push_back(finals[rng() % finals.size()]);
      else stream.push_back(static_cast<char>(rng()));
    }
    peer.Write(stream);
    Run(300);
    peer.ReadSome(10);  // the emulator's answers
    // The third round's stream thus arrives while the view is scrolled back, and the fourth again
    // at the live end, so both ways of receiving meet the random bytes.
    if (round == 1) session->ScrollViewTo(0);
    if (round == 2) session->scrollToLive();
  }
  // Settle: a known state, then compare.
  peer.Write("\x1b[0m\x1b(B\x1b[r");
  Run(300);
  ExpectScreenDrawn("fuzz");
}

TEST_F(TermWindowTest, JapaneseTextIsDrawnHalfAndFullWidth) {
  // The preference must be in its file before Start, and the inner block closes the stream so that
  // the text is really written by then. The ASSERT after Start confirms that it took effect.
  std::filesystem::create_directories(dir / "serivue");
  {
    std::ofstream prefs(dir / "serivue/preferences");
    prefs << "twoByteText=1\n";
  }
  PtyPeer peer;
  Start(peer.path());
  ASSERT_TRUE(session->terminal().config().twoByte);
  ASSERT_EQ(session->terminal().screen().columns() % 2, 0);
  // "ab", hiragana A and I, half-width katakana A, then 85 single-byte
  // characters: 80 fill the second row.
  peer.Write("ab\x82\xa0\x82\xa2\xb1 \x1b[31mred\x1b[0m\r\n" + std::string(85, 'x'));
  Drain();
  // The expected picture below has no cursor.
  window->canvas().setCursorShown(false);
  const wxImage shot = Grab();
  shot.SaveFile(ShotPath("two-byte"), wxBITMAP_TYPE_PNG);
  TermCanvas& c = window->canvas();
  const ScreenStore& screen = session->terminal().screen();
  const PrefsRec& p = session->settings().prefs;
  const Rgb paper = DefaultLook(p, false).back;
  wxBitmap bitmap(c.GetClientSize().x, c.GetClientSize().y, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(paper.r, paper.g, paper.b)));
    dc.Clear();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(c.termFont());
    for (int r = 0; r < 3; ++r) {
      // Each row's background first, as a row is drawn whole.
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(wxColour(paper.r, paper.g, paper.b)));
      dc.DrawRectangle(c.cellRect(r, 0, 1, 160));
      for (const TwoByteGlyph& g : LayoutTwoByteRow(screen.RowText(r), screen.columns())) {
        // Blanks need no drawing, as the row's background is already there.
        if (g.glyph == U' ') continue;
        // A glyph of width 1 takes its pen from the cell after g.cell, a wider one from g.cell
        // itself: with cell 4, pen 5 or pen 4.
        const CellLook look = LookOf(screen.PenRow(r)[g.cell + (g.width == 1 ? 1 : 0)], p, 0, false);
        dc.SetTextForeground(wxColour(look.fore.r, look.fore.g, look.fore.b));
        const wxRect rect = c.cellRect(r, g.column, 1, g.width);
        dc.DrawText(wxString(wxUniChar(g.glyph)), rect.x, rect.y);
      }
    }
  }
  const auto diff = DifferentCells(c, shot, bitmap.ConvertToImage(), 3, 80);
  EXPECT_TRUE(diff.empty()) << diff.size() << " cells differ, first at row " << (diff.empty() ? 0 : diff[0].first)
                            << " column " << (diff.empty() ? 0 : diff[0].second);
  // The expected picture is itself laid out by LayoutTwoByteRow, so a fault there could cancel out
  // in the comparison. Counting the letters checks the layout separately: 85 were sent, and the
  // second row must hold 80 of them.
  int xs = 0;
  for (const TwoByteGlyph& g : LayoutTwoByteRow(screen.RowText(1), screen.columns())) xs += g.glyph == U'x';
  EXPECT_EQ(xs, 80);
}

TEST_F(TermWindowTest, NothingNewIsDrawnWhileScrolledBack) {
  PtyPeer peer;
  Start(peer.path());
  for (int i = 0; i < 60; ++i) peer.Write("line " + std::to_string(i) + "\r\n");
  Drain();
  // Without enough kept lines the view could not move away from the live end, and the test would
  // show nothing.
  ASSERT_GT(session->scrollback().lineCount(), 10u);
  session->ScrollViewTo(0);
  const wxImage before = Grab();
  peer.Write("new text that must not be drawn\r\n");
  Drain();
  const wxImage after = Grab();
  const auto diff = DifferentCells(window->canvas(), before, after, session->terminal().screen().rows(),
                                   session->terminal().screen().columns());
  EXPECT_TRUE(diff.empty()) << diff.size() << " cells changed";
  // The text did reach the screen store, so the unchanged picture is not due to bytes that got
  // lost.
  EXPECT_NE(session->terminal().screen().Dump().find("new text"), std::string::npos);
  // Back at the live end the new text is drawn.
  session->scrollToLive();
  Run(200);
  const wxImage live = Grab();
  // Three rows of ten columns are enough, since the line numbers in them differ between the old
  // view and the live one.
  EXPECT_FALSE(DifferentCells(window->canvas(), before, live, 3, 10).empty());
}

TEST_F(TermWindowTest, SpeedPopupOnTheStatusBarSetsThePtysSpeed) {
  PtyPeer peer;
  Start(peer.path());
  session->setLineSpeedItem(5);  // 9600
  Run(200);
  TermCanvas& c = window->canvas();
  ASSERT_GT(c.speedEnd(), 145);
  // A point in the status bar, 8 pixels above the canvas's lower edge, in screen coordinates
  // because xdotool moves the pointer over the whole screen.
  const wxPoint at = c.GetScreenPosition() + wxPoint(150, c.GetClientSize().y - 8);
  // The popup lists 300 ... 230400 with 9600 checked; a few steps down and
  // Return choose another speed.
  std::vector<std::string> clickAndChoose = {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1",
                                             "sleep", "1.5", "key", "Down", "Down", "Down", "Down", "Down", "Down",
                                             "Down", "Down", "Return"};
  // The whole chain is one xdotool run. Its pause of 1.5 s lets the popup open before the arrow
  // keys come, and the loop runs meanwhile to open it.
  Xdo(clickAndChoose);
  Run(300);
  // The chosen speed is on the line: the pty's own attributes say so.
  const std::map<uint32_t, speed_t> constants = {{300, B300},     {1200, B1200},   {2400, B2400},
                                                 {4800, B4800},   {9600, B9600},   {19200, B19200},
                                                 {38400, B38400}, {57600, B57600}, {115200, B115200}};
  // Which speed the steps arrive at is left open; it must differ from 9600 and be one the table
  // can translate.
  const uint32_t chosen = session->line().lineSpeed();
  EXPECT_NE(chosen, 9600u);
  ASSERT_TRUE(constants.count(chosen)) << chosen;
  termios t{};
  ASSERT_EQ(tcgetattr(peer.fd(), &t), 0);
  // cfgetospeed returns a termios constant and not a number of bits per second, hence the table.
  EXPECT_EQ(cfgetospeed(&t), constants.at(chosen));
  Grab().SaveFile(ShotPath("speed-popup"), wxBITMAP_TYPE_PNG);
}

// ---- dialogs ----------------------------------------------------------------------

// Opens a dialog from its menu item; `drive` changes controls of the open
// dialog, then item 1 (OK) or 2 (Cancel) is pressed.
void RunDialog(TermWindow* window, int menu, int item, bool ok, const std::function<void(ItemDialog&)>& drive) {
  // RunMenuId does not return while the modal dialog is open, so the work is queued beforehand.
  // `poke` then runs from the dialog's own event loop and queues itself again until the dialog
  // shows. It is declared before it is assigned so that the lambda can refer to itself.
  bool driven = false;
  std::function<void()> poke;
  poke = [&] {
    ItemDialog* d = OpenItemDialog();
    if (!d || !d->IsShown()) {
      wxTheApp->CallAfter(poke);
      return;
    }
    drive(*d);
    driven = true;
    // The dialog's item numbers are its controls' window ids. The click is handed to the button's
    // handler directly, so it needs neither pointer nor focus and is done when ProcessEvent
    // returns.
    auto* button = dynamic_cast<wxButton*>(d->FindWindow(ok ? 1 : 2));
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  };
  wxTheApp->CallAfter(poke);
  window->RunMenuId(MenuId(menu, item));
  // Fails if the menu item returned without the dialog having been driven.
  EXPECT_TRUE(driven);
}

void SetTextItem(ItemDialog& d, int item, const char* text) { dynamic_cast<wxTextCtrl*>(d.FindWindow(item))->SetValue(text); }
void SetCheckItem(ItemDialog& d, int item, bool on) { dynamic_cast<wxCheckBox*>(d.FindWindow(item))->SetValue(on); }
// Items count from 1 as in a Mac popup, wxChoice from 0: n = 6 selects index 5. SetSelection sends
// no event.
void SetChoiceItem(ItemDialog& d, int item, int n) { dynamic_cast<wxChoice*>(d.FindWindow(item))->SetSelection(n - 1); }

TEST_F(TermWindowTest, EachDialogStoresOnOkAndNothingOnCancel) {
  PtyPeer peer;
  Start(peer.path());
  // A reference, so the `stored` checks below read the settings as they are after the dialog has
  // closed.
  SettingsFile& s = session->settings();
  struct Row {
    const char* name;
    int menu, item;
    std::function<void(ItemDialog&)> drive;
    std::function<bool()> stored;  // the changed value is in the settings
  };
  // Several rows expect something other than what is typed: 90 is stored as 60, 50000 as 9024,
  // 5000 as 4992 and 10 as 15. "^M" becomes one carriage return and "ab" is filled up to four
  // characters. The 0.5 inch margin is kept in sixteenths of a point: 0.5 * 72 * 16 = 576.
  const std::vector<Row> rows = {
      {"pacing", 330, 3, [](ItemDialog& d) { SetTextItem(d, 4, "90"); SetTextItem(d, 6, "^M"); },
       [&] { return s.entry.charDelay() == 60 && s.entry.promptChar() == '\r'; }},
      {"protocols", 330, 4, [](ItemDialog& d) { SetTextItem(d, 17, "50000"); SetChoiceItem(d, 8, 6); },
       [&] { return s.entry.kermitPacket() == 9024 && s.entry.sendProtocol() == 'Z'; }},
      {"ZModem options", 330, 5, [](ItemDialog& d) { SetTextItem(d, 11, "5000"); },
       [&] { return s.entry.zmodemWindow() == 4992; }},
      {"file types", 330, 7, [](ItemDialog& d) { SetTextItem(d, 9, "ab"); SetCheckItem(d, 4, false); },
       [&] { return s.prefs.binaryType() == OSType("ab  ") && !(s.prefs.options() & 0x08); }},
      {"file types, creator popup", 330, 7,
       [](ItemDialog& d) {
         // Selecting by program sends no event, so the choice event a person's pick would cause is
         // sent by hand, with the index from 0: the third entry is 2.
         SetChoiceItem(d, 12, 3);
         wxCommandEvent pick(wxEVT_CHOICE, 12);
         pick.SetInt(2);
         d.FindWindow(12)->GetEventHandler()->ProcessEvent(pick);
       },
       [&] { return s.prefs.textCreator() == OSType("MSWD"); }},
      {"display", 330, 8, [](ItemDialog& d) { SetTextItem(d, 3, "12"); SetTextItem(d, 10, "9"); },
       [&] { return s.prefs.fontSize() == 12 && s.prefs.breakLengthLong() == 9; }},
      {"print options", 330, 9, [](ItemDialog& d) { SetTextItem(d, 6, "0.5"); SetCheckItem(d, 10, false); },
       [&] { return s.prefs.printMargin(0) == 576 && s.prefs.printNoHeader() == 1; }},
      {"modem", 330, 10, [](ItemDialog& d) { SetTextItem(d, 4, "ATE1^M"); SetTextItem(d, 6, "10"); },
       [&] { return GetItem(s.globalList, kInitStringItem) == "ATE1\r" && s.prefs.dialTimeout() == 15; }},
      {"colours", 330, 11, [](ItemDialog& d) { SetCheckItem(d, 3, false); },
       [&] { return s.prefs.colourOn() == 0; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Copies taken anew for each row, because the values stored by earlier rows stay in the
    // settings.
    const PrefsRec prefs = s.prefs;
    const DialRec entry = s.entry;
    const StringList global = s.globalList;
    const StringList entryList = s.entryList;
    // Cancel comes first. After OK the settings would already hold the new values, and a Cancel
    // that wrongly stored them would go unseen.
    RunDialog(window, r.menu, r.item, false, r.drive);
    // Whole records are compared, so a change to a field the dialog does not even show is found
    // too.
    EXPECT_TRUE(prefs == s.prefs && entry == s.entry && global == s.globalList && entryList == s.entryList)
        << "Cancel changed the settings";
    RunDialog(window, r.menu, r.item, true, r.drive);
    EXPECT_TRUE(r.stored());
  }
}

TEST_F(TermWindowTest, DisplayDialogRefusesAFontSizeOutOfRange) {
  PtyPeer peer;
  Start(peer.path());
  const int before = session->settings().prefs.fontSize();
  bool stillOpen = false;
  // The drive function presses OK itself with the bad size; RunDialog presses it once more
  // afterwards.
  RunDialog(window, 330, 8, true, [&](ItemDialog& d) {
    SetTextItem(d, 3, "60");
    auto* ok = dynamic_cast<wxButton*>(d.FindWindow(1));
    wxCommandEvent click(wxEVT_BUTTON, 1);
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
    // Still modal after OK means that the size was refused.
    stillOpen = d.IsModal();
    // A valid size must be back in the field, or RunDialog's own OK would be refused as well and
    // RunMenuId would not return.
    SetTextItem(d, 3, std::to_string(before).c_str());
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(session->settings().prefs.fontSize(), before);
}

// ---- real peers ---------------------------------------------------------------------

TEST_F(TermWindowTest, TextFileUploadedToCatInAShellArrivesWhole) {
  PeerProgram shell;
  // The time limit ends a shell that hangs, and the fixed locale and prompt keep its behaviour
  // independent of the machine's setup.
  ASSERT_TRUE(shell.Start({"timeout", "60", "sh"}, {"LANG=C", "TERM=vt100", "PS1=$ "}));
  Start(shell.portPath());
  std::string text;
  // The number in each line makes a lost, doubled or exchanged line show up in the comparison.
  for (int i = 0; i < 400; ++i) text += "upload line " + std::to_string(i) + " of the text file\n";
  {
    std::ofstream f(dir / "up.txt");
    f << text;
  }
  const std::string received = dir / "received.txt";
  session->SendLine("cat > '" + received + "'");
  // Gives the shell time to start cat before the file's text follows.
  Run(500);
  ASSERT_TRUE(session->uploadTextFile(dir / "up.txt"));
  // At most 200 passes of 50 ms, 10 s in all.
  for (int i = 0; i < 200 && session->sender().busy(); ++i) Run(50);
  EXPECT_FALSE(session->sender().busy());
  // A terminal takes Control-D as end of file at the start of a line. The text ends with a line
  // feed, so one is enough, and the "exit" after it goes to the shell.
  session->keys().sendKeyByte(4);  // end of file for cat
  session->SendLine("exit");
  Run(800);
  std::ifstream got(received);
  const std::string arrived((std::istreambuf_iterator<char>(got)), {});
  // The size gives a short, telling message; the texts are compared as a plain condition so that a
  // failure does not print both in full.
  EXPECT_EQ(arrived.size(), text.size());
  EXPECT_TRUE(arrived == text);
}

TEST_F(TermWindowTest, EchoWaitAgainstTheSimulatorSendsAsFastAsTheEchoes) {
  modemsim::AtModem modem;
  // Echo must be on in the simulator, since the sender waits for each character to come back.
  modem.Update([](modemsim::AtModemState& s) { s.charEcho = true; });
  ASSERT_TRUE(modem.Start());
  Start(modem.AtPortPath());
  session->settings().entry.set_pacingFlags(1);  // wait for each character's echo
  session->SendLine("AT+CSQ");
  const auto start = Clock::now();
  // Up to 12 s, longer than the 10 s allowed below, so a sender that is too slow is also caught by
  // its time.
  for (int i = 0; i < 600 && session->sender().busy(); ++i) Run(20);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_FALSE(session->sender().busy());
  // Without echoes each of the 7 characters would wait 300 ticks (5 s), 35 s
  // in all.
  EXPECT_LT(ms, 10000);
  // The colon tells the modem's answer from the echo of the command, which contains "+CSQ" without
  // it.
  for (int i = 0; i < 60 && session->terminal().screen().Dump().find("+CSQ:") == std::string::npos; ++i) Run(50);
  EXPECT_NE(session->terminal().screen().Dump().find("+CSQ:"), std::string::npos) << session->terminal().screen().Dump();
  modem.Unplug();
}

TEST_F(TermWindowTest, VttestsFirstScreensDrawAsTheScreenHoldsThem) {
  PeerProgram vttest;
  // With --foreground the program stays in the terminal's foreground group and can read its keys;
  // KILL ends it even if it ignores other signals.
  ASSERT_TRUE(vttest.Start({"timeout", "--foreground", "-s", "KILL", "60", "vttest"}, {"TERM=vt100"}));
  // Clears both cursor bits, the one for steady and the one for block.
  Start(vttest.portPath(), [](PrefsRec& p) { p.set_options(static_cast<uint8_t>(p.options() & ~0xC0)); });
  session->terminal().config().termFlags |= 2;  // CR only returns the carriage, as a VT100
  Run(1500);
  // vttest draws for 80 columns, so the comparison stops there.
  const auto check = [&](const char* name) { ExpectScreenDrawn(name, 80); };
  EXPECT_NE(session->terminal().screen().Dump().find("VT100 test program"), std::string::npos)
      << session->terminal().screen().Dump();
  check("vttest-menu");
  // Chooses item 1 of the menu, the cursor movement tests. The keys go straight to the session, so
  // no keyboard focus is needed. Each later Return moves on to the next page.
  session->KeyDown({'1', -1, 0});
  session->KeyDown({13, kKeyReturn, 0});
  Run(1500);
  check("vttest-cursor-1");
  session->KeyDown({13, kKeyReturn, 0});
  Run(1000);
  check("vttest-cursor-2");
}

}  // namespace
}  // namespace terminal::test

/*
 * Turns menu choices, scrolling, resizing and closing into calls on a terminal session, and shows
 * what the session reports as text, scroll bar, menus, alerts and dialogs. The constructor leaves
 * an empty frame; Attach must follow, as it creates the canvas, menus, transfers, dialer and
 * scripts the other methods work on. A menu choice comes in as one packed id: RunMenuId handles
 * find and font itself and passes the rest to the session, and adjustMenus brings marks and
 * enabling up to date. Position, zoom and font live in the session's settings, and placing_ keeps
 * sizes set by the program from being stored there.
 */
#include "terminal/windows/TermWindow.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/fontenum.h>
#include <wx/msgdlg.h>
#include <wx/sound.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>

#include "terminal/session/TermSession.h"
#include "terminal/windows/TransferCommands.h"
#include "terminal/mac/PString.h"
#include "terminal/mac/TickClock.h"
#include "terminal/windows/AboutDialog.h"
#include "terminal/windows/DialerWindows.h"
#include "terminal/windows/TermFindWindow.h"
#include "terminal/windows/TermDrag.h"
#include "terminal/files/SoundFiles.h"
#include "terminal/windows/SettingsDialogs.h"
#include "terminal/windows/TermCanvas.h"
#include "terminal/windows/TermPrinting.h"
#include "terminal/script/SessionScripts.h"
#include "terminal/windows/TermTransferHost.h"

namespace terminal {

namespace {
// One row of a menu table for AddItems. The number is the item's own within its menu, and MenuId
// packs it with the menu's number into the wx id.
struct Item {
  int number;
  const char* text;  // nullptr: a separator
  // Key of a submenu in the map given to AddItems, 0 for none. It is tested before the check flag,
  // so a row with both becomes a submenu.
  int submenu = 0;
  bool check = false;
};

// Fills a menu from its table in order. A submenu named by a row must already be in subs, because
// operator[] would otherwise insert and pass a null menu; BuildMenus therefore makes the submenus
// first.
void AddItems(wxMenu* menu, int id, std::initializer_list<Item> items, std::map<int, wxMenu*>& subs) {
  for (const Item& item : items) {
    if (!item.text) {
      menu->AppendSeparator();
    } else if (item.submenu != 0) {
      // The row that opens a submenu has an id in the parent menu, while the submenu's own rows
      // have ids under the submenu's number.
      menu->Append(MenuId(id, item.number), item.text, subs[item.submenu]);
    } else if (item.check) {
      menu->AppendCheckItem(MenuId(id, item.number), item.text);
    } else {
      menu->Append(MenuId(id, item.number), item.text);
    }
  }
}

// The dialogs built in this window, by number.
constexpr int kDialogs[] = {400, 407, 408, 409, 412, 414, 415, 416, 417, 420, 425};
}  // namespace

// Creates only the frame. session_, canvas_ and the helpers stay null until Attach, which is why
// many handlers begin with a null test.
TermWindow::TermWindow()
    : wxFrame(nullptr, wxID_ANY, "Serivue", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE) {
  SetName("terminal");
}

// Takes the helpers apart in dependency order. Session and dialer first drop their pointers to the
// scripts; the scripts go before the dialer windows, whose capture they were built with. The
// transfer commands are only detached here and die with the members, before their host, since
// members are destroyed in reverse order of declaration.
TermWindow::~TermWindow() {
  if (session_) session_->setScripts(nullptr);
  if (dialerWindows_) dialerWindows_->dialer().setLoginScript(nullptr);
  scripts_.reset();
  dialerWindows_.reset();
  if (session_) session_->setTransfers(nullptr);
}

// Second half of construction, to be run once. The order matters: the host exists before the
// transfer commands that refer to it, the canvas before the printing that takes its font, and the
// dialer windows before the scripts that take their capture. The session must outlive its use
// here, as only its address is kept.
void TermWindow::Attach(TermSession& session, bool monochrome) {
  session_ = &session;
  transferHost_ = std::make_unique<TermTransferHost>(*this, session);
  transfers_ = std::make_unique<TransferCommands>(session, *transferHost_);
  session.setTransfers(transfers_.get());
  canvas_ = new TermCanvas(this, session);
  canvas_->setMonochrome(monochrome);
  canvas_->SetName("text");
  canvas_->SetDropTarget(new TermDropTarget(*canvas_, session));
  printing_ = std::make_unique<TermPrinting>(this, session, canvas_->termFont());
  scrollBar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  scrollBar_->SetName("scrollback");
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(canvas_, 1, wxEXPAND);
  auto* side = new wxBoxSizer(wxVERTICAL);
  side->Add(scrollBar_, 1, wxEXPAND);
  // Ends the scroll bar above the status bar, which the canvas draws along its own bottom edge.
  side->AddSpacer(TermCanvas::kStatusHeight - 1);
  row->Add(side, 0, wxEXPAND);
  SetSizer(row);
  BuildMenus();
  dialerWindows_ = std::make_unique<DialerWindows>(*this, session);
  scripts_ = std::make_unique<SessionScripts>(session, &dialerWindows_->capture());
  session.setScripts(scripts_.get());
  dialerWindows_->dialer().setLoginScript(scripts_.get());
  Bind(wxEVT_MENU, &TermWindow::OnMenu, this);
  Bind(wxEVT_MENU_OPEN, &TermWindow::OnMenuOpen, this);
  Bind(wxEVT_CLOSE_WINDOW, &TermWindow::OnClose, this);
  Bind(wxEVT_SIZE, &TermWindow::OnSize, this);
  Bind(wxEVT_MOVE, &TermWindow::OnMove, this);
  Bind(wxEVT_MAXIMIZE, &TermWindow::OnMaximize, this);
  scrollBar_->Bind(wxEVT_SCROLL_THUMBTRACK, &TermWindow::OnScroll, this);
  scrollBar_->Bind(wxEVT_SCROLL_CHANGED, &TermWindow::OnScroll, this);
  scrollBar_->Bind(wxEVT_SCROLL_LINEUP, &TermWindow::OnScroll, this);
  scrollBar_->Bind(wxEVT_SCROLL_LINEDOWN, &TermWindow::OnScroll, this);
  scrollBar_->Bind(wxEVT_SCROLL_PAGEUP, &TermWindow::OnScroll, this);
  scrollBar_->Bind(wxEVT_SCROLL_PAGEDOWN, &TermWindow::OnScroll, this);
  // 80 columns by 24 rows in the terminal's font.
  const wxSize cell(canvas_->charWidth(), canvas_->lineHeight());
  const int scrollWidth = scrollBar_->GetBestSize().x;
  // The smallest terminal: 120 pixels high, 80 wide.
  SetMinClientSize(wxSize(80, 120));
  // Without this flag the size event from the next call would store the default size over the
  // user's saved rectangle.
  placing_ = true;
  // Text area plus a margin on both sides, then the scroll bar's width and the status bar's
  // height. With a cell of 8 by 16 pixels the text itself takes 640 by 384.
  SetClientSize(80 * cell.x + 2 * TermCanvas::kMargin + scrollWidth,
                24 * cell.y + 2 * TermCanvas::kMargin + TermCanvas::kStatusHeight);
  placing_ = false;
  canvas_->SetFocus();
}

// The list must match the cases in OpenDialog: adjustMenus greys a settings item whose dialog is
// missing from it, and OpenDialog ignores a number it has no case for.
bool TermWindow::hasDialog(int id) const { return std::find(std::begin(kDialogs), std::end(kDialogs), id) != std::end(kDialogs); }

// Appends the key as plain text, so 'k' adds "  (Alt+K)". There is no tab in it, since wx would
// read text after a tab as an accelerator and take the key itself. The cast keeps toupper defined
// for negative char values.
wxString WithCommandKey(const wxString& text, char key) {
  return text + wxString::Format("  (Alt+%c)", std::toupper(static_cast<unsigned char>(key)));
}

// Builds the submenus first, then the menus that hang them in, then the bar, and adds key texts
// last because they are looked up by id through the bar. The bar owns the menus once it is set.
void TermWindow::BuildMenus() {
  std::map<int, wxMenu*> subs;
  subs[menu::kReceive] = new wxMenu;
  AddItems(subs[menu::kReceive], menu::kReceive,
           {{1, "Text"}, {2, "Kermit"}, {3, "XModem"}, {4, "YModem"}, {5, "YModem-G"}, {6, "ZModem"}}, subs);
  subs[menu::kSend] = new wxMenu;
  AddItems(subs[menu::kSend], menu::kSend,
           {{1, "Text"}, {2, "Kermit"}, {3, "XModem"}, {4, "XModem-1K"}, {5, "YModem"}, {6, "YModem-1K"}, {7, "ZModem"}},
           subs);
  subs[menu::kSendFormat] = new wxMenu;
  AddItems(subs[menu::kSendFormat], menu::kSendFormat,
           {{1, "Straight", 0, true}, {2, "MacBinary", 0, true}, {3, "Binary", 0, true}, {4, "Text", 0, true}}, subs);
  subs[menu::kSpeed] = new wxMenu;
  // The item number is the index in kSpeedTable, which adjustMenus compares with the line's speed
  // index. Index 0 gets no item.
  for (size_t i = 1; i < kSpeedTable.size(); ++i)
    subs[menu::kSpeed]->AppendCheckItem(MenuId(menu::kSpeed, static_cast<int>(i)), std::to_string(kSpeedTable[i]));
  // The font menu: the desktop's fixed-width fonts after its first item.
  fonts_ = new wxMenu;
  const std::vector<std::string> faces = FontMenuNames();
  for (size_t i = 0; i < faces.size(); ++i) {
    const int id = MenuId(menu::kFont, static_cast<int>(i) + 1);
    fonts_->AppendCheckItem(id, wxString::FromUTF8(faces[i]));
    // Item 1 stands for no chosen font and maps to an empty name, which RedrawAll takes as the
    // default monospace. Other items map to the face name that is stored in the entry.
    fontNames_[id] = i == 0 ? wxString() : wxString::FromUTF8(faces[i]);
  }
  subs[menu::kFont] = fonts_;

  auto* apple = new wxMenu;
  apple->Append(MenuId(menu::kApple, appleitem::kAbout), "About Serivue");
  auto* file = new wxMenu;
  {
    using namespace fileitem;
    AddItems(file, menu::kFile,
             {{kCapture, "Capture to File"}, {kSendText, "Send Text File..."}, {kClose, "Close Window"},
              {0, nullptr}, {kReceive, "Receive File"}, {kReceiveProtocol, "Receive Protocol", menu::kReceive},
              {kSend, "Send File..."}, {kSendProtocol, "Send Protocol", menu::kSend},
              {kSendFormat, "Send Format", menu::kSendFormat}, {0, nullptr}, {kAppendTo, "Append Selection To..."},
              {kAppend, "Append Selection"}, {kSaveAs, "Save Selection As..."}, {0, nullptr},
              {kPageSetup, "Page Setup..."}, {kPrint, "Print Selection..."}, {0, nullptr}, {kQuit, "Quit"}},
             subs);
  }
  auto* edit = new wxMenu;
  {
    using namespace edititem;
    AddItems(edit, menu::kEdit,
             {{kUndo, "Undo"}, {0, nullptr}, {kCut, "Cut"}, {kCopy, "Copy"}, {kPaste, "Paste"}, {kClear, "Clear"},
              {kCopyAndSend, "Copy and Send"}, {0, nullptr}, {kSelectAll, "Select All"},
              {kSendLine, "Send Line Window"}, {0, nullptr}, {kFind, "Find..."}, {kFindAgain, "Find Again"},
              {kClearScrollback, "Clear Scroll-back"}, {kKeepNoLines, "Keep No Lines", 0, true}},
             subs);
  }
  auto* dial = new wxMenu;
  {
    using namespace dialitem;
    AddItems(dial, menu::kDial,
             {{kDirectory, "Directory..."}, {kSaveEntry, "Save Entry"}, {kDialMarked, "Dial Marked Entries"},
              {kHangUp, "Hang Up"}},
             subs);
  }
  auto* settings = new wxMenu;
  {
    using namespace settingsitem;
    AddItems(settings, menu::kSettings,
             {{kEntry, "Entry..."}, {kTerminalOptions, "Terminal Options..."}, {kPacing, "Pacing..."},
              {kProtocols, "Protocols..."}, {kZmodemOptions, "ZModem Options..."}, {0, nullptr},
              {kFileTypes, "File Types..."}, {kDisplay, "Display..."}, {kPrintOptions, "Print Options..."},
              {kModem, "Modem..."}, {kColours, "Colours..."}, {kDownloadFolder, "Download Folder..."},
              {settingsitem::kFont, "Font", menu::kFont}},
             subs);
  }
  // These four rows, three commands and a separator, are the fixed head of the menu. MacrosChanged
  // counts on exactly four, so a row added here needs its number changed too.
  macros_ = new wxMenu;
  AddItems(macros_, menu::kMacros,
           {{macrositem::kEditMacros, "Edit Macros..."}, {macrositem::kMacroSets, "Macro Sets..."},
            {macrositem::kRunScript, "Run Script..."}, {0, nullptr}},
           subs);
  auto* line = new wxMenu;
  {
    using namespace lineitem;
    AddItems(line, menu::kLine,
             {{kClearScreen, "Clear Screen"}, {kSendBreak, "Send Break"}, {kLineStatus, "Line Status"},
              {kPortStatus, "Port Status"}, {0, nullptr}, {kResetTerminal, "Reset Terminal"},
              {kSendModemInit, "Send Modem Initialisation"},
              {kInterpretControls, "Interpret Control Characters", 0, true}, {kDrainInput, "Drain Input"},
              {lineitem::kSpeed, "Speed", menu::kSpeed}},
             subs);
  }
  auto* bar = new wxMenuBar;
  bar->Append(apple, "Serivue");
  bar->Append(file, "File");
  bar->Append(edit, "Edit");
  bar->Append(dial, "Dial");
  bar->Append(settings, "Settings");
  bar->Append(macros_, "Macros");
  bar->Append(line, "Line");
  SetMenuBar(bar);
  for (const CommandKeyItem& k : kCommandKeys) {
    // A key may belong to a command with no item in the bar; such a key is passed over.
    if (wxMenuItem* item = bar->FindItem(MenuId(k.menu, k.item)))
      item->SetItemLabel(WithCommandKey(item->GetItemLabel(), k.key));
  }
}

// Rebuilds the part of the Macros menu that depends on the current entry. It can be called before
// Attach and then does nothing.
void TermWindow::MacrosChanged() {
  if (!session_) return;
  // The entry's menus: the File menu's protocol texts and the macros.
  transfers_->RefreshMenuTexts();
  while (macros_->GetMenuItemCount() > 4) macros_->Destroy(macros_->FindItemByPosition(4));
  const StringList titles = session_->MacroTitles();
  // At most ten macros are listed, as there are ten digit keys. The first gets 1, the ninth 9 and
  // the tenth 0, while their item numbers run on from kFirstMacro.
  for (size_t i = 0; i < titles.size() && i < 10; ++i) {
    macros_->Append(MenuId(menu::kMacros, macrositem::kFirstMacro + static_cast<int>(i)),
                    WithCommandKey(wxString::FromUTF8(MacRomanToUtf8(titles[i])), i == 9 ? '0' : static_cast<char>('1' + i)));
  }
}

// Recomputes enabling, check marks and changing texts from the session's state. It runs when a
// menu opens, after most commands and when the session reports a menu change, so no other method
// needs to keep single items in step.
void TermWindow::adjustMenus() {
  if (!session_) return;
  wxMenuBar* bar = GetMenuBar();
  const bool busy = transfers_ && transfers_->Running();
  for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
    // Held in a std::function so that the lambda can call itself for submenus, which it captures
    // by reference.
    std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
      for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        if (item->IsSubMenu()) walk(item->GetSubMenu());
        const int id = item->GetId();
        const int menuId = MenuOf(id), number = ItemOf(id);
        // The session's answer is the starting point. The tests below may replace it, and the last
        // one, for a running transfer, overrides them all.
        bool enabled = session_->MenuItemEnabled(menuId, number);
        // Relies on the settings item numbers from pacing to download folder being one unbroken
        // range. The folder item is always on; the others depend on whether their dialog is built.
        if (menuId == menu::kSettings && number >= settingsitem::kPacing && number <= settingsitem::kDownloadFolder)
          enabled = number == settingsitem::kDownloadFolder || hasDialog(SettingsDialog(number, false));
        if (menuId == menu::kSettings && (number == settingsitem::kEntry || number == settingsitem::kTerminalOptions))
          enabled = session_->dialer().Available();
        // Close Window and, on the next line, Undo stay grey whatever the session answers.
        if (menuId == menu::kFile && number == fileitem::kClose) enabled = false;
        if (menuId == menu::kEdit && number == edititem::kUndo) enabled = false;
        if (menuId == menu::kEdit && number == edititem::kFindAgain) enabled = !find_.text().empty();
        // A transfer's pump takes only the application menu.
        if (busy && menuId != menu::kApple) enabled = false;
        // Rows that open a submenu are left as they are, so the submenu can still be opened and
        // its greyed items seen during a transfer.
        if (!item->IsSubMenu()) item->Enable(enabled);
      }
    };
    walk(bar->GetMenu(m));
  }
  const DialRec& e = session_->settings().entry;
  // The stored format is a letter, and the string gives the letters in menu order: item 3, Binary,
  // is checked when the entry holds 'B'.
  for (int i = 1; i <= 4; ++i) bar->Check(MenuId(menu::kSendFormat, i), "SMBT"[i - 1] == e.sendFormat());
  bar->Check(MenuId(menu::kEdit, edititem::kKeepNoLines), e.lineOptions() & 1);
  bar->Check(MenuId(menu::kLine, lineitem::kInterpretControls), session_->terminal().interpretControls());
  for (size_t i = 1; i < kSpeedTable.size(); ++i)
    bar->Check(MenuId(menu::kSpeed, static_cast<int>(i)), static_cast<int>(i) == session_->line().speedIndex());
  const std::string font = GetItem(session_->settings().entryList, kFontNameItem);
  // An entry without a font name has an empty string here, which equals the name kept for item 1,
  // so that item gets the mark.
  for (const auto& [id, name] : fontNames_) bar->Check(id, name.utf8_string() == font);
  SendItemChanged(session_->sender().uploadRunning());
  // The capture item: string list 320 item 9 while capture is off, 10 while on.
  const std::string capture = GetItem(session_->settings().ReadList(320), session_->capturing() ? 10 : 9);
  // With no text in the string list the item keeps its present label instead of going blank.
  if (!capture.empty())
    bar->SetLabel(MenuId(menu::kFile, fileitem::kCapture), wxString::FromUTF8(MacRomanToUtf8(capture)));
}

void TermWindow::OnMenuOpen(wxMenuEvent&) { adjustMenus(); }

// Changes only the Receive and Send items; another item number or an empty text leaves the menu
// untouched. The text is taken as UTF-8, with no conversion from Mac Roman.
void TermWindow::setFileMenuText(int item, const std::string& text) {
  if (text.empty() || (item != fileitem::kReceive && item != fileitem::kSend)) return;
  GetMenuBar()->SetLabel(MenuId(menu::kFile, item), wxString::FromUTF8(text));
}

bool TermWindow::playSound(int n) {
  // Named sound n: a WAV file; silence where no sound device plays it.
  if (!session_) return false;
  SettingsFile& s = session_->settings();
  const std::string path = SoundFilePath(session_->prefsFolder(), GetItem(s.ReadList(kSoundsListId), n),
                                         GetItem(s.ReadList(kFileNamesListId), 7));
  // An empty path is the one case, besides a missing session, that reports false to the caller.
  if (path.empty()) return false;
  wxSound sound(wxString::FromUTF8(path));
  // Synchronous play holds the call until the sound ends, so the local wxSound outlives its
  // playback. A file that fails to load is skipped and the result is still true.
  if (sound.IsOk()) sound.Play(wxSOUND_SYNC);
  return true;
}

// Keeps at most one find window: a second call raises the first. The search state lives in find_,
// outside that window, so Find Again works after it is closed.
void TermWindow::OpenFind() {
  if (findWindow_) {
    findWindow_->Raise();
    findWindow_->text().SetFocus();
    return;
  }
  findWindow_ = new TermFindWindow(this, *session_, find_);
  findWindow_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    // Clears the pointer before the default close handling goes on, or the next Find would raise a
    // window that is gone.
    findWindow_ = nullptr;
    e.Skip();
  });
  findWindow_->Show();
  findWindow_->text().SetFocus();
}

void TermWindow::FindAgain() {
  if (!find_.findNext(*session_)) Beep(6);
}

// Common entry for menu commands, taking the packed id apart again. File is the fifth place in the
// id list, so its item 2 arrives as 15002 and becomes menu File, item 2.
void TermWindow::RunMenuId(int id) {
  if (!session_) return;
  const int menu = MenuOf(id), item = ItemOf(id);
  // Find and Find Again end here because the find window and its text belong to this class, not to
  // the session.
  if (menu == menu::kEdit && (item == edititem::kFind || item == edititem::kFindAgain)) {
    if (item == edititem::kFind) OpenFind();
    else FindAgain();
    adjustMenus();
    return;
  }
  if (menu == menu::kFont) {
    SetItem(session_->settings().entryList, kFontNameItem, fontNames_[id].utf8_string());
    // Marks the entry as changed along with the new name. RedrawAll then reads that name back,
    // sets the font and refits rows and columns.
    session_->settings().entryChanged = true;
    RedrawAll();
    return;
  }
  // The Dial menu's entries take Shift (mark), Alt (Command: default) and
  // the Super key (Option: select without dialing).
  const int modifiers = menu != menu::kDial ? 0
                                    : (wxGetKeyState(WXK_SHIFT) ? kShiftKey : 0) | (wxGetKeyState(WXK_ALT) ? kCmdKey : 0) |
                                          (wxGetKeyState(WXK_WINDOWS_LEFT) ? kOptionKey : 0);
  session_->doMenuCommand(menu, item, modifiers, false);
  adjustMenus();
}

void TermWindow::OnMenu(wxCommandEvent& event) { RunMenuId(event.GetId()); }

// Quitting goes through the session, which may still be running afterwards, for instance when the
// user cancels; the close is then vetoed. When wx does not allow a veto the window goes away
// regardless.
void TermWindow::OnClose(wxCloseEvent& event) {
  // The close box is File > Quit, refused while a nested loop runs.
  if (session_ && event.CanVeto() && session_->nestedLoop()) {
    event.Veto();
    return;
  }
  if (session_ && session_->running()) {
    session_->doMenuCommand(menu::kFile, fileitem::kQuit, 0, false);
    if (session_->running() && event.CanVeto()) {
      event.Veto();
      return;
    }
  }
  // The event is not skipped, so wx does not destroy the frame; it is only hidden.
  Hide();
}

void TermWindow::OnScroll(wxScrollEvent& event) {
  if (!session_) return;
  session_->ScrollViewTo(event.GetPosition());
  canvas_->setCursorShown(true);
}

// Copies the scrollback position to the bar and clears the pending mark.
void TermWindow::ApplyScrollBar() {
  const Scrollback& back = session_->scrollback();
  const int rows = session_->terminal().screen().rows();
  // wx lets the thumb go no further than range less thumb size, so the rows are added to the
  // range. With 24 rows and viewMax 100 the range is 124, the last position 100 and a page 22
  // lines. The lower limit of 1 covers screens of one or two rows.
  scrollBar_->SetScrollbar(back.viewValue(), rows, back.viewMax() + rows, std::max(1, rows - 2));
  scrollPending_ = false;
}

// ---- ITermUi ------------------------------------------------------------------

void TermWindow::PlaceWindow() {
  // The rectangle is the window's content in screen coordinates; an empty
  // one gives 80 x 24.
  RedrawAll();
  // Set after RedrawAll and kept until KeepOnScreen is done, so neither the sizing nor a rescue
  // move is stored as the user's choice.
  placing_ = true;
  const auto r = TermRect(session_->settings().prefs);
  // The rectangle is ordered top, left, bottom, right. For 50, 10, 450, 650 this gives height 400
  // and width 640.
  const int height = r[2] - r[0], width = r[3] - r[1];
  if (session_->settings().prefs.termZoomed() && !IsMaximized()) {
    Maximize(true);
  } else if (height >= 120 && width >= 80) {
    SetClientSize(width, height);
    // The stored corner is that of the content, but Move places the whole frame, so the frame's
    // border and title are subtracted. With a border of 4 and a title of 30, content at left 100,
    // top 80 needs the frame at 96, 50.
    const wxPoint offset = ClientToScreen(wxPoint(0, 0)) - GetPosition();
    Move(wxPoint(r[1], r[0]) - offset);
  } else {
    SetClientSize(80 * canvas_->charWidth() + 2 * TermCanvas::kMargin + scrollBar_->GetBestSize().x,
                  24 * canvas_->lineHeight() + 2 * TermCanvas::kMargin + TermCanvas::kStatusHeight);
  }
  KeepOnScreen();
  placing_ = false;
}

void TermWindow::KeepOnScreen() {
  // A window with less than 20 pixels on a screen moves to (4, 40).
  const wxRect frame = GetScreenRect();
  bool visible = false;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxRect part = frame.Intersect(wxDisplay(i).GetGeometry());
    // Both measures must reach 20 on the same display, so a strip 19 pixels wide does not count,
    // however tall it is.
    if (part.width >= 20 && part.height >= 20) visible = true;
  }
  if (!visible) Move(4, 40);
}

// Saves the content rectangle after a move or resize by the user. Nothing is saved while the
// program places the window or while it is hidden.
void TermWindow::StoreRect() {
  if (!session_ || placing_ || !IsShown()) return;
  const wxPoint p = ClientToScreen(wxPoint(0, 0));
  const wxSize size = GetClientSize();
  // The same limits as in PlaceWindow, which would treat a smaller rectangle as absent and use the
  // default size.
  if (size.x < 80 || size.y < 120) return;
  const std::array<int16_t, 4> rect = {static_cast<int16_t>(p.y), static_cast<int16_t>(p.x),
                                       static_cast<int16_t>(p.y + size.y), static_cast<int16_t>(p.x + size.x)};
  // The settings are marked for saving only when SetTermRect returns true.
  if (SetTermRect(session_->settings().prefs, rect)) session_->settingsChanged = true;
}

// A size event can also mean that the desktop maximised or restored the window. That shows as a
// mismatch with the stored zoom flag and goes to ZoomChanged; otherwise the new rectangle is
// stored. Skipping the event lets wx lay out the sizer.
void TermWindow::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (!session_ || placing_) return;
  const bool zoomed = session_->settings().prefs.termZoomed() != 0;
  // An iconised window is left out, so minimising is not taken for leaving the zoomed state.
  if (IsMaximized() != zoomed && !IsIconized()) {
    ZoomChanged(IsMaximized());
    return;
  }
  StoreRect();
}

void TermWindow::OnMove(wxMoveEvent& event) {
  event.Skip();
  StoreRect();
}

void TermWindow::OnMaximize(wxMaximizeEvent& event) {
  event.Skip();
  // Acts only if the flag is not yet set, so a Maximize call made by ZoomChanged does not start it
  // again.
  if (session_ && !session_->settings().prefs.termZoomed()) ZoomChanged(true);
}

// Brings the stored flag and the real window state together, whichever changed first. The flag is
// set before Maximize is called, so the events this causes find both already equal.
void TermWindow::ZoomChanged(bool zoomed) {
  PrefsRec& prefs = session_->settings().prefs;
  if ((prefs.termZoomed() != 0) != zoomed) {
    prefs.set_termZoomed(zoomed ? 1 : 0);
    session_->settingsChanged = true;
  }
  if (zoomed) {
    if (!IsMaximized()) Maximize(true);
    StoreRect();
  } else {
    if (IsMaximized()) Maximize(false);
    PlaceWindow();
  }
}

// Tells the session about the switch, shows the text cursor only in the foreground and hides the
// window if the option asks for it.
void TermWindow::SuspendResume(bool active) {
  session_->setBackground(!active);
  canvas_->setCursorShown(active);
  const bool hide = session_->settings().prefs.windowOptions() & 1;
  if (!active && hide && !IsIconized()) {
    // Remembers that the program did the iconising. A window the user had iconised does not get
    // this mark and so is not reopened on return.
    hiddenInBackground_ = true;
    Iconize(true);
  } else if (active && hiddenInBackground_) {
    hiddenInBackground_ = false;
    Iconize(false);
    Raise();
  }
}

void TermWindow::ScreenChanged() {
  if (!canvas_) return;
  canvas_->drawChanged();
}

// Chooses the font, refits the screen and updates the scroll bar. It does nothing before Attach,
// when there is no canvas.
void TermWindow::RedrawAll() {
  if (!canvas_) return;
  // The entry's font, else the desktop's monospace, at the settings' size.
  const std::string name = GetItem(session_->settings().entryList, kFontNameItem);
  // Sizes below 5, including 0 from unset settings, are raised to 5.
  const int size = std::max<int>(5, session_->settings().prefs.fontSize());
  wxFontInfo info(size);
  info.Family(wxFONTFAMILY_TELETYPE);
  // A face that is not installed is not requested, which leaves the fixed-width family to pick the
  // font.
  if (!name.empty() && wxFontEnumerator::IsValidFacename(wxString::FromUTF8(name))) info.FaceName(wxString::FromUTF8(name));
  const wxFont font(info);
  if (font != canvas_->termFont()) canvas_->setTermFont(font);
  // Rows and columns follow the font and the two-byte mode; then all is drawn.
  canvas_->fitScreen();
  // Comes after fitScreen because the thumb and range are computed from the row count that it
  // settles.
  ApplyScrollBar();
}

// An unforced call only marks the bar as out of date, so many scrolled lines cost one update. A
// forced call applies the mark, then compares the bar with the scrollback, since position or range
// can differ without a mark.
void TermWindow::ScrollbackChanged(bool force) {
  if (!canvas_) return;
  if (force) {
    if (scrollPending_) ApplyScrollBar();
    if (scrollBar_->GetThumbPosition() != session_->scrollback().viewValue() ||
        scrollBar_->GetRange() != session_->scrollback().viewMax() + session_->terminal().screen().rows())
      ApplyScrollBar();
    canvas_->drawStatus();
    return;
  }
  scrollPending_ = true;
}

void TermWindow::StatusChanged() {
  if (canvas_) canvas_->drawStatus();
}

void TermWindow::Beep(int) {
  // Option bit 0x04 silences the beep. The length given by the caller is not used.
  if (session_ && (session_->settings().prefs.options() & 0x04)) return;
  wxBell();
}

// Shows a message without buttons for a set time. The dialog is a local, not modal, and WaitTicks
// keeps it alive; it closes when the function returns. Without a session there is no wait.
void TermWindow::ShowStatus(const std::string& text, uint32_t ticks, bool brief) {
  if (brief) wxBell();
  wxDialog status(this, wxID_ANY, "Serivue", wxDefaultPosition, wxDefaultSize, wxCAPTION);
  status.SetName(brief ? "dialog305" : "dialog304");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(&status, 2, wxString::FromUTF8(MacRomanToUtf8(text))), 0, wxALL, 16);
  status.SetSizerAndFit(sizer);
  status.CentreOnParent();
  status.Show();
  if (session_) session_->WaitTicks(ticks);
}

// An empty text shows no alert. The text arrives in Mac Roman and is converted for wx.
void TermWindow::StopAlert(const std::string& text) {
  if (text.empty()) return;
  wxMessageDialog alert(this, wxString::FromUTF8(MacRomanToUtf8(text)), "Serivue", wxOK | wxICON_ERROR);
  alert.ShowModal();
}

void TermWindow::NoteAlert(const std::string& text) {
  wxMessageDialog alert(this, wxString::FromUTF8(MacRomanToUtf8(text)), "Serivue", wxOK | wxICON_INFORMATION);
  alert.ShowModal();
}

std::optional<std::string> TermWindow::ChoosePort(const std::string& prompt) {
  return PortDialog(this, *session_, prompt);
}

bool TermWindow::Confirm(const std::string& text) {
  wxMessageDialog ask(this, wxString::FromUTF8(MacRomanToUtf8(text)), "Serivue", wxOK | wxCANCEL | wxICON_QUESTION);
  return ask.ShowModal() == wxID_OK;
}

int TermWindow::AskSaveEntry(const std::string& name) {
  wxMessageDialog ask(this, "Save the changes to \"" + wxString::FromUTF8(MacRomanToUtf8(name)) + "\"?", "Serivue",
                      wxYES_NO | wxCANCEL | wxICON_QUESTION);
  ask.SetYesNoCancelLabels("Save", "Don't Save", "Cancel");
  const int answer = ask.ShowModal();
  // Returns 1 for save, 2 for don't save, and 0 for cancel or a dismissed dialog, so a caller can
  // tell discarding from backing out.
  return answer == wxID_YES ? 1 : answer == wxID_NO ? 2 : 0;
}

void TermWindow::SendItemChanged(bool uploading) {
  // The menu's own text, kept when the menus were built, or string list 320
  // item 11 while a text file is being uploaded.
  if (sendItemText_.empty()) sendItemText_ = GetMenuBar()->GetLabel(MenuId(menu::kFile, fileitem::kSendText));
  // The normal label was kept before the first replacement, otherwise the stop text could be saved
  // as the normal one. An empty list item leaves the normal label in place during an upload.
  const std::string stop = GetItem(session_->settings().ReadList(320), 11);
  GetMenuBar()->SetLabel(MenuId(menu::kFile, fileitem::kSendText), uploading && !stop.empty() ? wxString::FromUTF8(MacRomanToUtf8(stop))
                                                                       : sendItemText_);
}

void TermWindow::AboutBox() {
  AboutDialog about(this, session_ ? GetItem(session_->settings().ReadList(300), 18) : std::string());
  about.RunUntilClick();
}

bool TermWindow::PutOnClipboard(const std::string& text) {
  wxClipboardLocker lock;
  if (!lock) return false;
  // The clipboard takes ownership of the new data object, so it is not deleted here. The locker
  // closes the clipboard on return.
  return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

// Gives UTF-8 text, or no value when the clipboard cannot be opened, holds no text or fails to
// deliver it. An empty string is thus a real, empty text.
std::optional<std::string> TermWindow::ClipboardText() {
  wxClipboardLocker lock;
  if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return std::nullopt;
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return std::nullopt;
  return data.GetText().utf8_string();
}

// Prompt and suggested name come in as Mac Roman, but the chosen path goes back as UTF-8. Saving
// asks before overwriting, opening accepts only an existing file, and cancelling gives no value.
std::optional<std::string> TermWindow::ChooseFile(bool save, const std::string& prompt, const std::string& name) {
  wxFileDialog dialog(this, wxString::FromUTF8(MacRomanToUtf8(prompt)), wxEmptyString,
                      wxString::FromUTF8(MacRomanToUtf8(name)), wxFileSelectorDefaultWildcardStr,
                      save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST));
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.GetPath().utf8_string();
}

// Runs the dialog and applies its changes. Each dialog returns true when something changed; only
// then is the entry applied to the session. Focus goes back to the canvas so that typing reaches
// the terminal.
void TermWindow::OpenDialog(int id) {
  if (!session_) return;
  bool changed = false;
  switch (id) {
    case 400: changed = ZmodemOptionsDialog(this, *session_); break;
    case 407: changed = ColoursDialog(this, *session_); break;
    case 408: changed = FileTypesDialog(this, *session_); break;
    case 409: changed = ColourOptionsDialog(this, *session_); break;
    case 412: changed = ProtocolDialog(this, *session_); break;
    case 416: changed = ModemDialog(this, *session_); break;
    case 417: changed = PacingDialog(this, *session_); break;
    case 420: changed = PrintOptionsDialog(this, *session_); break;
    case 425: changed = DisplayDialog(this, *session_); break;
    case 414:
    case 415:
      // The macro dialogs leave early: they affect only the menu, so they rebuild it and skip
      // ApplyEntry.
      if (id == 414 ? MacroSetsDialog(this, *session_) : MacroEditorDialog(this, *session_, false)) MacrosChanged();
      canvas_->SetFocus();
      return;
    default: return;
  }
  if (changed) {
    session_->ApplyEntry();
    // These three dialogs change how text looks, so the selection is dropped, with -1 as its rows,
    // and the font and screen are set up afresh.
    if (id == 407 || id == 409 || id == 425) {
      session_->scrollback().setSelection(-1, 0, -1, 0);
      RedrawAll();
    }
  }
  canvas_->SetFocus();
}

// Three outcomes: without a window it opens one, with an inactive one it raises it, and with an
// active one it closes it. Two calls may therefore be needed to close a window that lies behind.
void TermWindow::ToggleSendLine() {
  if (sendLine_) {
    if (sendLine_->IsActive()) {
      sendLine_->Destroy();
      // Destroy sends no close event, so the handler bound below does not run and the pointer has
      // to be cleared here.
      sendLine_ = nullptr;
    } else {
      sendLine_->Raise();
    }
    return;
  }
  auto* frame = new wxFrame(this, wxID_ANY, "Send Line", wxDefaultPosition, wxSize(420, 60),
                            wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW);
  frame->SetName("dialog360");
  auto* text = new wxTextCtrl(frame, 3, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  text->Bind(wxEVT_TEXT_ENTER, [this, text](wxCommandEvent&) {
    // Return queues the line with a CR and empties the field.
    if (!wxGetKeyState(WXK_SHIFT)) {
      session_->SendLine(text->GetValue().utf8_string());
      text->Clear();
    }
  });
  frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    // Covers closing by the window's own close box, so that the next toggle opens a new window.
    sendLine_ = nullptr;
    e.Skip();
  });
  sendLine_ = frame;
  frame->Show();
}

void TermWindow::PageSetup() {
  printing_->pageSetup();
  canvas_->SetFocus();
}

void TermWindow::PrintSelection() {
  // The text cursor is off while printing runs and comes back afterwards, before the canvas
  // regains the focus a print dialog may have taken.
  canvas_->setCursorShown(false);
  printing_->printSelection();
  canvas_->setCursorShown(true);
  canvas_->SetFocus();
}

}  // namespace terminal

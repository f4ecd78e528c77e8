/*
 * Gives the dialer its windows: the directory with its list, the dialing window, the Dial menu,
 * the entry dialogs and the capture command. Keys, clicks and buttons in the directory end in
 * PressButton, which passes a button number to the dialer; DirectoryChanged brings menu and list
 * up to date. The pointers directory_, list_ and dialing_ are null while their window is closed,
 * and methods test them before use. Window positions are stored in the preferences, with
 * settingsChanged set when they differ.
 */
#include "terminal/windows/DialerWindows.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/vlbox.h>

#include <array>
#include <ctime>

#include "terminal/keyboard/KeyMap.h"
#include "terminal/mac/PString.h"
#include "terminal/windows/ItemDialog.h"
#include "terminal/windows/SettingsDialogs.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/TransferCommands.h"

namespace terminal {

namespace {
// The dialer's texts are Mac Roman and the toolkit's Unicode; both directions pass through UTF-8.
wxString Wx(const std::string& mac) { return wxString::FromUTF8(MacRomanToUtf8(mac)); }
std::string Mac(const wxString& text) { return Utf8ToMacRoman(text.utf8_string()); }

// Builds the Mac modifier bits the dialer expects, with Alt in the place of Command.
int Modifiers(bool alt, bool shift, bool option) {
  return (alt ? kCmdKey : 0) | (shift ? kShiftKey : 0) | (option ? kOptionKey : 0);
}
// Asks the keyboard itself, because a button's command event carries no modifiers. Here a Windows
// key acts as Option.
int KeyStateModifiers() {
  return Modifiers(wxGetKeyState(WXK_ALT), wxGetKeyState(WXK_SHIFT),
                   wxGetKeyState(WXK_WINDOWS_LEFT) || wxGetKeyState(WXK_WINDOWS_RIGHT));
}

// The list's column positions ('cPos' 128): mark, name, number, speed, data
// format, last call.
constexpr std::array<int, 6> kColumns = {4, 20, 170, 300, 370, 430};
// The directory's buttons have the numbers 1 to 10, and PressButton finds them by number, so the
// list needs another.
constexpr int kListItem = 11;
}  // namespace

// The directory's list: rows drawn in columns; keys and clicks go to the
// dialer.
class DirectoryList : public wxVListBox {
 public:
  DirectoryList(wxWindow* parent, DialerWindows& owner, Dialer& dialer)
      : wxVListBox(parent, kListItem, wxDefaultPosition, wxSize(520, 240)), owner_(owner), dialer_(dialer) {
    SetName("list");
    SetFont(wxFont(wxFontInfo(12)));
    Bind(wxEVT_KEY_DOWN, &DirectoryList::OnKeyDown, this);
    Bind(wxEVT_CHAR, &DirectoryList::OnChar, this);
    Bind(wxEVT_LEFT_DOWN, &DirectoryList::OnClick, this);
    Bind(wxEVT_LEFT_DCLICK, &DirectoryList::OnDoubleClick, this);
  }
  void ShowDirectory() {
    Directory& d = dialer_.directory();
    // The count comes before the selection, which must lie within it.
    SetItemCount(static_cast<size_t>(d.size()));
    if (d.highlighted >= 0 && d.highlighted < d.size()) {
      SetSelection(d.highlighted);
    }
    // Marks or names can change while the count stays the same, so the rows are always redrawn.
    Refresh();
  }
  int RowAt(int y) const { return VirtualHitTest(y); }
  // How many rows fit, for paging: a height of 240 with 16-pixel characters gives 240 / 20 = 12.
  // The row height must match OnMeasureItem. A very low window still counts as one row.
  int VisibleRows() const { return std::max(1, GetClientSize().y / std::max(1, GetCharHeight() + 4)); }
  // The row's texts as drawn (tests read them back).
  std::array<wxString, 6> RowTexts(int row) const {
    const Dialer::RowTexts t = dialer_.RowTextsOf(row);
    return {t.marked ? wxString::FromUTF8("\u2713") : wxString(), Wx(t.name) + (t.isDefault ? " *" : ""),
            Wx(t.number), t.speed, t.format, t.lastCall};
  }

 private:
  wxCoord OnMeasureItem(size_t) const override { return GetCharHeight() + 4; }
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    const auto texts = RowTexts(static_cast<int>(n));
    const bool isDefault = static_cast<int>(n) == dialer_.directory().defaultEntry;
    dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
    for (size_t c = 0; c < kColumns.size(); ++c) {
      const int left = rect.x + kColumns[c];
      // A column ends 5 pixels before the next begins, so the name may fill 20 to 165; the last
      // one runs to the row's edge.
      const int right = c + 1 < kColumns.size() ? rect.x + kColumns[c + 1] - 5 : rect.GetRight();
      // The clip lasts for one column: it is lifted at the end of the pass, before the next column
      // sets its own.
      wxDCClipper clip(dc, wxRect(left, rect.y, std::max(0, right - left), rect.height));
      // The default entry stands out (the menu's outline style): bold.
      wxFont font = GetFont();
      // The font is set again for each column, so the bold does not carry over to the number.
      if (c == 1 && isDefault) font.MakeBold();
      dc.SetFont(font);
      dc.DrawText(texts[c], left, rect.y + 2);
    }
  }
  // The dialer handles the key and may name a button to press, as Return might; zero or less means
  // there is none.
  void Key(uint8_t c, int modifiers) {
    const int button = dialer_.DirectoryKey(c, modifiers, VisibleRows());
    if (button > 0) owner_.PressButton(button, modifiers);
  }
  // Turns keys into the character codes of a Mac keyboard, such as 30 and 31 for the up and down
  // arrows. A key handled here is not skipped, so it does not come again through OnChar.
  void OnKeyDown(wxKeyEvent& e) {
    const int mods = Modifiers(e.AltDown(), e.ShiftDown(), false);
    switch (e.GetKeyCode()) {
      case WXK_UP: Key(30, mods); return;
      case WXK_DOWN: Key(31, mods); return;
      case WXK_HOME: Key(1, mods); return;
      case WXK_END: Key(4, mods); return;
      case WXK_PAGEUP: Key(11, mods); return;
      case WXK_PAGEDOWN: Key(12, mods); return;
      case WXK_BACK: Key(8, mods); return;
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER: Key(13, mods); return;
      default: break;
    }
    if (e.AltDown() && e.GetKeyCode() >= 'A' && e.GetKeyCode() <= 'Z') {
      // Letters arrive as capitals; setting 0x20 makes them small, 'A' (65) becoming 'a' (97).
      Key(static_cast<uint8_t>(e.GetKeyCode() | 0x20), mods);
      return;
    }
    // Without this the toolkit would make no character event, and typed letters would not reach
    // OnChar.
    e.Skip();
  }
  void OnChar(wxKeyEvent& e) {
    const int c = e.GetUnicodeKey();
    // Printable ASCII, 32 to 126; other characters are dropped.
    if (c == ' ' || (c > ' ' && c < 127)) Key(static_cast<uint8_t>(c), Modifiers(false, e.ShiftDown(), false));
  }
  void OnClick(wxMouseEvent& e) {
    SetFocus();
    const int row = RowAt(e.GetY());
    // The click was below the last row.
    if (row < 0) return;
    // A second click on the same row within the double-click time is a
    // double click (the toolkit does not always say so).
    const wxLongLong now = wxGetLocalTimeMillis();
    const bool twice = row == lastRow_ && now - lastClick_ <= kDoubleClickMs;
    lastRow_ = row;
    lastClick_ = now;
    // With Shift or Alt, two quick clicks stay two single ones, each with its own effect on the
    // row.
    if (twice && !e.ShiftDown() && !e.AltDown()) {
      OnDoubleClick(e);
      return;
    }
    Directory& d = dialer_.directory();
    d.highlighted = row;
    // A click left of the name column, x below 20, works like Shift and changes the mark.
    if (e.ShiftDown() || e.GetX() < kColumns[1]) dialer_.setMark(row, -1);
    else if (e.AltDown()) dialer_.setDefaultEntry(row);
    ShowDirectory();
  }
  void OnDoubleClick(wxMouseEvent& e) {
    const int row = RowAt(e.GetY());
    // Forget the row, so that a third quick click does not count as another double click.
    lastRow_ = -1;
    if (row < 0) return;
    dialer_.directory().highlighted = row;
    // The dialog opens once the click's events are done (a modal dialog
    // inside the handler would keep the list's pointer grab).
    CallAfter([this] { owner_.PressButton(5, 0); });
  }

  static constexpr int kDoubleClickMs = 500;
  DialerWindows& owner_;
  Dialer& dialer_;
  int lastRow_ = -1;
  wxLongLong lastClick_ = 0;
};

DialerWindows::DialerWindows(TermWindow& window, TermSession& session)
    : window_(window),
      session_(session),
      dialer_(std::make_unique<Dialer>(session, *this)),
      capture_(std::make_unique<CaptureFile>(session.settings().prefs.fileBufferSize())) {
  // The session keeps plain pointers to both objects, which stay owned here.
  session.setDialer(dialer_.get());
  session.setCapture(capture_.get());
  window.transfers().captureCommand = [this] { ToggleCapture(); };
  wxMenuBar& bar = window.menus();
  const int at = bar.FindMenu("Dial");
  // Without a Dial menu the pointer is null, and BuildDialMenu then does nothing.
  dialMenu_ = at == wxNOT_FOUND ? nullptr : bar.GetMenu(static_cast<size_t>(at));
}

DialerWindows::~DialerWindows() {
  // Taken back first: the dialer and the capture file are destroyed with this object, and the
  // session must not reach them afterwards.
  session_.setDialer(nullptr);
  session_.setCapture(nullptr);
  if (directory_) directory_->Destroy();
  if (dialing_) dialing_->Destroy();
}

// ---- capture ---------------------------------------------------------------------

void DialerWindows::ToggleCapture() {
  // One command both starts and stops the capture, going by the session's state.
  if (session_.capturing()) {
    session_.closeCapture();
  } else {
    SettingsFile& s = session_.settings();
    const std::string prompt = GetItem(s.ReadList(kTextsListId), 24);
    wxFileDialog dialog(&window_, Wx(prompt), wxEmptyString, Wx(CaptureFileName(s.currentEntryName, std::time(nullptr))),
                        wxFileSelectorDefaultWildcardStr, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.SetName("capture");
    // Leaving the file dialog starts nothing.
    if (dialog.ShowModal() != wxID_OK) return;
    const char mode = (s.prefs.options() & 1) ? 'L' : 'C';
    // The path goes as UTF-8, unlike the dialer's Mac Roman texts.
    const int err = capture_->Open(dialog.GetPath().utf8_string(), mode, true);
    if (err != 0) session_.reportErrorIndexed(err, 7);
  }
  window_.adjustMenus();
}

// ---- the dialing window ----------------------------------------------------------------

void DialerWindows::OpenDialingWindow(const std::string& title) {
  // One dialing window at a time: an open one gives way to the new.
  if (dialing_) dialing_->Destroy();
  PrefsRec& p = session_.settings().prefs;
  // A vertical position of 0 means that none is stored, and the toolkit places the window.
  const wxPoint pos = p.dialWindowPosV() != 0 ? wxPoint(p.dialWindowPosH(), p.dialWindowPosV()) : wxDefaultPosition;
  auto* d = new wxDialog(&window_, wxID_ANY, Wx(title), pos, wxDefaultSize, wxCAPTION);
  d->SetName("dialog450");
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto row = [&](const wxString& label, wxWindow* control) {
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    r->Add(new wxStaticText(d, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    r->Add(control, 1, wxALIGN_CENTER_VERTICAL);
    column->Add(r, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  };
  // The item numbers are what SetDialingItem and DialingItem search for. A fixed width without
  // autoresize keeps the layout still while the texts change.
  row("Sending:", new wxStaticText(d, kDialCommandItem, "", wxDefaultPosition, wxSize(260, -1), wxST_NO_AUTORESIZE));
  row("Modem:", new wxStaticText(d, kDialResponseItem, "", wxDefaultPosition, wxSize(260, -1), wxST_NO_AUTORESIZE));
  row("Attempts:", new wxStaticText(d, kDialAttemptsItem, "0"));
  row("Redial delay (seconds):", new wxTextCtrl(d, kRedialDelayItem, "", wxDefaultPosition, wxSize(60, -1)));
  column->Add(new wxStaticText(d, kDialStatusItem, "", wxDefaultPosition, wxSize(320, -1), wxST_NO_AUTORESIZE), 0,
              wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* now = new wxButton(d, wxID_ANY, "Dial Now");
  auto* cancel = new wxButton(d, wxID_CANCEL, "Cancel");
  buttons->Add(now, 0, wxRIGHT, 8);
  buttons->Add(cancel);
  column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  d->SetSizerAndFit(column);
  // The buttons just leave a result with the dialer; the window itself stays until
  // CloseDialingWindow.
  now->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { dialer_->setDialResult(kDialNow); });
  cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { dialer_->setDialResult(kDialCancel); });
  // Escape cancels, Return stops redialing, 'D' dials at once.
  d->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
      case WXK_ESCAPE: dialer_->setDialResult(kDialCancel); return;
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER: dialer_->setDialResult(kDialStop); return;
      case 'D': dialer_->setDialResult(kDialNow); return;
      // This hook sees keys before the focused control, so other keys must be passed on, or no
      // digits could be typed into the redial delay.
      default: e.Skip();
    }
  });
  d->Bind(wxEVT_MOVE, [this, d](wxMoveEvent& e) {
    e.Skip();
    PrefsRec& prefs = session_.settings().prefs;
    const wxPoint at = d->GetPosition();
    // An event at the stored position changes nothing, so the settings are not marked for saving.
    if (at.y != prefs.dialWindowPosV() || at.x != prefs.dialWindowPosH()) {
      prefs.set_dialWindowPosV(static_cast<int16_t>(at.y));
      prefs.set_dialWindowPosH(static_cast<int16_t>(at.x));
      session_.settingsChanged = true;
    }
  });
  dialing_ = d;
  d->Show();
  d->Raise();
  d->SetFocus();
}

void DialerWindows::SetDialingItem(int item, const std::string& text) {
  // Texts may come when no window is open; they are dropped.
  if (!dialing_) return;
  wxWindow* w = dialing_->FindWindow(item);
  if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
    // ChangeValue sets the text without sending a change event, as SetValue would.
    t->ChangeValue(Wx(text));
  } else if (auto* s = dynamic_cast<wxStaticText*>(w)) {
    // An unchanged label is left alone, which saves a redraw.
    if (s->GetLabel() != Wx(text)) s->SetLabel(Wx(text));
  }
}

// Reads an item back, such as a redial delay the user has typed. A closed window or another kind
// of control gives an empty text.
std::string DialerWindows::DialingItem(int item) {
  if (!dialing_) return {};
  wxWindow* w = dialing_->FindWindow(item);
  if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return Mac(t->GetValue());
  if (auto* s = dynamic_cast<wxStaticText*>(w)) return Mac(s->GetLabel());
  return {};
}

void DialerWindows::CloseDialingWindow() {
  if (dialing_) dialing_->Destroy();
  // Cleared so that later item calls find no window and do nothing.
  dialing_ = nullptr;
}

// ---- the directory window and the Dial menu --------------------------------------------

void DialerWindows::BuildDialMenu() {
  // The first four items are fixed; what follows is removed and built again from the directory.
  if (!dialMenu_) return;
  while (dialMenu_->GetMenuItemCount() > 4) dialMenu_->Destroy(dialMenu_->FindItemByPosition(4));
  Directory& d = dialer_->directory();
  if (d.size() > 0) dialMenu_->AppendSeparator();
  // Entry 0 becomes item 6, after the four fixed items and the separator; entry 2 is item 8. At
  // most 900 entries are listed.
  for (int i = 0; i < d.size() && i < 900; ++i) {
    // GTK menus have no outline style: the default entry is marked " *".
    wxMenuItem* item = dialMenu_->AppendCheckItem(MenuId(320, 6 + i), Wx(d.at(i).name) + (i == d.defaultEntry ? " *" : ""));
    item->Check(d.marked(i));
  }
}

void DialerWindows::DirectoryChanged() {
  BuildDialMenu();
  // The menu exists without the directory window, the list does not.
  if (list_) list_->ShowDirectory();
}

// Runs a directory button for a click, a key or a double click. The flash needs the window; the
// command reaches the dialer without it as well.
void DialerWindows::PressButton(int button, int modifiers) {
  if (directory_) {
    if (auto* b = dynamic_cast<wxButton*>(directory_->FindWindow(button))) {
      // The chosen button flashes for 8 ticks.
      b->SetFocus();
      // 8 ticks of 1/60 second are about 133 milliseconds.
      wxMilliSleep(130);
    }
  }
  dialer_->DirectoryButton(button, modifiers);
  // Tested after the command, as the directory may have been closed meanwhile. The focus returns
  // to the list so that its keys go on working.
  if (list_) list_->SetFocus();
}

// Keeps the window's place as four big-endian 16-bit numbers: top, left, bottom, right. Bottom and
// right are the last pixels inside, so a window at y 100 with height 300 is stored as 100 and 399.
// The settings are marked as changed only if a number differs.
void DialerWindows::StoreDirectoryRect() {
  if (!directory_) return;
  const wxRect r = directory_->GetScreenRect();
  PrefsRec& p = session_.settings().prefs;
  const int16_t rect[4] = {static_cast<int16_t>(r.y), static_cast<int16_t>(r.x), static_cast<int16_t>(r.GetBottom()),
                           static_cast<int16_t>(r.GetRight())};
  bool changed = false;
  for (size_t i = 0; i < 4; ++i) {
    if (static_cast<int16_t>(GetBe16(p.bytes, PrefsRec::k_directoryWindowRect + 2 * i)) != rect[i]) {
      PutBe16(p.bytes, PrefsRec::k_directoryWindowRect + 2 * i, static_cast<uint16_t>(rect[i]));
      changed = true;
    }
  }
  if (changed) session_.settingsChanged = true;
}

void DialerWindows::OpenDirectory() {
  // An open directory is brought to the front, not built twice.
  if (directory_) {
    directory_->Raise();
    return;
  }
  PrefsRec& p = session_.settings().prefs;
  const auto field = [&](int i) { return static_cast<int16_t>(GetBe16(p.bytes, PrefsRec::k_directoryWindowRect + 2 * i)); };
  auto* frame = new wxFrame(&window_, wxID_ANY, "Directory", wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
  frame->SetName("dialog410");
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  list_ = new DirectoryList(frame, *this, *dialer_);
  row->Add(list_, 1, wxEXPAND | wxALL, 6);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  // The numbers are the dialer's button numbers, also used for keys, so they must stay with their
  // labels; the order here is just the order on screen.
  const std::pair<int, const char*> kButtons[] = {{1, "Dial"},      {7, "Select"}, {2, "Dial Marked"}, {3, "New..."},
                                                   {4, "Remove"},    {5, "Edit..."}, {6, "Options..."},  {8, "Manual..."},
                                                   {9, "Mark"},      {10, "Unmark"}};
  for (const auto& [id, label] : kButtons) {
    auto* b = new wxButton(frame, id, label);
    b->Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent&) { PressButton(id, KeyStateModifiers()); });
    buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 4);
  }
  row->Add(buttons, 0, wxALL, 6);
  frame->SetSizerAndFit(row);
  frame->SetMinSize(wxSize(420, 160));
  // The stored place is used if its top is not 0 and it is large enough; otherwise the fitted size
  // stays. The 1 added makes up for the inclusive edges: 399 - 100 + 1 = 300.
  if (field(0) != 0 && field(2) - field(0) >= 160 && field(3) - field(1) >= 420) {
    frame->SetSize(wxRect(field(1), field(0), field(3) - field(1) + 1, field(2) - field(0) + 1));
  }
  // Bound after the stored place was read: the sizing during construction would otherwise
  // overwrite it first.
  frame->Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
    e.Skip();
    StoreDirectoryRect();
  });
  frame->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    StoreDirectoryRect();
  });
  frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    // The toolkit destroys the frame, and the list with it, once the event is skipped; both
    // pointers must be null by then.
    list_ = nullptr;
    directory_ = nullptr;
    e.Skip();
  });
  directory_ = frame;
  Directory& d = dialer_->directory();
  // Opens at the entry in use, or at the default entry when there is none.
  d.highlighted = d.current >= 0 ? d.current : d.defaultEntry;
  list_->ShowDirectory();
  frame->Show();
  list_->SetFocus();
}

void DialerWindows::CloseDirectory() {
  if (!directory_) return;
  // Stored while the window still exists, since its rectangle is read from it.
  StoreDirectoryRect();
  directory_->Destroy();
  // Destroy sends no close event, so the pointers are cleared here as well.
  directory_ = nullptr;
  list_ = nullptr;
}

// ---- dialogs ----------------------------------------------------------------------------

bool DialerWindows::EditEntry(EntryForm& form, bool isNew, const std::function<bool(EntryForm&)>& accept) {
  // The dialog belongs to the directory when that is open, so that it appears above it.
  wxWindow* parent = directory_ ? static_cast<wxWindow*>(directory_) : &window_;
  ItemDialog d(parent, 440, isNew ? "New Entry" : "Entry");
  d.AddText(3, "Name:", form.name);
  d.AddText(4, "Number:", form.number);
  d.AddText(5, "Modem initialisation:", form.init);
  d.AddText(22, "User name:", form.user);
  {
    // The password: one bullet per stored character, typed text hidden.
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    r->Add(new wxStaticText(&d, wxID_ANY, "Password:"), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    // Made by hand for its password style; its number 23 lets it be read like the other texts.
    r->Add(new wxTextCtrl(&d, 23, Wx(form.password), wxDefaultPosition, wxSize(180, -1), wxTE_PASSWORD), 0);
    d.column()->Add(r, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
  }
  std::vector<wxString> speeds;
  // Stays 0, no choice, for a speed that is not in the table; the form then keeps its speed unless
  // one is chosen.
  int speedChoice = 0;
  // The table's entry 0 is left out, so a choice number, counted from 1, is also the table index.
  for (size_t i = 1; i < kSpeedTable.size(); ++i) {
    speeds.push_back(std::to_string(kSpeedTable[i]));
    if (kSpeedTable[i] == form.speed) speedChoice = static_cast<int>(i);
  }
  d.AddChoice(8, "Speed:", speeds, speedChoice);
  d.AddChoice(10, "Data bits:", {"7", "8"}, form.dataBits == '7' ? 1 : 2);
  d.AddChoice(12, "Parity:", {"None", "Even", "Odd"}, form.parity == 'E' ? 2 : form.parity == 'O' ? 3 : 1);
  // The character '5' stands for 1.5 stop bits.
  d.AddChoice(14, "Stop bits:", {"1", "1.5", "2"}, form.stopBits == '5' ? 2 : form.stopBits == '2' ? 3 : 1);
  d.AddCheck(19, "Local echo", form.echo);
  d.AddCheck(17, "XON/XOFF flow control", form.xonXoff);
  d.AddCheck(18, "Hardware flow control", form.hardwareFlow);
  d.Finish();
  const auto read = [&](ItemDialog& dialog) {
    form.name = dialog.text(3);
    form.number = dialog.text(4);
    form.init = dialog.text(5);
    form.user = dialog.text(22);
    form.password = dialog.text(23);
    const int speed = dialog.choice(8);
    if (speed >= 1 && speed < static_cast<int>(kSpeedTable.size())) form.speed = kSpeedTable[static_cast<size_t>(speed)];
    form.dataBits = dialog.choice(10) == 1 ? '7' : '8';
    // Choice 2 gives index 1, 'E'. The clamp turns a missing choice, 0, into 'N'.
    form.parity = "NEO"[std::clamp(dialog.choice(12), 1, 3) - 1];
    form.stopBits = "152"[std::clamp(dialog.choice(14), 1, 3) - 1];
    form.echo = dialog.check(19);
    form.xonXoff = dialog.check(17);
    form.hardwareFlow = dialog.check(18);
  };
  // The form is filled before accept judges it, so after a refusal and a cancel it holds the typed
  // values; callers must go by the result. A refusal puts the cursor in the name, ready to be
  // typed over.
  d.onOk = [&](ItemDialog& dialog) {
    read(dialog);
    if (accept(form)) return true;
    if (auto* name = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(3))) {
      name->SetFocus();
      name->SelectAll();
    }
    return false;
  };
  return d.Run() == 1;
}

bool DialerWindows::EntryOptions(EntryOptionsForm& form) {
  ItemDialog d(directory_ ? static_cast<wxWindow*>(directory_) : &window_, 402, "Terminal Options",
               "Options of " + Wx(form.entryName));
  d.AddCheck(3, "Strip the eighth bit", form.termFlags & 1);
  // Bits 2 and 4 are stored the other way round: set means the box is off. With termFlags 0 this
  // box and the next are checked.
  d.AddCheck(7, "Return starts a new line", !(form.termFlags & 2));
  d.AddCheck(8, "Keypad sends application sequences", !(form.termFlags & 4));
  d.AddCheck(9, "Option 3", form.termFlags & 8);
  d.AddCheck(10, "Backspace erases", form.termFlags & 16);
  d.AddCheck(4, "Delete key sends DEL", form.deleteSendsDel);
  d.AddRadio(5, "Text", form.textMode == 0, true);
  d.AddRadio(6, "Graphics", form.textMode == 1);
  const std::vector<std::string> fonts = FontMenuNames();
  std::vector<wxString> choices;
  // The first name stands for no font of the entry's own, an empty fontName; a font that is not in
  // the list also shows as this one.
  int current = 1;
  for (size_t i = 0; i < fonts.size(); ++i) {
    choices.push_back(wxString::FromUTF8(fonts[i]));
    if (i > 0 && fonts[i] == form.fontName) current = static_cast<int>(i) + 1;
  }
  d.AddChoice(12, "Font:", choices, current);
  d.Finish();
  // A cancel leaves the form as it was.
  if (d.Run() != 1) return false;
  // The five bits shown here are cleared and set anew, the upper three kept: 0xE3 starts again
  // from 0xE0.
  uint8_t flags = form.termFlags & static_cast<uint8_t>(~0x1F);
  if (d.check(3)) flags |= 1;
  if (!d.check(7)) flags |= 2;
  if (!d.check(8)) flags |= 4;
  if (d.check(9)) flags |= 8;
  if (d.check(10)) flags |= 16;
  form.termFlags = flags;
  form.deleteSendsDel = d.check(4);
  form.textMode = d.check(6) ? 1 : 0;
  const int font = d.choice(12);
  // Choices count from 1, so choice 3 is fonts[2]; the first gives the empty name.
  form.fontName = font <= 1 ? std::string() : fonts[static_cast<size_t>(font - 1)];
  return true;
}

// number fills the field at first and takes the typed text; it is unchanged on a cancel.
bool DialerWindows::ManualDial(std::string& number) {
  ItemDialog d(&window_, 460, "Manual Dial");
  d.AddText(3, "Number:", number);
  d.Finish("Dial");
  if (d.Run() != 1) return false;
  number = d.text(3);
  return true;
}

bool DialerWindows::Confirm(const std::string& text) { return AlertDialog(&window_, 300, Wx(text), true); }

SaveAnswer DialerWindows::AskSaveEntry(const std::string& name) {
  switch (window_.AskSaveEntry(name)) {
    case 1: return SaveAnswer::kSave;
    case 2: return SaveAnswer::kDontSave;
    // Any answer other than the two above counts as a cancel, so nothing is saved or dropped by
    // accident.
    default: return SaveAnswer::kCancel;
  }
}

void DialerWindows::StopAlert(const std::string& text) { AlertDialog(&window_, 302, Wx(text)); }

bool DialerWindows::PlaySound(int n) { return window_.playSound(n); }

// The terminal window keeps the program's name as its title (the desktop's
// window list and the window tests find it by that name).
void DialerWindows::SetTitle(const std::string&) {}

void DialerWindows::EntryApplied() { window_.adjustMenus(); }

}  // namespace terminal

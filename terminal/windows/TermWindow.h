#pragma once
// The terminal window (window 128): the text area with its status bar, the
// scroll bar along the right edge, and menu bar 301 with the menus' own ids
// and item numbers (`MenuId`). It tells the session
// about keys, clicks and commands and draws what the session reports.

#include <wx/defs.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "terminal/session/FindText.h"
#include "terminal/session/MenuItems.h"
#include "terminal/session/TermUi.h"

namespace terminal {

class TermSession;
class TermCanvas;
class TermTransferHost;
class TransferCommands;
class TermPrinting;
class SessionScripts;
class DialerWindows;
class TermFindWindow;

// The window's menu ids are our own range, above wx's stock ids (whose
// items GTK would give its own accelerators): a menu's place in this list
// x 1000 + item, from kFirstMenuId on, below 32767.
constexpr int kMenuIds[] = {0,          menu::kReceive, menu::kSend,   menu::kSendFormat, menu::kApple,
                            menu::kFile, menu::kEdit,    menu::kDial,   menu::kSettings,   menu::kMacros,
                            menu::kLine, menu::kSpeed,   menu::kFormat, menu::kFont};
constexpr int kFirstMenuId = 10000;
constexpr int MenuId(int menu, int item) {
  for (int i = 1; i < static_cast<int>(std::size(kMenuIds)); ++i) {
    if (kMenuIds[i] == menu) return kFirstMenuId + i * 1000 + item;
  }
  return 0;
}
constexpr int MenuOf(int id) {
  const int i = (id - kFirstMenuId) / 1000;
  return id >= kFirstMenuId && i > 0 && i < static_cast<int>(std::size(kMenuIds)) ? kMenuIds[i] : 0;
}
constexpr int ItemOf(int id) { return (id - kFirstMenuId) % 1000; }
static_assert(MenuId(menu::kFile, fileitem::kCapture) > wxID_HIGHEST && MenuId(menu::kFont, 999) < 32767);
static_assert(MenuOf(MenuId(menu::kFile, fileitem::kQuit)) == menu::kFile &&
              ItemOf(MenuId(menu::kFile, fileitem::kQuit)) == fileitem::kQuit);

// A menu item's text with the Command key that runs it. The keys are the
// session's (Alt is Command), not wx accelerators: the session decides
// what a key does while a transfer or dialing runs.
wxString WithCommandKey(const wxString& text, char key);

class TermWindow : public wxFrame, public ITermUi {
 public:
  TermWindow();
  ~TermWindow() override;
  void Attach(TermSession& session, bool monochrome);
  // The transfer commands over the engine, with this window as their host.
  TransferCommands& transfers() { return *transfers_; }
  TermTransferHost& transferHost() { return *transferHost_; }
  // Page setup and printing (the kept page format).
  TermPrinting& printing() { return *printing_; }
  // The script interpreter.
  SessionScripts& scripts() { return *scripts_; }
  // The dialer's and the directory's windows, the dialer and the capture.
  DialerWindows& dialerWindows() { return *dialerWindows_; }
  // The File menu's Receive (6) or Send (8) item text.
  void setFileMenuText(int item, const std::string& text);
  // Named sound n of string list 350; false when it is missing.
  bool playSound(int n);
  // The Edit menu's Find (the find window 350) and Find Again.
  void OpenFind();
  void FindAgain();
  TermFindWindow* findWindow() { return findWindow_; }
  FindText& find() { return find_; }
  // The zoom box (maximise): the zoom state toggles and the window takes
  // the rectangle stored for it.
  void ZoomChanged(bool zoomed);
  // The program went to the background (false) or came back: with
  // `windowOptions` bit 0 the terminal is hidden meanwhile (iconised, so
  // that the desktop can still bring it back).
  void SuspendResume(bool active);
  bool hiddenInBackground() const { return hiddenInBackground_; }
  TermCanvas& canvas() { return *canvas_; }
  wxScrollBar& scrollBar() { return *scrollBar_; }
  wxMenuBar& menus() { return *GetMenuBar(); }
  // Enables and checks the items for the front window and state.
  void adjustMenus();
  // Runs the command of a wx menu id.
  void RunMenuId(int id);
  // Dialogs built here, by number.
  bool hasDialog(int id) const;

  // ITermUi
  void PlaceWindow() override;
  void ScreenChanged() override;
  void RedrawAll() override;
  void ScrollbackChanged(bool force) override;
  void StatusChanged() override;
  void Beep(int length) override;
  void ShowStatus(const std::string& text, uint32_t ticks, bool brief) override;
  void StopAlert(const std::string& text) override;
  void NoteAlert(const std::string& text) override;
  std::optional<std::string> ChoosePort(const std::string& prompt) override;
  bool Confirm(const std::string& text) override;
  int AskSaveEntry(const std::string& name) override;
  void SendItemChanged(bool uploading) override;
  void AboutBox() override;
  bool PutOnClipboard(const std::string& text) override;
  std::optional<std::string> ClipboardText() override;
  std::optional<std::string> ChooseFile(bool save, const std::string& prompt, const std::string& name) override;
  void OpenDialog(int id) override;
  void ToggleSendLine() override;
  void MacrosChanged() override;
  void MenusChanged() override { adjustMenus(); }
  void PageSetup() override;
  void PrintSelection() override;

 private:
  void BuildMenus();
  void OnMenu(wxCommandEvent& event);
  void OnMenuOpen(wxMenuEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnScroll(wxScrollEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMove(wxMoveEvent& event);
  void OnMaximize(wxMaximizeEvent& event);
  void StoreRect();
  void KeepOnScreen();
  void ApplyScrollBar();

  TermSession* session_ = nullptr;
  TermCanvas* canvas_ = nullptr;
  wxScrollBar* scrollBar_ = nullptr;
  wxMenu* macros_ = nullptr;
  wxMenu* fonts_ = nullptr;
  std::map<int, wxString> fontNames_;
  bool scrollPending_ = false;
  wxFrame* sendLine_ = nullptr;
  TermFindWindow* findWindow_ = nullptr;
  FindText find_;
  wxString sendItemText_;  // the send item's normal text
  bool placing_ = false;    // sizes set by the program are not stored
  bool hiddenInBackground_ = false;
  std::unique_ptr<TermTransferHost> transferHost_;
  std::unique_ptr<TransferCommands> transfers_;
  std::unique_ptr<TermPrinting> printing_;
  std::unique_ptr<SessionScripts> scripts_;
  std::unique_ptr<DialerWindows> dialerWindows_;
};

}  // namespace terminal

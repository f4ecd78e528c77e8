#pragma once
// The terminal program's logic without windows: the settings file, the
// serial line, the emulator, the scroll-back, the send queue and paced
// sender, the keyboard mapping, the event loop's pass (`doEvent`) with its
// modes, start-up and quit, the menu commands and the error reports. The
// window forwards to it and is told what to draw through `ITermUi`.
//
// One thread. Long operations reach the loop through `doEvent`, whose wait
// for one event goes through `IEventWait` (the window's event loop in the
// program, a stand-in in tests that step a `ManualTickClock`).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terminal/session/MenuItems.h"
#include "terminal/session/TermUi.h"
#include "terminal/emulator/Terminal.h"
#include "terminal/keyboard/KeyMap.h"
#include "terminal/scrollback/Scrollback.h"
#include "terminal/sending/PacedSender.h"
#include "terminal/sending/SendQueue.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/settings/SettingsFile.h"

namespace terminal {

class IEventWait {
 public:
  virtual ~IEventWait() = default;
  // Waits at most `sleepTicks` for one event and handles it; true when one
  // came.
  virtual bool WaitForEvent(uint32_t sleepTicks) = 0;
};

// The commands that belong to the dialer and to the file transfers. Without
// them a stand-in keeps the protocol letters and refuses the commands;
// their menu items are disabled.
class IDialerCommands {
 public:
  virtual ~IDialerCommands() = default;
  virtual bool Available() const { return false; }
  // The Dial menu's item with the event's modifiers.
  virtual void DialMenuCommand(int /*item*/, int /*modifiers*/) {}
  virtual void HangUp() {}
  virtual void SendModemInit() {}
  virtual void SendQuitString() {}
  // Selects the default entry at start-up; false leaves it to the session.
  virtual bool SelectAtStartUp() { return false; }
  // A key typed while dialing that the dialer reads (Escape, Return, 'D',
  // the redial delay's digits).
  virtual void DialingKey(uint8_t /*character*/, int /*modifiers*/) {}
  // The Settings menu's entry dialog (options false) or terminal options.
  virtual void EntrySettings(bool /*options*/) {}
};

class ITransferCommands {
 public:
  virtual ~ITransferCommands() = default;
  virtual bool Available() const { return false; }
  // Whether an item of the receive (216) or send (217) submenu can be
  // chosen; the File menu's Receive (6) and Send (8) follow the entry's
  // protocol's item.
  virtual bool ItemAvailable(int /*menu*/, int /*item*/) const { return false; }
  // The receive or send submenu's item (1: capture, or upload a text file;
  // the others a protocol); 0 runs the entry's protocol.
  virtual void ReceiveCommand(int /*item*/) {}
  virtual void SendCommand(int /*item*/) {}
  virtual void setReceiveProtocol(char letter, DialRec& entry) { entry.set_receiveProtocol(letter); }
  virtual void setSendProtocol(char letter, DialRec& entry) { entry.set_sendProtocol(letter); }
  // The Settings menu's download folder (item 12).
  virtual void ChooseDownloadFolder() {}
  // What the serial line asks while a transfer runs.
  virtual bool Running() const { return false; }
  virtual bool Cancelled() { return false; }
  virtual void Pump(int /*sleepTicks*/) {}
  virtual void ServeProgress() {}
  // The serial poll saw a ZModem start ('*' CAN) or a CIS B-Plus start.
  virtual void ZmodemAutoStart() {}
  virtual void BplusStart() {}
  virtual void BplusEnq() {}
  // A key typed into the terminal while a transfer runs (Command-period
  // cancels, digits set the trace level).
  virtual void TransferKey(uint8_t /*character*/, int /*modifiers*/) {}
};

// The capture file as the serial poll and the emulator's line feeds reach it.
class ICapture {
 public:
  virtual ~ICapture() = default;
  // 0 off, 'L' by lines, 'C' by characters.
  virtual char Mode() const = 0;
  // False on a write error.
  virtual bool Write(const uint8_t* bytes, size_t n) = 0;
  // Writes what the buffer holds; 0 or an errno value.
  virtual int Flush() = 0;
  // Flushes, then closes; 0 or the errno value of what failed.
  virtual int Close() = 0;
};

// The script interpreter as the loop, the keys and the menus drive it. A
// stand-in runs nothing until one is plugged in.
class IScripts {
 public:
  virtual ~IScripts() = default;
  // The periodic check of a waiting script (every 5 ticks).
  virtual void WaitCheck() {}
  // Other passes: a script waiting for a tick.
  virtual void TimerCheck() {}
  // A script whose next line is due runs it.
  virtual void Step() {}
  // The loop's pass ended without an event: a loaded script starts.
  virtual void NoEvent() {}
  // Runs the named script; false when it was not found or not read.
  virtual bool RunScriptNamed(const std::string& /*name*/) { return false; }
  // The Macros menu's Run Script item.
  virtual void RunScriptCommand() {}
  virtual void StopScript() {}
  virtual bool Available() const { return false; }
  // The status bar's letter of the command at work (' ' for none).
  virtual char Letter() const { return ' '; }
};

// The menu items that have a Command key.
struct CommandKeyItem {
  char key;
  int menu, item;
};
extern const CommandKeyItem kCommandKeys[10];

// The letters of the receive and send submenus.
constexpr const char* kReceiveLetters = "AkXYGZ";
constexpr const char* kSendLetters = "AkxXyYZ";

// The event loop's sleep: while data arrives 1 tick after small reads (4
// bytes or fewer), else 0; otherwise 10 ticks in the background, 5 in front.
uint32_t LoopSleepTicks(bool dataArriving, uint32_t lastReadCount, bool background);

// Old settings files' terminal rectangles: 272 x 504 (height x width) of
// the small font gets 11 more pixels of height, 368 x 584 of the large 15.
void CorrectTermRects(PrefsRec& prefs);
// The window's rectangle (top, left, bottom, right) for the zoom state and
// font size, and storing it (false when it did not change).
std::array<int16_t, 4> TermRect(const PrefsRec& prefs);
bool SetTermRect(PrefsRec& prefs, const std::array<int16_t, 4>& rect);

// The mouse pointer over the terminal: cursor 310 over the text while
// Option is held or the remote cursor moves, the arrow over a selection
// that can be dragged, else the I-beam; outside the text the arrow.
enum class PointerShape { kArrow, kIBeam, kRemoteCursor };
PointerShape TermPointerShape(bool inText, bool optionHeld, bool remoteCursorMoving, bool overSelection);

// Our error texts for the error numbers that have one; "" otherwise.
std::string ErrorResourceText(int err);
// The text of an error: its own text (the program's, or the system's for an
// errno value), else "Error: " and the number; then `text` unless the user
// cancelled (128).
std::string errorText(int err, std::string_view text);

struct StartOptions {
  std::string programFolder;
  std::string prefsFolder;
  std::string portPath;    // a port to open instead of the saved one
  std::string settingsPath;  // a settings file named on the command line
  bool shiftHeld = false;  // start-up alert
  bool optionHeld = false; // no initialisation string
};

class TermSession : private ISerialHost, private ITermHost, private IPacedLine, private IKeyTarget {
 public:
  TermSession(ITermUi& ui, IEventWait& wait);
  ~TermSession() override;

  // Start-up: the settings file, the port, the entry and the modem's
  // initialisation. False when the settings cannot be loaded (the program
  // ends).
  bool Start(const StartOptions& options);
  // The window exists from here (the step between loading the settings and
  // opening the port).
  void setWindowReady(bool ready) { windowReady_ = ready; }
  // One main-loop pass: cursor blink (by the window), serial poll, doEvent.
  void RunOnce();
  void Run();
  // Saves the settings, sends the quit string (unless Option is held),
  // shows the answer for 20 ticks and closes the port.
  void quitProgram(bool optionHeld);
  // The File menu's Quit, a quit signal or the desktop's logout: the changed
  // entry's question may cancel it. True when the program is to end.
  bool QuitCommand(bool fromKey = false);

  // One pass of the loop in `mode` ('M', 'S', 'D', 'Z').
  bool doEvent(int mode);
  // Waits `ticks`, running the loop in mode 'S' meanwhile.
  void WaitTicks(uint32_t ticks, int mode = 'S');
  int mode() const { return modes_.empty() ? 'M' : modes_.back(); }
  bool running() const { return running_; }
  void setRunning(bool on) { running_ = on; }
  bool inBackground() const { return inBackground_; }
  void setBackground(bool on) { inBackground_ = on; }
  bool nestedLoop() const { return modes_.size() > 1; }
  uint32_t lastSleep() const { return lastSleep_; }

  // Keys: the window's key events in the program's form.
  void KeyDown(KeyEvent key);
  // Menu commands by menu id and item (`MenuItems.h`): the table of named
  // commands in TermSession.cpp runs the one that holds the item.
  void doMenuCommand(int menu, int item, int modifiers, bool fromKey);
  // Whether a menu item can be chosen now.
  bool MenuItemEnabled(int menu, int item) const;

  // Text.
  void reportError(int err, std::string_view text);
  void reportErrorIndexed(int err, int item);
  void showStatusBriefly(const std::string& text) { ui_.ShowStatus(text, 120, true); }
  void PasteText(const std::string& linuxText);
  void SendLine(const std::string& linuxText);  // the send-line window's Return
  void clickInText(int line, int column, int modifiers, bool doubleClick, bool shiftExtend);
  std::string SelectionText();  // Linux text of the selection
  std::vector<std::string_view> ScreenRows() const;
  void scrollToLive();
  void ScrollViewTo(int value);
  void setLineSpeedItem(int item);
  void setFormatItem(int item);
  void ApplyEntry();
  void stopSending() { sender_.stopSending(); }
  bool uploadTextFile(const std::string& path);
  void runMacro(int n);
  StringList MacroTitles() const;
  void setSendFormat(char letter);

  // The session's parts.
  SettingsFile& settings() { return *settings_; }
  SerialLine& line() { return *line_; }
  Terminal& terminal() { return term_; }
  Scrollback& scrollback() { return scrollback_; }
  SendQueue& queue() { return queue_; }
  PacedSender& sender() { return sender_; }
  KeyMap& keys() { return keys_; }
  ITermUi& ui() { return ui_; }
  // The dialer's and the transfers' commands; nullptr restores the stand-in.
  void setDialer(IDialerCommands* dialer) { dialer_ = dialer ? dialer : &standInDialer_; }
  void setTransfers(ITransferCommands* transfers) { transfers_ = transfers ? transfers : &standInTransfers_; }
  // The capture file; nullptr: none.
  void setCapture(ICapture* capture) { capture_ = capture; }
  // The script interpreter; nullptr restores the stand-in.
  void setScripts(IScripts* scripts) { scripts_ = scripts ? scripts : &standInScripts_; }
  IScripts& scripts() { return *scripts_; }
  ICapture* capture() { return capture_; }
  bool capturing() const { return capture_ && capture_->Mode() != 0; }
  // Closes the capture (flushed first); a failure is reported with string
  // list 360 item 7. False when it failed.
  bool closeCapture();
  // A line of its own in the terminal (UTF-8; a new line is started first
  // when the cursor is not at the start of one).
  void TerminalLine(const std::string& text);
  // Received bytes shown as the serial poll shows them.
  void ShowReceived(const uint8_t* bytes, size_t n) { ToScreen(bytes, n); }
  const std::string& prefsFolder() const { return prefsFolder_; }
  const std::string& programFolder() const { return programFolder_; }
  // The speed the dialer or the port set-up recorded; 0 means the line's.
  uint32_t connectionSpeed() const { return connectionSpeed_; }
  void setConnectionSpeed(uint32_t speed) { connectionSpeed_ = speed; }
  IDialerCommands& dialer() { return *dialer_; }
  ITransferCommands& transfers() { return *transfers_; }
  uint32_t connectClock() const { return connectClock_; }
  void RestartConnectClock();
  bool settingsChanged = false;
  // Drawn without colour (the eight-colour dialog instead of the palette).
  bool monochrome = false;

 private:
  // ISerialHost
  void ToScreen(const uint8_t* bytes, size_t n) override;
  bool CaptureByChars() override { return capture_ && capture_->Mode() == 'C'; }
  bool CaptureChars(const uint8_t* bytes, size_t n) override { return capture_ && capture_->Write(bytes, n); }
  void CloseCapture() override;
  bool ViewScrolledBack() override { return scrollback_.scrolledBack(); }
  void Beep(int length) override { ui_.Beep(length); }
  void ReportError(int err, int listItem) override { reportErrorIndexed(err, listItem); }
  void ReportErrorText(int err, std::string_view text) override { reportError(err, text); }
  void StatusChanged() override { ui_.StatusChanged(); }
  void PumpTransferEvents(int sleepTicks) override;
  bool TransferCancelled() override { return transfers_->Cancelled(); }
  void ServeProgressRequest() override { transfers_->ServeProgress(); }
  void StartZmodemReceive() override { transfers_->ZmodemAutoStart(); }
  void BplusStart() override { transfers_->BplusStart(); }
  void BplusEnq() override { transfers_->BplusEnq(); }
  int BreakSim() override { return 0; }
  bool WaitingForControlEcho() override { return term_.pacedWait().awaited == PacedSender::kControlEcho; }
  void EndControlEchoWait() override { term_.pacedWait().awaited = -1; }
  // ITermHost
  void SendToPort(std::string_view bytes) override;
  void QueueSend(std::string_view bytes) override;
  void Bell() override { ui_.Beep(1); }
  void KeepLine(std::string_view line) override;
  void CaptureLine(std::string_view line) override;
  // IPacedLine
  void StartBlock(const uint8_t* bytes, size_t n) override;
  bool BlockDone() override { return line_->serialWriteProgress(); }
  void DropPendingRest() override { line_->serialWriteCancel(); }
  void Show(const uint8_t* bytes, size_t n) override { ToScreen(bytes, n); }
  void SendingEnded() override { ui_.SendingChanged(false); }
  void UploadEnded() override { ui_.SendItemChanged(false); }
  int CursorRow() override { return term_.row(); }
  int CursorColumn() override { return term_.column(); }
  bool CursorKeyMode() override { return term_.cursorKeyMode(); }
  // IKeyTarget
  void QueueKeyBytes(std::string_view bytes, int16_t flags) override;
  bool ScrollKey(Scrollback::Key key, bool option) override;
  bool GoLive() override;
  void PauseAndBreak() override;
  bool RunScript(std::string_view name) override { return scripts_->RunScriptNamed(std::string(name)); }

  void ApplyConfig();
  void SelectDefaultEntry();
  void FillKeyState();
  void EditCopy(int item);

  // One menu choice as a command sees it.
  struct MenuChoice {
    int menu, item, modifiers;
    bool fromKey;
    bool shift() const;
    bool option() const;
  };
  // A command runs items `first` to `last` of `menu`.
  struct MenuCommand {
    int menu, first, last;
    void (TermSession::*run)(const MenuChoice&);
  };
  static const MenuCommand kMenuCommands[];
  // The commands, menu by menu.
  void ProtocolMenuCommand(const MenuChoice& c);
  void SendFormatCommand(const MenuChoice& c);
  void AboutCommand(const MenuChoice&);
  void CaptureCommand(const MenuChoice&);
  void SendTextFileCommand(const MenuChoice&);
  void ReceiveFileCommand(const MenuChoice&);
  void SendFileCommand(const MenuChoice&);
  void SaveSelectionCommand(const MenuChoice& c);
  void PageSetupCommand(const MenuChoice&);
  void PrintSelectionCommand(const MenuChoice&);
  void QuitMenuCommand(const MenuChoice& c);
  void CopyCommand(const MenuChoice& c);
  void PasteCommand(const MenuChoice&);
  void ClearCommand(const MenuChoice&);
  void SelectAllCommand(const MenuChoice&);
  void SendLineWindowCommand(const MenuChoice&);
  void ClearScrollbackCommand(const MenuChoice& c);
  void KeepNoLinesCommand(const MenuChoice&);
  void HangUpCommand(const MenuChoice&);
  void DialerMenuCommand(const MenuChoice& c);
  void EntrySettingsCommand(const MenuChoice& c);
  void TerminalOptionsCommand(const MenuChoice&);
  void SettingsDialogCommand(const MenuChoice& c);
  void DownloadFolderCommand(const MenuChoice&);
  void EditMacrosCommand(const MenuChoice&);
  void MacroSetsCommand(const MenuChoice&);
  void RunScriptMenuCommand(const MenuChoice&);
  void MacroCommand(const MenuChoice& c);
  void ClearScreenCommand(const MenuChoice&);
  void SendBreakCommand(const MenuChoice& c);
  void LineStatusCommand(const MenuChoice&);
  void PortStatusCommand(const MenuChoice&);
  void ResetTerminalCommand(const MenuChoice& c);
  void SendModemInitCommand(const MenuChoice&);
  void InterpretControlsCommand(const MenuChoice&);
  void DrainInputCommand(const MenuChoice& c);
  void SpeedCommand(const MenuChoice& c);
  void FormatCommand(const MenuChoice& c);

  ITermUi& ui_;
  IEventWait& wait_;
  ResourceFile program_;
  std::unique_ptr<ICredentialStore> credentials_;
  std::unique_ptr<SettingsFile> settings_;
  std::unique_ptr<SerialLine> line_;
  Terminal term_;
  Scrollback scrollback_;
  SendQueue queue_;
  PacedSender sender_;
  KeyMap keys_;
  IDialerCommands standInDialer_;
  ITransferCommands standInTransfers_;
  IDialerCommands* dialer_ = &standInDialer_;
  ITransferCommands* transfers_ = &standInTransfers_;
  ICapture* capture_ = nullptr;
  IScripts standInScripts_;
  IScripts* scripts_ = &standInScripts_;

  bool running_ = true;
  bool inBackground_ = false;
  bool windowReady_ = false;
  bool reporting_ = false;
  std::vector<int> modes_;
  uint32_t periodicDue_ = 0;
  uint32_t lastSleep_ = 0;
  bool gotEvent_ = false;
  uint32_t connectClock_ = 0;
  std::string programFolder_;
  std::string prefsFolder_;
  uint32_t connectionSpeed_ = 0;
};

}  // namespace terminal

/*
 * Ties the terminal, serial line, sender, dialer, scripts and transfers into one cooperative loop.
 * Received bytes reach the terminal through ToScreen; keys enter at KeyDown, which sends them to a
 * transfer, the dialer, a shortcut or the key map. Menu choices and shortcuts meet in
 * doMenuCommand, which looks up a handler in a table. Waiting is done by running nested passes of
 * the loop, and the modes_ stack tells which kind is running, so that commands can be refused
 * there. After settings change, ApplyConfig must copy them to the terminal and the key state.
 */
#include "terminal/session/TermSession.h"

#include <cerrno>
#include <cctype>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "terminal/mac/AppPreferences.h"
#include "terminal/mac/PString.h"
#include "terminal/mac/TickClock.h"
#include "terminal/serial/PausedSend.h"

namespace terminal {

namespace {
constexpr int kUserCancelled = 128;
constexpr uint8_t kConfirmQuit = 0x08;   // options bit 3
constexpr uint8_t kConfirmClear = 0x10;  // options bit 4
constexpr uint8_t kQuiet = 0x04;         // options bit 2
constexpr uint8_t kBlockCursor = 0x40;   // options bit 6
constexpr uint8_t kSteadyCursor = 0x80;  // options bit 7
constexpr uint8_t kCaptureByLines = 0x01;
}  // namespace

// The letters are lower case because KeyDown folds a key to lower case before searching here.
const CommandKeyItem kCommandKeys[] = {
    {'q', menu::kFile, fileitem::kQuit},          {'x', menu::kEdit, edititem::kCut},
    {'c', menu::kEdit, edititem::kCopy},          {'v', menu::kEdit, edititem::kPaste},
    {'a', menu::kEdit, edititem::kSelectAll},     {'l', menu::kEdit, edititem::kSendLine},
    {'k', menu::kEdit, edititem::kClearScrollback}, {'b', menu::kLine, lineitem::kSendBreak},
    {'r', menu::kLine, lineitem::kResetTerminal}, {'s', menu::kFile, fileitem::kSaveAs},
};

// While data arrives, a read of at most 4 bytes sleeps one tick so that more can gather, and a
// larger read does not sleep at all. An idle loop sleeps 5 ticks, or 10 in the background.
uint32_t LoopSleepTicks(bool dataArriving, uint32_t lastReadCount, bool background) {
  if (dataArriving) return lastReadCount <= 4 ? 1 : 0;
  return background ? 10 : 5;
}

void CorrectTermRects(PrefsRec& prefs) {
  const auto fix = [&](size_t offset, int height, int width, int more) {
    const int16_t top = static_cast<int16_t>(GetBe16(prefs.bytes, offset));
    const int16_t left = static_cast<int16_t>(GetBe16(prefs.bytes, offset + 2));
    const int16_t bottom = static_cast<int16_t>(GetBe16(prefs.bytes, offset + 4));
    const int16_t right = static_cast<int16_t>(GetBe16(prefs.bytes, offset + 6));
    // Only a rectangle of exactly this size grows. The small one goes from 272 to 283 high and
    // then no longer matches, so running this at each start adds the height once, and a window the
    // user resized is left alone.
    if (bottom - top == height && right - left == width) {
      PutBe16(prefs.bytes, offset + 4, static_cast<uint16_t>(bottom + more));
    }
  };
  fix(PrefsRec::k_termRectSmall, 272, 504, 11);
  fix(PrefsRec::k_termRectLarge, 368, 584, 15);
}

namespace {
// Four rectangles are kept, by font size (above 9 is large) and zoom state. TermRect and
// SetTermRect both choose through here, so a change of either setting switches which rectangle
// they read and write.
size_t TermRectOffset(const PrefsRec& prefs) {
  const bool large = prefs.fontSize() > 9;
  const bool zoomed = prefs.termZoomed() != 0;
  return large ? (zoomed ? PrefsRec::k_termRectZoomLarge : PrefsRec::k_termRectLarge)
               : (zoomed ? PrefsRec::k_termRectZoomSmall : PrefsRec::k_termRectSmall);
}
}  // namespace

bool SetTermRect(PrefsRec& prefs, const std::array<int16_t, 4>& rect) {
  // True is returned only for a real change, so the caller can tell whether anything needs saving.
  if (TermRect(prefs) == rect) return false;
  const size_t offset = TermRectOffset(prefs);
  for (size_t i = 0; i < 4; ++i) PutBe16(prefs.bytes, offset + 2 * i, static_cast<uint16_t>(rect[i]));
  return true;
}

// The tests are in order of priority: outside the text it is the arrow whatever else holds, and
// the remote cursor wins over a selection.
PointerShape TermPointerShape(bool inText, bool optionHeld, bool remoteCursorMoving, bool overSelection) {
  if (!inText) return PointerShape::kArrow;
  if (optionHeld || remoteCursorMoving) return PointerShape::kRemoteCursor;
  return overSelection ? PointerShape::kArrow : PointerShape::kIBeam;
}

std::array<int16_t, 4> TermRect(const PrefsRec& prefs) {
  const size_t offset = TermRectOffset(prefs);
  std::array<int16_t, 4> r{};
  // The cast restores the sign, since a window's edge can have a negative coordinate.
  for (size_t i = 0; i < 4; ++i) r[i] = static_cast<int16_t>(GetBe16(prefs.bytes, offset + 2 * i));
  return r;
}

// An empty result tells errorText that there is no fixed wording and that it must build one.
std::string ErrorResourceText(int err) {
  switch (err) {
    case kUserCancelled: return "Cancelled";
    case -34: return "The disk is full";
    case -43: return "The file was not found";
    case -108: return "Not enough memory";
    default: return "";
  }
}

std::string errorText(int err, std::string_view text) {
  std::string out = ErrorResourceText(err);
  // Positive codes without their own text are system error numbers; negative ones are shown as
  // numbers. So -50 with the text "x" gives "Error: -50, x".
  if (out.empty() && err > 0 && err != kUserCancelled) out = std::strerror(err);
  if (out.empty()) {
    out = "Error: ";
    if (err != 0) out += std::to_string(err);
  }
  // A cancelled action gets no further text. With error 0 the message so far is "Error: ", whose
  // final space makes the comma unnecessary.
  if (err != kUserCancelled && !text.empty()) {
    if (out.back() != ' ') out += ", ";
    out.append(text);
  }
  return out;
}

TermSession::TermSession(ITermUi& ui, IEventWait& wait)
    : ui_(ui),
      wait_(wait),
      program_(MakeProgramResources()),
      credentials_(std::make_unique<FileCredentialStore>(FileCredentialStore::DefaultPath())),
      settings_(std::make_unique<SettingsFile>(program_, *credentials_,
                                               [this](int err, int item) { reportErrorIndexed(err, item); })),
      term_(*this),
      queue_([this](int err, int item) { reportErrorIndexed(err, item); }),
      sender_(queue_, *this, settings_->entry, term_.pacedWait()),
      keys_(*this) {
  // The line needs the entry inside settings_, so the settings object has to exist first. Members
  // are initialised in the order they are declared, not in the order of the list above, which
  // matters to sender_ for the same reason.
  line_.reset(new SerialLine(static_cast<ISerialHost&>(*this), settings_->entry));
  keys_.setFunctionKeys(settings_->ReadList(1));
}

TermSession::~TermSession() = default;

// ---- start-up and quit ----------------------------------------------------

bool TermSession::Start(const StartOptions& options) {
  // dialer_ is used further down and scripts_ by the loop, so both must be set before this is
  // called.
  programFolder_ = options.programFolder;
  prefsFolder_ = options.prefsFolder;
  // Start-up mode lies beneath whatever doEvent pushes meanwhile. Both ways out of this method pop
  // it again.
  modes_.push_back('S');
  // A settings file named on the command line is loaded as the settings
  // file; when it cannot be, the default one is opened.
  int err = options.settingsPath.empty() ? -1 : settings_->loadSettingsFile(options.settingsPath, false);
  // The -1 for "no path given" and a failed load both lead here, so the default file is opened in
  // either case.
  if (err != 0) {
    std::error_code ec;
    std::filesystem::create_directories(options.prefsFolder, ec);
    err = settings_->openSettingsFile(options.programFolder, options.prefsFolder);
  }
  if (err != 0) {
    modes_.pop_back();
    running_ = false;
    ui_.StopAlert(errorText(err, "The settings file cannot be read."));
    return false;
  }
  // The constructor read this list before a settings file was opened, so it is read again now.
  keys_.setFunctionKeys(settings_->ReadList(1));
  CorrectTermRects(settings_->prefs);
  ui_.PlaceWindow();
  line_->discoverPorts(options.portPath);
  if (!options.portPath.empty()) {
    const size_t slash = options.portPath.rfind('/');
    // Only the part after the last slash becomes the port's name: "/dev/ttyS0" gives "ttyS0".
    line_->setCurrentPortName(slash == std::string::npos ? options.portPath : options.portPath.substr(slash + 1));
  } else {
    line_->setCurrentPortName(GetItem(settings_->globalList, kPortNameItem));
  }
  SelectDefaultEntry();
  ApplyConfig();
  // From here on reportError writes on the terminal instead of the status line, and RunOnce uses
  // mode 'M', so port errors below appear on the screen.
  windowReady_ = true;
  if (options.shiftHeld) ui_.StopAlert(GetItem(settings_->ReadList(kTextsListId), 16));
  // The port; a failure is reported on the screen and the program goes on
  // without one (the modem dialog chooses another).
  // While the port does not open, the port dialog offers the others.
  int openErr = line_->openPort();
  // Repeats until a port opens or the dialog is cancelled; cancelling goes on without a port.
  while (openErr != 0) {
    const std::string prompt = GetItem(settings_->ReadList(kTextsListId), 17) + " " + line_->currentPortName();
    const auto chosen = ui_.ChoosePort(prompt);
    if (!chosen) break;
    line_->setCurrentPortName(*chosen);
    openErr = line_->openPort();
    // The choice is stored only once it has opened, so a port that failed is not remembered for
    // the next start.
    if (openErr == 0) SetItem(settings_->globalList, kPortNameItem, *chosen);
  }
  if (openErr == 0) {
    // Holding Option at start leaves the modem's init string unsent.
    if (!options.optionHeld) {
      const std::string init = GetItem(settings_->globalList, kInitStringItem);
      sendWithPauses(*line_, init, settings_->prefs.breakLengthShort(),
                     [this](uint32_t t) { WaitTicks(t); });
    }
  }
  connectClock_ = TickCount();
  modes_.pop_back();
  ui_.RedrawAll();
  ui_.StatusChanged();
  return true;
}

void TermSession::RestartConnectClock() { connectClock_ = TickCount(); }

void TermSession::SelectDefaultEntry() {
  if (dialer_->SelectAtStartUp()) {
    line_->LoadEntrySettings();
    return;
  }
  // Without the dialing directory: the default entry by name, else the
  // first entry of the file.
  const std::string name = GetItem(settings_->globalList, kDefaultEntryItem);
  ResourceFile& file = settings_->file();
  const Resource* entry = name.empty() ? nullptr : file.GetNamed(kDialType, name);
  // An unset name and a name no entry has both fall through to the first entry. With no entries at
  // all, the settings' present entry stays in use.
  if (!entry) entry = file.First(kDialType);
  if (entry) settings_->selectEntry(entry->id);
  line_->LoadEntrySettings();
}

void TermSession::ApplyEntry() {
  // The line's settings come first because ApplyConfig passes the line's speed on to the
  // scroll-back.
  line_->LoadEntrySettings();
  ApplyConfig();
}

void TermSession::ApplyConfig() {
  // The terminal gets copies, so each change to the entry or the preferences needs another call
  // before it shows there.
  const DialRec& e = settings_->entry;
  const PrefsRec& p = settings_->prefs;
  TermConfig& c = term_.config();
  c.termFlags = e.termFlags();
  c.lineOptions = e.lineOptions();
  c.textMode = e.textMode();
  c.xferFlags = e.xferFlags();
  c.quiet = p.options() & kQuiet;
  c.blockCursor = p.options() & kBlockCursor;
  c.steadyCursor = p.options() & kSteadyCursor;
  c.captureByLines = p.options() & kCaptureByLines;
  c.answerBack = GetItem(settings_->entryList, kAnswerBackItem);
  // Japanese text, by the application's preference.
  const auto twoByte = AppPreferences(AppPreferences::DefaultPath()).GetInt(kTwoByteKey);
  // A preference that is missing counts as off, as does any value other than 1.
  c.twoByte = twoByte && *twoByte == 1;
  scrollback_.setTwoByte(c.twoByte);
  scrollback_.setLineSpeed(line_->lineSpeed());
  FillKeyState();
}

// The three modes read from term_ can change while received text is written, so ToScreen refreshes
// this state after each write and KeyDown before each key.
void TermSession::FillKeyState() {
  KeyState& k = keys_.state();
  const DialRec& e = settings_->entry;
  // A stored 0 means no choice was made and gives backspace, 8.
  k.backspaceChar = e.backspaceChar() != 0 ? e.backspaceChar() : 8;
  k.termFlags = e.termFlags();
  k.textMode = e.textMode();
  k.localEcho = e.echo() & 1;
  k.cursorKeyMode = term_.cursorKeyMode();
  k.applicationKeypad = term_.applicationKeypad();
  k.newlineMode = term_.newlineMode();
  k.keyOptions = settings_->prefs.keyOptions();
}

void TermSession::quitProgram(bool optionHeld) {
  // Preferences and capture are finished before the slower talk with the modem begins.
  settings_->savePrefs();
  closeCapture();
  if (line_->isOpen()) {
    // The quit string's answer is shown for 20 ticks.
    if (!optionHeld && dialer_->Available()) {
      dialer_->SendQuitString();
    } else {
      // Option gives an empty string and so sends nothing. Otherwise this path, taken when the
      // dialer is not available, sends the stored quit string itself.
      const std::string quit = optionHeld ? std::string() : GetItem(settings_->globalList, kQuitStringItem);
      if (!quit.empty()) {
        sendWithPauses(*line_, quit, settings_->prefs.breakLengthShort(), [this](uint32_t t) { WaitTicks(t); });
      }
    }
    const uint32_t end = TickCount() + 20;
    while (TickCount() < end) {
      line_->serialPoll();
      wait_.WaitForEvent(1);
    }
  }
  line_->closePort();
}

// ---- the loop -------------------------------------------------------------

void TermSession::RunOnce() {
  // doEvent does not poll the port itself, so a loop that calls it has to, as WaitTicks also does.
  if (line_->isOpen()) line_->serialPoll();
  doEvent(windowReady_ ? 'M' : 'S');
}

void TermSession::Run() {
  while (running_) RunOnce();
}

bool TermSession::doEvent(int mode) {
  // Pushed for the whole pass and popped at the end, so commands and keys handled inside it can
  // see which loop they are in.
  modes_.push_back(mode);
  const uint32_t now = TickCount();
  // 1. Periodic work.
  if (mode != 'S' && static_cast<int32_t>(now - periodicDue_) >= 0) {
    periodicDue_ = now + 5;
    ui_.StatusChanged();
    scripts_->WaitCheck();
    // The scroll bar waits until the line has been quiet for more than 4 ticks, so a stream of
    // text does not redraw it each time.
    if (now - line_->lastDataTick() > 4) ui_.ScrollbackChanged(true);
  } else {
    scripts_->TimerCheck();
  }
  scripts_->Step();
  // 2. Paced sending.
  if (mode != 'Z') {
    // Skipped in mode 'Z', so nothing from the send queue is mixed into that mode's traffic.
    if (sender_.busy()) sender_.pacedSend(mode);
    if (sender_.remoteTargetSet()) {
      // The next cursor step waits for the reply to the last one. Below 1200 bit/s, or with echo
      // on, it is held until 4 ticks after the last data instead of 2: data at tick 100 gives 104.
      const bool slow = line_->lineSpeed() < 1200 || (settings_->entry.echo() & 1);
      sender_.remoteCursorStep(line_->lastDataTick() + (slow ? 4 : 2));
    }
  }
  // 3. One event at most.
  lastSleep_ = LoopSleepTicks(line_->dataArrived(), line_->lastReadCount(), inBackground_);
  gotEvent_ = wait_.WaitForEvent(lastSleep_);
  if (!gotEvent_) scripts_->NoEvent();
  modes_.pop_back();
  return gotEvent_;
}

void TermSession::WaitTicks(uint32_t ticks, int mode) {
  // The rest of the program keeps running during the wait, since each round is a full pass of the
  // loop in the given mode. The signed test copes with a wrapped tick count, and 0 ticks returns
  // at once.
  const uint32_t end = TickCount() + ticks;
  while (static_cast<int32_t>(TickCount() - end) < 0) {
    if (line_->isOpen()) line_->serialPoll();
    doEvent(mode);
  }
}

void TermSession::PumpTransferEvents(int sleepTicks) {
  // A running transfer has its own pump. Otherwise this only waits for an event: scripts, paced
  // sending and the port are not served here, and mode 'Z' makes doMenuCommand refuse nearly all
  // menus.
  if (transfers_->Running()) {
    transfers_->Pump(sleepTicks);
    return;
  }
  modes_.push_back('Z');
  wait_.WaitForEvent(static_cast<uint32_t>(sleepTicks));
  modes_.pop_back();
}

// ---- hosts ----------------------------------------------------------------

void TermSession::ToScreen(const uint8_t* bytes, size_t n) {
  // The sender is told of the bytes before they are drawn; the key state is refreshed afterwards,
  // because the text may have switched the cursor key or keypad mode.
  sender_.NoteReceived(n);
  term_.termWrite(bytes, n);
  FillKeyState();
  ui_.ScreenChanged();
}

void TermSession::SendToPort(std::string_view bytes) {
  line_->sendPstr(bytes);
}

// Waits its turn behind bytes already queued, unlike SendToPort, which hands its bytes straight to
// the line.
void TermSession::QueueSend(std::string_view bytes) { queue_.queueBytes(bytes, kSendControl); }

void TermSession::KeepLine(std::string_view text) {
  const size_t before = scrollback_.kilobytes();
  scrollback_.addScrollbackLine(text);
  ui_.ScrollbackChanged(false);
  // The status is refreshed only when the kilobyte figure moves, not for each kept line.
  if (scrollback_.kilobytes() != before) ui_.StatusChanged();
}

void TermSession::CaptureLine(std::string_view line) {
  // Works only for a capture in mode 'L'; in other modes the finished lines are ignored here.
  if (!capture_ || capture_->Mode() != 'L') return;
  std::string out;
  if (!scrollback_.captureLine(line, out)) return;
  if (!capture_->Write(reinterpret_cast<const uint8_t*>(out.data()), out.size())) {
    // Closed before the error is reported, because the message is itself written to the terminal
    // and its line could come back to this method.
    capture_->Close();
    ui_.MenusChanged();
    reportErrorIndexed(EIO, 8);
    ui_.Beep(3);
  }
}

// Differs from closeCapture only in the first letter's case, but drops the result of closing,
// where closeCapture reports an error and returns whether all went well.
void TermSession::CloseCapture() {
  if (capture_) capture_->Close();
  ui_.MenusChanged();
}

bool TermSession::closeCapture() {
  // Mode 0 is a capture that is not open. Having nothing to close counts as success.
  if (!capture_ || capture_->Mode() == 0) return true;
  const int err = capture_->Close();
  ui_.MenusChanged();
  if (err != 0) reportErrorIndexed(err, 7);
  return err == 0;
}

// The secret flag belongs to the line being sent, so the whole block is kept or left out; the port
// gets it either way.
void TermSession::StartBlock(const uint8_t* bytes, size_t n) {
  // A secret (a script's password) stays out of the output history.
  if (!(sender_.lineFlags() & kSendSecret)) line_->addToHistory(bytes, n);
  line_->serialWriteBlock(bytes, n);
}

void TermSession::QueueKeyBytes(std::string_view bytes, int16_t flags) {
  queue_.queueBytes(bytes, flags);
}

bool TermSession::ScrollKey(Scrollback::Key key, bool option) {
  scrollback_.scrollKey(key, option, term_.screen().rows());
  ui_.ScrollbackChanged(true);
  ui_.RedrawAll();
  return true;
}

bool TermSession::GoLive() {
  // Noted before anything moves. The result says only whether the view was scrolled back, so
  // dropping a selection alone returns false.
  const bool was = scrollback_.scrolledBack();
  if (scrollback_.hasSelection()) {
    // Line -1 at both ends stands for no selection.
    scrollback_.setSelection(-1, 0, -1, 0);
    ui_.RedrawAll();
  }
  if (was) scrollToLive();
  return was;
}

void TermSession::PauseAndBreak() {
  // The pause runs the loop, so text still arriving is shown before the break goes out.
  WaitTicks(60);
  line_->sendBreak(settings_->prefs.breakLengthShort());
}

void TermSession::scrollToLive() {
  if (!scrollback_.scrolledBack()) return;
  scrollback_.scrollToLive();
  ui_.ScrollbackChanged(true);
  ui_.RedrawAll();
}

void TermSession::ScrollViewTo(int value) {
  const int before = scrollback_.viewValue();
  scrollback_.scrollView(value);
  // The value is compared after the move, since the scroll-back may have limited it; an unchanged
  // view needs no redraw.
  if (scrollback_.viewValue() != before) ui_.RedrawAll();
}

// ---- keys -----------------------------------------------------------------

void TermSession::KeyDown(KeyEvent key) {
  // A key is offered in a fixed order: a running transfer takes it first, then dialing, then the
  // Command shortcuts, and only what is left reaches the key map.
  FillKeyState();
  if (transfers_->Running()) {
    // A transfer's pump reads the keys: Command-period cancels, digits
    // set the trace level; the others are dropped.
    transfers_->TransferKey(key.character, key.modifiers);
    return;
  }
  if (mode() == 'D') {
    // Dialing: keys go to the modem, except those the dialer reads.
    const uint8_t c = key.character;
    const bool dialerKey = c == 27 || c == 13 || c == 'D' || c == 'd' || c == 8 ||
                           (c >= 28 && c <= 31) || (c >= '0' && c <= '9');
    // Other keys go to the port at once, without the key map or the send queue.
    if (!dialerKey) line_->serialPutByte(c);
    else dialer_->DialingKey(c, key.modifiers);
    return;
  }
  if (key.modifiers & kCmdKey) {
    // True means the key map wants this key in spite of Command, and it goes on to keyPress at the
    // end. False makes it a shortcut, and each path below returns without typing it.
    if (!keys_.commandKey(key)) {
      // Command keys are menu shortcuts; these few act directly.
      if (key.character == '.') {
        // Stops both sources of output, the queued text and the script that could queue more.
        sender_.stopSending();
        scripts_->StopScript();
        return;
      }
      if (key.character == 13) {
        line_->RequestThroughput();
        // Command is taken off so that the key map treats this as an ordinary Return. The
        // throughput request is made first, so it is in place when the host answers.
        keys_.keyPress(13, kKeyReturn, key.modifiers & ~kCmdKey);
        return;
      }
      if (key.character == 3) {
        // Shift or Option chooses the long break, as in SendBreakCommand.
        line_->sendBreak((key.modifiers & (kShiftKey | kOptionKey)) ? settings_->prefs.breakLengthLong()
                                                                    : settings_->prefs.breakLengthShort());
        return;
      }
      if (key.character >= '0' && key.character <= '9') {
        runMacro(key.character - '0');
        return;
      }
      // Tried before the shortcut table, so a scroll key is never taken for a menu letter.
      if (keys_.scrollKeyCheck(key.character, key.code, key.modifiers)) return;
      // Menu shortcuts (key code 11 is taken as 'B').
      const uint8_t c = key.code == 11 ? 'b' : static_cast<uint8_t>(std::tolower(key.character));
      for (const CommandKeyItem& s : kCommandKeys) {
        if (s.key == c) {
          // The modifiers go along although the letter was folded to lower case, so
          // Shift-Command-K still reaches ClearScrollbackCommand with Shift set. The final true
          // marks the choice as coming from the keys, which some handlers treat differently.
          doMenuCommand(s.menu, s.item, key.modifiers, true);
          return;
        }
      }
      // A Command key that matches nothing is dropped and sends no byte.
      return;
    }
  }
  keys_.keyPress(key.character, key.code, key.modifiers);
}

void TermSession::runMacro(int n) {
  // The set is read from the settings at each call, so an edited or newly chosen set works from
  // the next key on.
  keys_.runMacro(settings_->ReadList(settings_->entry.macroSetId()), n);
}

StringList TermSession::MacroTitles() const {
  return KeyMap::MacroTitles(settings_->ReadList(settings_->entry.macroSetId()));
}

// ---- text -----------------------------------------------------------------

void TermSession::reportError(int err, std::string_view text) {
  // Writing the message can itself raise an error; the flag drops that one instead of recursing.
  if (reporting_) return;
  reporting_ = true;
  const std::string message = errorText(err, text);
  if (windowReady_) {
    // The message starts on a fresh line, but no empty line is added when the cursor is already at
    // the left edge.
    if (term_.column() != 0) term_.termNewLine();
    term_.termWrite("###  ");
    // The terminal stores Mac Roman bytes, so UTF-8 text is converted before it is written.
    term_.termWrite(Utf8ToMacRoman(message));
    term_.termNewLine();
    ui_.ScreenChanged();
  } else {
    showStatusBriefly(message);
  }
  reporting_ = false;
}

void TermSession::TerminalLine(const std::string& text) {
  if (term_.column() != 0) term_.termNewLine();
  term_.termWrite(Utf8ToMacRoman(text));
  term_.termNewLine();
  ui_.ScreenChanged();
}

void TermSession::reportErrorIndexed(int err, int item) {
  reportError(err, GetItem(settings_->ReadList(kErrorsListId), item));
}

void TermSession::PasteText(const std::string& linuxText) {
  // The view returns to the live screen so that the reply to the pasted text is visible.
  scrollToLive();
  sender_.QueueLinuxText(linuxText, static_cast<int16_t>(settings_->entry.echo() & 1 ? kSendEcho : 0));
}

void TermSession::SendLine(const std::string& linuxText) {
  // The added newline ends the line, and the text then takes the same path as pasted text, echo
  // included.
  PasteText(linuxText + "\n");
}

std::vector<std::string_view> TermSession::ScreenRows() const {
  std::vector<std::string_view> rows;
  const ScreenStore& s = term_.screen();
  // The rows are views into the screen store, not copies, so they must be used before the terminal
  // is written to again.
  for (int r = 0; r < s.rows(); ++r) rows.push_back(s.RowText(r).substr(0, s.columns()));
  return rows;
}

std::string TermSession::SelectionText() {
  return LineTextToLinux(scrollback_.scrollbackText(ScreenRows()));
}

void TermSession::clickInText(int line, int column, int modifiers, bool doubleClick, bool shiftExtend) {
  std::string lineText;
  const int kept = static_cast<int>(scrollback_.lineCount());
  if (line >= 0 && line < kept) lineText = std::string(scrollback_.Line(line));
  else if (line >= kept && line - kept < term_.screen().rows())
    lineText = std::string(term_.screen().RowText(line - kept).substr(0, term_.screen().columns()));
  // For an all-blank line the search returns npos, and adding 1 wraps it to 0, so a click there
  // lands in column 0. Otherwise the column is held to the end of the visible text.
  const int len = static_cast<int>(lineText.find_last_not_of(' ') + 1);
  column = std::clamp(column, 0, len);
  if (modifiers & kOptionKey && !(modifiers & kCmdKey)) {
    // The remote cursor goes to the clicked cell of the screen.
    if (line >= kept) sender_.setRemoteTarget(line - kept, column);
    return;
  }
  if (doubleClick) scrollback_.SelectWordAt(line, column, lineText);
  else if (shiftExtend) scrollback_.ExtendSelectionTo(line, column);
  else scrollback_.setSelection(line, column, line, column);
  scrollback_.NoteClick(line, column);
  ui_.RedrawAll();
}

bool TermSession::uploadTextFile(const std::string& path) {
  int err = 0;
  if (!sender_.uploadTextFile(path.c_str(), err)) {
    reportErrorIndexed(err, 11);
    return false;
  }
  // The menu item is switched once the upload has begun; SendTextFileCommand then uses the same
  // item to stop it.
  ui_.SendItemChanged(true);
  return true;
}

// ---- line settings ------------------------------------------------------------

void TermSession::setLineSpeedItem(int item) {
  // The item number is the table index itself, so index 0 cannot be chosen and an item past the
  // table is ignored.
  if (item < 1 || item >= static_cast<int>(kSpeedTable.size())) return;
  line_->setLineSpeed(kSpeedTable[item]);
  // The line notes a change to the entry on its own; the mark is passed on so that the entry is
  // offered for saving.
  if (line_->entryChanged()) settings_->entryChanged = true;
  scrollback_.setLineSpeed(line_->lineSpeed());
  ui_.StatusChanged();
}

void TermSession::setFormatItem(int item) {
  const int current = line_->dataBits() == 8 ? 1 : line_->parity() == 'E' ? 2 : 3;
  // Choosing the present format again returns before the stop bits are touched. Item 1 is 8 bits
  // without parity, 2 is 7 bits even and 3 is 7 bits odd.
  if (item == current || item < 1 || item > 3) return;
  line_->setStopBits('1');
  if (item == 1) {
    line_->setDataBits('8');
    line_->setParity('N');
  } else {
    line_->setDataBits('7');
    line_->setParity(item == 2 ? 'E' : 'O');
  }
  if (line_->entryChanged()) settings_->entryChanged = true;
  ui_.StatusChanged();
}

void TermSession::setSendFormat(char letter) {
  // An unknown letter becomes 'S', so the entry ends up with one of S, M, B or T.
  if (letter != 'M' && letter != 'B' && letter != 'T') letter = 'S';
  if (settings_->entry.sendFormat() != letter) {
    settings_->entry.set_sendFormat(letter);
    settings_->entryChanged = true;
  }
  ui_.MenusChanged();
}

// ---- menus ------------------------------------------------------------------

bool TermSession::MenuItemEnabled(int menu, int item) const {
  // Matches the check in doMenuCommand: during a transfer only the application menu stays usable.
  if (transfers_->Running() && menu != menu::kApple) return false;
  const bool selection = scrollback_.hasSelection();
  switch (menu) {
    case menu::kReceive:
      return transfers_->ItemAvailable(menu::kReceive, item);
    case menu::kSend:
      return item == protocolitem::kText || transfers_->ItemAvailable(menu::kSend, item);
    case menu::kFile:
      // Capture is the text item of the receive submenu under another menu, so both ask for the
      // same availability.
      if (item == fileitem::kCapture) return transfers_->ItemAvailable(menu::kReceive, protocolitem::kText);
      if (item == fileitem::kReceive || item == fileitem::kSend) return transfers_->ItemAvailable(menu::kFile, item);
      if (item == fileitem::kAppendTo || item == fileitem::kSaveAs || item == fileitem::kPrint) return selection;
      // Appending needs a selection and also a file already chosen for it.
      if (item == fileitem::kAppend) return selection && !settings_->appendFileRef.empty();
      return true;
    case menu::kEdit:
      if (item == edititem::kCut || item == edititem::kCopy || item == edititem::kClear ||
          item == edititem::kCopyAndSend)
        return selection;
      return true;
    case menu::kDial:
      return dialer_->Available();
    case menu::kMacros:
      // Items 1, 2 and those from 5 on are enabled; 3 depends on the scripts, and 4 is left
      // disabled.
      return item >= macrositem::kFirstMacro || item <= macrositem::kMacroSets ||
             (item == macrositem::kRunScript && scripts_->Available());
    default:
      return true;
  }
}

void TermSession::EditCopy(int item) {
  const std::string text = SelectionText();
  if (!ui_.PutOnClipboard(text)) {
    ui_.Beep(5);
    return;  // nothing is removed when the copy failed
  }
  // A plain copy takes neither branch and leaves the selection as it is.
  if (item == edititem::kCut) {
    scrollback_.deleteSelectedLines();
    ui_.ScrollbackChanged(true);
    ui_.RedrawAll();
  } else if (item == edititem::kCopyAndSend) {
    PasteText(text);
  }
}

bool TermSession::QuitCommand(bool fromKey) {
  // The extra question is asked only for the keyboard shortcut, where a slip is easy, and only
  // with the option set.
  if (fromKey && (settings_->prefs.options() & kConfirmQuit)) {
    if (!ui_.Confirm("Quit the terminal?")) return false;
  }
  const int answer = settings_->confirmEntrySave([this](const std::string& name) {
    switch (ui_.AskSaveEntry(name)) {
      case 1: return SaveAnswer::kSave;
      case 2: return SaveAnswer::kDontSave;
      default: return SaveAnswer::kCancel;
    }
  });
  if (answer == 0) return false;  // cancelled: the program keeps running
  // This only ends the loop after the current pass; quitProgram does the saving and closes the
  // port.
  running_ = false;
  return true;
}

// ---- menu commands ------------------------------------------------------------

bool TermSession::MenuChoice::shift() const { return modifiers & kShiftKey; }
bool TermSession::MenuChoice::option() const { return modifiers & kOptionKey; }

namespace {
// Every item of a menu.
constexpr int kAnyFirst = std::numeric_limits<int>::min(), kAnyLast = std::numeric_limits<int>::max();
}  // namespace

// Searched in order: the first row holding the item runs.
const TermSession::MenuCommand TermSession::kMenuCommands[] = {
    {menu::kReceive, kAnyFirst, kAnyLast, &TermSession::ProtocolMenuCommand},
    {menu::kSend, kAnyFirst, kAnyLast, &TermSession::ProtocolMenuCommand},
    {menu::kSendFormat, kAnyFirst, kAnyLast, &TermSession::SendFormatCommand},
    {menu::kApple, appleitem::kAbout, appleitem::kAbout, &TermSession::AboutCommand},
    {menu::kFile, fileitem::kCapture, fileitem::kCapture, &TermSession::CaptureCommand},
    {menu::kFile, fileitem::kSendText, fileitem::kSendText, &TermSession::SendTextFileCommand},
    {menu::kFile, fileitem::kReceive, fileitem::kReceive, &TermSession::ReceiveFileCommand},
    {menu::kFile, fileitem::kSend, fileitem::kSend, &TermSession::SendFileCommand},
    {menu::kFile, fileitem::kAppendTo, fileitem::kSaveAs, &TermSession::SaveSelectionCommand},
    {menu::kFile, fileitem::kPageSetup, fileitem::kPageSetup, &TermSession::PageSetupCommand},
    {menu::kFile, fileitem::kPrint, fileitem::kPrint, &TermSession::PrintSelectionCommand},
    {menu::kFile, fileitem::kQuit, fileitem::kQuit, &TermSession::QuitMenuCommand},
    {menu::kEdit, edititem::kCut, edititem::kCopy, &TermSession::CopyCommand},
    {menu::kEdit, edititem::kPaste, edititem::kPaste, &TermSession::PasteCommand},
    {menu::kEdit, edititem::kClear, edititem::kClear, &TermSession::ClearCommand},
    {menu::kEdit, edititem::kCopyAndSend, edititem::kCopyAndSend, &TermSession::CopyCommand},
    {menu::kEdit, edititem::kSelectAll, edititem::kSelectAll, &TermSession::SelectAllCommand},
    {menu::kEdit, edititem::kSendLine, edititem::kSendLine, &TermSession::SendLineWindowCommand},
    {menu::kEdit, edititem::kClearScrollback, edititem::kClearScrollback, &TermSession::ClearScrollbackCommand},
    {menu::kEdit, edititem::kKeepNoLines, edititem::kKeepNoLines, &TermSession::KeepNoLinesCommand},
    {menu::kDial, dialitem::kHangUp, dialitem::kHangUp, &TermSession::HangUpCommand},
    {menu::kDial, kAnyFirst, kAnyLast, &TermSession::DialerMenuCommand},
    {menu::kSettings, settingsitem::kEntry, settingsitem::kEntry, &TermSession::EntrySettingsCommand},
    {menu::kSettings, settingsitem::kTerminalOptions, settingsitem::kTerminalOptions,
     &TermSession::TerminalOptionsCommand},
    {menu::kSettings, settingsitem::kPacing, settingsitem::kZmodemOptions, &TermSession::SettingsDialogCommand},
    {menu::kSettings, settingsitem::kFileTypes, settingsitem::kColours, &TermSession::SettingsDialogCommand},
    {menu::kSettings, settingsitem::kDownloadFolder, settingsitem::kDownloadFolder,
     &TermSession::DownloadFolderCommand},
    {menu::kMacros, macrositem::kEditMacros, macrositem::kEditMacros, &TermSession::EditMacrosCommand},
    {menu::kMacros, macrositem::kMacroSets, macrositem::kMacroSets, &TermSession::MacroSetsCommand},
    {menu::kMacros, macrositem::kRunScript, macrositem::kRunScript, &TermSession::RunScriptMenuCommand},
    {menu::kMacros, macrositem::kFirstMacro, macrositem::kLastMacro, &TermSession::MacroCommand},
    {menu::kLine, lineitem::kClearScreen, lineitem::kClearScreen, &TermSession::ClearScreenCommand},
    {menu::kLine, lineitem::kSendBreak, lineitem::kSendBreak, &TermSession::SendBreakCommand},
    {menu::kLine, lineitem::kLineStatus, lineitem::kLineStatus, &TermSession::LineStatusCommand},
    {menu::kLine, lineitem::kPortStatus, lineitem::kPortStatus, &TermSession::PortStatusCommand},
    {menu::kLine, lineitem::kResetTerminal, lineitem::kResetTerminal, &TermSession::ResetTerminalCommand},
    {menu::kLine, lineitem::kSendModemInit, lineitem::kSendModemInit, &TermSession::SendModemInitCommand},
    {menu::kLine, lineitem::kInterpretControls, lineitem::kInterpretControls,
     &TermSession::InterpretControlsCommand},
    {menu::kLine, lineitem::kDrainInput, lineitem::kDrainInput, &TermSession::DrainInputCommand},
    {menu::kSpeed, kAnyFirst, kAnyLast, &TermSession::SpeedCommand},
    {menu::kFormat, kAnyFirst, kAnyLast, &TermSession::FormatCommand},
};

void TermSession::doMenuCommand(int menu, int item, int modifiers, bool fromKey) {
  // Nested loops (transfers, dialing, status waits) take only the
  // application menu's commands.
  if ((transfers_->Running() || mode() != 'M') && menu != menu::kApple) return;
  // The protocol menu stands for the receive, send and send-format submenus.
  if (menu == menu::kProtocols) {
    // The combined menu is split by position: 1-6 receive, 7-13 send, the rest send format. Item 8
    // becomes send item 2, and item 15 becomes format item 2.
    if (item <= 6) menu = menu::kReceive;
    else if (item <= 13) menu = menu::kSend, item -= 6;
    else menu = menu::kSendFormat, item -= 13;
  }
  const MenuChoice choice{menu, item, modifiers, fromKey};
  // Rows are tried from the top, so the Hang Up row has to stay above the row that takes all Dial
  // items. An item without a row does nothing.
  for (const MenuCommand& c : kMenuCommands) {
    if (c.menu == menu && item >= c.first && item <= c.last) {
      (this->*c.run)(choice);
      return;
    }
  }
}

void TermSession::ProtocolMenuCommand(const MenuChoice& c) {
  const bool receive = c.menu == menu::kReceive;
  const std::string letters = receive ? kReceiveLetters : kSendLetters;
  // A modifier changes what is chosen and starts nothing; without one, the transfer starts at
  // once.
  if (c.modifiers & (kCmdKey | kShiftKey | kOptionKey)) {
    // With a modifier the item becomes the entry's protocol.
    if (c.item < 1 || c.item > static_cast<int>(letters.size())) return;
    if (receive) transfers_->setReceiveProtocol(letters[c.item - 1], settings_->entry);
    else transfers_->setSendProtocol(letters[c.item - 1], settings_->entry);
    settings_->entryChanged = true;
    ui_.MenusChanged();
  } else if (receive) {
    transfers_->ReceiveCommand(c.item);
  } else if (c.item == protocolitem::kText) {
    // Uses the File menu's handler so that the same choice also stops an upload that is running.
    doMenuCommand(menu::kFile, fileitem::kSendText, 0, c.fromKey);  // the text upload, or its stop
  } else {
    transfers_->SendCommand(c.item);
  }
}

void TermSession::SendFormatCommand(const MenuChoice& c) {
  // Item 2 takes index 1, 'M'. The range check keeps the index inside the four letters.
  if (c.item >= 1 && c.item <= 4) setSendFormat("SMBT"[c.item - 1]);
}

void TermSession::AboutCommand(const MenuChoice&) { ui_.AboutBox(); }

void TermSession::CaptureCommand(const MenuChoice&) { transfers_->ReceiveCommand(protocolitem::kText); }

void TermSession::SendTextFileCommand(const MenuChoice&) {
  // One item both starts and stops: while an upload runs it ends it, otherwise it asks for a file.
  // A cancelled file dialog changes nothing.
  if (sender_.uploadRunning()) {
    sender_.stopSending();
  } else if (auto path = ui_.ChooseFile(false, "Send a text file", "")) {
    uploadTextFile(*path);
  }
}

// The entry's protocols.
void TermSession::ReceiveFileCommand(const MenuChoice&) { transfers_->ReceiveCommand(0); }
void TermSession::SendFileCommand(const MenuChoice&) { transfers_->SendCommand(0); }

void TermSession::SaveSelectionCommand(const MenuChoice& c) {
  // doMenuCommand does not consult MenuItemEnabled, so a shortcut can arrive here without a
  // selection.
  if (!scrollback_.hasSelection()) return;
  const bool save = c.item == fileitem::kSaveAs;
  if (auto path = ui_.ChooseFile(save, save ? GetItem(settings_->ReadList(kTextsListId), 19) : "Append the selection to",
                                 settings_->currentEntryName)) {
    // The screen rows are fetched after the file dialog closes, because they are views that text
    // received meanwhile would change.
    const int err = save ? scrollback_.saveSelectionAs(*path, ScreenRows())
                         : scrollback_.appendSelectionTo(*path, ScreenRows());
    // A full disk is signalled by a beep alone, without a message on the terminal.
    if (err == -34) ui_.Beep(8);
    else if (err != 0) reportErrorIndexed(err, save ? 11 : 7);
  }
}

void TermSession::PageSetupCommand(const MenuChoice&) { ui_.PageSetup(); }

void TermSession::PrintSelectionCommand(const MenuChoice&) {
  if (scrollback_.hasSelection()) ui_.PrintSelection();
}

void TermSession::QuitMenuCommand(const MenuChoice& c) { QuitCommand(c.fromKey); }

void TermSession::CopyCommand(const MenuChoice& c) { EditCopy(c.item); }

void TermSession::PasteCommand(const MenuChoice&) {
  if (auto text = ui_.ClipboardText()) PasteText(*text);
}

void TermSession::ClearCommand(const MenuChoice&) {
  scrollback_.deleteSelectedLines();
  ui_.ScrollbackChanged(true);
  ui_.RedrawAll();
}

void TermSession::SelectAllCommand(const MenuChoice&) {
  const int lines = static_cast<int>(scrollback_.lineCount()) + term_.screen().rows();
  scrollback_.setSelection(0, 0, lines - 1, term_.screen().columns());
  ui_.RedrawAll();
}

void TermSession::SendLineWindowCommand(const MenuChoice&) { ui_.ToggleSendLine(); }

void TermSession::ClearScrollbackCommand(const MenuChoice& c) {
  // With Shift the screen is cleared too.
  if (c.shift()) {
    term_.termClearScreen();
    term_.termHome();
  }
  // The question is handed over as a callback whose true answer permits the clearing. With the
  // option off it answers true without asking.
  scrollback_.clearScrollback([this] {
    if (!(settings_->prefs.options() & kConfirmClear)) return true;
    return ui_.Confirm(GetItem(settings_->ReadList(kTextsListId), 1));
  });
  ui_.ScrollbackChanged(true);
  ui_.RedrawAll();
  ui_.StatusChanged();
}

void TermSession::KeepNoLinesCommand(const MenuChoice&) {
  // Flips bit 0 and keeps the others. ApplyConfig below is needed because the terminal works from
  // its own copy of these options.
  settings_->entry.set_lineOptions(settings_->entry.lineOptions() ^ 1);
  settings_->entryChanged = true;
  ApplyConfig();
  ui_.MenusChanged();
}

void TermSession::HangUpCommand(const MenuChoice&) {
  // Stopped first, so that the script cannot go on sending while the line is being dropped.
  scripts_->StopScript();
  dialer_->HangUp();
}

void TermSession::DialerMenuCommand(const MenuChoice& c) {
  // Shift-Command-D from the keys dials the marked entries.
  const bool marked = c.fromKey && c.shift() && c.item == dialitem::kDirectory;
  // Shift changes the command only when it comes from the keys; chosen from the menu, the item
  // stays itself and Shift is just passed along.
  dialer_->DialMenuCommand(marked ? dialitem::kDialMarked : c.item, c.modifiers);
}

void TermSession::EntrySettingsCommand(const MenuChoice& c) {
  if (!(c.fromKey && c.shift())) {
    dialer_->EntrySettings(false);
    return;
  }
  // Shift with the Command key toggles the local echo.
  line_->setEcho(!(settings_->entry.echo() & 1));
  settings_->entryChanged = true;
  ApplyConfig();
  // The echo bit is read again after the change, so the text names the new state: 15 for on, 14
  // for off.
  ui_.ShowStatus(GetItem(settings_->ReadList(kTextsListId), (settings_->entry.echo() & 1) ? 15 : 14), 100, false);
}

void TermSession::TerminalOptionsCommand(const MenuChoice&) { dialer_->EntrySettings(true); }

void TermSession::SettingsDialogCommand(const MenuChoice& c) {
  // A result of 0 means the item has no dialog. The monochrome flag matters only to the colours
  // item, which has two.
  if (const int dialog = SettingsDialog(c.item, monochrome)) ui_.OpenDialog(dialog);
}

void TermSession::DownloadFolderCommand(const MenuChoice&) { transfers_->ChooseDownloadFolder(); }

void TermSession::EditMacrosCommand(const MenuChoice&) { ui_.OpenDialog(415); }
void TermSession::MacroSetsCommand(const MenuChoice&) { ui_.OpenDialog(414); }
void TermSession::RunScriptMenuCommand(const MenuChoice&) { scripts_->RunScriptCommand(); }
// Item 5 runs macro 1 and item 14 runs macro 10.
void TermSession::MacroCommand(const MenuChoice& c) { runMacro(c.item - macrositem::kFirstMacro + 1); }

void TermSession::ClearScreenCommand(const MenuChoice&) {
  // Without this a scrolled-back view would hide the cleared screen.
  scrollToLive();
  term_.termClearScreen();
  term_.termHome();
  ui_.ScreenChanged();
}

void TermSession::SendBreakCommand(const MenuChoice& c) {
  line_->sendBreak(c.shift() || c.option() ? settings_->prefs.breakLengthLong() : settings_->prefs.breakLengthShort());
}

void TermSession::LineStatusCommand(const MenuChoice&) {
  // Alert 320: the line's settings.
  const char* parity = line_->parity() == 'E' ? "even" : line_->parity() == 'O' ? "odd" : "no";
  // The stop bits are stored as a character: '5' stands for one and a half and prints "1.5", while
  // '1' prints as it is.
  ui_.NoteAlert("Speed " + std::to_string(line_->lineSpeed()) + " bit/s, " + std::to_string(line_->dataBits()) +
                " data bits, " + parity + " parity, " +
                (line_->stopBits() == '5' ? std::string("1.5") : std::string(1, line_->stopBits())) +
                " stop bits; flow control " + std::to_string(settings_->entry.flowControl()) + ".");
}

void TermSession::PortStatusCommand(const MenuChoice&) {
  // Alert 321: the port.
  std::string name, path;
  line_->currentPort(name, path);
  // An empty name shows as "(none)", and an empty path leaves out its brackets too.
  ui_.NoteAlert("Port " + (name.empty() ? std::string("(none)") : name) +
                (path.empty() ? std::string() : " (" + path + ")") + (line_->isOpen() ? ", open." : ", not open."));
}

void TermSession::ResetTerminalCommand(const MenuChoice& c) {
  term_.termReset();
  ui_.RedrawAll();
  // The modem is set up again only with Option held, and only for an entry that has a number.
  if (c.option() && settings_->entry.hasNumber()) dialer_->SendModemInit();
}

void TermSession::SendModemInitCommand(const MenuChoice&) { dialer_->SendModemInit(); }

void TermSession::InterpretControlsCommand(const MenuChoice&) {
  term_.setInterpretControls(!term_.interpretControls());
  ui_.MenusChanged();
}

void TermSession::DrainInputCommand(const MenuChoice& c) {
  // With Option the dump file is written first.
  if (c.option()) {
    const std::string path = line_->writeDumpFile(programFolder_);
    // An empty path is how a failed dump shows itself. The input is still drained afterwards.
    if (path.empty()) reportError(EIO, "writing the dump file");
  }
  line_->waitForQuiet(120);
}

void TermSession::SpeedCommand(const MenuChoice& c) { setLineSpeedItem(c.item); }
void TermSession::FormatCommand(const MenuChoice& c) { setFormatItem(c.item); }

}  // namespace terminal

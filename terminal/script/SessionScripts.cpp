/*
 * Joins a script interpreter to a terminal session, in both directions. The loop's checks and
 * steps come in through WaitCheck, TimerCheck and Step, which pass them to script_ when its wait
 * state or run flag calls for it. The script's commands come back through the host methods, which
 * act on the session's line, send queue, screen, dialer and capture file. Named scripts are first
 * looked up and then take the same path as chosen files: read, report an error, load. A loaded
 * script does not run at once; it advances as the later calls arrive.
 */
#include "terminal/script/SessionScripts.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "terminal/files/CaptureFile.h"
#include "terminal/mac/PString.h"

namespace terminal {

namespace {
constexpr int16_t kKeywordsList = 400;
constexpr int16_t kMessagesList = 410;
constexpr int16_t kFoldersList = 420;
constexpr uint8_t kCaptureByLines = 0x01;  // options bit 0
}  // namespace

// Works in local time, so the result depends on the TZ setting. A code outside the switch leaves
// the zeroed buffer as it is and gives an empty string.
std::string ScriptDateVariable(uint16_t code, std::time_t now) {
  std::tm t{};
  localtime_r(&now, &t);
  char buf[32] = {};
  switch (code) {
    case kVarDate:
      std::snprintf(buf, sizeof buf, "%d/%d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
      break;
    case kVarDay: std::snprintf(buf, sizeof buf, "%d", t.tm_mday); break;
    case kVarDay2: std::snprintf(buf, sizeof buf, "%02d", t.tm_mday); break;
    case kVarMonth2: std::snprintf(buf, sizeof buf, "%02d", t.tm_mon + 1); break;
    case kVarTime:
      // Hours 0 and 12 both leave a remainder of 0 and are written as 12; 14:05:09 becomes
      // "2:05:09 PM".
      std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, t.tm_min,
                    t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
      break;
    case kVarYear: std::snprintf(buf, sizeof buf, "%d", t.tm_year + 1900); break;
    case kVarYear2: std::snprintf(buf, sizeof buf, "%02d", t.tm_year % 100); break;
    case kVarHourMinute: std::snprintf(buf, sizeof buf, "%02d_%02d", t.tm_hour, t.tm_min); break;
    default: break;
  }
  return buf;
}

// List reads session_, so session_ must stay declared before script_ in the class: members are
// initialized in the order of declaration.
SessionScripts::SessionScripts(TermSession& session, CaptureFile* capture)
    : session_(session),
      capture_(capture),
      script_(std::make_unique<Script>(*this, List(kKeywordsList, ScriptKeywordList()),
                                       List(kMessagesList, ScriptMessageList()))) {}

SessionScripts::~SessionScripts() = default;

// A list from the settings replaces the fallback as a whole; the two are not merged.
StringList SessionScripts::List(int16_t id, StringList fallback) const {
  StringList list = session_.settings().ReadList(id);
  return list.empty() ? fallback : list;
}

int SessionScripts::RunScriptFile(const std::string& path) {
  std::string text;
  const int err = ReadScriptFile(path, text);
  const std::string name = std::filesystem::path(path).filename().string();
  if (err == kScriptNotText) {
    session_.reportError(0, "The script \"" + name + "\" is not a text file.");
  } else if (err == -34) {
    session_.reportError(0, "The script \"" + name + "\" is larger than " +
                                std::to_string(kMaxScriptBytes / 1024) + " KB.");
  } else if (err != 0 && err != -43) {
    session_.reportError(err, "reading the script \"" + name + "\"");
  }
  // Every error leaves here before script_ is touched, so a script already running goes on.
  if (err != 0) return err;
  // The settings file's keyword and message lists count from the first
  // script on (the window is built before the settings are read).
  if (!script_->running()) {
    // This destroys the old interpreter, so a reference taken earlier from script() is no longer
    // valid. A running script keeps its object and its lists, and just gets the new text.
    script_ = std::make_unique<Script>(*this, List(kKeywordsList, ScriptKeywordList()),
                                       List(kMessagesList, ScriptMessageList()));
  }
  script_->Load(std::move(text));
  return 0;
}

int SessionScripts::runScriptNamed(const std::string& name) {
  const std::string path = FindScript(session_.prefsFolder(), List(kFoldersList, {"Scripts"}), name);
  if (path.empty()) return -43;
  return RunScriptFile(path);
}

void SessionScripts::RunScriptCommand() {
  // The menu command refuses while a script runs, whereas runScriptNamed goes ahead and replaces
  // the running script's text.
  if (script_->running()) {
    session_.ui().Beep(4);
    return;
  }
  if (auto path = session_.ui().ChooseFile(false, "Run a script", "")) RunScriptFile(*path);
}

void SessionScripts::WaitCheck() {
  if (script_->waitState() != WaitState::kNone) script_->scriptWaitStep();
}

// Moves on time waits alone; the waits for sending, quiet and text are left to WaitCheck.
void SessionScripts::TimerCheck() {
  if (script_->waitState() == WaitState::kTick) script_->scriptWaitStep();
}

void SessionScripts::Step() {
  // The flag must be tested first: a step taken while the script is still paused after loading
  // would end it.
  if (script_->runFlag() == Script::kNext) script_->scriptStep();
}

// ---- what the commands do ------------------------------------------------------

void SessionScripts::ScriptBeep(int ticks) { session_.ui().Beep(ticks); }

int SessionScripts::OpenCapture(const std::string& name) {
  if (!capture_) return -1;
  // A Mac name's '/' stays in the Preferences folder.
  std::string file = MacRomanToUtf8(name);
  std::replace(file.begin(), file.end(), '/', ':');
  // These names would mean the Preferences folder itself or its parent, not a file in it.
  if (file.empty() || file == "." || file == "..") return -43;
  const char mode = session_.settings().prefs.options() & kCaptureByLines ? 'L' : 'C';
  const int err = capture_->Open((std::filesystem::path(session_.prefsFolder()) / file).string(), mode, true);
  // The menus are refreshed after a failed open too.
  session_.ui().MenusChanged();
  return err;
}

void SessionScripts::CloseCapture() { session_.closeCapture(); }

void SessionScripts::HangUp() { session_.dialer().HangUp(); }

void SessionScripts::Quit() { session_.setRunning(false); }

void SessionScripts::SendBreak(int ticks) { session_.line().sendBreak(ticks); }

void SessionScripts::QueueText(const std::string& text, bool secret) {
  // A password is sent without local echo and kept out of the output
  // history, so it reaches neither the screen, the scroll-back, the
  // capture nor the dump file.
  const int16_t flags = secret ? kSendSecret : (session_.settings().entry.echo() & 1 ? kSendEcho : 0);
  session_.queue().queueBytes(text, flags);
}

bool SessionScripts::SendingEnded() { return !session_.sender().busy() && !session_.sender().uploadRunning(); }

uint32_t SessionScripts::LastDataTick() { return session_.line().lastDataTick(); }

bool SessionScripts::FindOnScreen(const std::string& text) { return session_.terminal().termFindOnScreen(text); }

void SessionScripts::ShowLine(const std::string& text) {
  session_.terminal().termWrite(text);
  session_.terminal().termNewLine();
  session_.ui().ScreenChanged();
}

void SessionScripts::ScriptLetter(char letter) {
  // An unchanged letter causes no status update.
  if (letter == letter_) return;
  letter_ = letter;
  session_.ui().StatusChanged();
}

void SessionScripts::ScriptAlert(const std::string& message, const std::string& word, const std::string& line) {
  session_.ui().StopAlert(message + " " + word + "\n" + line);
}

std::string SessionScripts::Variable(uint16_t code) {
  SettingsFile& s = session_.settings();
  switch (code) {
    case kVarUserName: return GetItem(s.entryList, kUserNameItem);
    case kVarPassword: return s.getEntryPassword();
    case kVarEntryName: return s.currentEntryName;
    case kVarNumber: return GetItem(s.entryList, kNumberItem);
    default: return ScriptDateVariable(code, std::time(nullptr));
  }
}

std::string SessionScripts::ErrorText(int err) { return errorText(err, {}); }

}  // namespace terminal

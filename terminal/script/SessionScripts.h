#pragma once
// The script interpreter plugged into the terminal: the loop's steps and
// checks, the Macros menu's Run Script, Command-period, the macros' and the
// dialer's named scripts, and what the commands do to the session (the
// line, the send queue, the screen, the capture file, the dialer).

#include <ctime>
#include <memory>
#include <string>

#include "terminal/dialer/DialerUi.h"
#include "terminal/script/Script.h"
#include "terminal/session/TermSession.h"

namespace terminal {

class CaptureFile;

class SessionScripts : public IScripts, public IScriptHost, public ILoginScript {
 public:
  // `capture`: the capture file the open command opens (nullptr: none).
  SessionScripts(TermSession& session, CaptureFile* capture);
  ~SessionScripts() override;

  Script& script() { return *script_; }
  // Loads a script file and starts it: 0, or the error (reported unless the
  // file was not found).
  int RunScriptFile(const std::string& path);
  // Looks for the script in the Preferences folder and list 420's folders.
  int runScriptNamed(const std::string& name);

  // IScripts
  void WaitCheck() override;
  void TimerCheck() override;
  void Step() override;
  void NoEvent() override { script_->NoEvent(); }
  bool RunScriptNamed(const std::string& name) override { return runScriptNamed(name) == 0; }
  void RunScriptCommand() override;
  void StopScript() override { script_->stopScript(); }
  bool Available() const override { return true; }
  char Letter() const override { return letter_; }

  // IScriptHost
  void ScriptBeep(int ticks) override;
  int OpenCapture(const std::string& name) override;
  void CloseCapture() override;
  void HangUp() override;
  void Quit() override;
  void SendBreak(int ticks) override;
  void QueueText(const std::string& text, bool secret) override;
  bool SendingEnded() override;
  uint32_t LastDataTick() override;
  bool FindOnScreen(const std::string& text) override;
  void ShowLine(const std::string& text) override;
  void ScriptLetter(char letter) override;
  void ScriptAlert(const std::string& message, const std::string& word, const std::string& line) override;
  std::string Variable(uint16_t code) override;
  std::string ErrorText(int err) override;

 private:
  StringList List(int16_t id, StringList fallback) const;

  TermSession& session_;
  CaptureFile* capture_;
  std::unique_ptr<Script> script_;
  char letter_ = ' ';
};

// Script variables' date and time forms.
std::string ScriptDateVariable(uint16_t code, std::time_t now);

}  // namespace terminal

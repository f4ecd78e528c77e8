#pragma once
// What the dialer and the directory need of the windows (the dialing window
// 450, the directory window 410, the entry dialogs 440, 402 and 460, the
// Dial menu, alerts and sounds), and the hook through which a connection
// runs the entry's login script. The windows implement `IDialerUi`; tests
// use a recording stand-in.

#include <cstdint>
#include <functional>
#include <string>

#include "terminal/settings/SettingsFile.h"

namespace terminal {

// The entry dialog's fields (Mac Roman texts).
struct EntryForm {
  std::string name, number, init, user;
  std::string password;  // one bullet (0xA5) per stored character, or a new text
  uint32_t speed = 9600;
  char dataBits = '8', parity = 'N', stopBits = '1';
  bool echo = false, xonXoff = false, hardwareFlow = false;
};
constexpr char kPasswordBullet = static_cast<char>(0xA5);

// The terminal options dialog's fields.
struct EntryOptionsForm {
  std::string entryName;
  uint8_t termFlags = 0;
  bool deleteSendsDel = false;  // backspace 127 (else 8)
  uint8_t textMode = 0;
  std::string fontName;  // "" the default font
};

// Runs the entry's login script ("<entry name>.qvs") after a connection.
// Nothing runs when no script engine is plugged in.
class ILoginScript {
 public:
  virtual ~ILoginScript() = default;
  // True when a script of that name was found and started.
  virtual bool RunScriptNamed(const std::string& name) = 0;
  // Stops a running script (dialing the marked entries).
  virtual void StopScript() {}
};

class IDialerUi {
 public:
  virtual ~IDialerUi() = default;
  // The dialing window (450): items 2 command, 3 response, 4 attempts,
  // 5 redial delay (editable), 6 status.
  virtual void OpenDialingWindow(const std::string& /*title*/) {}
  virtual void SetDialingItem(int /*item*/, const std::string& /*text*/) {}
  virtual std::string DialingItem(int /*item*/) { return {}; }
  virtual void CloseDialingWindow() {}
  // The directory's rows, marks or default changed: the Dial menu and the
  // window's list follow.
  virtual void DirectoryChanged() {}
  // The Dial menu's item 1: the directory window (opened or raised).
  virtual void OpenDirectory() {}
  virtual void CloseDirectory() {}
  // Dialog 440: true on OK; `accept` checks the fields and says whether the
  // dialog may close (it beeps or alerts itself when not).
  virtual bool EditEntry(EntryForm& /*form*/, bool /*isNew*/, const std::function<bool(EntryForm&)>& /*accept*/) {
    return false;
  }
  // Dialog 402 with the font choices.
  virtual bool EntryOptions(EntryOptionsForm& /*form*/) { return false; }
  // Dialog 460: the manual number; true on OK.
  virtual bool ManualDial(std::string& /*number*/) { return false; }
  // A question with OK and Cancel (alerts 300, 301).
  virtual bool Confirm(const std::string& /*text*/) { return true; }
  // Save the changed entry first? (Save, Cancel, Don't Save.)
  virtual SaveAnswer AskSaveEntry(const std::string& /*name*/) { return SaveAnswer::kDontSave; }
  // Stop alert 302.
  virtual void StopAlert(const std::string& /*text*/) {}
  // Named sound n of list 350; false when missing.
  virtual bool PlaySound(int /*n*/) { return false; }
  // The terminal window's title.
  virtual void SetTitle(const std::string& /*title*/) {}
  // The entry's font, macros and menus were applied.
  virtual void EntryApplied() {}
};

}  // namespace terminal

#pragma once
// The dialer and the dialing directory over the session: the Dial menu's
// commands, dialing an entry, the marked entries in turn or a manual number
// (with the dialing window, redial and the login script), the modem's
// initialisation and hang-up, and the directory's selection, marks, default
// entry and entry dialogs. No wx: the windows are reached through
// `IDialerUi`. Its loops keep the program alive through the session's
// `doEvent` in dialing mode ('D').

#include <cstdint>
#include <string>

#include "terminal/dialer/DialRules.h"
#include "terminal/dialer/DialerUi.h"
#include "terminal/dialer/Directory.h"
#include "terminal/session/TermSession.h"

namespace terminal {

// The dialing window's items.
enum DialingItem { kDialCommandItem = 2, kDialResponseItem = 3, kDialAttemptsItem = 4, kRedialDelayItem = 5, kDialStatusItem = 6 };
// `dialResult`: -1 nothing yet; 1 cancel (Escape); 2 stop (Return); 68 dial now ('D').
constexpr int kDialNothing = -1, kDialCancel = 1, kDialStop = 2, kDialNow = 68;

class Dialer : public IDialerCommands {
 public:
  Dialer(TermSession& session, IDialerUi& ui);
  ~Dialer() override;

  // The login script's engine; nullptr: no script runs.
  void setLoginScript(ILoginScript* script) { script_ = script; }

  // IDialerCommands
  bool Available() const override { return true; }
  void DialMenuCommand(int item, int modifiers) override;
  void HangUp() override;
  void SendModemInit() override;
  void SendQuitString() override;
  bool SelectAtStartUp() override;
  void DialingKey(uint8_t character, int modifiers) override;
  void EntrySettings(bool options) override {
    if (options) entryOptions(-1);
    else if (directory_.current >= 0) editEntry(directory_.current);
  }

  // Dialing: 1 connected, 0 stopped or failed. Mode 0 the current entry,
  // 1 the marked entries in turn, 2 the manual number.
  int dial(int mode);
  bool dialing() const { return dialing_; }
  void setDialResult(int result) { dialResult_ = result; }
  int dialResult() const { return dialResult_; }
  // A response line from the modem (see the notes in the source); its length.
  size_t readModemResponse(std::string& out, uint32_t firstTicks, uint32_t nextTicks, size_t max, int item);
  // The last connection's response ("CONNECT 2400", "Direct Connect").
  const std::string& lastResponse() const { return lastResponse_; }

  // The directory.
  Directory& directory() { return directory_; }
  void loadDirectory();
  // 0 when the user cancelled. At start-up the current entry is loaded again.
  bool selectEntry(int index, bool startUp = false);
  void applyEntryExtras();
  void setDefaultEntry(int index);
  void setMark(int index, int value);
  // False when nothing was removed.
  bool removeEntry(int index);
  // The entry dialog: `index` -1 makes a new entry. 0 or an error number.
  int editEntry(int index);
  int entryOptions(int index);
  bool manualDialDialog();
  const std::string& manualNumber() const { return manualNumber_; }
  // The directory window's buttons (1-10) and keys; a key returns the
  // button it stands for (0: none; the window flashes and presses it).
  // Button results: true when the window is to close.
  bool DirectoryButton(int button, int modifiers);
  int DirectoryKey(uint8_t character, int modifiers, int pageRows);
  // The texts of a row: mark, name, number, speed, data format, last call.
  struct RowTexts {
    bool marked = false, isDefault = false;
    std::string name, number, speed, format, lastCall;
  };
  RowTexts RowTextsOf(int index);

  // The entry's password (for the script engine's password variable).
  std::string entryPassword() { return session_.settings().getEntryPassword(); }

 private:
  struct AttemptResult {
    char cls = 'f';
    std::string response;
  };
  AttemptResult DialAttempt(int mode, const std::string& entryName);
  StringList Profile() const;
  std::string Text300(int item) const;
  bool ConfirmSave();
  bool ReadEntry(int index, DialRec& rec, StringList& list);
  int WriteEntry(int index, const DialRec& rec, const StringList& list);
  void SendWithPauses(const std::string& text);

  TermSession& session_;
  IDialerUi& ui_;
  ILoginScript* script_ = nullptr;
  Directory directory_;
  std::string manualNumber_;
  std::string lastResponse_;
  int dialResult_ = kDialNothing;
  bool dialing_ = false;
};

}  // namespace terminal

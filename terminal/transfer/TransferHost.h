#pragma once
// What the transfer engine needs of the program around it: the transfer
// window (dialog 240) and its items, terminal lines, sounds, the clash and
// rename dialogs (260, 250), file and folder choosers, the helper
// application, the File menu's texts and the event loop. Every method has a
// harmless default, so a program without windows (tools/xfer) implements
// only what it shows. Texts are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace terminal {

// Items of the transfer window.
namespace xferitem {
constexpr int kCancel = 1, kKind = 2, kName = 3, kFolder = 4, kTotal = 5, kBar = 6, kMessage = 7,
              kErrors = 8, kCps = 9, kBytes = 10, kTime = 11, kSendNote = 16, kCheck = 21;
}

// What one pass of the program's event loop brought.
struct TransferEvents {
  bool cancel = false;  // the Cancel button or Ctrl-period
  int digit = -1;       // a digit key (the trace level), -1 when none
};

class ITransferHost {
 public:
  virtual ~ITransferHost() = default;

  // The transfer window. `sendNote` is the caret text for item 16 (sends only).
  virtual void OpenTransferWindow(const std::string& /*title*/, const std::string& /*sendNote*/) {}
  virtual void CloseTransferWindow() {}
  virtual bool TransferWindowOpen() { return false; }
  virtual void SetTransferTitle(const std::string& /*title*/) {}
  virtual void SetTransferItem(int /*item*/, const std::string& /*text*/) {}
  // The bar: bytes of total; total <= 0 clears it.
  virtual void SetTransferBar(int64_t /*bytes*/, int64_t /*total*/) {}

  // The terminal: a line of its own (a new line is started first when the
  // cursor is not at the start of one), and received bytes shown as they are.
  virtual void TerminalLine(const std::string& /*text*/) {}
  virtual void TerminalBytes(const uint8_t* /*bytes*/, size_t /*n*/) {}

  // One pass of the event loop, never waiting (the engine waits itself).
  // The transfer window's position is the window's own business.
  virtual TransferEvents PumpEvents() { return {}; }
  // A descriptor whose input ends the engine's sleeps early (the display
  // connection); -1 when none.
  virtual int WakeDescriptor() { return -1; }
  virtual bool InBackground() { return false; }
  // The Option (Alt) key is held: ZModem shows each frame's name.
  virtual bool OptionKeyDown() { return false; }

  // Named sound n of string list 350; false when it is missing.
  virtual bool PlaySound(int /*n*/) { return false; }
  virtual void Beep() {}

  // Dialog 260 for an existing file: 1 new name, 2 skip, 3 overwrite.
  virtual int AskClash(const std::string& /*name*/) { return 2; }
  // Dialog 250 after a receive with a made-up name: the new name, "" to keep.
  // Called again with the same name when the rename failed because a file of
  // the new name exists.
  virtual std::string AskRename(const std::string& /*name*/) { return {}; }
  // The choose-folder dialog; false when nothing was chosen.
  virtual bool ChooseDownloadFolder(std::string& /*folder*/) { return false; }
  // Files to send: one (`many` false) or several; `textOnly` limits the choice
  // to text files. Empty when the user chose nothing.
  virtual std::vector<std::string> ChooseSendFiles(bool /*many*/, bool /*textOnly*/) { return {}; }

  // A completely received file for the helper application.
  virtual void OpenWithHelper(const std::string& /*path*/) {}

  // The File menu: `item` 6 (Receive) or 8 (Send) gets `text`.
  virtual void SetFileMenuText(int /*item*/, const std::string& /*text*/) {}
  // The current entry changed (its protocol letters).
  virtual void EntryChanged() {}
  // The global settings changed (the transfer window's position).
  virtual void PrefsChanged() {}
  // A transfer started or ended (status reporting).
  virtual void TransferEvent(bool /*started*/) {}
};

}  // namespace terminal

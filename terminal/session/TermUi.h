#pragma once
// What the program's logic needs of its windows: drawing notices, the bell,
// short status messages, the clipboard, file choices and the dialogs. The
// terminal window implements it; tests use a recording stand-in.

#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

class ITermUi {
 public:
  virtual ~ITermUi() = default;
  // The line store changed (the changed rows are in the screen store).
  virtual void ScreenChanged() {}
  // Sizes and places the terminal window from the settings.
  virtual void PlaceWindow() {}
  // The whole text area must be drawn again (view, font, colours, size).
  virtual void RedrawAll() {}
  // The scroll-back's lines or view changed; `force` applies the scroll
  // bar's update now instead of deferring it.
  virtual void ScrollbackChanged(bool /*force*/) {}
  virtual void StatusChanged() {}
  virtual void Beep(int /*length*/) {}
  // Dialog 305 (`brief`: with a beep, 120 ticks) or 304 (`ticks`).
  virtual void ShowStatus(const std::string& /*text*/, uint32_t /*ticks*/, bool /*brief*/) {}
  // Stop alert 302.
  virtual void StopAlert(const std::string& /*text*/) {}
  // A note alert (320, 321).
  virtual void NoteAlert(const std::string& /*text*/) {}
  // The port dialog (432) after the port failed to open: the chosen port's
  // name, nullopt when the user gives up. `prompt` names the failed port.
  virtual std::optional<std::string> ChoosePort(const std::string& /*prompt*/) { return std::nullopt; }
  // A question with OK and Cancel (alerts 301, 315); true for the first button.
  virtual bool Confirm(const std::string& /*text*/) { return true; }
  // Whether to save the changed entry `name` (Mac Roman): 1 save, 2 don't
  // save, 0 cancel.
  virtual int AskSaveEntry(const std::string& name) { return Confirm("Save the changes to \"" + name + "\"?") ? 1 : 2; }
  // The File menu's send item shows the stop text while uploading.
  virtual void SendItemChanged(bool /*uploading*/) {}
  virtual void SendingChanged(bool /*sending*/) {}
  virtual void AboutBox() {}
  // Text for the clipboard (Linux text); false when it could not be put there.
  virtual bool PutOnClipboard(const std::string& /*text*/) { return false; }
  virtual std::optional<std::string> ClipboardText() { return std::nullopt; }
  // A file to read (open) or write (save); nullopt when cancelled.
  virtual std::optional<std::string> ChooseFile(bool /*save*/, const std::string& /*prompt*/,
                                                const std::string& /*name*/) {
    return std::nullopt;
  }
  // A settings dialog by its number (407, 409, 412, 416, 417, 420, 425, ...).
  virtual void OpenDialog(int /*id*/) {}
  // The send-line window (360): open, close when in front, or raise.
  virtual void ToggleSendLine() {}
  // The macros menu's titles changed.
  virtual void MacrosChanged() {}
  // File menu: the page-setup dialog, and printing the selection.
  virtual void PageSetup() {}
  virtual void PrintSelection() {}
  // Menu check marks and texts follow the settings.
  virtual void MenusChanged() {}
};

}  // namespace terminal

#pragma once
// The dialer's and the directory's windows on wx: the dialing window
// (dialog 450), the directory window (dialog 410: an owner-drawn list in
// columns with the buttons 1-10, keys and type-ahead), the entry dialog
// (440), the terminal options dialog (402), the manual dial dialog (460)
// and the Dial menu's entries. It owns the dialer and the capture file and
// hands them to the session.

#include <wx/frame.h>

#include <memory>
#include <string>

#include "terminal/dialer/Dialer.h"
#include "terminal/files/CaptureFile.h"

class wxDialog;
class wxMenu;
class wxVListBox;

namespace terminal {

class TermWindow;
class DirectoryList;

class DialerWindows : public IDialerUi {
 public:
  DialerWindows(TermWindow& window, TermSession& session);
  ~DialerWindows() override;

  Dialer& dialer() { return *dialer_; }
  CaptureFile& capture() { return *capture_; }
  // The File menu's capture item: closes the capture, or asks for a file
  // and opens one.
  void ToggleCapture();
  // The directory window (nullptr when closed) and the dialing window.
  wxFrame* directoryWindow() { return directory_; }
  wxDialog* dialingWindow() { return dialing_; }
  // The directory window's list (tests drive it).
  DirectoryList* directoryList() { return list_; }
  // Presses a directory button as the window does (the chosen one flashes).
  void PressButton(int button, int modifiers);

  // IDialerUi
  void OpenDialingWindow(const std::string& title) override;
  void SetDialingItem(int item, const std::string& text) override;
  std::string DialingItem(int item) override;
  void CloseDialingWindow() override;
  void DirectoryChanged() override;
  void OpenDirectory() override;
  void CloseDirectory() override;
  bool EditEntry(EntryForm& form, bool isNew, const std::function<bool(EntryForm&)>& accept) override;
  bool EntryOptions(EntryOptionsForm& form) override;
  bool ManualDial(std::string& number) override;
  bool Confirm(const std::string& text) override;
  SaveAnswer AskSaveEntry(const std::string& name) override;
  void StopAlert(const std::string& text) override;
  bool PlaySound(int n) override;
  void SetTitle(const std::string& title) override;
  void EntryApplied() override;

 private:
  void BuildDialMenu();
  void StoreDirectoryRect();

  TermWindow& window_;
  TermSession& session_;
  std::unique_ptr<Dialer> dialer_;
  std::unique_ptr<CaptureFile> capture_;
  wxDialog* dialing_ = nullptr;
  wxFrame* directory_ = nullptr;
  DirectoryList* list_ = nullptr;
  wxMenu* dialMenu_ = nullptr;
};

}  // namespace terminal

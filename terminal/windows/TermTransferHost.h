#pragma once
// The transfer engine's host in the terminal program: the wx transfer
// window and dialogs, with terminal lines, received bytes, the File menu's
// Receive and Send texts, the changed flags and the background state going
// to the terminal's window and session.

#include "terminal/transfer/windows/WxTransferHost.h"

namespace terminal {

class TermSession;
class TermWindow;

class TermTransferHost : public WxTransferHost {
 public:
  TermTransferHost(TermWindow& window, TermSession& session);

  void TerminalLine(const std::string& text) override;
  void TerminalBytes(const uint8_t* bytes, size_t n) override;
  bool InBackground() override;
  bool PlaySound(int n) override;
  void SetFileMenuText(int item, const std::string& text) override;
  void EntryChanged() override;
  void PrefsChanged() override;
  void TransferEvent(bool started) override;
  void OpenWithHelper(const std::string& path) override;

 private:
  TermWindow& window_;
  TermSession& session_;
};

}  // namespace terminal

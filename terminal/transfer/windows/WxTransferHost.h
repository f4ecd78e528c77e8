#pragma once
// The transfer engine's host on wx: the transfer window (dialog 240) drawn
// from its model, the clash dialog (260), the file and folder choosers and
// one pass of wx's events for the engine's pump. Terminal lines, sounds,
// the rename dialog, the helper application and the File menu go to the
// program through the functions it sets (or a subclass).

#include <wx/window.h>

#include <functional>
#include <memory>

#include "terminal/settings/PrefsRec.h"
#include "terminal/transfer/TransferHost.h"
#include "terminal/transfer/TransferWindowModel.h"

namespace terminal {

class TransferWindow;

class WxTransferHost : public ITransferHost {
 public:
  WxTransferHost(wxWindow* parent, PrefsRec& prefs);
  ~WxTransferHost() override;

  std::function<void(const std::string&)> terminalLine;
  std::function<void(const uint8_t*, size_t)> terminalBytes;
  std::function<void()> prefsChanged;

  void OpenTransferWindow(const std::string& title, const std::string& sendNote) override;
  void CloseTransferWindow() override;
  bool TransferWindowOpen() override { return window_ != nullptr; }
  void SetTransferTitle(const std::string& title) override;
  void SetTransferItem(int item, const std::string& text) override;
  void SetTransferBar(int64_t bytes, int64_t total) override;
  void TerminalLine(const std::string& text) override;
  void TerminalBytes(const uint8_t* bytes, size_t n) override;
  TransferEvents PumpEvents() override;
  bool OptionKeyDown() override;
  void Beep() override;
  int AskClash(const std::string& name) override;
  bool ChooseDownloadFolder(std::string& folder) override;
  std::vector<std::string> ChooseSendFiles(bool many, bool textOnly) override;

  const TransferWindowModel& model() const { return model_; }
  TransferWindow* window() { return window_; }

 private:
  wxWindow* parent_;
  PrefsRec& prefs_;
  TransferWindowModel model_;
  TransferWindow* window_ = nullptr;
};

}  // namespace terminal

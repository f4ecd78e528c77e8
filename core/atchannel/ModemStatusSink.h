#pragma once
// Where the modem initialisation and the status queries report: the main
// window (or a headless owner such as a diagnostic tool). Calls marked
// "posted" may come from the AT parse thread and must return at once; the
// others come from the thread that runs the initialisation.

#include <string>
#include <vector>

#include "platform/text/WideText.h"

class IModemStatusSink {
 public:
  virtual ~IModemStatusSink() = default;
  // Status indicator `n` with value `v` (posted).
  virtual void PostIndicator(int n, int v) = 0;
  // A message box with message `id` of the language resources (posted).
  virtual void PostMessageBox(int id) = 0;
  // A system message box with a fixed text and an empty caption (posted).
  virtual void PostTextBox(const std::string& text) = 0;
  // Stops window timer `id` (posted).
  virtual void KillWindowTimer(int id) = 0;
  // WM_USER+n to the connection page (posted).
  virtual void PostToConnectionPage(int n) = 0;
  // The SIM lock answer came with the lock on: WM_USER+304, the PIN entry
  // (posted).
  virtual void PostAskPin() {}

  // A message box with message `id`, returning when it is closed.
  virtual void ShowMessageBox(int id) = 0;
  // Message `id` of the language resources.
  virtual platform::WString LoadString(int id) = 0;
  // The splash window: use the start-up one or create one; its text; remove it.
  virtual void EnsureSplash() = 0;
  virtual void SplashText(const platform::WString& text) = 0;
  virtual void DestroySplash() = 0;
  // Dispatches pending paint messages only.
  virtual void PumpPaint() = 0;
  virtual void RestoreWindow() = 0;
  // Ends the process with `code`.
  virtual void EndProcess(int code) = 0;

  // Transcript of the exchanges (diagnostics); `answer` empty on time-out.
  virtual void OnCommand(const std::string& /*command*/) {}
  virtual void OnAnswer(const std::vector<std::string>& /*lines*/) {}
};

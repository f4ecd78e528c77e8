#pragma once
// What the connection page's logic asks of its window and of the main
// window: message boxes, the page's controls, the dial progress and network
// wait dialogs, window timers, and the main window's state and indicators.
// The window (CConnectDlg) implements it; headless tests use a fake.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text/WideText.h"

struct ConnProfileRecord;

class IConnectView {
 public:
  // Buttons a box ends with (the classic numbers).
  enum Answer { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };
  enum Box {
    kBoxOk,                // OK
    kBoxInfo,              // OK, information icon
    kBoxOkCancelInfo,      // OK and Cancel, information icon
    kBoxYesNoQuestion,     // Yes and No, question icon, No preselected
  };

  virtual ~IConnectView() = default;

  virtual int MessageBox(const platform::WString& text, Box box) = 0;
  // A language string (empty when the pack has none).
  virtual platform::WString String(int id) = 0;

  // Window timers of the page: OnTimer(id) runs on the user-interface
  // thread every `ms` until killed.
  virtual void SetTimer(int id, uint32_t ms) = 0;
  virtual void KillTimer(int id) = 0;
  // Runs `fn` later on the user-interface thread (dropped once the page is gone).
  virtual void Post(std::function<void()> fn) = 0;

  // ---- the page's controls ----
  // Connect button 1086 and the page's tab button, redrawn.
  virtual void SetConnectCaption(const platform::WString& text) = 0;
  virtual void EnableTypeRadios(bool enable) = 0;
  virtual void EnableApnControl() = 0;  // control 1014
  virtual void FillProfileList(const std::vector<platform::WString>& names, int selected) = 0;
  virtual int SelectedProfile() = 0;  // -1: none
  // The radios' value: 0 NDIS, 1 dial-up (1 while they are hidden).
  virtual int ConnectionTypeControl() = 0;

  // ---- the dial progress dialog (modal; the page's events run inside) ----
  // Runs it with `text`; returns when it closed.
  virtual void RunDialProgress(const platform::WString& text) = 0;
  virtual bool DialProgressOpen() = 0;
  virtual void SetDialProgressText(const platform::WString& text) = 0;
  // Waits one second, then closes it (when open).
  virtual void CloseDialProgress() = 0;
  // The "Searching network" wait: shown until the main window closes it.
  virtual void WaitForNetwork() = 0;

  // ---- the main window ----
  virtual bool OperatorKnown() = 0;
  virtual bool CallInProgress() = 0;
  // The application password lock: on, and its prompt (true on OK).
  virtual bool AppLocked() = 0;
  virtual bool AskAppPassword(bool notice) = 0;
  virtual void UnlockApp() = 0;
  virtual int NetworkType() = 0;
  // WM_USER+32 to the main window.
  virtual void PostIndicator(int indicator, uint32_t value) = 0;
  virtual void SetTrafficLabel(int id, const platform::WString& text) = 0;
  virtual void SetNetConnected(bool connected) = 0;
  virtual bool NetConnected() = 0;
  // The modem device to dial on; its friendly name. False: none found.
  virtual bool FindModemDevice(platform::WString& friendlyName) = 0;
  // Opens Main_szURL in the browser.
  virtual void OpenWebPage() = 0;
  // Stops an upgrade download in progress.
  virtual void StopDownload() = 0;
  // Enables the options page's upgrade check (command 1282).
  virtual void EnableUpgradeCheck() = 0;
  // The NDIS road: the adapter's connected flag, and the NDIS connection
  // page's connect (action 2 with a profile), abort (1) or disconnect (0).
  virtual bool NdisAdapterConnected() = 0;
  virtual void NdisConnect(int action, const ConnProfileRecord* profile) = 0;
  // Empties "NDISErrDebug.log".
  virtual void ResetNdisErrorLog() = 0;
  // Saves the settings file.
  virtual void SaveSettings() = 0;
};

#pragma once
// What the copy dialog's transfers ask of the dialog, the message page and
// the main window. The dialog implements it: Post runs a function on the
// user-interface thread after what was posted before (WM_USER+16); the
// others are called there. Tests record the calls.

#include <functional>
#include <string>

class ISmsTransferSink {
 public:
  virtual ~ISmsTransferSink() = default;
  virtual void Post(std::function<void()> fn) = 0;
  virtual void ShowProgress(int count, int step) = 0;
  virtual void SetProgressRange(int low, int high, int step) = 0;
  virtual void StepProgress() = 0;
  virtual void CloseProgress() = 0;
  // Message `id` of the language resources (information icon).
  virtual void ShowMessage(int id) = 0;
  // Refill the panes (source first when both).
  virtual void RefillPanes() = 0;
  // The page: refresh its inbox view; its storage selector back to the PC;
  // the captions of its first three folder items; WM_USER+10 (folder, storage).
  virtual void PageInboxRefresh() = 0;
  virtual void PageSelectPc() = 0;
  virtual void RefreshCaptions() = 0;
  virtual void PostPageRefresh(int folder, int storage) = 0;
  // The main window's new-message and store-full indicators.
  virtual void UpdateIndicators() = 0;
  // The main window's ringing flag, the SIM's PIN state is READY, the
  // voice-mail count text.
  virtual bool IncomingCall() = 0;
  virtual bool SimReady() = 0;
  virtual std::string VoiceMailCount() = 0;
};

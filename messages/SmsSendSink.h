#pragma once
// What sending a message asks of the compose dialog, the message page and
// the main window. The dialog implements it: Post runs a function on the
// user-interface thread after what was posted before (WM_USER+15); the
// others are called on that thread. Tests record the calls.

#include <functional>

#include "platform/text/WideText.h"

class ISmsSendSink {
 public:
  virtual ~ISmsSendSink() = default;
  virtual void Post(std::function<void()> fn) = 0;
  // Message `id` of the language resources with the title message
  // `titleId` (0: the dialog's own).
  virtual void ShowMessage(int id, int titleId) = 0;
  // "Outbox is full,continue?" with OK and Cancel; true for OK.
  virtual bool AskOutboxFull() = 0;
  // The progress dialog (modal while open).
  virtual void OpenProgress(int count) = 0;
  virtual void SetProgressText(const platform::WString& text) = 0;
  virtual void StepProgress() = 0;
  virtual void CloseProgress() = 0;
  // The outbox changed: the page shows the PC storage and refreshes
  // (WM_USER+10 with 1). The drafts changed (WM_USER+10 with 2).
  virtual void OutboxChanged() = 0;
  virtual void DraftsChanged() = 0;
  // The captions of the page's first three folder items.
  virtual void RefreshCaptions() = 0;
  // Ends the compose dialog.
  virtual void EndDialog(bool success) = 0;
  // The SIM is ready (PIN state 22), a call is being announced, the number
  // of messages the outbox view holds, a text of the language resources.
  virtual bool SimReady() = 0;
  virtual bool IncomingCall() = 0;
  virtual int OutboxCount() = 0;
  virtual platform::WString LangText(int id) = 0;
};

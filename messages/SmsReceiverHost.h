#pragma once
// What the message receiver asks of the main window. The window implements
// it by posting to the user-interface thread (WM_USER+10, +12, +32, +302)
// and reading its own state; tests record the calls. Called from the AT
// threads and the timer thread, never while the receiver holds a lock.

#include <string>

#include "platform/text/WideText.h"

class ISmsReceiverHost {
 public:
  virtual ~ISmsReceiverHost() = default;
  // WM_USER+10 (wParam, storage) to the message page.
  virtual void PostPageRefresh(int wParam, int storage) = 0;
  // WM_USER+12 to the message page: show the pending flash message.
  virtual void PostShowPendingSms() = 0;
  // WM_USER+32 (indicator, on) to the main window: 6 message full, 16 voice mail.
  virtual void PostIndicator(int indicator, int on) = 0;
  // WM_USER+302 (1, number): the new-message notice; an empty number for
  // voice mail (lParam 0).
  virtual void PostMessageNotice(const platform::WString& number) = 0;
  // Message 392 of the language resources: the modem's "ME" storage is full.
  virtual void ShowStorageFullNotice() = 0;
  // The new-message and store-full indicators and the captions of the
  // page's first three folder items.
  virtual void UpdateSmsIndicators() = 0;
  // The page's voice-mail texts (m_strVoiceMailState when `setState`, and
  // m_strVoiceMailCount) and the caption of its third folder item.
  virtual void SetPageVoiceMail(bool setState, const std::string& state,
                                const std::string& count) = 0;
  // The call page has a call in progress.
  virtual bool CallInProgress() = 0;
  // The provisioning state m_nHMIN.
  virtual int ProvisioningState() = 0;
  // The inbox-full-waiting flag: a message waits in the modem because the
  // PC inbox is full.
  virtual bool InboxFullWaiting() = 0;
  // g_bModemReady.
  virtual bool ModemReady() = 0;
};

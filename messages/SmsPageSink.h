#pragma once
// What the message page's modem exchanges ask of the page and the main
// window. The page implements it: Post runs a function on the
// user-interface thread after what was posted before (WM_USER+17); the
// others are called there. Tests record the calls.

#include <cstdint>
#include <functional>
#include <string>

#include "messages/SmsRecord.h"
#include "platform/text/WideText.h"

class ISmsPageSink {
 public:
  virtual ~ISmsPageSink() = default;
  virtual void Post(std::function<void()> fn) = 0;
  // A step's timer fired (WM_TIMER; posted like the steps): the page hands
  // it back to CSmsPageExchanges::OnStepTimeOut.
  virtual void StepTimedOut(uint32_t timerId) = 0;
  // The progress dialog (range 0..range, step); position and range of its bar; close.
  virtual void ShowProgress(int range, int step) = 0;
  virtual void SetProgressRange(int low, int high, int step) = 0;
  virtual void SetProgressPos(int pos) = 0;
  virtual void CloseProgress() = 0;
  // A plain or system-modal box with a fixed text; a language message.
  virtual void ShowText(const platform::WString& text) = 0;
  virtual void ShowLangMessage(int id) = 0;
  // The main window: provisioning state m_nHMIN, the voice-mail index
  // m_nVoiceMailValue, the first-read auto-connect (true when it was due
  // and has now been started), a call being announced.
  virtual int ProvisioningState() = 0;
  virtual int VoiceMailIndex() = 0;
  virtual bool TakeFirstReadAutoConnect() = 0;
  virtual bool IncomingCall() = 0;
  // The page's m_strVoiceMailState ("-1": no voice-mail notice in "ME").
  virtual std::string VoiceMailState() = 0;
  // A read ended: `copiesDropped` when inbox copies of modem messages were
  // deleted (ReindexView), then ResetViews, FillList and both indicators.
  virtual void ReadFinished(bool copiesDropped) = 0;
  // A deletion ended: RefreshFolder for each storage kind with selected messages.
  virtual void RefreshFolders(bool pc, bool me, bool sm) = 0;
  virtual void RefreshCaptions() = 0;
  // The voice-mail notice to show (m_PendingSms and WM_USER+12), the
  // voice-mail text member (the first character of the notice's field 3).
  virtual void ShowVoiceMail(const SmsRecord& record, char text) = 0;
  // "AT+CVMD" cleared the notice: the page's count "0", the main window's
  // count "-1", the page's state "-1", the caption, the indicator off.
  virtual void VoiceMailCleared() = 0;
};

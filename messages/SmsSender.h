#pragma once
// Composing and sending: the compose dialog's counter, its text and
// recipient guards, Save to drafts, and the chain of AT commands that sends
// a text (one message or up to five parts) to every recipient, storing each
// sent or failed message in the outbox. wx-free; the dialog is the sink.
//
// The chain: "AT+HMSGL=" (timer 13) and "AT+HMSGP=" (timer 14) once, then
// for each recipient and part "AT+CMGS=" (timer 10), the prompt, the body
// (timer 10), and "AT$HLMESSAGE=1" (timer 16) before each further part.
// While it runs, the AT queue's user-interface gate is closed; every end
// opens it again and closes the progress dialog.

#include <cstdint>
#include <string>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "messages/AtStep.h"
#include "messages/SmsData.h"
#include "messages/SmsSendSink.h"
#include "platform/files/OleDateTime.h"
#include "platform/text/WideText.h"
#include "platform/win32/TimerService.h"

constexpr uint32_t kTimerSendPrompt = 10;   // "AT+CMGS=" and the body
constexpr uint32_t kTimerSendCoding = 13;   // "AT+HMSGL="
constexpr uint32_t kTimerSendParams = 14;   // "AT+HMSGP="
constexpr uint32_t kTimerSendNextPart = 16; // "AT$HLMESSAGE=1"
constexpr uint32_t kTimerSendCancel = 0x5303;  // the 0x1A after a time-out

constexpr int kSmsMaxRecipients = 40;
constexpr size_t kSmsNumberBytes = 34;

class CSmsSender {
 public:
  CSmsSender(ISmsSendSink& sink, CModemPort& port, CAtDispatcher& dispatcher,
             platform::ITimerService& timers, CSmsData& store);
  ~CSmsSender();
  CSmsSender(const CSmsSender&) = delete;
  CSmsSender& operator=(const CSmsSender&) = delete;

  // The given service centre when not empty, else g_szSmsCenter.
  void SetServiceCenter(platform::WStringView center);
  // 0 new or resend, 2 reply, 3 forward (then `forwardPriority` goes to
  // "AT+HMSGP=").
  void SetMode(int mode, int forwardPriority);

  // Counter and parts texts ("(%d)", "%d/%d").
  static void ComputeCounter(platform::WStringView text, platform::WString& counter,
                             platform::WString& parts);
  // The text box's character filter: false to drop `ch` typed into `current`.
  static bool AcceptChar(platform::WStringView current, char16_t ch);
  // The text fits the limits (775 units 7-bit, 325 otherwise).
  static bool TextFits(platform::WStringView text);
  // The recipients guard: the text the box keeps, whether to beep, and
  // whether message 218 (more than 40 numbers) is due. `backup` is the last
  // accepted text and is updated.
  struct RecipientsCheck {
    platform::WString text;
    bool beep = false;
    bool tooMany = false;
  };
  static RecipientsCheck CheckRecipients(platform::WStringView text, platform::WString& backup);

  // Fills both number tables; true when at least one number was found.
  bool ParseRecipients(platform::WStringView recipients);
  int RecipientCount() const { return m_nRecipientCount; }
  std::string Recipient(int i) const;

  // Save (1078); `silentIfEmpty` for WM_USER+11.
  void Save(platform::WStringView recipients, platform::WStringView text, bool silentIfEmpty);
  // Send (1077), on the user-interface thread.
  void Send(platform::WStringView recipients, platform::WStringView text);
  bool Sending() const { return m_bSending; }
  // The number as written into the last "AT+CMGS=".
  std::string CommandNumber() const { return m_szCommandNumber; }

 private:
  void StepA(int codingFlag);
  void OnSendStep(int step, int result);
  void OnSendTimeout(uint32_t timer);
  bool SendCommandC();
  bool SendBodyD();
  bool SendNextPartE();
  void ProgressText();
  void StoreSendResult(bool sent);
  void Fail(bool endDialog);
  void Succeed();
  void OpenGate();
  void CloseGate();
  platform::WString CurrentText() const;

  ISmsSendSink& m_sink;
  CModemPort& m_port;
  CAtDispatcher& m_dispatcher;
  platform::ITimerService& m_timers;
  CSmsData& m_store;
  CAtStep m_step, m_cancelStep;

  char m_szSendNumbers[kSmsMaxRecipients][kSmsNumberBytes] = {};
  char m_szNumbers[kSmsMaxRecipients][kSmsNumberBytes] = {};
  char m_szCommandNumber[44] = {};
  int m_nRecipientCount = 0;
  int m_nRecipientIndex = 0;
  OleDateTime m_dtSendTime;
  int m_nProgressLimit = 40;
  int m_nProgressPos = 0;
  bool m_bProgressOpen = false;
  std::string m_szServiceCenter;
  int m_nMode = 0;
  int m_nForwardPriority = 0;
  platform::WString m_strText;
  bool m_bSending = false;
};

#pragma once
// Receiving messages: the handlers of the modem's message codes ("+CMTI: ",
// "+CMT: ", "+CDS: ", "+CFT: ", "+CPT: ", "+RVMFB: ", "+RVMFBUPDATE: "),
// the read of a message announced in the modem's storage, the joining of
// multipart messages with their 90-second timers, the voice-mail count and
// the host-memory-full command. The main window owns one and is its host.
// wx-free; the window's parts go through ISmsReceiverHost.

#include <atomic>
#include <cstdint>
#include <functional>
#include "platform/win32/CriticalSection.h"
#include <string>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "messages/AtStep.h"
#include "messages/SmsData.h"
#include "messages/SmsReceiverHost.h"
#include "messages/SmsRecord.h"
#include "platform/win32/Event.h"
#include "platform/win32/TimerService.h"

// Kinds of the latest notice (m_nPopupKind).
constexpr int kPopupSms = 1, kPopupPage = 2, kPopupFlash = 3, kPopupReport = 4,
              kPopupVoiceMail = 5;

// Timers of the main window that the receiver uses.
constexpr uint32_t kTimerNewSmsRead = 11;
constexpr uint32_t kTimerVoiceMail = 66;
constexpr uint32_t kTimerHostMemoryFull = 0x5301;  // the 5-second wait of "AT$HMFULL="
constexpr uint32_t kTimerReadRetry = 0x5302;       // 200 ms between refused writes

class CSmsReceiver {
 public:
  CSmsReceiver(ISmsReceiverHost& host, CModemPort& port, CAtDispatcher& dispatcher,
               platform::ITimerService& timers, CSmsData& store,
               std::function<bool()> isCdma2000);
  ~CSmsReceiver();
  CSmsReceiver(const CSmsReceiver&) = delete;
  CSmsReceiver& operator=(const CSmsReceiver&) = delete;

  // Registers the seven handlers (slots 1, 2, 16 to 20) / clears them and
  // waits until none runs.
  void RegisterHandlers();
  void UnregisterHandlers();

  // The handlers (context = this).
  static void OnCmtiResult(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  static void OnCmtResult(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  static void OnCdsResult(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  static void OnCftResult(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  static void OnCptResult(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  static void OnVoiceMailResult(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  static void OnVoiceMailUpdateResult(void* self, const char (*lines)[kAtLineSize],
                                      uint16_t count);

  // Storage 0 PC inbox, 1 "ME", 2 "SM".
  void AddIncomingSms(int storage, SmsRecord record, uint16_t index);
  void StoreIncomingSms(int storage, SmsRecord record, uint16_t index, bool isNew,
                        bool modemCopy);
  // Timers 43 to 57 (stopped by the caller): stores the parts of the slot
  // as single parts. True when it acted.
  bool OnConcatTimeout(uint32_t id);

  // "AT+CVMI?"; waits up to `waitMs` (0: not at all) for the reply. True
  // when it came in time.
  bool QueryVoiceMail(uint32_t waitMs);
  // "AT$HMFULL=" 1 or 0 (the main window's ISmsStoreHost hands its calls
  // here); true when answered within 5 seconds. On the AT parse thread it
  // does not wait (the answer is parsed there).
  bool SetHostMemoryFull(bool full);

  // State the main window and the pages read and set.
  std::atomic<int> m_nPopupKind{0};
  std::atomic<int> m_nSmsPriority{0};
  std::atomic<bool> m_bFlashPending{false};
  std::atomic<bool> m_bVoiceMailMode{false};
  std::atomic<bool> m_bStoreAsRead{false};
  SmsRecord PendingSms();
  void SetPendingSms(const SmsRecord& record);
  // The voice-mail notice's text character (the message page's view sets
  // it with the pending record; the new-message pop-up reads it).
  std::atomic<char> m_cVoiceMailText{0};
  std::string VoiceMailCount();
  // The count text as the message page's voice-mail clear leaves it ("-1").
  void SetVoiceMailCount(const std::string& count);
  int VoiceMailValue();
  // The storage and index of the latest "+CMTI: " (kind 3 after a read ends).
  int NewSmsMemKind();
  int NewSmsIndex();
  // A new-message read is in progress (g_hSmsReadLock is held).
  bool ReadInProgress();

 private:
  void HandleCmti(const std::string& line);
  void SendReadCommand(const std::string& command, int attempt);
  void OnReadReply(const CAtStep::Lines& lines);
  void EndRead(bool forget);
  void HandleDelivered(int kind, const char (*lines)[kAtLineSize], uint16_t count);
  void OnCvmiReply(const CAtStep::Lines& lines);
  void ApplyVoiceMailCount(const std::string& count);

  ISmsReceiverHost& m_host;
  CModemPort& m_port;
  CAtDispatcher& m_dispatcher;
  platform::ITimerService& m_timers;
  CSmsData& m_store;
  std::function<bool()> m_isCdma;
  CAtStep m_readStep, m_voiceStep, m_fullStep;

  platform::CriticalSection m_cs;
  char m_szNewSmsMem[5] = {};
  int m_nNewSmsIndex = 0;
  int m_nNewSmsMemKind = 3;
  bool m_bReading = false;
  std::string m_strReadMem;  // "ME" or "SM" of the read in progress
  SmsRecord m_PendingSms;
  std::string m_strVoiceMailCount;
  int m_nVoiceMailValue = 0;
  std::shared_ptr<platform::Event> m_hVoiceMail = platform::Event::Create(false, false);
  std::shared_ptr<platform::Event> m_hHostFull = platform::Event::Create(false, false);
};

// The title and text of the new-message notice (OnShowPopup, message
// notice). `lang` gives messages of the language resources; `name` is the
// contact found for `number` (empty: none).
struct SmsNoticeText {
  platform::WString title;
  platform::WString text;
};
SmsNoticeText FormatSmsNotice(int popupKind, int priority, const std::string& voiceMailCount,
                              const platform::WString& number, const platform::WString& name,
                              const std::function<platform::WString(int)>& lang);

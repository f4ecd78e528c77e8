#pragma once
// The new-message pop-up (template 22377): a modeless window without owner
// showing one message the user has not stored: a flash message (the main
// window's pending message), counting 30 seconds down (timer 19, on the
// injectable clock) before it closes and drops it, or, in voice-mail mode,
// the voice-mail message without countdown. Store (1273 or Enter) puts the
// flash message into the PC inbox as read. Only one exists: g_pNewSmsDlg.

#include <functional>
#include <memory>

#include "messages/SmsRecord.h"
#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CPbData;
namespace platform {
class TimerService;
}

// What the pop-up reaches of the main window (its receiver's state).
struct NewSmsHost {
  std::function<SmsRecord()> pendingSms;
  std::function<void()> clearPendingSms;
  // m_bStoreAsRead set around AddIncomingSms (storage 0) of the record.
  std::function<void(const SmsRecord&)> storeAsRead;
  std::function<bool()> voiceMailMode;
  std::function<void()> clearVoiceMailMode;
  std::function<SmsRecord()> voiceMailRecord;
  std::function<void()> clearVoiceMailRecord;
  CPbData* pbData = nullptr;
};

class CNewSmsDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 22377;
  static constexpr int kText = 22008, kTime = 22010, kName = 22064, kNumber = 22009, kCount = 22277,
                       kSeconds = 1274, kBtnStore = 1273, kLabelSeconds = 1280;
  static constexpr uint32_t kTimerCountdown = 19;

  // WM_USER+12 of the page: opens the pop-up, or refreshes the open one.
  static CNewSmsDlg* ShowPopup(const NewSmsHost& host);

  explicit CNewSmsDlg(NewSmsHost host);
  ~CNewSmsDlg() override;

  bool OnInitDialog() override;
  // Fills the fields; outside voice-mail mode the countdown restarts at 30.
  void Fill();
  // The store and discard commands.
  void Store();
  void Discard();
  int SecondsLeft() const { return m_nSecondsLeft; }
  platform::WString Text() const { return m_strText; }

 protected:
  void OnOK() override { Store(); }
  void OnCancel() override { Discard(); }

 private:
  friend void CloseNewSmsPopupOnClick();
  void OnTimer19();
  void Finish();

  NewSmsHost m_host;
  int m_nSecondsLeft = 30;
  platform::WString m_strText, m_strTime, m_strName, m_strNumber, m_strCount;
  std::unique_ptr<platform::TimerService> m_timers;
  bool m_bClosing = false;
};

extern CNewSmsDlg* g_pNewSmsDlg;

// A click while the "View Message" window is active: the pending message is
// dropped and the pop-up closes.
void CloseNewSmsPopupOnClick();

#pragma once
// The compose dialog: recipients (1020), the text (1057, CSmsEdit) with its
// counter (1079) and parts (1201), Send (1077), Save to drafts (1078),
// clear the text (1174), quick texts (1086) and the contact picker for the
// recipients (1173) or the text (1175). The rules and the sending chain are
// the wx-free CSmsSender; this dialog is its sink: it shows the progress,
// the messages, and tells the message page what changed.

#include <memory>

#include "messages/SmsSendSink.h"
#include "messages/windows/SmsWindowContext.h"
#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CSmsSender;
class CSmsProgressWnd;
class wxTextCtrl;
class wxStaticText;
namespace platform {
class TimerService;
}

class CSmsEditDlg : public CBaseDialog, public ISmsSendSink {
 public:
  static constexpr int kTemplate = 158;
  static constexpr int kRecipients = 1020, kText = 1057, kCounter = 1079, kParts = 1201;
  static constexpr int kBtnSend = 1077, kBtnSave = 1078, kBtnClear = 1174, kBtnQuickText = 1086,
                       kBtnPickNumber = 1173, kBtnPickText = 1175;
  static constexpr int kMsgTooManyNumbers = 218, kMsgSending = 326;

  // `number` and `text` (either may be empty) start the recipients and the
  // text; `mode` 0 new or resend, 2 reply, 3 forward; `center` the service
  // centre (empty: the modem's).
  CSmsEditDlg(wxWindow* parent, SmsWindowContext context, platform::WStringView number,
              platform::WStringView text, int mode, platform::WStringView center = {});
  ~CSmsEditDlg() override;

  bool OnInitDialog() override;

  // WM_USER+22 from the contact picker: lParam 0 numbers, 1 text.
  void OnPickerResult(const platform::WString& value, int mode);
  // WM_USER+145 from the quick-text list.
  void OnQuickText(const platform::WString& text);
  // WM_USER+11: save to drafts; an empty text ends it silently.
  void SaveQuietly();

  platform::WString Counter() const { return m_strCounter; }
  platform::WString Parts() const { return m_strParts; }
  CSmsProgressWnd* Progress() const { return m_pProgressDlg; }

  // ---- ISmsSendSink ----
  void Post(std::function<void()> fn) override;
  void ShowMessage(int id, int titleId) override;
  bool AskOutboxFull() override;
  void OpenProgress(int count) override;
  void SetProgressText(const platform::WString& text) override;
  void StepProgress() override;
  void CloseProgress() override;
  void OutboxChanged() override;
  void DraftsChanged() override;
  void RefreshCaptions() override;
  void EndDialog(bool success) override;
  bool SimReady() override;
  bool IncomingCall() override;
  int OutboxCount() override;
  platform::WString LangText(int id) override;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override {}  // Enter does nothing

 private:
  void UpdateCounter();
  void OnTextUpdate();
  void OnRecipientsUpdate();
  void OnSend();
  void OnSave();
  void OnPick(int mode);
  void OnQuickTexts();

  SmsWindowContext m_ctx;
  platform::WString m_strInitialNumber, m_strInitialText;
  platform::WString m_strCounter, m_strParts;
  platform::WString m_strRecipientsBackup, m_strTextBackup;
  std::unique_ptr<platform::TimerService> m_timers;
  std::unique_ptr<CSmsSender> m_sender;
  wxTextCtrl* m_edRecipients = nullptr;
  wxTextCtrl* m_edText = nullptr;
  CSmsProgressWnd* m_pProgressDlg = nullptr;
  bool m_bGuarding = false;
  bool m_bTextCheckQueued = false;
  bool m_bRecipientsCheckQueued = false;
};

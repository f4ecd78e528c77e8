#pragma once
// The activation dialog (template 382): the plan choice, the optional
// 14-digit PIN, Activate and End, and the status line. The session (the
// worker, the tones, the results) is CActivationSession; while the dialog
// is open it is the main window's activation dialog, which the main
// window's "Programming" and hang-up handlers reach through Current().

#include <atomic>
#include <functional>
#include <memory>

#include "calls/ActivationSession.h"
#include "ui/BaseDialog.h"

namespace platform {
class WxUiThread;
}

class CActivateDlg : public CBaseDialog, public IActivationView {
 public:
  static constexpr int kTemplate = 382, kPin = 1008, kPrepaid = 1284, kPostpaid = 1285, kStatus = 1283,
                       kActivate = 1086, kEnd = 1087;

  CActivateDlg(wxWindow* parent, CModemPort* port, CAtDispatcher& dispatcher, IActivationHost& host,
               std::string logPath);
  ~CActivateDlg() override;
  bool OnInitDialog() override;

  CActivationSession& Session() { return *m_session; }
  // The open activation dialog, or null (any thread).
  static CActivateDlg* Current();
  // Message boxes and the question go here while set (tests); the
  // question's answer is `true` for OK.
  static std::function<bool(const platform::WString&)>& MessageHook();

  // ---- IActivationView ----
  void SetStatus(const platform::WString& text) override;
  void EnableActivate(bool on) override;
  void EnableEnd(bool on) override;
  void MessageBoxText(const platform::WString& text) override;
  void MessageBoxString(int id) override;
  bool AskProceedWithoutPin() override;
  void CloseDialog() override;

 protected:
  void OnCancel() override;

 private:
  std::unique_ptr<platform::WxUiThread> m_ownUi;
  std::unique_ptr<CActivationSession> m_session;
  bool m_bKeyDown = false;
};

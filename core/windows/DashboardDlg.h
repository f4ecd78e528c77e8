#pragma once
// The dashboard's main window: a skinned dialog (template 102) holding the
// tab container with the pages, the row of status labels along its bottom,
// the tray icon, the hot key and the power watch. Its logic lives in
// CMainWindowLogic (core/mainwindow), which this window owns and forwards
// to; the window implements what the logic asks of it (IMainWindowView) and
// is the modem initialisation's sink (IModemStatusSink).

#include <wx/taskbar.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/atchannel/ModemStatusSink.h"
#include "core/mainwindow/MainWindowLogic.h"
#include "core/mainwindow/MainWindowView.h"
#include "platform/hotkey/GlobalHotKey.h"
#include "platform/power/SleepWatcher.h"
#include "ui/BaseDialog.h"

class CBitmapStatic;
class CTabDialog;
class CTabedDialog;
class CConnectDlg;
class CCallDlg;
class CSmsDlg;
class CPhoneBookDlg;
class COptionsDlg;
class CSmsData;
class CPbData;
class CDashboardDlg;
class CProgressDlg;

// The tray icon: double click shows the window, right click opens menu 129.
class CTrayIcon : public wxTaskBarIcon {
 public:
  // Menu 129's commands 32779 (show or hide) and 57664 (About) as wx menu
  // ids, which end below 0x7FFF: their low 15 bits.
  static constexpr int kMenuShowHide = 32779 & 0x7FFF, kMenuAbout = 57664 & 0x7FFF;
  explicit CTrayIcon(CDashboardDlg* owner);
  wxMenu* CreatePopupMenu() override;
  // The menu's first item's text: string 212 (window shown) or 213.
  platform::WString ShowHideText() const;
  void OnDoubleClick();

 private:
  CDashboardDlg* m_pOwner;
};

class CDashboardDlg : public CBaseDialog, public IMainWindowView, public IModemStatusSink {
 public:
  static constexpr int kTemplate = 102;
  static constexpr int kCmdAbout = 57664, kCmdShowHide = 32779;
  static constexpr int kTrayId = 129;
  static constexpr int kLabelIds[16] = {1137, 1134, 1133, 1131, 1132, 1140, 51272, 1135,
                                        1136, 1139, 1138, 1207, 1208, 1209, 1210, 51271};

  // What the application hands the window.
  struct Context {
    CModemPort* port = nullptr;
    CSmsData* smsData = nullptr;
    CPbData* pbData = nullptr;
    MainWindowServices services;
    // Splash handling of the application (the start-up splash, or one made
    // for a resume).
    std::function<void()> ensureSplash, destroySplash;
    std::function<void(const platform::WString&)> splashText;
  };

  CDashboardDlg(wxWindow* parent, Context context);
  ~CDashboardDlg() override;

  bool OnInitDialog() override;
  bool OnDialogShown() override;
  bool SkinChildButton(wxWindow* button) override { return CBaseDialog::SkinChildButton(button); }

  // ---- operations other windows call ----
  void BringToFront();
  void OnStatusUpdate(int indicator, int value) { m_logic->OnStatusUpdate(indicator, value); }
  void OnShowHide();
  void OnAbout();
  void OnHotKey();
  // WM_USER+29: runs the progress window modally with `range` and `step`
  // (10 and 1 when either is 0), keeping a pointer to it while it runs.
  int RunProgressDialog(int range, int step);
  CProgressDlg* ProgressDialog() const { return m_pProgressDlg; }
  // WM_USER+21: the skin style changed.
  void OnSkinStyleChanged(int style);
  // The frame state of the skin: 0 compact, 1 full, 2 hidden.
  int FrameState() const { return m_skin.m_nState; }
  void SetFrameState(int state) { m_skin.m_nState = state; }

  CMainWindowLogic& Logic() { return *m_logic; }
  CModemStatus& Status() { return m_logic->Status(); }
  CTabDialog* TabDialog() const { return m_pTabDialog; }
  CBitmapStatic* StatusLabel(int id) const;
  CTrayIcon* Tray() const { return m_pTray.get(); }
  const platform::GlobalHotKey& HotKey() const { return m_hotKey; }
  platform::GlobalHotKey& HotKey() { return m_hotKey; }
  const platform::SleepWatcher& SleepWatch() const { return m_sleepWatch; }
  int HotKeyPresses() const { return m_nHotKeyPresses; }
  // Saves a picture of the window to `path` once the operator shows, then
  // closes (--screenshot).
  void ScreenshotWhenReady(const std::string& path);
  bool SaveScreenshot(const std::string& path);
  // --screenshots DIR: once the operator shows, the registered scenes run
  // in turn, each saving the picture of the window it shows as
  // DIR/<name>.png (a scene that shows nothing within 30 seconds is
  // skipped); then the window closes.
  struct ScreenshotScene {
    std::string name;
    // Brings its window up and calls `shot` with it once it shows
    // (nullptr: nothing to take).
    std::function<void(CDashboardDlg& main, std::function<void(wxWindow*)> shot)> run;
  };
  static void AddScreenshotScene(ScreenshotScene scene);
  // Only the scenes whose names begin with `prefix` run (one part's
  // gallery); empty: all of them.
  static void SetScenePrefix(std::string prefix);
  // Sees each scene's window (the main window for the main picture) just
  // before its picture is taken; nothing: no one looks.
  static void SetSceneObserver(std::function<void(const std::string& name, wxWindow* shown)> observer);
  void ScreenshotsWhenReady(const std::string& dir);
  // A picture of `window` as it shows on the screen, saved as PNG.
  static bool SaveWindowPicture(wxWindow* window, const std::string& path);
  // True once a picture of --screenshot or --screenshots could not be
  // written (said on stderr; the run then ended without the rest).
  bool ScreenshotFailed() const { return m_bScreenshotFailed; }

  // The pages, in creation order (null while their part is not built).
  CConnectDlg* m_pConnectPage = nullptr;
  CConnectDlg* m_pConnectPage2 = nullptr;
  CConnectDlg* m_pConnectPage3 = nullptr;
  CCallDlg* m_pCallPage = nullptr;
  CSmsDlg* m_pSmsPage = nullptr;
  CPhoneBookDlg* m_pPhonebookPage = nullptr;
  COptionsDlg* m_pOptionsPage = nullptr;
  COptionsDlg* m_pHelpPage = nullptr;
  CModemPort* m_pPort;
  CSmsData* m_pSmsData;
  CPbData* m_pPbData;

  // ---- IMainWindowView ----
  void SetStatusLabel(const indicators::LabelUpdate& update) override;
  void RegisterHotKey() override;
  void SetTitleAndTray(const platform::WString& title) override;
  void ShowMinimised() override;
  void RestoreWindow() override;
  void HideWindow() override;
  void PostMinimise() override;
  void SwitchToFullLayout() override;
  void EndDialog() override;
  void MessageBoxText(const platform::WString& text) override;
  void MessageBoxString(int id) override;
  void EndProcess(int code) override;
  bool HasPage(Page page) override;
  bool SelectPage(Page page) override;
  void DisableCallControls() override;
  void HideCallButtons() override;
  bool CallInProgress() override;
  void SetCallerNumber(const platform::WString& number) override;
  void ShowCallText(const platform::WString& text) override;
  void CallEnded() override;
  void HangUpCall() override;
  void AnswerCall() override;
  void ProgrammingResult(bool success) override;
  void UpdateOptionsCommands() override;
  void RunActivation() override;
  void ReadDeviceContacts() override;
  void InitModemMessageStorage() override;
  void RefreshSmsPage(int folder, int view) override;
  void ShowPendingSms() override;
  void UpdateSmsCaptions() override;
  void SetSmsPageVoiceMail(bool setState, const platform::WString& state, const platform::WString& count) override;
  void ShowMessageNotice(const platform::WString& number) override;
  void StartConnection() override;
  bool NetworkSearchWaiting(bool close) override;
  void ShowCallPopup() override;
  bool CloseCallPopup() override;
  void CloseNewMessagePopup() override;
  void CloseFlashMessagePopup() override;
  int RunExitChoice() override;
  void RunPinInput() override;
  void AttachQmi() override;
  void DisconnectQmi() override;
  void ShowSplash() override;
  void DestroySplash() override;
  bool CloseProgress() override;

  // ---- IModemStatusSink ----
  void PostIndicator(int n, int v) override { m_logic->PostIndicator(n, v); }
  void PostMessageBox(int id) override;
  void PostTextBox(const std::string& text) override;
  void KillWindowTimer(int id) override { m_logic->KillWindowTimer(id); }
  void PostToConnectionPage(int n) override;
  void PostAskPin() override;
  void ShowMessageBox(int id) override { MessageBoxString(id); }
  platform::WString LoadString(int id) override;
  void EnsureSplash() override;
  void SplashText(const platform::WString& text) override;
  void PumpPaint() override;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnSysCommand(int command) override;
  void OnCancel() override;

 private:
  bool CreateTabs();
  void FitFullLayoutToPages();
  bool CreatePages();
  void AddTabPage(CTabedDialog* page, int buttonId);
  void LayoutStatusBar();
 public:
  // The window's inside (within the skinned frame), in client coordinates.
  ui::Rect InnerRect() const;
  // The background, the frame and the status row's strip.
  void Render(wxDC& dc) override;

 private:
  void StartPowerWatch();
  CTabedDialog* ContainerPage(Page page) const;

  Context m_context;
  // The window's logic; built with the window, so the queue thread can be
  // given its incoming-call flag before the window runs.
  std::unique_ptr<CMainWindowLogic> m_logic;
  std::map<int, CBitmapStatic*> m_statusLabels;
  CTabDialog* m_pTabDialog = nullptr;
  CTabedDialog* m_containerPages[8] = {};
  std::unique_ptr<CTrayIcon> m_pTray;
  platform::GlobalHotKey m_hotKey;
  platform::SleepWatcher m_sleepWatch;
  int m_nHotKeyPresses = 0;
  wxBitmap m_bmpStrip;  // bitmap 344, the status row's background
  wxTimer m_screenshotTimer;
  std::string m_strScreenshot;
  std::string m_strScreenshotDir;
  size_t m_nScene = 0;
  int m_nSceneToken = 0;
  wxTimer m_sceneLimit;
  void RunScene(size_t index);
  // Saves a picture of the run; a failure is said on stderr and remembered.
  bool TakePicture(wxWindow* window, const std::string& path);
  bool m_bScreenshotFailed = false;
  bool m_bEnded = false;
  CProgressDlg* m_pProgressDlg = nullptr;
};

// The main window in force (from its construction to its end), for the
// windows that talk to it.
extern CDashboardDlg* g_pMainDlg;

#pragma once
// The dashboard's application object: the start-up road that prepares
// everything the main window needs (working folder, settings, language pack,
// single-instance guard, the modem port object, the AT dispatcher's threads,
// the splash window, the data stores, the wait for the modem), the run of the
// main window, and shutdown. It owns the stores, the port and the splash through
// std::unique_ptr, so shutdown is their destruction.

#include <wx/app.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/app/ISplashWindow.h"
#include "core/settings/Settings.h"  // g_bAppLocked
#include "platform/text/WideText.h"

class CModemPort;
class CDashboardDlg;
class CLogData;
class CHistData;
class CSmsData;
class CPbData;
class CConnProfile;
class CSingleInstanceGuard;
class CPackUiEnvironment;
namespace platform {
class WxUiThread;
}

// g_pMainDlg, the main window object from its construction to the end of
// start-up, is core/windows/DashboardDlg.h's.

class CDashboardApp : public wxApp {
 public:
  CDashboardApp();
  ~CDashboardApp() override;

  // wx's entry points: OnInit prepares the program for windows, OnRun runs
  // the start-up road (and the main window within it), OnExit shuts down.
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;

  // The start-up road; always returns false (the program then ends).
  virtual bool InitInstance();
  virtual int ExitInstance();
  // Every message box of the program goes through here to wx's standard one
  // (wx style flags; returns wxOK, wxYES, wxNO or wxCANCEL).
  virtual int DoMessageBox(platform::WStringView prompt, long style, unsigned helpId);
  // The help command: opens the help file named by Main_szHelpFile.
  virtual void WinHelp();

  bool SetAppDirectory();
  bool SelectLanguageDll();
  // Checks that the chosen pack still exists ("The specific dll not found!")
  // and loads it.
  bool UseChosenLanguagePack(const std::string& path);
  bool LoadLanguageDll(const std::string& path);
  bool CheckSingleInstance();
  // 0 no AT port found, 1 found and opened, 2 found but not opened.
  int WaitForModem(bool withoutThreads, uint8_t rounds, uint16_t intervalMs);
  platform::WString GetWaitResultText(int result) const;
  void StopThreads();
  // Brings the program's window (and a dialog open over it) to the front.
  void RaiseMainWindow();

  CPbData* GetPhonebookStore() const { return m_pPbData.get(); }
  CSmsData* GetSmsData() const { return m_pSmsData.get(); }
  CSmsData* GetSmsTemplates() const { return m_pSmsTemplates.get(); }
  CHistData* GetHistData() const { return m_pHistData.get(); }
  CLogData* GetLogData() const { return m_pLogData.get(); }
  CConnProfile* GetDialProfileStore() const { return m_pConnProfiles.get(); }
  CConnProfile* GetNdisProfileStore() const { return m_pNdisProfiles.get(); }
  // Removes the splash window (start-up counts as over once it is gone).
  void DestroySplash() { m_pSplash.reset(); }

  // --screenshot FILE: the main window saves its picture there once the
  // operator shows, and the program ends.
  std::string m_strScreenshot;
  // --screenshots DIR: the scenes' pictures (CDashboardDlg::ScreenshotsWhenReady).
  std::string m_strScreenshotDir;
  // Makes the folders the pictures go to; false (said on stderr) when one
  // cannot be made or written in.
  bool PrepareScreenshotFolders();
  // The exit code of the program.
  int m_nExitCode = 0;
  // Raise requests served (tests and diagnostics).
  int m_nRaiseRequests = 0;

  // The application owns its stores and its port; each is destroyed with it
  // or when its step replaces it.
  std::unique_ptr<CLogData> m_pLogData;
  std::unique_ptr<CHistData> m_pHistData;
  std::unique_ptr<CSmsData> m_pSmsData;
  std::unique_ptr<CSmsData> m_pSmsTemplates;
  std::unique_ptr<CPbData> m_pPbData;
  std::unique_ptr<CConnProfile> m_pConnProfiles;
  std::unique_ptr<CConnProfile> m_pNdisProfiles;
  std::unique_ptr<ISplashWindow> m_pSplash;
  char16_t m_szPortName[50] = {};
  std::unique_ptr<CModemPort> m_pPort;
  CDashboardDlg* m_pMainDlg = nullptr;

 private:
  std::unique_ptr<CSingleInstanceGuard> m_pInstanceGuard;
  std::unique_ptr<platform::WxUiThread> m_pUiThread;
  std::unique_ptr<CPackUiEnvironment> m_pUiEnvironment;
};

// The application object.
CDashboardApp& TheApp();
// A message box through the application object.
int AppMessageBox(platform::WStringView text, long style = wxOK);

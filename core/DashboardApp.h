#pragma once
// The dashboard's application object: the start-up road that prepares
// everything the main window needs (working folder, settings, language pack,
// single-instance guard, the modem port object, the AT dispatcher's threads,
// the splash window, the data stores, the wait for the modem), the run of the
// main window, and shutdown. It owns the stores, the port and the splash.

#include <wx/app.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/ISplashWindow.h"
#include "platform/text/WideText.h"
#include "platform/win32/Thread.h"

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

// The application password lock in force (from Setup_nModemLock at start-up).
extern bool g_bAppLocked;
// The main window object from its construction to the end of start-up.
extern CDashboardDlg* g_pMainDlg;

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

  CPbData* GetPhonebookStore() const { return m_pPbData; }
  CSmsData* GetSmsData() const { return m_pSmsData; }
  CSmsData* GetSmsTemplates() const { return m_pSmsTemplates; }
  CHistData* GetHistData() const { return m_pHistData; }
  CLogData* GetLogData() const { return m_pLogData; }
  CConnProfile* GetDialProfileStore() const { return m_pConnProfiles; }
  CConnProfile* GetNdisProfileStore() const { return m_pNdisProfiles; }
  // Removes the splash window (start-up counts as over once it is gone).
  void DestroySplash() { m_pSplash.reset(); }

  // The exit code of the program.
  int m_nExitCode = 0;
  // Raise requests served (tests and diagnostics).
  int m_nRaiseRequests = 0;

  CLogData* m_pLogData = nullptr;
  CHistData* m_pHistData = nullptr;
  CSmsData* m_pSmsData = nullptr;
  CSmsData* m_pSmsTemplates = nullptr;
  CPbData* m_pPbData = nullptr;
  CConnProfile* m_pConnProfiles = nullptr;
  CConnProfile* m_pNdisProfiles = nullptr;
  std::unique_ptr<ISplashWindow> m_pSplash;
  char16_t m_szPortName[50] = {};
  CModemPort* m_pPort = nullptr;
  std::unique_ptr<platform::Thread> m_pParseThread;
  std::unique_ptr<platform::Thread> m_pQueueThread;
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

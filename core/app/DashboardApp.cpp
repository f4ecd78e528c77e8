#include "core/app/DashboardApp.h"

#include <unistd.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "calls/HistData.h"
#include "connection/ConnProfile.h"
#include "connection/LogData.h"
#include "core/app/LanguageChoice.h"
#include "core/app/ModemWait.h"
#include "core/app/PackUiEnvironment.h"
#include "core/app/SingleInstanceGuard.h"
#include "core/app/StartupSteps.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/ProgramFolders.h"
#include "core/settings/Settings.h"
#include "messages/SmsData.h"
#include "phonebook/PbData.h"
#include "platform/files/FileIo.h"
#include "platform/registry/InstallerKey.h"
#include "platform/shell/Spawn.h"
#include "platform/wx/WxUiThread.h"


namespace {

wxString ToWx(platform::WStringView s) { return wxString::FromUTF8(platform::WideToUtf8(s)); }

void Log(const std::string& text) { std::fprintf(stderr, "orvo-talvex-nimb: %s\n", text.c_str()); }

}  // namespace

CDashboardApp& TheApp() { return *static_cast<CDashboardApp*>(wxTheApp); }

int AppMessageBox(platform::WStringView text, long style) { return TheApp().DoMessageBox(text, style, 0); }

CDashboardApp::CDashboardApp() {
  // Shaped windows need X11: under a Wayland session GTK is asked for its X11
  // backend (XWayland) unless the user chose a backend.
  ::setenv("GDK_BACKEND", "x11", 0);
}

// The stores and the port go with their owner (the types are complete here).
CDashboardApp::~CDashboardApp() = default;

bool CDashboardApp::OnInit() {
  // --screenshot FILE: a picture of the main window once the operator
  // shows, then the program ends. --screenshots DIR: the main window and
  // the pictures of the windows' scenes in DIR, then the program ends.
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == wxString("--screenshot")) m_strScreenshot = argv[i + 1].utf8_string();
    if (argv[i] == wxString("--screenshots")) m_strScreenshotDir = argv[i + 1].utf8_string();
  }
  // The start-up road works in the program's folder: a relative name means
  // the folder the program was started in.
  std::error_code ec;
  if (!m_strScreenshot.empty()) m_strScreenshot = std::filesystem::absolute(m_strScreenshot, ec).string();
  if (!m_strScreenshotDir.empty()) m_strScreenshotDir = std::filesystem::absolute(m_strScreenshotDir, ec).string();
  // A picture run has nobody to close the toolkit's error window: its
  // errors go to stderr.
  if (!m_strScreenshot.empty() || !m_strScreenshotDir.empty()) delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  m_pUiThread = std::make_unique<platform::WxUiThread>();
  platform::SetUiThread(m_pUiThread.get());
  // The skinned windows take their texts, templates, pictures and settings
  // from the pack and the settings in force.
  m_pUiEnvironment = std::make_unique<CPackUiEnvironment>();
  SetUiEnvironment(m_pUiEnvironment.get());
  return true;
}

int CDashboardApp::OnRun() {
  // The road runs with an event loop in force, so that yields, posted work
  // and modal windows behave as in the main loop.
  std::unique_ptr<wxEventLoopBase> loop(CreateMainLoop());
  wxEventLoopActivator active(loop.get());
  InitInstance();
  return m_nExitCode;
}

int CDashboardApp::OnExit() {
  ExitInstance();
  platform::SetUiThread(nullptr);
  SetUiEnvironment(nullptr);
  m_pUiEnvironment.reset();
  return wxApp::OnExit();
}

bool CDashboardApp::InitInstance() {
  m_nExitCode = 0;
  if (!PrepareScreenshotFolders()) {
    m_nExitCode = 1;
    return false;
  }
  SetAppDirectory();                                 // 1
  // 2: the common controls need no set-up under wx.
  LoadSettings();                                    // 3
  g_bAppLocked = Setup_nModemLock != 0;              // 4
  // 5: without a language pack the program cannot show a word; it ends
  // with a failure status, as every start-up failure does.
  if (!SelectLanguageDll()) {
    m_nExitCode = 1;
    return false;
  }
  if (!CheckSingleInstance()) return false;         // 6
  // 7: sockets need no start-up here; a peer that goes away must not end
  // the program with SIGPIPE.
  if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
    DoMessageBox(LangString(103), wxOK, 0);
    m_nExitCode = 1;
    return false;
  }
  // 8: nothing to enable under wx.
  CreateModemPort(*this);                            // 9
  CreateMainWindow(*this);                           // 10
  StartAtDispatcher(*this);                          // 11
  if (StorageModePresent()) {                        // 12
    const std::string switcher = platform::JoinPath(platform::ProgramFolder(), "switch");
    std::string error;
    if (!platform::SpawnDetached(switcher, {}, &error)) Log(error);
  }
  m_pSplash = CreateSplashWindow();                  // 13
  m_pSplash->SetText(u"Initializing...");
  LoadDataStores(*this, *m_pSplash);                 // 14-17
  m_pSplash->SetText(u"Initializing...");            // 18
  const int result = WaitForModem(false, 8, 1000);
  if (result != kModemOpened) {                      // 19
    DoMessageBox(LangString(379), wxOK, 0);
    m_nExitCode = 1;
    DestroySplash();
    // The AT threads end before the window they write to; the port goes last.
    StopAtDispatcher(*this);
    DeleteMainWindow(*this);
    StopThreads();
    return false;
  }
  if (m_pSplash) m_pSplash->SetText(GetWaitResultText(result));  // 20
  if (!RunMainWindow(*this)) DestroySplash();
  StopAtDispatcher(*this);
  DeleteMainWindow(*this);
  StopThreads();
  return false;
}

int CDashboardApp::ExitInstance() {
  StopThreads();
  m_pInstanceGuard.reset();
  SetLanguagePack(nullptr);
  return 0;
}

int CDashboardApp::DoMessageBox(platform::WStringView prompt, long style, unsigned) {
  platform::WString caption = LanguagePack() ? AppTitle() : platform::WString(u"orvo-talvex-nimb");
  return wxMessageBox(ToWx(prompt), ToWx(caption), style);
}

void CDashboardApp::WinHelp() {
  platform::WString title = AppTitle() + u" Help";
  for (wxWindow* w : wxTopLevelWindows) {
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(w);
    if (tlw && tlw->GetTitle() == ToWx(title)) {
      if (tlw->IsIconized()) tlw->Iconize(false);
      tlw->Raise();
      return;
    }
  }
  // The file the settings name, else the pack's user guide.
  const std::string file = UiEnv().HelpFilePath();
  if (file.empty() || !platform::FileExists(file)) {
    // Only existing files go to the desktop's opener: a missing name from
    // the settings is reported and nothing is started.
    DoMessageBox(LangString(154), wxOK, 0);
    return;
  }
  std::string error;
  if (!platform::OpenWithDesktop(file, &error)) Log(error);
}

bool CDashboardApp::PrepareScreenshotFolders() {
  namespace fs = std::filesystem;
  std::vector<std::string> folders;
  if (!m_strScreenshot.empty()) folders.push_back(fs::path(m_strScreenshot).parent_path().string());
  if (!m_strScreenshotDir.empty()) folders.push_back(m_strScreenshotDir);
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      Log("cannot make the picture folder " + folder + ": " + ec.message());
      return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
      Log("cannot write in the picture folder " + folder + ": " + std::strerror(errno));
      return false;
    }
  }
  return true;
}

bool CDashboardApp::SetAppDirectory() {
  const std::string programFolder = platform::ProgramFolder();
  g_strAppDir = AppDirectoryFor(programFolder);
  std::string error;
  if (!PrepareAppFolders(g_strAppDir, &error)) Log(error);
  if (AppFolderLayoutFor(programFolder) == AppFolderLayout::Installed) {
    // An installed program has no installer that writes its key: the first
    // start does, so that the mode switcher finds the installed dashboard.
    const std::string self = platform::JoinPath(programFolder, "orvo-talvex-nimb");
    if (!platform::WriteInstallerKeyIfMissing(platform::InstallerKeyPath(), self, &error)) Log(error);
  }
  std::error_code ec;
  std::filesystem::current_path(g_strAppDir, ec);
  if (ec) Log("cannot work in " + g_strAppDir + ": " + ec.message());
  return !ec;
}

bool CDashboardApp::SelectLanguageDll() {
  // The packs of the program's folder, else the installation's.
  const std::string folder = ProgramFilePath("lang");
  const LanguageChoice choice = ChooseLanguagePack(folder, Main_nCompany, Main_nLanguage);
  for (const auto& why : choice.skipped) Log("language pack skipped: " + why);
  if (!choice.found) {
    Log("no language pack of company " + std::to_string(Main_nCompany) + " for language " +
        std::to_string(Main_nLanguage) + " in " + folder);
    return false;
  }
  return UseChosenLanguagePack(choice.path);
}

bool CDashboardApp::UseChosenLanguagePack(const std::string& path) {
  if (!platform::FileExists(path) || !LoadLanguageDll(path)) {
    DoMessageBox(u"The specific dll not found!", wxOK, 0);
    return false;
  }
  return true;
}

bool CDashboardApp::LoadLanguageDll(const std::string& path) {
  std::string error;
  auto pack = platform::LangPack::Open(path, &error);
  if (!pack) {
    Log(error);
    return false;
  }
  SetLanguagePack(std::move(pack));
  return true;
}

bool CDashboardApp::CheckSingleInstance() {
  m_pInstanceGuard = std::make_unique<CSingleInstanceGuard>(AppTitle());
  if (m_pInstanceGuard->Acquire([this] { platform::UiThread().Post([this] { RaiseMainWindow(); }); })) {
    return true;
  }
  if (!m_pInstanceGuard->AskRunningInstanceToRaise()) Log("the running copy could not be reached");
  m_pInstanceGuard.reset();
  m_nExitCode = 0;
  return false;
}

void CDashboardApp::RaiseMainWindow() {
  ++m_nRaiseRequests;
  const wxString title = ToWx(AppTitle());
  for (wxWindow* w : wxTopLevelWindows) {
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(w);
    if (!tlw || tlw->GetTitle() != title) continue;
    if (tlw->IsIconized()) tlw->Iconize(false);
    tlw->Show();
    tlw->Raise();
  }
  // The window's last active pop-up: a modal dialog open over it.
  for (wxWindow* w : wxTopLevelWindows) {
    auto* dlg = dynamic_cast<wxDialog*>(w);
    if (dlg && dlg->IsModal()) dlg->Raise();
  }
}

int CDashboardApp::WaitForModem(bool withoutThreads, uint8_t rounds, uint16_t intervalMs) {
  std::fill(std::begin(m_szPortName), std::end(m_szPortName), u'\0');
  ModemWaitSteps steps;
  steps.pump = [] {
    // Paint work only: no input is taken from the queue.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
  };
  steps.findPort = [this] { return FindModemPortOnce(*this); };
  steps.openPort = [this, withoutThreads] { return OpenModemPortOnce(*this, withoutThreads); };
  return WaitForModemLoop(rounds, intervalMs, steps);
}

platform::WString CDashboardApp::GetWaitResultText(int result) const {
  if (result == kModemNotFound) return LangString(360);
  if (result == kModemNotOpened) return LangString(167);
  return {};
}

void CDashboardApp::StopThreads() {
  StopAtDispatcher(*this);
  CloseModemPort(*this);
}

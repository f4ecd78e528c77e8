#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/frame.h>
#include <wx/mstream.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/app/PackUiEnvironment.h"
#include "core/app/StartupSteps.h"
#include "core/app/tests/TestApp.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "platform/win32/Clock.h"
#include "platform/win32/UiThread.h"
#include "tests/support/TempDir.h"
#include "ui/SplashDlg.h"
#include "ui/UiEnvironment.h"

using namespace platform;
namespace fs = std::filesystem;

extern char** environ;

namespace {

const fs::path kBuiltPack = fs::path(DASH_BINARY_DIR) / "bin/lang/en.lang";
const fs::path kProgram = fs::path(DASH_BINARY_DIR) / "bin/orvo-talvex-nimb";

// A run folder of its own: settings, language packs, runtime and config
// folders, all in one temporary folder.
class RunFolder {
 public:
  RunFolder() {
    root_ = testsupport::MakeTempDir("app-gui-test");
    fs::create_directories(root_ / "lang");
    fs::create_directories(root_ / "runtime");
    setenv("DASHBOARD_APP_DIR", root_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  ~RunFolder() {
    TheTestApp().ExitInstance();
    SetLanguagePack(nullptr);
    g_strAppDir.clear();
    TheTestApp().messages.clear();
    TheTestApp().onMessage = nullptr;
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root_);
  }
  void AddEnglishPack() const { fs::copy_file(kBuiltPack, root_ / "lang/en.lang"); }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

// Runs the window system's pending work until `done` holds (bounded).
bool PumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

bool SplashShown() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (dynamic_cast<CSplashDlg*>(w) && w->IsShown() && !w->IsBeingDeleted()) return true;
  }
  return false;
}

}  // namespace

TEST(StartupRoad, WithoutModemShowsTheSplashThenMessage379AndEndsCleanly) {
  RunFolder run;
  run.AddEnglishPack();
  std::ofstream(run.Root() / "HSDPA.ini") << "[Setup]\nSetup_nModemLock=1\n";
  g_bAppLocked = false;
  ScaledClock fast(1000);  // the 8-second search passes in milliseconds
  ScopedClock use(fast);
  bool splashAtMessage = false;
  TheTestApp().onMessage = [&] { splashAtMessage = SplashShown(); };
  EXPECT_FALSE(TheTestApp().InitInstance());
  EXPECT_EQ(TheTestApp().m_nExitCode, 1);  // a start-up that failed
  EXPECT_EQ(g_strAppDir, run.Root().string());
  EXPECT_EQ(fs::current_path(), run.Root());
  EXPECT_TRUE(g_bAppLocked);  // from Setup_nModemLock
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_EQ(TheTestApp().messages[0], LangString(379));
  EXPECT_FALSE(LangString(379).empty());
  EXPECT_TRUE(splashAtMessage);
  EXPECT_FALSE(TheTestApp().m_pSplash);
  EXPECT_EQ(TheTestApp().GetWaitResultText(0), LangString(360));
  EXPECT_EQ(TheTestApp().GetWaitResultText(2), LangString(167));
  EXPECT_EQ(TheTestApp().GetWaitResultText(1), u"");
}

TEST(StartupRoad, LanguagePackProblems) {
  RunFolder run;
  // No pack of the company: the road ends at once, without a message, and
  // the program's status says it failed.
  EXPECT_FALSE(TheTestApp().InitInstance());
  EXPECT_TRUE(TheTestApp().messages.empty());
  EXPECT_EQ(TheTestApp().m_nExitCode, 1);

  // A pack that vanished or was cut after the choice: the fixed message.
  EXPECT_FALSE(TheTestApp().UseChosenLanguagePack((run.Root() / "lang/gone.lang").string()));
  const std::string cut = (run.Root() / "lang/cut.lang").string();
  std::ifstream in(kBuiltPack, std::ios::binary);
  std::string head(100, '\0');
  in.read(head.data(), 100);
  std::ofstream(cut, std::ios::binary) << head;
  EXPECT_FALSE(TheTestApp().UseChosenLanguagePack(cut));
  ASSERT_EQ(TheTestApp().messages.size(), 2u);
  EXPECT_EQ(TheTestApp().messages[0], u"The specific dll not found!");
  EXPECT_EQ(TheTestApp().messages[1], u"The specific dll not found!");

  // A cut pack beside a good one: skipped, the good one is used.
  run.AddEnglishPack();
  EXPECT_TRUE(TheTestApp().SelectLanguageDll());
  EXPECT_EQ(LanguagePack()->Language(), 9);
}

TEST(SingleInstance, SecondStartRaisesTheFirstAndExitsWithZero) {
  RunFolder run;
  run.AddEnglishPack();
  TheTestApp().SetAppDirectory();
  LoadSettings();
  ASSERT_TRUE(TheTestApp().SelectLanguageDll());
  ASSERT_TRUE(TheTestApp().CheckSingleInstance());
  auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(WideToUtf8(AppTitle())));
  frame->Show();
  frame->Lower();

  // The real program, started a second time in the same run folder.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string prog = kProgram.string();
  char* argv[] = {prog.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = -1;
  bool exited = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(exited) << "the second copy did not end";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(PumpUntil([] { return TheTestApp().m_nRaiseRequests == 1; }));
  EXPECT_TRUE(frame->IsShown());
  frame->Destroy();

  // Once the first copy has ended, a new copy may start.
  TheTestApp().ExitInstance();
  TheTestApp().m_nRaiseRequests = 0;
  SetLanguagePack(nullptr);
  ASSERT_TRUE(TheTestApp().SelectLanguageDll());
  EXPECT_TRUE(TheTestApp().CheckSingleInstance());
}

namespace {
CSplashDlg* ShownSplash() {
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* s = dynamic_cast<CSplashDlg*>(w); s && s->IsShown() && !s->IsBeingDeleted()) return s;
  }
  return nullptr;
}
}  // namespace

TEST(Splash, ToolkitSplashTakesItsPicturesFromThePackAndTheSetting) {
  RunFolder run;
  run.AddEnglishPack();
  TheTestApp().SetAppDirectory();
  LoadSettings();
  ASSERT_TRUE(TheTestApp().SelectLanguageDll());
  const platform::PackImage* packPicture = LangBitmap(180);
  ASSERT_TRUE(packPicture);
  wxImage fromPack;
  {
    wxMemoryInputStream in(packPicture->bytes.data(), packPicture->bytes.size());
    ASSERT_TRUE(fromPack.LoadFile(in, wxBITMAP_TYPE_ANY));
  }
  CopyToBuffer(Main_szSplashBmp, std::size(Main_szSplashBmp), u"missing\\splash.bmp");
  {
    auto splash = CreateSplashWindow();  // a missing file: bitmap 180 of the pack
    splash->SetText(u"Initializing...");
    CSplashDlg* dlg = ShownSplash();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->SplashBitmap().GetSize(), fromPack.GetSize());
    EXPECT_EQ(dlg->Text(), u"Initializing...");
    EXPECT_EQ(dlg->GetTitle(), wxString::FromUTF8(WideToUtf8(AppTitle())));
  }
  ASSERT_TRUE(PumpUntil([] { return !ShownSplash(); }));  // destroyed with its owner
  wxImage img(200, 100);
  img.SetRGB(wxRect(0, 0, 200, 100), 255, 0, 255);
  img.SetRGB(wxRect(10, 10, 180, 80), 20, 40, 200);
  fs::create_directories(run.Root() / "skin");
  ASSERT_TRUE(img.SaveFile(wxString::FromUTF8((run.Root() / "skin/splash.bmp").string()), wxBITMAP_TYPE_BMP));
  CopyToBuffer(Main_szSplashBmp, std::size(Main_szSplashBmp), u"skin\\splash.bmp");
  {
    auto splash = CreateSplashWindow();  // the file of the setting, a Windows-style relative path
    ASSERT_TRUE(ShownSplash());
    EXPECT_EQ(ShownSplash()->SplashBitmap().GetSize(), wxSize(200, 100));
  }
  ASSERT_TRUE(PumpUntil([] { return !ShownSplash(); }));
  SetLanguagePack(nullptr);
  CopyToBuffer(Main_szSplashBmp, std::size(Main_szSplashBmp), u"");
  {
    auto splash = CreateSplashWindow();  // neither picture: no crash
    splash->SetText(u"text");
  }
  PumpUntil([] { return !ShownSplash(); });
}

TEST(UiThread, PostAndPostAndWaitRunOnTheMainThread) {
  const auto mainId = std::this_thread::get_id();
  std::atomic<int> ran{0};
  std::atomic<bool> onMain{true};
  std::thread worker([&] {
    EXPECT_FALSE(UiThread().IsUiThread());
    UiThread().Post([&] {
      onMain = onMain && std::this_thread::get_id() == mainId;
      ++ran;
    });
    UiThread().PostAndWait([&] {
      onMain = onMain && std::this_thread::get_id() == mainId;
      ++ran;
    });
    EXPECT_EQ(ran.load(), 2);  // posted in order, and waited for
  });
  EXPECT_TRUE(PumpUntil([&] { return ran == 2; }));
  worker.join();
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(UiThread().IsUiThread());
  int direct = 0;
  UiThread().PostAndWait([&] { ++direct; });  // on the main thread itself: at once
  EXPECT_EQ(direct, 1);
}

TEST(Help, TheNamedFileOrThePacksGuideGoesToTheDesktop) {
  RunFolder run;
  run.AddEnglishPack();
  TheTestApp().SetAppDirectory();
  LoadSettings();
  ASSERT_TRUE(TheTestApp().SelectLanguageDll());
  // A desktop opener of our own that records what it was asked to open.
  const fs::path opened = run.Root() / "opened.txt";
  const fs::path bin = run.Root() / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", bin.c_str(), 1);
  auto openedText = [&] {
    std::ifstream in(opened);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };

  CopyToBuffer(Main_szHelpFile, std::size(Main_szHelpFile), u"help\\missing.html");
  TheTestApp().WinHelp();
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_EQ(TheTestApp().messages[0], LangString(154));
  // A missing file is reported and nothing is started.
  const std::string expected;
  // Dialogs reach the same routine through the pack's environment.
  CPackUiEnvironment().ShowHelp();
  ASSERT_EQ(TheTestApp().messages.size(), 2u);
  EXPECT_EQ(TheTestApp().messages[1], LangString(154));

  // An existing file opens without a message.
  fs::create_directories(run.Root() / "help");
  std::ofstream(run.Root() / "help/index.html") << "<p>help</p>";
  CopyToBuffer(Main_szHelpFile, std::size(Main_szHelpFile), u"help\\index.html");
  TheTestApp().WinHelp();
  EXPECT_EQ(TheTestApp().messages.size(), 2u);
  const std::string first = expected + (run.Root() / "help/index.html").string() + "\n";
  EXPECT_TRUE(PumpUntil([&] { return openedText() == first; })) << openedText();

  // No help file named: the pack's user guide, written out as it is in the
  // pack, goes to the desktop's browser.
  CopyToBuffer(Main_szHelpFile, std::size(Main_szHelpFile), u"");
  TheTestApp().WinHelp();
  EXPECT_EQ(TheTestApp().messages.size(), 2u);
  ASSERT_TRUE(PumpUntil([&] { return openedText().size() > first.size(); })) << openedText();
  const std::string guide = openedText().substr(first.size());
  ASSERT_FALSE(guide.empty());
  std::ifstream in(guide.substr(0, guide.size() - 1), std::ios::binary);
  const std::string html((std::istreambuf_iterator<char>(in)), {});
  const std::vector<uint8_t>* packed = LangDocument(CPackUiEnvironment::kUserGuide);
  ASSERT_TRUE(packed);
  EXPECT_EQ(html, std::string(packed->begin(), packed->end()));
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(PackUiEnvironment, GivesTheToolkitThePackAndTheSettings) {
  RunFolder run;
  run.AddEnglishPack();
  TheTestApp().SetAppDirectory();
  LoadSettings();
  ASSERT_TRUE(TheTestApp().SelectLanguageDll());
  IUiEnvironment& env = UiEnv();
  EXPECT_EQ(env.String(272), LangString(272));
  EXPECT_EQ(env.String(-1), u"");
  const UiDialogTemplate* t = env.DialogTemplate(179);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, LangDialog(179)->rect.width);
  EXPECT_EQ(env.DialogTemplate(99999), nullptr);
  const std::string path = env.BitmapPath(180);
  ASSERT_FALSE(path.empty());
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, LangBitmap(180)->bytes);
  EXPECT_EQ(env.BitmapPath(180), path);  // written once
  // The runtime folder cleaned while the program runs: written again.
  fs::remove_all(fs::path(path).parent_path());
  const std::string again = env.BitmapPath(180);
  ASSERT_FALSE(again.empty());
  std::ifstream in2(again, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(in2)), {}), LangBitmap(180)->bytes);
  EXPECT_EQ(env.BitmapPath(99999), "");
  CopyToBuffer(Main_szLogoBmp, std::size(Main_szLogoBmp), u"skin\\logo.bmp");
  EXPECT_EQ(env.SettingText(UiSetting::LogoBmp), Utf8ToWide((run.Root() / "skin/logo.bmp").string()));
  CopyToBuffer(Main_szPrefixName, std::size(Main_szPrefixName), u"ACME");
  EXPECT_EQ(env.SettingText(UiSetting::PrefixName), u"ACME");
  EXPECT_EQ(env.AddTitlePrefix(u"Title"), u"ACME Title");
  env.ReloadSettings();  // the file has no prefix: the setting is read again
  EXPECT_EQ(env.SettingText(UiSetting::PrefixName), u"");
  // The toolkit's message boxes are the program's (CDashboardApp::DoMessageBox).
  TheTestApp().messages.clear();
  env.MessageBox(u"from a dialog", wxOK);
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_EQ(TheTestApp().messages[0], u"from a dialog");
}

// Every window fits its texts, checked control by control as it shows
// (tests/support/LayoutCheck.h), with what GTK prints as criticals and
// warnings: every dialog template and page of the English pack and of a
// pseudo-localised pack made from it (every text 40% longer, accented, with
// a CJK character), and every window of the picture run on the simulated
// modem with the demo's data. A failing run prints the table of problems.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/frame.h>
#include <wx/slider.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "core/app/StartupSteps.h"
#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "platform/langpack/LangPack.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/TempDir.h"
#include "ui/BaseDialog.h"
#include "ui/ChildDialog.h"

namespace fs = std::filesystem;
extern char** environ;

using testsupport::CheckLayout;
using testsupport::GtkMessageTrap;
using testsupport::LayoutProblem;
using testsupport::ProblemTable;

namespace {

const fs::path kBuiltPack = fs::path(DASH_BINARY_DIR) / "bin/lang/en.lang";
const fs::path kSimProgram = fs::path(DASH_BINARY_DIR) / "tools/modem-sim/modem-sim";

// The templates shown inside another window: the main window's tab
// container and pages, the network-mode dialog's two pages.
const std::set<uint32_t> kChildForms = {133, 142, 143, 144, 145, 317, 3321, 3323};

void Pump(int ms) { dashgui::PumpUntil([] { return false; }, ms); }

// ---- the pseudo-localised pack ----

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0xC0; }

// A text of the program that is not read by a person: a file name, a path or
// an extension (the theme files, ".csv").
bool IsPathLike(const platform::WString& s) {
  if (s.find(u' ') != platform::WString::npos) return false;
  return (!s.empty() && s[0] == u'.') || s.find(u'\\') != platform::WString::npos ||
         s.find(u'/') != platform::WString::npos;
}

// Accents on the letters, "%s"-style conversions kept, and 40% more
// characters (a CJK one among them) before the text's closing spaces,
// colons and dots.
platform::WString Pseudo(const platform::WString& text) {
  if (IsPathLike(text) || std::none_of(text.begin(), text.end(), IsLetter)) return text;
  static const std::u16string plain = u"aeiouycnAEIOUYCN";
  static const std::u16string accented = u"áéíóúýçñÁÉÍÓÚÝÇÑ";
  platform::WString out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'%') {
      // A conversion: flags, width and its letter stay as they are.
      out += c;
      while (i + 1 < text.size() && (std::u16string(u"-+ #0123456789.l").find(text[i + 1]) != std::u16string::npos))
        out += text[++i];
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    const size_t k = plain.find(c);
    out += k == std::u16string::npos ? c : accented[k];
  }
  size_t end = out.size();
  while (end > 0 && std::u16string(u" :.\r\n\t").find(out[end - 1]) != std::u16string::npos) --end;
  const size_t extra = static_cast<size_t>(std::ceil(text.size() * 0.4));
  platform::WString pad = u"中";
  while (pad.size() < extra) pad += u'ĥ';
  out.insert(end, pad);
  return out;
}

platform::LangPackData PseudoPack(const platform::LangPackData& en) {
  platform::LangPackData out = en;
  out.name = u"Pseudo";
  for (auto& [id, text] : out.strings) text = Pseudo(text);
  for (auto& [id, dialog] : out.dialogs) {
    dialog.caption = Pseudo(dialog.caption);
    for (platform::DialogControl& c : dialog.controls) {
      // A picture label's text is the picture's number.
      if (std::find(c.styles.begin(), c.styles.end(), "BITMAP") != c.styles.end()) continue;
      c.text = Pseudo(c.text);
    }
  }
  return out;
}

// ---- the template sweep ----

// Opens every template of the pack in force as the program builds it (a
// dialog, or a child form inside a window of the template's size), shows it
// and checks it. With `formsKeepSize` a child form that had to grow for its
// texts is a problem too (the English pages keep the main window's geometry).
std::vector<LayoutProblem> SweepTemplates(const std::string& pack, std::vector<std::string>& gtk,
                                          bool formsKeepSize) {
  std::vector<LayoutProblem> problems;
  GtkMessageTrap trap;
  for (const auto& [id, t] : LanguagePack()->Data().dialogs) {
    const std::string name = pack + " template " + std::to_string(id);
    wxWindow* top = nullptr;
    if (kChildForms.count(id)) {
      auto* frame = new wxFrame(nullptr, wxID_ANY, "");
      frame->SetClientSize(t.rect.width, t.rect.height);
      auto* form = new CChildDialog(static_cast<int>(id), frame);
      form->CreateFromTemplate();
      if (formsKeepSize && form->GetSize() != wxSize(t.rect.width, t.rect.height))
        problems.push_back({name, "the form", "grew to " + std::to_string(form->GetSize().x) + "x" +
                                                  std::to_string(form->GetSize().y) + " for its texts"});
      // Its owner makes room for a form its texts made larger.
      frame->SetClientSize(form->GetSize());
      top = frame;
    } else {
      auto* dlg = new CBaseDialog(static_cast<int>(id), nullptr);
      dlg->CreateFromTemplate();
      top = dlg;
    }
    top->Show();
    Pump(150);
    for (LayoutProblem& p : CheckLayout(top, name)) problems.push_back(std::move(p));
    top->Destroy();
    Pump(20);
    for (std::string& m : trap.Take()) gtk.push_back(name + ": " + m);
  }
  return problems;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("layout");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
  }
  void TearDown() override { dashgui::LeaveProgramFolder(root); }
  fs::path root;
};

TEST_F(Layout, EveryTemplateOfTheEnglishPackFits) {
  std::vector<std::string> gtk;
  const std::vector<LayoutProblem> problems = SweepTemplates("en", gtk, true);
  EXPECT_TRUE(problems.empty()) << ProblemTable(problems);
  EXPECT_TRUE(gtk.empty()) << Lines(gtk);
}

TEST_F(Layout, EveryTemplateOfAPseudoLocalisedPackFits) {
  // The pseudo pack is the only one in the program's folder.
  const platform::LangPackData pseudo = PseudoPack(LanguagePack()->Data());
  EXPECT_EQ(Pseudo(u"Old PIN:"), u"Óld PÍÑ中ĥĥĥ:");
  EXPECT_EQ(Pseudo(u"%d of %s left"), u"%d óf %s léft中ĥĥĥĥĥ");
  EXPECT_EQ(Pseudo(u"skin\\default.ini"), u"skin\\default.ini");
  std::string error;
  auto pack = platform::LangPack::Parse(platform::LangPack::Serialize(pseudo), &error);
  ASSERT_TRUE(pack) << error;
  SetLanguagePack(std::move(pack));
  std::vector<std::string> gtk;
  const std::vector<LayoutProblem> problems = SweepTemplates("pseudo", gtk, false);
  EXPECT_TRUE(problems.empty()) << ProblemTable(problems);
  EXPECT_TRUE(gtk.empty()) << Lines(gtk);
}

// The check itself: faults planted into a dialog that fits are each found,
// and GTK's warning about a scale too low to draw is caught.
TEST_F(Layout, CheckFindsPlantedFaults) {
  auto* dlg = new CBaseDialog(2382, nullptr);  // the exit choice
  ASSERT_TRUE(dlg->CreateFromTemplate());
  dlg->Show();
  Pump(150);
  ASSERT_TRUE(CheckLayout(dlg, "exit").empty()) << ProblemTable(CheckLayout(dlg, "exit"));
  GtkMessageTrap trap;
  wxWindow* exit = dlg->FindWindow(1086);
  wxWindow* remove = dlg->FindWindow(1283);
  wxWindow* cancel = dlg->FindWindow(2);
  ASSERT_TRUE(exit && remove && cancel);
  exit->SetSize(exit->GetSize().x / 3, -1);                    // too narrow for its text
  remove->Move(dlg->GetClientSize().x - 10, remove->GetPosition().y);  // half outside
  cancel->Move(exit->GetPosition());                           // on top of another
  new wxSlider(dlg, 4711, 0, 0, 100, wxPoint(10, 10), wxSize(100, 8));  // too low to draw
  Pump(150);
  const std::vector<LayoutProblem> problems = CheckLayout(dlg, "exit");
  struct Expected {
    const char* control;
    const char* problem;
  } const expected[] = {
      {" 1086 ", "px across"},
      {" 1283 ", "outside its parent"},
      {" 1086 ", "overlaps"},
      {" 4711", "px down"},
  };
  for (const Expected& e : expected) {
    const bool found = std::any_of(problems.begin(), problems.end(), [&](const LayoutProblem& p) {
      return p.control.find(e.control) != std::string::npos && p.problem.find(e.problem) != std::string::npos;
    });
    EXPECT_TRUE(found) << e.control << e.problem << "\n" << ProblemTable(problems);
  }
  const std::vector<std::string> gtk = trap.Take();
  EXPECT_FALSE(gtk.empty());
  dlg->Destroy();
  Pump(20);
}

// ---- the picture run ----

// One line to the simulator's control socket; its answer.
std::string SimSay(const fs::path& socket, const std::string& line) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return "";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string out = line + "\n";
    if (::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size())) {
      char c;
      while (::read(fd, &c, 1) == 1 && c != '\n') answer += c;
    }
  }
  ::close(fd);
  return answer;
}

// The demo's simulated modem (scripts/run-dashboard.sh): the program, with
// its phonebook entries and a control socket; stopped with the test.
class DemoModem {
 public:
  explicit DemoModem(const fs::path& folder) : control_(folder / "sim-control") {
    std::vector<std::string> args = {kSimProgram.string(), "--qmi", "--diagnostics-ids",
                                     "--pb-entry", "ME,1,+8613800138000,张伟",
                                     "--pb-entry", "ME,2,+74951234567,Иван Петров",
                                     "--pb-entry", "ME,4,5550004,Ann Lee",
                                     "--pb-entry", "SM,1,5550101,Mailbox",
                                     "--pb-entry", "SM,3,+4930123456,Jürgen",
                                     "--control", control_.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, kSimProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~DemoModem() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  bool Ready() {
    return pid_ > 0 && dashgui::PumpUntil([this] { return Say("set operator Orvo Net") == "ok"; }, 20000);
  }
  std::string Say(const std::string& line) { return SimSay(control_, line); }

 private:
  fs::path control_;
  pid_t pid_ = -1;
};

class PictureRunLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("layout-run");
    fs::create_directories(root / "lang");
    fs::create_directories(root / "runtime");
    fs::create_directories(root / "sim");
    fs::copy_file(kBuiltPack, root / "lang/en.lang");
    setenv("DASHBOARD_APP_DIR", root.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("DASHBOARD_SIM_DEVICES", (root / "sim").c_str(), 1);
  }
  void TearDown() override {
    CDashboardDlg::SetSceneObserver(nullptr);
    TheTestApp().m_strScreenshotDir.clear();
    TheTestApp().m_nExitCode = 0;
    TheTestApp().ExitInstance();
    DeleteDataStores(TheTestApp());
    SetLanguagePack(nullptr);
    g_strAppDir.clear();
    TheTestApp().messages.clear();
    unsetenv("DASHBOARD_SIM_DEVICES");
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root, ec);
  }
  fs::path root;
};

// Every window the picture run shows, as the demo shows it: the main window
// with each page, and each dialog of the scenes.
TEST_F(PictureRunLayout, EveryWindowOfThePictureRunFits) {
  DemoModem sim(root);
  ASSERT_TRUE(sim.Ready());
  for (const char* line : {"sms store ME 0 0 +8613800138000 Meeting moved to 3 pm",
                           "sms store ME 1 1 5550004 Thanks, see you there",
                           "sms store SM 0 1 +4930123456 Grüße aus Berlin"})
    ASSERT_EQ(sim.Say(line), "ok") << line;
  std::vector<LayoutProblem> problems;
  std::vector<std::string> gtk, scenes;
  GtkMessageTrap trap;
  bool delivered = false;
  CDashboardDlg::SetSceneObserver([&](const std::string& name, wxWindow* shown) {
    scenes.push_back(name);
    for (LayoutProblem& p : CheckLayout(shown, name)) problems.push_back(std::move(p));
    for (std::string& m : trap.Take()) gtk.push_back(name + ": " + m);
    if (!delivered) {
      // The network delivers two more once the modem is initialised.
      delivered = true;
      sim.Say("sms deliver CMT 0 +74951234567 - The parcel has arrived.");
      sim.Say("sms deliver CMT 2 5550101 - Call me back, please");
    }
  });
  TheTestApp().m_strScreenshotDir = (root / "pictures").string();
  EXPECT_FALSE(TheTestApp().InitInstance());
  EXPECT_EQ(TheTestApp().m_nExitCode, 0);
  for (std::string& m : trap.Take()) gtk.push_back("end: " + m);
  // The run came round every page and the dialogs.
  for (const char* name : {"main", "messages-pc", "phonebook-device", "calls-page", "options", "messages-copy",
                           "connection-usage-alert"})
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), name), scenes.end()) << name;
  EXPECT_TRUE(problems.empty()) << ProblemTable(problems);
  EXPECT_TRUE(gtk.empty()) << Lines(gtk);
}

}  // namespace

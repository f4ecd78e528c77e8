// The call gallery: the dashboard run against a simulated modem of its own
// (in this process) in a scratch run folder, showing only the call part's
// windows: the call page, the incoming-call pop-up in both slots, the PIN
// dialogs, the activation window, the call log, the call settings with the
// dialogs they open, and the number entry. With --screenshots DIR each
// window's picture is saved in DIR as calls-<window>.png (and the main
// window as main.png); the program then closes.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "calls/HistData.h"
#include "core/app/DashboardApp.h"
#include "core/windows/DashboardDlg.h"
#include "platform/cli/CommandLine.h"
#include "platform/files/FileIo.h"
#include "platform/files/OleDate.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/PhonebookSim.h"
#include "tools/modem-sim/SmsStorage.h"
#include "tools/modem-sim/VoiceSim.h"

wxIMPLEMENT_APP_NO_MAIN(CDashboardApp);

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: call-gallery --screenshots DIR\n"
    "Runs the dashboard against a simulated modem of its own in a scratch folder\n"
    "and saves the pictures of the call windows in DIR.\n"
    "  --help, --version  show this text or the version and end\n";

// A few calls of each kind, so the page and the call log show rows.
void FillHistory(const std::string& folder) {
  CHistData hist(folder);
  hist.Open();
  const double now = platform::OleDateNow();
  struct Call {
    int list;
    const char16_t* number;
    double daysAgo;
    int seconds;
  };
  for (const Call& c : {Call{HIST_MISSED, u"+4479000123", 0.1, 0}, Call{HIST_MISSED, u"5550101", 1.3, 0},
                        Call{HIST_RECEIVED, u"+4930123456", 0.5, 312}, Call{HIST_DIALLED, u"5550004", 0.2, 95},
                        Call{HIST_DIALLED, u"+74951234567", 2.7, 1260}}) {
    HistRecord r;
    const std::u16string n(c.number);
    std::copy(n.begin(), n.end(), r.m_szNumber);
    r.m_dtStart.m_dt = now - c.daysAgo;
    r.m_nDuration = c.seconds;
    hist.Add(c.list, r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (platform::AnswerStandardOption(a, "call-gallery", kUsage)) return 0;
    if (a != "--screenshots") return platform::UnexpectedArgument("call-gallery", a);
    if (i + 1 >= argc || argv[i + 1][0] == '\0') return platform::MissingValue("call-gallery", a);
    shots = argv[++i];
  }
  if (shots.empty()) return platform::UsageError("call-gallery", "needs --screenshots DIR");
  std::error_code ec;
  shots = fs::absolute(shots, ec).string();
  fs::create_directories(shots, ec);

  // The scratch run folder: the program's language packs and tunes, the
  // settings, the single-instance lock and the simulated devices inside it.
  std::string tmpl = (fs::temp_directory_path() / "call-gallery-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("call-gallery: mkdtemp");
    return 1;
  }
  const fs::path run(tmpl);
  const fs::path program(platform::ProgramFolder());
  fs::create_directory_symlink(program / "lang", run / "lang", ec);
  fs::create_directory_symlink(program / "wav", run / "wav", ec);
  for (const char* d : {"config", "runtime", "sim-devices"}) fs::create_directory(run / d, ec);
  ::chmod((run / "runtime").c_str(), 0700);
  ::setenv("DASHBOARD_APP_DIR", run.c_str(), 1);
  ::setenv("DASHBOARD_SIM_DEVICES", (run / "sim-devices").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (run / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (run / "runtime").c_str(), 1);
  ::setenv("GDK_BACKEND", "x11", 1);
  FillHistory(run.string());

  int rc = 1;
  {
    modemsim::AtModem modem;
    modemsim::PhonebookSim phonebook;
    phonebook.Attach(modem);
    modemsim::VoiceSim voice;
    voice.Attach(modem);
    modemsim::SmsStorage sms(modem);
    if (!modem.Start() || !modem.Register((run / "sim-devices").string(), "modem-sim", "PCUI Device Interface", "0800")) {
      std::fprintf(stderr, "call-gallery: cannot start the simulated modem\n");
    } else {
      CDashboardDlg::SetScenePrefix("calls-");
      std::string self = argv[0], flag = "--screenshots";
      std::vector<char*> args{self.data(), flag.data(), shots.data(), nullptr};
      int n = 3;
      rc = wxEntry(n, args.data());
      modem.Unplug();
    }
  }
  fs::remove_all(run, ec);
  if (rc == 0) {
    int count = 0;
    for (const auto& e : fs::directory_iterator(shots, ec))
      if (e.path().filename().string().rfind("calls-", 0) == 0) ++count;
    std::printf("call-gallery: %d pictures in %s\n", count, shots.c_str());
  }
  return rc;
}

// In sanitizer builds: what the toolkit's own libraries keep until the end
// of the process is not reported as leaks of the program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\n"
         "leak:libpango\nleak:libcairo\nleak:libX11\nleak:libharfbuzz\nleak:libatk\nleak:libgio-2.0\n"
         "leak:libdbus\n";
}

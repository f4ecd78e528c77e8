// serivue: the serial terminal program. Its own loop runs instead of wx's
// main loop: blink the cursor, poll the serial line, one event-loop pass.
//
//   serivue [--port PATH] [--monochrome] [--screenshot FILE] [--print] [SETTINGS-FILE...]
//
// --port opens PATH (a pseudo-terminal, which the port list does not show);
// a settings file named on the command line is loaded instead of the
// default one; --screenshot saves the window as PNG two seconds after start.
// --print is refused (the program prints only its selection, from its own
// menu). One copy runs per user: a second start hands its settings files to
// the running copy and ends. SIGTERM, SIGINT and the desktop's logout quit
// as File > Quit does (the changed entry's question may cancel it).

#include <limits.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cli/CommandLine.h"
#include "platform/ipc/LocalChannel.h"
#include "terminal/app/ProgramArguments.h"
#include "terminal/app/QuitSignals.h"
#include "terminal/app/SingleInstance.h"
#include "terminal/resources/ResourceFile.h"
#include "terminal/session/TermSession.h"
#include "terminal/mac/AppPreferences.h"
#include "terminal/mac/TickClock.h"
#include "terminal/windows/AboutDialog.h"
#include "terminal/windows/TermCanvas.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/WxEventWait.h"

namespace {

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return Folder(std::string(buf, static_cast<size_t>(n)));
}

bool SaveWindowImage(wxWindow* window, const std::string& path) {
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size.x, size.y, 24);
  {
    wxMemoryDC dst(bitmap);
    wxClientDC src(window);
    dst.Blit(0, 0, size.x, size.y, &src, 0, 0);
  }
  return bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

class SerivueApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i].utf8_string());
    std::string error;
    // main() has refused a command line that does not parse.
    const auto parsed = terminal::ParseProgramArguments(args, error);
    if (!parsed) return false;
    if (parsed->print) {
      // Printing documents is a request this program does not handle.
      std::fprintf(stderr, "serivue: %s\n",
                   terminal::errorText(terminal::kEventNotHandled, "printing documents is not supported").c_str());
      status_ = 2;
      finished_ = true;
      return true;
    }
    args_ = *parsed;
    options_.portPath = args_.portPath;
    monochrome_ = args_.monochrome;
    screenshot_ = args_.screenshot;
    // The first document our resource reader accepts is the settings file.
    for (std::string& doc : args_.documents) {
      char real[PATH_MAX];
      if (::realpath(doc.c_str(), real)) doc = real;
      terminal::ResourceFile probe;
      if (options_.settingsPath.empty() && probe.Load(doc) == terminal::kNoErr) options_.settingsPath = doc;
    }
    if (!instance_.acquire()) {
      // Another copy runs: it gets the documents and this one ends.
      if (instance_.handOver(terminal::EncodeHandOver(args_.documents), 3000, &error)) {
        status_ = 0;
        finished_ = true;
        return true;
      }
      std::fprintf(stderr, "serivue: another copy is running and cannot be reached: %s\n", error.c_str());
      status_ = 1;
      finished_ = true;
      return true;
    }
    return true;
  }

  int OnRun() override {
    if (finished_) return status_;
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    terminal::WxEventWait wait;
    auto* window = new terminal::TermWindow;
    terminal::TermSession session(*window, wait);
    session.monochrome = monochrome_;
    window->Attach(session, monochrome_);
    options_.programFolder = ProgramFolder();
    options_.prefsFolder = Folder(terminal::AppPreferences::DefaultPath());
    options_.shiftHeld = wxGetKeyState(WXK_SHIFT);
    options_.optionHeld = wxGetKeyState(WXK_WINDOWS_LEFT) || wxGetKeyState(WXK_WINDOWS_RIGHT);
    // The splash (dialog 128) while the settings load and the port opens.
    auto* splash = new terminal::AboutDialog(nullptr, terminal::GetItem(session.settings().ReadList(300), 18));
    splash->Show();
    splash->Update();
    window->Show();
    Bind(wxEVT_ACTIVATE_APP, [&](wxActivateEvent& e) {
      window->SuspendResume(e.GetActive());
      e.Skip();
    });
    const bool started = session.Start(options_);
    splash->Destroy();
    if (!started) {
      window->Destroy();
      return 1;
    }
    window->MacrosChanged();
    window->adjustMenus();
    // Later starts hand their documents over: the window comes to the front
    // (settings files are loaded only while no terminal window exists).
    instance_.listen([window](const std::string& line) {
      if (!terminal::DecodeHandOver(line)) return;
      window->CallAfter([window] {
        window->Iconize(false);
        window->Raise();
      });
    });
    terminal::QuitSignals signals;
    Bind(wxEVT_QUERY_END_SESSION, [&](wxCloseEvent& e) {
      if (!session.QuitCommand() && e.CanVeto()) e.Veto();
    });
    Bind(wxEVT_END_SESSION, [&](wxCloseEvent&) { session.setRunning(false); });
    const uint32_t shotAt = terminal::TickCount() + 120;
    bool shot = screenshot_.empty();
    while (session.running()) {
      if (!session.inBackground()) window->canvas().blinkCursor();
      session.RunOnce();
      if (signals.pending()) session.QuitCommand();
      if (!shot && terminal::TickCount() >= shotAt) {
        shot = true;
        if (!SaveWindowImage(window, screenshot_)) std::fprintf(stderr, "serivue: cannot save %s\n", screenshot_.c_str());
      }
    }
    instance_.stopListening();
    session.quitProgram(window->canvas().optionDown() || wxGetKeyState(WXK_WINDOWS_LEFT));
    window->Destroy();
    while (loop.Pending()) loop.Dispatch();
    return 0;
  }

 private:
  terminal::StartOptions options_;
  terminal::ProgramArguments args_;
  terminal::SingleInstance instance_{platform::RuntimeFolder(), "serivue"};
  int status_ = 0;
  bool finished_ = false;  // ended in OnInit: OnRun returns status_
  bool monochrome_ = false;
  std::string screenshot_;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(SerivueApp);

// The command line is read before the toolkit starts, so --help, --version
// and a wrong option are answered without a display.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--") break;
    if (platform::AnswerStandardOption(a, "serivue", terminal::kProgramUsage)) return 0;
  }
  std::string error;
  if (!terminal::ParseProgramArguments(args, error)) return platform::UsageError("serivue", error);
  return wxEntry(argc, argv);
}

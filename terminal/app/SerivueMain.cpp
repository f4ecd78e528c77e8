// serivue: the serial terminal program. Its own loop runs instead of wx's
// main loop: blink the cursor, poll the serial line, one event-loop pass.
//
//   serivue [--port PATH] [--monochrome] [--screenshot FILE] [SETTINGS-FILE]
//
// --port opens PATH (a pseudo-terminal, which the port list does not show);
// a settings file named on the command line is loaded instead of the
// default one; --screenshot saves the window as PNG two seconds after start.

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
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i].utf8_string();
      if (arg == "--port" && i + 1 < argc) options_.portPath = argv[++i].utf8_string();
      else if (arg == "--monochrome") monochrome_ = true;
      else if (arg == "--screenshot" && i + 1 < argc) screenshot_ = argv[++i].utf8_string();
      else if (!arg.empty() && arg[0] != '-') options_.settingsPath = arg;
      else {
        std::fprintf(stderr, "usage: serivue [--port PATH] [--monochrome] [--screenshot FILE] [SETTINGS-FILE]\n");
        return false;
      }
    }
    return true;
  }

  int OnRun() override {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    terminal::WxEventWait wait;
    auto* window = new terminal::TermWindow;
    terminal::TermSession session(*window, wait);
    session.monochrome = monochrome_;
    window->attach(session, monochrome_);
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
      window->suspendResume(e.GetActive());
      e.Skip();
    });
    const bool started = session.start(options_);
    splash->Destroy();
    if (!started) {
      window->Destroy();
      return 1;
    }
    window->MacrosChanged();
    window->adjustMenus();
    const uint32_t shotAt = terminal::TickCount() + 120;
    bool shot = screenshot_.empty();
    while (session.running()) {
      if (!session.inBackground()) window->canvas().blinkCursor();
      session.runOnce();
      if (!shot && terminal::TickCount() >= shotAt) {
        shot = true;
        if (!SaveWindowImage(window, screenshot_)) std::fprintf(stderr, "serivue: cannot save %s\n", screenshot_.c_str());
      }
    }
    session.quitProgram(window->canvas().optionDown() || wxGetKeyState(WXK_WINDOWS_LEFT));
    window->Destroy();
    while (loop.Pending()) loop.Dispatch();
    return 0;
  }

 private:
  terminal::StartOptions options_;
  bool monochrome_ = false;
  std::string screenshot_;
};

}  // namespace

wxIMPLEMENT_APP(SerivueApp);

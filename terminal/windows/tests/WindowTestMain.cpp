// The terminal's window tests: a private Xvfb display for the test program
// (keys typed through X reach the window that has the focus, so tests that
// run at the same time must not share a display), then wx, then the tests.
// wx starts only when tests run, so that test discovery needs no display.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <string>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n"
         "leak:libharfbuzz.so\nleak:libX11.so\nleak:libatk\nleak:libdbus\nleak:libgdk_pixbuf\n"
         "leak:libwx_gtk3u_core\nleak:libwx_baseu\nleak:libpixman\nleak:libepoxy\nleak:libfreetype\n";
}

namespace {
// Starts Xvfb on a free display; its number, or -1. Xvfb ends with us.
int StartXvfb(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t parent = getpid();
  pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    // -noreset: the probe's disconnect would otherwise make the server
    // reset, and wx, connecting meanwhile, would be refused.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return -1;
  }
  char buf[16] = {};
  const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
  ::close(fds[0]);
  return n > 0 ? std::atoi(buf) : -1;
}
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // A display that accepts us: Xvfb is started again when the one it
  // reported does not (servers started at the same moment by other tests).
  pid_t xvfb = -1;
  int display = -1;
  for (int attempt = 0; attempt < 5 && display < 0; ++attempt) {
    display = StartXvfb(xvfb);
    if (display < 0) continue;
    const std::string name = ":" + std::to_string(display);
    Display* probe = XOpenDisplay(name.c_str());
    if (probe) {
      XCloseDisplay(probe);
      setenv("DISPLAY", name.c_str(), 1);
    } else {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
      display = -1;
      usleep(200000);
    }
  }
  if (display < 0) {
    std::fprintf(stderr, "cannot start Xvfb for the window tests\n");
    return 1;
  }
  setenv("GDK_BACKEND", "x11", 1);
  wxApp::SetInstance(new wxApp);
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << " ("
                  << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
  });
  int rc = 1;
  if (wxEntryStart(argc, argv)) {
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
  } else {
    std::fprintf(stderr, "wx could not open display :%d\n", display);
  }
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return rc;
}

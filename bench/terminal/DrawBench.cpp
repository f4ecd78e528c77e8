// The terminal window's drawing, under X (run it under xvfb-run): bytes per
// second drawn from a pseudo-terminal peer through the program's own loop
// (serial poll, emulator, drawing into the backing bitmap, painting), and
// the time of a full redraw of a 24 x 80 screen of coloured text.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "terminal/session/TermSession.h"
#include "terminal/windows/TermCanvas.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/WxEventWait.h"

namespace {

// Text with colours, reverse and line ends, as a busy listing looks.
std::string MixedText(size_t bytes) {
  std::string out;
  int n = 0;
  while (out.size() < bytes) {
    out += "\x1b[3" + std::to_string(n % 8) + "mcolumn " + std::to_string(n) + "\x1b[0m plain text ";
    out += "\x1b[7mreverse\x1b[0m and more plain text to the end of the line";
    out += "\r\n";
    ++n;
  }
  return out;
}

struct Fixture {
  std::string dir;
  int master = -1;
  wxGUIEventLoop loop;
  std::unique_ptr<wxEventLoopActivator> active;
  terminal::WxEventWait wait;
  terminal::TermWindow* window = nullptr;
  std::unique_ptr<terminal::TermSession> session;

  Fixture() {
    char tmpl[] = "/tmp/serivue-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    active = std::make_unique<wxEventLoopActivator>(&loop);
    window = new terminal::TermWindow;
    session = std::make_unique<terminal::TermSession>(*window, wait);
    window->Attach(*session, false);
    window->Show();
    terminal::StartOptions o;
    o.programFolder = dir + "/program";
    o.prefsFolder = dir + "/prefs";
    o.portPath = ptsname(master);
    o.optionHeld = true;
    session->Start(o);
    for (int i = 0; i < 50; ++i) session->RunOnce();
  }
  ~Fixture() {
    window->Destroy();
    window = nullptr;
    for (int i = 0; i < 20; ++i) wait.WaitForEvent(1);
    session.reset();
    ::close(master);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Runs the loop until the line has been quiet for a while.
  void Drain() {
    int quiet = 0;
    while (quiet < 20) {
      window->canvas().blinkCursor();
      session->RunOnce();
      quiet = session->line().lastReadCount() == 0 ? quiet + 1 : 0;
    }
  }
};

Fixture* gFixture = nullptr;

void BM_DrawFromPty(benchmark::State& state) {
  Fixture& f = *gFixture;
  const std::string text = MixedText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // A writer thread keeps the peer's side full while the loop reads and draws.
    std::thread writer([&] {
      size_t off = 0;
      while (off < text.size()) {
        const ssize_t w = ::write(f.master, text.data() + off, text.size() - off);
        if (w > 0) off += static_cast<size_t>(w);
        else {
          pollfd p{f.master, POLLOUT, 0};
          ::poll(&p, 1, 10);
        }
      }
    });
    f.Drain();
    writer.join();
    f.Drain();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DrawFromPty)->Arg(256 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRedraw(benchmark::State& state) {
  Fixture& f = *gFixture;
  ::write(f.master, MixedText(4000).data(), 4000);
  f.Drain();
  for (auto _ : state) {
    f.window->canvas().drawAll();
    f.window->canvas().Update();
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run with GDK_BACKEND=x11\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  {
    Fixture fixture;
    gFixture = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    gFixture = nullptr;
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}

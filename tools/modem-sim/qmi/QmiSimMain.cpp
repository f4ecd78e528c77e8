// qmi-sim: runs the simulated modem's QMI device on its own.
//   qmi-sim [--socket PATH] [--pty] [--register FOLDER NAME FRIENDLY-NAME]
// Prints the device path a client opens ("unix:PATH" or "/dev/pts/N") on
// one line, then serves until its standard input closes or it gets SIGTERM
// or SIGINT.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cli/CommandLine.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

namespace {
// The handler does nothing but set this flag, and volatile sig_atomic_t is the type a handler may
// write while the main loop reads it.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string socketPath, folder, name, friendly;
  bool pty = false;
  constexpr const char* kUsage =
      "usage: qmi-sim [--socket PATH] [--pty] [--register FOLDER NAME FRIENDLY-NAME]\n"
      "Runs the simulated modem's QMI device on its own: prints the device path a\n"
      "client opens, then serves until standard input closes, SIGTERM or SIGINT.\n"
      "  --help, --version  show this text or the version and end\n";
  for (int i = 1; i < argc; ++i) {
    if (platform::AnswerStandardOption(argv[i], "qmi-sim", kUsage)) return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Missing values are caught here, so the ++i steps below stay inside argv. --register needs
    // three: at i = 1, argc must be at least 5.
    if ((a == "--socket" && i + 1 >= argc) || (a == "--register" && i + 3 >= argc)) {
      return platform::MissingValue("qmi-sim", a);
    }
    if (a == "--socket" && i + 1 < argc) {
      socketPath = argv[++i];
    } else if (a == "--pty") {
      pty = true;
    } else if (a == "--register" && i + 3 < argc) {
      folder = argv[++i];
      name = argv[++i];
      friendly = argv[++i];
    } else {
      return platform::UnexpectedArgument("qmi-sim", a);
    }
  }
  // With neither transport asked for, the pty is the default, so there is a device to open.
  if (socketPath.empty() && !pty) pty = true;
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  // Writing to a client that has gone then fails with an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  modemsim::QmiSimulator sim;
  if (!socketPath.empty() && !sim.ListenSocket(socketPath)) {
    std::fprintf(stderr, "qmi-sim: cannot listen on %s\n", socketPath.c_str());
    return 1;
  }
  std::string ptyPath;
  // An empty path is how OpenPty reports failure.
  if (pty && (ptyPath = sim.OpenPty()).empty()) {
    std::fprintf(stderr, "qmi-sim: cannot open a pseudo-terminal\n");
    return 1;
  }
  if (!folder.empty() && !sim.RegisterAdapter(folder, name, friendly)) {
    std::fprintf(stderr, "qmi-sim: cannot register in %s\n", folder.c_str());
    return 1;
  }
  // With both transports the socket path comes first and the pty path follows on a second line.
  std::printf("%s\n", socketPath.empty() ? ptyPath.c_str() : sim.DevicePath().c_str());
  if (!socketPath.empty() && pty) std::printf("%s\n", ptyPath.c_str());
  std::fflush(stdout);
  while (!g_stop) {
    pollfd p{0, POLLIN, 0};
    // The 200 ms limit lets the loop look at g_stop even when no input comes.
    if (::poll(&p, 1, 200) > 0) {
      char buf[256];
      // Input is read only to notice its end and is thrown away; 0 means closed, and an error also
      // ends the loop.
      if (::read(0, buf, sizeof buf) <= 0) break;
    }
  }
  sim.Unplug();
  return 0;
}

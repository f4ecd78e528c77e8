// A stand-in for pppd where the kernel has no PPP (tests): it takes pppd's
// command line as the dial-up service builds it, reads the password from
// its pipe, runs the connect command with the tty as standard input and
// output (as pppd does), writes pppd's log lines to the log descriptor and
// ends as FAKE_PPPD_MODE asks:
//   connect (default)  up until SIGTERM (exit 5), or until the modem says
//                      "NO CARRIER" on the line ("Modem hangup", exit 16)
//   auth-fail          "CHAP authentication failed", exit 19
//   garbage            garbled lines first, then as connect
//   exit:N             exit N before the connect command
// FAKE_PPPD_RECORD names a file where it writes its arguments (one a line),
// then "password=" and what it read from the password pipe.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

volatile sig_atomic_t g_stop = 0;
void OnTerm(int) { g_stop = 1; }

int g_log = 2;
void Log(const std::string& line) {
  const std::string l = line + "\n";
  [[maybe_unused]] ssize_t r = ::write(g_log, l.data(), l.size());
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string tty, connect;
  int passwordFd = -1;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "logfd" && i + 1 < args.size()) g_log = std::atoi(args[++i].c_str());
    else if (args[i] == "passwordfd" && i + 1 < args.size()) passwordFd = std::atoi(args[++i].c_str());
    else if (args[i] == "connect" && i + 1 < args.size()) connect = args[++i];
    else if (i == 1) tty = args[i];
  }
  std::string password;
  if (passwordFd >= 0) {
    char buf[512];
    ssize_t n;
    while ((n = ::read(passwordFd, buf, sizeof buf)) > 0) password.append(buf, static_cast<size_t>(n));
  }
  if (const std::string rec = Env("FAKE_PPPD_RECORD"); !rec.empty()) {
    if (FILE* f = std::fopen(rec.c_str(), "w")) {
      for (const auto& a : args) std::fprintf(f, "%s\n", a.c_str());
      std::fprintf(f, "password=%s\n", password.c_str());
      bool leak = false;
      for (char** e = environ; *e && !password.empty(); ++e) leak = leak || std::strstr(*e, password.c_str());
      std::fprintf(f, "environment-holds-password=%d\n", leak ? 1 : 0);
      std::fclose(f);
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnTerm;  // no SA_RESTART: a wait ends on the signal
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
  const std::string mode = Env("FAKE_PPPD_MODE");
  if (mode.rfind("exit:", 0) == 0) return std::atoi(mode.c_str() + 5);

  const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) {
    Log("Failed to open " + tty + ": " + std::strerror(errno));
    return 7;
  }
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);  // the script and what it starts go together
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::execl("/bin/sh", "sh", "-c", connect.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    if (g_stop) ::kill(-child, SIGTERM);
  }
  if (g_stop) {
    Log("Terminating on signal 15");
    return 5;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log("Connect script failed");
    return 8;
  }
  if (mode == "garbage") {
    Log("\x01\x02 ###");
    Log("Using interface ../../etc");
    Log(std::string(3000, 'x'));
  }
  Log("Serial connection established.");
  Log("Using interface ppp0");
  Log("Connect: ppp0 <--> " + tty);
  if (mode == "auth-fail") {
    Log("CHAP authentication failed");
    return 19;
  }
  Log("CHAP authentication succeeded");
  Log("local  IP address 10.64.64.64");
  Log("remote IP address 10.64.64.1");
  // The line is read as pppd reads it; the modem's "NO CARRIER" is a hang-up.
  std::string seen;
  while (!g_stop) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
      char buf[256];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) seen.append(buf, static_cast<size_t>(n));
      if (seen.find("NO CARRIER") != std::string::npos) {
        Log("Modem hangup");
        Log("Connection terminated.");
        return 16;
      }
      if (seen.size() > 4096) seen.erase(0, seen.size() - 16);
    }
  }
  Log("Terminating on signal 15");
  Log("Connection terminated.");
  return 5;
}

// Every program of the suite answers --help (usage on stdout, status 0) and
// --version, and names a wrong option or value in its message (status 2).
// The programs run without a display and in a scratch home: the answers
// must come before any window, file or device is touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramPaths.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;  // exit status; -1 when it did not end in time or by a signal
  std::string out, err;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `program` with `args` in `home` (HOME, the XDG folders and the
// dashboard's folder all inside it), with no display.
Result RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& home) {
  const std::string path = kProgramPaths.at(program);
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env{"HOME=" + home.string(),
                               "XDG_CONFIG_HOME=" + (home / "config").string(),
                               "XDG_DATA_HOME=" + (home / "data").string(),
                               "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                               "DASHBOARD_APP_DIR=" + (home / "app").string(),
                               "DASHBOARD_SIM_DEVICES=" + (home / "sim").string(),
                               "PATH=/usr/bin:/bin",
                               "LANG=C"};
  if (const char* asan = std::getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + asan);
  std::vector<char*> av, ev;
  for (auto& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  for (auto& e : env) ev.push_back(e.data());
  ev.push_back(nullptr);
  const fs::path out = home / ".out", err = home / ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, av.data(), ev.data());
  posix_spawn_file_actions_destroy(&actions);
  Result r;
  if (rc != 0) return r;
  // Generous: a sanitizer build under load starts slowly; a program that
  // went on to run instead of answering is stopped and fails the case.
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 600 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  }
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// The files below `root`, by relative name.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(fs::relative(it->path(), root).string());
  return names;
}

class ProgramCommandLine : public testing::TestWithParam<std::string> {};

TEST_P(ProgramCommandLine, HelpVersionAndAWrongOption) {
  const std::string program = GetParam();
  testsupport::TempDir home("cli-test");

  Result help = RunProgram(program, {"--help"}, home.path);
  EXPECT_EQ(help.status, 0) << program << ": " << help.err;
  EXPECT_EQ(help.out.rfind("usage: " + program, 0), 0u) << program << " --help wrote: " << help.out;
  EXPECT_EQ(help.err, "") << program;

  Result version = RunProgram(program, {"--version"}, home.path);
  EXPECT_EQ(version.status, 0) << program << ": " << version.err;
  EXPECT_EQ(version.out, program + " " DASH_VERSION "\n");

  Result wrong = RunProgram(program, {"--bogus-option"}, home.path);
  EXPECT_EQ(wrong.status, 2) << program << ": " << wrong.err;
  EXPECT_NE(wrong.err.find(program + ": unknown option '--bogus-option'"), std::string::npos)
      << program << " said: " << wrong.err;
  EXPECT_NE(wrong.err.find("Try '" + program + " --help'"), std::string::npos) << wrong.err;
  EXPECT_EQ(wrong.out, "") << program;

  // Nothing was made or written: not the settings, not a store, not a key.
  EXPECT_EQ(FilesBelow(home.path), std::vector<std::string>{}) << program;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramCommandLine,
                         testing::Values("orvo-talvex-nimb", "serivue", "switch", "launcher", "xfer", "fetch",
                                         "modem-sim", "qmi-sim", "at-probe", "qmi-text", "skin-gallery", "call-gallery",
                                         "langpack-build"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Values that used to be taken silently, and arguments that used to be
// ignored, are refused with the argument named.
TEST(ProgramCommandLine, WrongValuesAndArgumentsAreNamed) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string said;  // on stderr
  } cases[] = {
      {"modem-sim", {"--net-type", "LTE"}, "invalid value 'LTE' for '--net-type' (expected WCDMA or CDMA2000)"},
      {"modem-sim", {"--hmin", "x"}, "invalid value 'x' for '--hmin'"},
      {"modem-sim", {"--hmin", "1,2,3"}, "invalid value '1,2,3' for '--hmin'"},
      {"modem-sim", {"--scsi-refuse", "many"}, "invalid value 'many' for '--scsi-refuse'"},
      {"modem-sim", {"--control"}, "option '--control' needs a value"},
      {"switch", {"stray"}, "switch: unexpected argument 'stray'"},
      {"launcher", {"-x"}, "launcher: unknown option '-x'"},
      {"serivue", {"--port"}, "serivue: option '--port' needs a value"},
      {"orvo-talvex-nimb", {"--screenshot"}, "orvo-talvex-nimb: option '--screenshot' needs a value"},
      {"orvo-talvex-nimb", {"extra"}, "orvo-talvex-nimb: unexpected argument 'extra'"},
      {"xfer", {"fetch"}, "xfer: unknown command 'fetch'"},
      {"xfer", {"receive", "--protocol", "Q", "--line", "/dev/null"}, "invalid value 'Q' for '--protocol'"},
      {"fetch", {"http://localhost/x", "out", "0"}, "invalid value '0' for 'THREADS' (expected 1 to 64)"},
      {"qmi-text", {"unpack", "abc"}, "invalid value 'abc' for 'SERVICE'"},
      {"at-probe", {"--phonebook", "XX", "--find"}, "invalid value 'XX' for '--phonebook' (expected ME or SM)"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir home("cli-test");
    const Result r = RunProgram(c.program, c.args, home.path);
    EXPECT_EQ(r.status, 2) << c.program << " " << c.said << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.program << " said: " << r.err;
    EXPECT_EQ(FilesBelow(home.path), std::vector<std::string>{}) << c.program;
  }
}

}  // namespace

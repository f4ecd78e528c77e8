/*
 * Finds programs and starts them with posix_spawn. The public functions share Start, which builds
 * the argument vector and reports failures, and WaitForExit, which collects the child; they differ
 * in whether the caller or a background thread does the waiting. OpenWithDesktop joins the pieces:
 * it looks up xdg-open and starts it detached.
 */
#include "platform/shell/Spawn.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {
// Folders can carry the execute bit too, hence the test for a regular file.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  // A relative path such as "bin/tool" gives an empty result, even if the file exists.
  if (name.find('/') != std::string::npos) return name[0] == '/' && IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // For "/usr/bin:bin:/opt" the pieces start at 0, 9 and 13; "bin" is passed over, and after the
  // last piece start is 18, beyond the size of 17, which ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {  // relative $PATH entries are not trusted
      const std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

namespace {
// posix_spawn with an argument vector and, when given, a working folder. The
// child's pid on success; -1 with `error` set otherwise.
pid_t Start(const std::string& program, const std::vector<std::string>& args, std::string* error,
            const std::string& workingFolder) {
  if (program.empty() || program[0] != '/') {
    if (error) *error = "not an absolute program path: " + program;
    return -1;
  }
  // The pointers borrow from `program` and `args`, which outlive the spawn call; the null entry
  // marks the end.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by SIGKILL (9) gives 137; one that exits with 3 gives 3.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
}  // namespace

bool SpawnDetached(const std::string& program, const std::vector<std::string>& args, std::string* error,
                   const std::string& workingFolder) {
  const pid_t pid = Start(program, args, error, workingFolder);
  if (pid < 0) return false;
  // Without this wait an ended child would stay a zombie for as long as we run. The pid is
  // captured by value because the thread outlives this call.
  std::thread([pid] { WaitForExit(pid); }).detach();
  return true;
}

bool SpawnAndWait(const std::string& program, const std::vector<std::string>& args, int* exitStatus,
                  std::string* error, const std::string& workingFolder) {
  const pid_t pid = Start(program, args, error, workingFolder);
  if (pid < 0) return false;
  const int status = WaitForExit(pid);
  if (exitStatus) *exitStatus = status;
  // True means that the program ran, whatever its exit code.
  return true;
}

bool OpenWithDesktop(const std::string& target, std::string* error) {
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty()) {
    if (error) *error = "xdg-open is not installed";
    return false;
  }
  // Success means only that xdg-open started; its exit status is dropped.
  return SpawnDetached(opener, {target}, error);
}

}  // namespace platform

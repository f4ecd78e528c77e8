/*
 * Picks the program to start from two checks: whether the key file opens, and whether a serial
 * port carries the modem's hardware id. MachineContext gathers the paths and device access into a
 * LauncherContext, which the later steps only read. LauncherMain checks the key first and again
 * after setup, because setup is what may have created it. Setup is waited for; the dashboard and
 * the driver installer are started detached. A step that fails returns without a message.
 */
#include "setup/launcher/Launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files/FileIo.h"
#include "platform/files/MountTable.h"
#include "platform/registry/InstallerKey.h"
#include "platform/shell/Spawn.h"

namespace setup {

namespace {

// Folds only A to Z, whatever the locale, so "VID_201e" equals "vid_201E". The size check keeps
// b[i] in range.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Copies the regular file `source` to `target`, which must not exist yet
// (no link is followed), as an executable of the user alone.
bool CopyExclusive(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  // The type is checked on the open descriptor, so it is that of the very file read below.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    // write may take fewer bytes than asked: if 40000 of 65536 go out, the next turn sends the
    // remaining 25536 from `buf + done`.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // The umask can narrow the mode given to open, so it is set again here. Both calls stand left of
  // `&& ok` so that they run after a failed copy too, and a failing close counts as a failed copy.
  ok = ::fchmod(out, 0700) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  // A partial copy must go, or the caller's rmdir would find the folder not empty.
  if (!ok) ::unlink(target.c_str());
  return ok;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  return slash == 0 ? "/" : path.substr(0, slash);
}

LauncherContext MachineContext(const platform::DeviceEnumerator& devices) {
  LauncherContext ctx;
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) ctx.selfPath.assign(buf, static_cast<size_t>(n));
  ctx.keyPath = platform::InstallerKeyPath();
  // Only the address is kept: `devices` must outlive the context.
  ctx.devices = &devices;
  // Runs when IsWindows64 asks, not here. If uname fails, the empty name counts as not 64-bit.
  ctx.machine = [] {
    utsname u{};
    return ::uname(&u) == 0 ? std::string(u.machine) : std::string();
  };
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp == '/') ctx.tempFolder = tmp;
  return ctx;
}

int LauncherMain(const LauncherContext& ctx) {
  if (!RegKeyExists(ctx)) {
    RunSetupAndWait(ctx);
    if (!RegKeyExists(ctx)) return 0;
  }
  if (IsModemPortPresent(ctx)) RunDashboard(ctx);
  else RunDriverInstaller(ctx);
  return 0;
}

bool RegKeyExists(const LauncherContext& ctx) { return platform::InstallerKeyOpens(ctx.keyPath); }

bool RegReadDefaultValue(const LauncherContext& ctx, std::string& value) {
  return platform::ReadInstallerValue(ctx.keyPath, "Default", kDefaultValueBuffer, value);
}

bool IsWindows64(const LauncherContext& ctx) {
  const std::string m = ctx.machine ? ctx.machine() : std::string();
  // x86_64, aarch64, ppc64(le), mips64, riscv64, sparc64, loongarch64, s390x, alpha.
  return m.find("64") != std::string::npos || m == "s390x" || m == "alpha";
}

bool GetModuleDrive(const LauncherContext& ctx, std::string& drive) {
  drive = platform::MountPointOfPath(ctx.selfPath, ctx.mountinfoPath);
  return !drive.empty();
}

bool IsModemPortPresent(const LauncherContext& ctx) {
  if (!ctx.devices) return false;
  for (const auto& u : ctx.devices->Enumerate().interfaces) {
    if (u.ttyPath.empty()) continue;  // only serial ports
    // Only the text before the first zero byte is compared; without one, find gives npos and
    // substr takes the whole id.
    const std::string id = u.hardwareId.substr(0, u.hardwareId.find('\0'));
    // The id and a closing zero must fit in 256 bytes: 255 characters pass, 256 are skipped.
    if (id.size() + 1 > kPortIdBuffer) continue;
    if (EqualsNoCase(id, kModemPortHardwareId)) return true;
  }
  return false;
}

void RunSetupAndWait(const LauncherContext& ctx) {
  // Only the installer beside the launcher: never one found in the current
  // folder or along the search path.
  const std::string setup = platform::JoinPath(FolderOf(ctx.selfPath), kSetupProgram);
  int status = 0;
  if (!platform::SpawnAndWait(setup, {}, &status)) return;
  std::fprintf(ctx.out, "Setup return %d \n", status);
  std::fflush(ctx.out);
}

void RunDashboard(const LauncherContext& ctx) {
  std::string program;
  if (!RegReadDefaultValue(ctx, program)) return;
  if (!platform::SpawnDetached(program, {}, nullptr, FolderOf(program))) return;
  std::fprintf(ctx.out, "Run App \n");
  std::fflush(ctx.out);
}

void RunDriverInstaller(const LauncherContext& ctx) {
  const char* name = IsWindows64(ctx) ? kDriverInstaller64 : kDriverInstaller;
  std::string drive;
  GetModuleDrive(ctx, drive);  // used as it is, found or not
  const std::string source = platform::JoinPath(FolderOf(ctx.selfPath), name);
  // The copy goes into a folder of our own (mode 0700) made for this start,
  // so nobody else can plant, replace or redirect the program we start.
  std::string folder = platform::JoinPath(ctx.tempFolder, "kitprep-XXXXXX");
  // mkdtemp replaces the X's in place, so `folder` holds the real name from here on.
  if (!::mkdtemp(folder.data())) return;
  const std::string target = platform::JoinPath(folder, name);
  if (!CopyExclusive(source, target)) {
    ::rmdir(folder.c_str());
    return;
  }
  // The installer is not waited for and may still be running from the copy, so the copy and its
  // folder are left in place.
  platform::SpawnDetached(target, {drive, kDriverHardwareId}, nullptr, "/");
}

}  // namespace setup

#pragma once
// The CD launcher: started from the modem's disk, it runs the installer when
// the dashboard is not installed, the driver installer when the modem's port
// is not present yet, or the installed dashboard. Two progress lines go to
// standard output; the exit code is 0 in every case.

#include <cstdio>
#include <functional>
#include <string>

#include "platform/devices/DeviceList.h"

namespace setup {

constexpr const char* kSetupProgram = "Setup.exe";
constexpr const char* kDriverInstaller = "Kitprep.exe";
constexpr const char* kDriverInstaller64 = "Kitprep64.exe";
constexpr const char* kModemPortHardwareId = "USB\\VID_201e&PID_1008&MI_00";
constexpr const char* kDriverHardwareId = "USB\\VID_201e&PID_1008";
constexpr size_t kDefaultValueBuffer = 256;
constexpr size_t kPortIdBuffer = 256;

// What the launcher reads the machine through; the program fills it from
// the machine, tests from a fixture.
struct LauncherContext {
  std::string selfPath;                  // the launcher's own full path
  std::string keyPath;                   // the installer's key file
  const platform::DeviceEnumerator* devices = nullptr;
  std::function<std::string()> machine;  // the kernel's machine name (uname)
  std::string mountinfoPath = "/proc/self/mountinfo";
  std::string tempFolder = "/tmp";       // where the driver installer's private folder is made
  std::FILE* out = stdout;
};

// The context of this process: /proc/self/exe, the key file of the
// environment, the machine's devices, uname, $TMPDIR (or /tmp).
LauncherContext MachineContext(const platform::DeviceEnumerator& devices);

int LauncherMain(const LauncherContext& ctx);

bool RegKeyExists(const LauncherContext& ctx);
bool RegReadDefaultValue(const LauncherContext& ctx, std::string& value);
// The machine runs a 64-bit kernel (the driver installer must match it).
bool IsWindows64(const LauncherContext& ctx);
// The mount point of the file system that holds the launcher: the disk's
// "drive". False (and an empty drive) when it cannot be told.
bool GetModuleDrive(const LauncherContext& ctx, std::string& drive);
bool IsModemPortPresent(const LauncherContext& ctx);

void RunSetupAndWait(const LauncherContext& ctx);
void RunDashboard(const LauncherContext& ctx);
void RunDriverInstaller(const LauncherContext& ctx);

// The folder of `path` (up to, not including, its last '/'); `path` itself
// when it has none, and "/" for a file at the root.
std::string FolderOf(const std::string& path);

}  // namespace setup

/*
 * Cuts a program path out of a command string by plain text search, and looks up the desktop's
 * opener by name.
 */
#include "core/app/DefaultBrowser.h"

#include "platform/shell/Spawn.h"

platform::WString ParseBrowserCommand(platform::WStringView command) {
  const platform::WString lower = platform::ToLowerAscii(command);
  const size_t exe = lower.find(u".exe");
  if (exe == platform::WString::npos) return {};
  const size_t start = !command.empty() && command[0] == u'"' ? 1 : 0;
  if (exe + 4 <= start) return {};
  // For "C:\a.exe" with its quotes, start is 1 and exe is 5, so 8 characters are taken: C:\a.exe.
  return platform::WString(command.substr(start, exe + 4 - start));
}

std::string GetDefaultBrowser() { return platform::FindProgram("xdg-open"); }

#include "ui/Opener.h"

#include <vector>

#include "platform/shell/Spawn.h"
#include "ui/LinkTarget.h"

int OpenWithDesktop(const std::string& target) {
  const std::string opener = platform::FindProgram("xdg-open");
  int error = 0;
  std::vector<std::string> argv = OpenerArgv(opener.empty() ? "xdg-open" : opener, target, error);
  if (argv.empty()) return error;
  if (opener.empty()) return kOpenNoAssociation;
  // argv[0] is the opener itself; the rest are its arguments.
  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  return platform::SpawnDetached(opener, args) ? kOpenOk : kOpenNoAssociation;
}

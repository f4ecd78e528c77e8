#include "ui/Opener.h"

#include <wx/utils.h>

#include <cstdlib>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "ui/LinkTarget.h"

namespace {

std::string FindOpener() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty() || dir[0] != '/') continue;  // only absolute folders
    std::string candidate = dir + "/xdg-open";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

int OpenWithDesktop(const std::string& target) {
  std::string opener = FindOpener();
  int error = 0;
  std::vector<std::string> argv = OpenerArgv(opener.empty() ? "xdg-open" : opener, target, error);
  if (argv.empty()) return error;
  if (opener.empty()) return kOpenNoAssociation;
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  long pid = wxExecute(args.data(), wxEXEC_ASYNC);
  return pid > 0 ? kOpenOk : kOpenNoAssociation;
}

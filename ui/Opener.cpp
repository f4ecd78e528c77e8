/*
 * Uses OpenerArgv purely as a check: an empty result means its error code is returned, otherwise
 * OpenWithDesktop does the launch.
 */
#include "ui/Opener.h"

#include "platform/shell/Spawn.h"
#include "ui/LinkTarget.h"

int OpenLinkTarget(const std::string& target) {
  int error = 0;
  if (OpenerArgv("xdg-open", target, error).empty()) return error;
  return platform::OpenWithDesktop(target) ? kOpenOk : kOpenNoAssociation;
}

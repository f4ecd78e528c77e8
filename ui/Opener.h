#pragma once
// Hands a hyperlink's target, a web or mail address or an existing file, to
// the desktop's opener (platform::OpenWithDesktop). Returns a shell-style
// code: above 32 is success, 2 refused (no such file, or not an address), 31
// no opener.

#include <string>

int OpenLinkTarget(const std::string& target);

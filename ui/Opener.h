#pragma once
// Hands a web or mail address, or an existing file, to the desktop's opener
// (xdg-open) as an argument vector. Returns a shell-style code: above 32 is
// success, 2 refused (no such file, or not an address), 31 no opener.

#include <string>

int OpenWithDesktop(const std::string& target);

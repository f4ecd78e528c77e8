#pragma once
// The default web browser. On Windows its program came from the "open"
// command of the http protocol; ParseBrowserCommand keeps that parsing. On
// Linux the desktop's opener (xdg-open) opens web addresses.

#include <string>

#include "platform/text/WideText.h"

// The program path of an "open" command value: from the first character
// after a leading double quote (or from the first character) up to and
// including the first ".exe" in any letter case; empty without one.
platform::WString ParseBrowserCommand(platform::WStringView command);

// The browser program's absolute path (xdg-open), or empty when there is
// none; callers then use their fallback.
std::string GetDefaultBrowser();

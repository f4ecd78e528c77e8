#pragma once
// Shared pieces of the download tests.

#include <string>

#include "download/tests/ProgressLog.h"
#include "download/tests/TempFolder.h"

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

#pragma once
// Takes a (recursive) mutex for the life of a scope: the platform's scoped
// lock under the framework's name.

#include "platform/win32/CriticalSection.h"

using ScopedMutexLock = platform::CsLock;

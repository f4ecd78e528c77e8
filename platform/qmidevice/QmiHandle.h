#pragma once
// A handle of the QMI driver stand-in: a control file (an open QMI device) or
// a service file (one client id of one service on it). Handles are small
// integers that are never reused within a process, so a stale handle never
// reaches another client's file.

#include <cstdint>

using QmiHandle = int64_t;
constexpr QmiHandle kInvalidQmiHandle = -1;

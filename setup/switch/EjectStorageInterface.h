#pragma once
// Finds the modem's storage interface among the present USB interfaces and
// ejects it.

#include "platform/devices/DeviceList.h"
#include "platform/devices/StorageEjector.h"
#include "platform/win32/Clock.h"

namespace setup {

constexpr const char* kStorageIdText = "vid_1614&pid_0800";
constexpr const char* kStorageInterfaceText = "mi_03";
constexpr int kEjectTries = 10;
constexpr uint32_t kEjectRetryMs = 500;
constexpr size_t kHardwareIdBuffer = 256;

// The first interface, in enumeration order, whose lower-cased hardware id
// holds both `idText` and "mi_03" gets up to ten tries: eject, and when that
// is refused query-and-remove; 500 ms after every refused pair (the tenth
// too). The search stops after that interface whatever the outcome. True
// when it was ejected or removed.
bool EjectStorageInterface(const platform::DeviceEnumerator& devices, platform::IStorageEjector& ejector,
                           platform::IClock& clock, const char* idText);

}  // namespace setup

#pragma once
// Modem device detection over the present devices (sysfs/udev and the
// simulated-device folder): the modem's AT command port among the serial
// ports, its built-in CD-ROM drive (the modem still shows itself as a disk),
// and the modem device whose friendly name the dial-up code uses.

#include <cstddef>

#include "platform/devices/DeviceList.h"

// Friendly name of the modem device found by FindModemDevice; empty when none.
extern char16_t g_szModemFriendlyName[128];

// TRUE when the AT port is present; writes its device path into `portName`
// (`capacity` units with the terminating zero). A matching port without a
// device path, or one whose path does not fit, is not reported.
bool FindModemPort(char16_t* portName, size_t capacity, const platform::DeviceEnumerator& devices);
bool FindModemPort(char16_t* portName, size_t capacity);
bool IsStorageModePresent(const platform::DeviceEnumerator& devices);
bool IsStorageModePresent();
bool FindModemDevice(const platform::DeviceEnumerator& devices);
bool FindModemDevice();

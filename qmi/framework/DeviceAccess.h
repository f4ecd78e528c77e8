#pragma once
// The device-access module: free functions between the QMI framework and the
// modem's QMI driver (on Linux: the cdc-wdm device of the adapter, or the
// simulator's socket, driven by platform/qmidevice). Finding the driver's
// control device for a named network adapter, asking it for the file of one
// QMI service (a client id of that service), opening and writing that file,
// and handing out transaction ids. Diagnostics are lines on the standard
// output; nothing here reports through the message manager.

#include <cstdint>
#include <string>

#include "platform/devices/DeviceList.h"
#include "platform/qmidevice/QmiHandle.h"

constexpr size_t kDeviceNameBufferSize = 256;

// Handle of the opened service file, or kInvalidQmiHandle.
QmiHandle OpenServiceFile(const std::string& deviceName, uint8_t serviceType);
// The control device of the adapter named `deviceName` (its friendly name,
// else its description): a cdc-wdm path or "unix:<socket>".
bool FindControlFileName(const std::string& deviceName, std::string& controlName);
bool GetServiceFile(QmiHandle controlFile, std::string& serviceFileName, uint8_t serviceType);
bool WriteServiceFile(QmiHandle serviceFile, const uint8_t* bytes, uint32_t count, uint32_t& written);
bool CloseDeviceHandle(QmiHandle handle);

// 1, 2, ..., 65535, 1, ...: never 0; process-wide and thread-safe.
uint16_t NextTransactionId();
void InitTransactionLock();
void DeleteTransactionLock();

// Where the modem's adapters are looked up: the sysfs and device roots and
// the simulated-device folder (by default "/sys", "/dev" and the folder the
// environment names). Tests point it at a fake tree.
void SetAdapterSource(const std::string& sysfsRoot, const std::string& devRoot, const std::string& simFolder);
platform::DeviceSnapshot EnumerateAdapterDevices();
std::string AdapterSimFolder();

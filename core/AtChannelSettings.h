#pragma once
// The settings the AT channel reads. They are globals named as the keys of
// the settings file; until the settings module is part of the build this
// header declares the ones the channel needs itself.

#include <cstdint>
#include <string>

#if __has_include("core/Settings.h")
#include "core/Settings.h"
#else
#define DASH_AT_OWN_SETTINGS 1
extern char16_t Internet_szDeviceName[128];
extern char16_t Internet_szPCUIName[256];
extern char16_t Main_szSplashBmp[256];
extern char16_t Main_szUsbDiskFriendlyName[256];
extern char16_t Main_szPID[20];
extern char16_t Setup_sz3GType[10];
extern int32_t Main_nCall;
extern int32_t Messages_nPreStor;
extern int32_t Messages_nValPeriod;
extern int32_t Messages_nDeliReport;
extern int32_t Messages_nPriority;
extern int32_t Messages_nDefDelivery;
extern std::string g_strAppDir;
#endif

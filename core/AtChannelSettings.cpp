/*
 * Gives the AT channel's settings their start values, but only where its header found no
 * core/Settings.h and so defined DASH_AT_OWN_SETTINGS; otherwise nothing is defined here.
 */
#include "core/AtChannelSettings.h"

#ifdef DASH_AT_OWN_SETTINGS
char16_t Internet_szDeviceName[128] = u"USB Modem";
char16_t Internet_szPCUIName[256] = u"PCUI Device Interface";
char16_t Main_szSplashBmp[256] = u"";
char16_t Main_szUsbDiskFriendlyName[256] = u"";
char16_t Main_szPID[20] = u"0800";
char16_t Setup_sz3GType[10] = u"WCDMA";
int32_t Main_nCall = 1;
int32_t Messages_nPreStor = 2;
int32_t Messages_nValPeriod = 2;
int32_t Messages_nDeliReport = 0;
int32_t Messages_nPriority = 2;
int32_t Messages_nDefDelivery = 8;
std::string g_strAppDir = ".";
#endif

#pragma once
// The dashboard's settings: every setting is one global named as its key in
// "HSDPA.ini" in the program's folder. Two tables (string keys and integer
// keys) drive loading and saving; code that changes a setting assigns the
// global and saves the whole table at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/WideText.h"

// The program's folder (UTF-8, no trailing '/'): data files are
// g_strAppDir + "/" + name. Set by the start-up road.
extern std::string g_strAppDir;
// The settings file's path as text (128 units; cut, never overflowed, when the
// folder is deeper: the file itself is always reached through its full path).
extern char16_t g_szIniFile[128];

struct IniStringKey {
  const char16_t* section;
  const char16_t* key;
  const char16_t* def;
  size_t size;        // buffer size in units, terminating zero included
  char16_t* buffer;   // the global
};

struct IniIntKey {
  const char16_t* section;
  const char16_t* key;
  int32_t def;
  int32_t* value;     // the global
};

constexpr size_t kIniStringKeyCount = 47;
constexpr size_t kIniIntKeyCount = 44;
extern const IniStringKey g_IniStringKeys[kIniStringKeyCount];
extern const IniIntKey g_IniIntKeys[kIniIntKeyCount];

// String settings: {section, key, default, buffer size}, in table order.
extern char16_t Internet_szDefaultConnName[256];
extern char16_t Internet_szLocalPhoneNumber[128];
extern char16_t Internet_szDeviceName[128];
extern char16_t Internet_szDeviceType[16];
extern char16_t Internet_szUserName[256];
extern char16_t Internet_szPassword[256];
// User name and password of the built-in dial-up profiles.
extern char16_t Internet_szBuiltInUserName[256];
extern char16_t Internet_szBuiltInPassword[256];
extern char16_t General_szSkinFile[256];
extern char16_t Internet_szDefaultConnection[256];
extern char16_t Internet_szPCUIName[256];
extern char16_t Main_szPrefixName[32];
extern char16_t Main_szURL[256];
extern char16_t Main_szEMail[256];
extern char16_t Main_szSplashBmp[256];
extern char16_t Main_szLogoBmp[256];
extern char16_t Main_szCompany[64];
extern char16_t Main_szMainIcon[64];
extern char16_t Main_szHelpFile[256];
extern char16_t Internet_szProfileName[256];
extern char16_t Internet_szAPN[256];
extern char16_t Main_szUsbDiskFriendlyName[256];
extern char16_t Main_szAppName[64];
extern char16_t Messages_szSoundFile[260];
extern char16_t Main_szVID[20];
extern char16_t Main_szPID[20];
extern char16_t Internet_szCurrentPwd[40];
extern char16_t Setup_sz3GType[10];
extern char16_t Internet_szLastTimeReset[40];
extern char16_t Call_szSoundFile[260];
extern char16_t Call_szPrefixManual[10];
extern char16_t Messages_szVoiceMailNumber[40];
extern char16_t Call_szForwardCodeIvOn[32];
extern char16_t Call_szForwardCodeIvOff[32];
extern char16_t Call_szForwardCodeIoOn[32];
extern char16_t Call_szForwardCodeIoOff[32];
extern char16_t Call_szForwardCodeWvOn[32];
extern char16_t Call_szForwardCodeWvOff[32];
extern char16_t Call_szForwardCodeWoOn[32];
extern char16_t Call_szForwardCodeWoOff[32];
extern char16_t Call_szForwardCodeNvOn[32];
extern char16_t Call_szForwardCodeNvOff[32];
extern char16_t Call_szForwardCodeNoOn[32];
extern char16_t Call_szForwardCodeNoOff[32];
extern char16_t Call_szWaittingCodeOn[32];
extern char16_t Call_szWaittingCodeOff[32];
extern char16_t Call_szEmergencyNumbers[260];

// Integer settings, in table order.
extern int32_t Internet_dwFramingProtocol;
extern int32_t Internet_dwfOptions;
extern int32_t Internet_dwType;
extern int32_t Internet_dwCountryID;
extern int32_t Internet_dwCountryCode;
extern int32_t Internet_dwfNetProtocols;
extern int32_t Internet_dwSubEntries;
extern int32_t Internet_dwEncryptionType;
extern int32_t Internet_dwSubEntry;
extern int32_t Internet_nConnections;
extern int32_t Setup_nSkinStyle;
extern int32_t Setup_nPowerManagement;
extern int32_t Main_nCall;
extern int32_t Main_nLanguage;
extern int32_t Main_nCompany;
extern int32_t Messages_nPreStor;
extern int32_t Messages_nValPeriod;
extern int32_t Messages_nDeliReport;
extern int32_t Main_nHelp;
extern int32_t Main_nAutoRun;
extern int32_t Setup_nAutoLaunchApp;
extern int32_t Setup_nAutoConnect;
extern int32_t Setup_nStartMini;
extern int32_t Setup_nAllowSleep;
extern int32_t Setup_nNDIS;
extern int32_t Setup_nModemLock;
// The application password lock in force: Setup_nModemLock copied at
// start-up; an accepted password prompt lifts it for the rest of the run.
extern bool g_bAppLocked;
extern int32_t Messages_nAlertWindow;
extern int32_t Messages_nAlertTone;
extern int32_t Messages_nPriority;
extern int32_t Messages_nDefDelivery;
extern int32_t Messages_szAutoReplace;
extern int32_t Internet_nPromptEnable;
extern int32_t Internet_nPromptYear;
extern int32_t Internet_nPromptMonth;
extern int32_t Internet_nPromptDay;
extern int32_t Internet_nPromptFluxOrDuration;
extern int32_t Internet_nPromptFluxVal;
extern int32_t Internet_nPromptDurationVal;
extern int32_t Internet_nAuthType;
extern int32_t Internet_nPromptDisconnEnable;
extern int32_t Internet_nPromptPwdConfirm;
extern int32_t Internet_nReachUsageLimit;
extern int32_t Call_nAlertTone;
extern int32_t Call_nPrefixAuto;

// The folder the program runs from: $DASHBOARD_APP_DIR when set (tests and
// the run script use a folder of their own), else the program file's folder.
std::string DefaultAppDirectory();
// The full path of the settings file in the program's folder (g_strAppDir,
// or DefaultAppDirectory() while g_strAppDir is empty).
std::string SettingsFilePath();

// Reads every setting (a missing file or key gives the default; a value
// longer than its buffer is cut). Also reads the code pages of the 8-bit
// texts from [Platform] AnsiCodePage / OemCodePage (defaults CP1252, CP437),
// which are not among the saved keys. Returns 0.
int LoadSettings();
// Writes every key, strings first, in table order. Returns 0, or -1 when the
// file could not be written (the old file is then left as it was).
int SaveSettings();
// Turns a readable Internet_szCurrentPwd into its stored form, then saves.
int SaveSettingsWithPassword();

// The stored form of an application password given as 8-bit text in the
// ANSI code page: a salted hash (never mistaken for the earlier decimal form).
std::string ScramblePassword(std::string_view ansiPassword);
// The earlier stored form: per byte and for the terminating zero, the byte
// sign-extended, XOR 255, as a signed decimal number, all joined.
std::string DecimalScramblePassword(std::string_view ansiPassword);
// Whether a typed password matches the stored form (hashed or decimal). An
// empty stored value means no password: only an empty entry is accepted.
bool CheckPassword(platform::WStringView typed, platform::WStringView stored);

// text := Main_szPrefixName + " " + text. Returns 0.
int AddTitlePrefix(platform::WString& text);
// The same on a fixed buffer of `capacity` units (cut to fit).
int AddTitlePrefix(char16_t* text, size_t capacity);

// Remove every trailing `ch` from the text in place; return the text.
char16_t* TrimTrailingCharW(char16_t* text, char16_t ch);
char* TrimTrailingCharA(char* text, char ch);
platform::WString& TrimTrailingCharW(platform::WString& text, char16_t ch);
std::string& TrimTrailingCharA(std::string& text, char ch);

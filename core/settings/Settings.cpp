/*
 * Keeps the settings in plain globals and moves them to and from HSDPA.ini through two tables that
 * tie each key to its global. LoadSettings fills the globals from the file, other code changes
 * them directly, and SaveSettings reads the file again, lays all table values over it and writes
 * it back. The dial-up passwords take a separate path: they are readable in memory, protected in
 * the file, and kept in sealed form when they cannot be opened. The application password is stored
 * as a hash instead and is checked by CheckPassword, which also accepts the earlier decimal form.
 */
#include "core/settings/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>

#include "core/settings/ProgramFolders.h"
#include "platform/crypto/DataProtection.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/files/FileIo.h"
#include "platform/profile/IniFile.h"

using platform::WString;
using platform::WStringView;

// While this is empty, the path functions fall back on DefaultAppDirectory().
std::string g_strAppDir;
// A starting value only: LoadSettings replaces it with the real path, and the file is not opened
// through it.
char16_t g_szIniFile[128] = u".\\HSDPA.ini";

// The starting values below repeat the defaults in the two tables, so the globals are usable
// before LoadSettings has run. Change a default in both places, or the value will differ before
// and after loading.
char16_t Internet_szDefaultConnName[256] = u"Default Connection";
char16_t Internet_szLocalPhoneNumber[128] = u"*98#";
char16_t Internet_szDeviceName[128] = u"USB Modem";
char16_t Internet_szDeviceType[16] = u"modem";
char16_t Internet_szUserName[256] = u"";
// Readable in memory, like the built-in password below; SaveSettings protects both on their way to
// the file. Empty can also mean that the stored password did not open, see LoadPassword.
char16_t Internet_szPassword[256] = u"";
char16_t Internet_szBuiltInUserName[256] = u"pravulen";
char16_t Internet_szBuiltInPassword[256] = u"pravulen";
char16_t General_szSkinFile[256] = u"skin\\neostyle\\theme.ini";
char16_t Internet_szDefaultConnection[256] = u"Default Connection";
char16_t Internet_szPCUIName[256] = u"PCUI Device Interface";
char16_t Main_szPrefixName[32] = u"";
char16_t Main_szURL[256] = u"";
char16_t Main_szEMail[256] = u"";
char16_t Main_szSplashBmp[256] = u"";
char16_t Main_szLogoBmp[256] = u"";
char16_t Main_szCompany[64] = u"";
char16_t Main_szMainIcon[64] = u"skin\\MAINFRAME.ico";
char16_t Main_szHelpFile[256] = u"";
char16_t Internet_szProfileName[256] = u"Default";
char16_t Internet_szAPN[256] = u"";
char16_t Main_szUsbDiskFriendlyName[256] = u"";
char16_t Main_szAppName[64] = u"";
char16_t Messages_szSoundFile[260] = u"";
char16_t Main_szVID[20] = u"1614";
char16_t Main_szPID[20] = u"0800";
// SaveSettings writes this as it stands. A newly typed password has to go through
// SaveSettingsWithPassword, or it reaches the file in readable form.
char16_t Internet_szCurrentPwd[40] = u"";
char16_t Setup_sz3GType[10] = u"WCDMA";
char16_t Internet_szLastTimeReset[40] = u"";
char16_t Call_szSoundFile[260] = u"";
char16_t Call_szPrefixManual[10] = u"00";
char16_t Messages_szVoiceMailNumber[40] = u"";
char16_t Call_szForwardCodeIvOn[32] = u"*55";
char16_t Call_szForwardCodeIvOff[32] = u"*56";
char16_t Call_szForwardCodeIoOn[32] = u"*72";
char16_t Call_szForwardCodeIoOff[32] = u"*73";
char16_t Call_szForwardCodeWvOn[32] = u"*53";
char16_t Call_szForwardCodeWvOff[32] = u"*54";
char16_t Call_szForwardCodeWoOn[32] = u"*75";
char16_t Call_szForwardCodeWoOff[32] = u"*65";
char16_t Call_szForwardCodeNvOn[32] = u"*51";
char16_t Call_szForwardCodeNvOff[32] = u"*52";
char16_t Call_szForwardCodeNoOn[32] = u"*74";
char16_t Call_szForwardCodeNoOff[32] = u"*67";
char16_t Call_szWaittingCodeOn[32] = u"*118";
char16_t Call_szWaittingCodeOff[32] = u"*119";
char16_t Call_szEmergencyNumbers[260] = u"";

int32_t Internet_dwFramingProtocol = 1;
int32_t Internet_dwfOptions = 1027408664;
int32_t Internet_dwType = 1;
int32_t Internet_dwCountryID = 86;
int32_t Internet_dwCountryCode = 86;
int32_t Internet_dwfNetProtocols = 4;
int32_t Internet_dwSubEntries = 1;
int32_t Internet_dwEncryptionType = 3;
int32_t Internet_dwSubEntry = 1;
int32_t Internet_nConnections = 0;
int32_t Setup_nSkinStyle = 0;
int32_t Setup_nPowerManagement = 1;
int32_t Main_nCall = 1;
int32_t Main_nLanguage = 1;
int32_t Main_nCompany = 1;
int32_t Messages_nPreStor = 2;
int32_t Messages_nValPeriod = 2;
int32_t Messages_nDeliReport = 0;
int32_t Main_nHelp = 1;
int32_t Main_nAutoRun = 0;
int32_t Setup_nAutoLaunchApp = 0;
int32_t Setup_nAutoConnect = 0;
int32_t Setup_nStartMini = 0;
int32_t Setup_nAllowSleep = 1;
int32_t Setup_nNDIS = 0;
int32_t Setup_nModemLock = 0;
// Has no row in the tables, so it is neither loaded nor saved.
bool g_bAppLocked = false;
int32_t Messages_nAlertWindow = 1;
int32_t Messages_nAlertTone = 1;
int32_t Messages_nPriority = 2;
int32_t Messages_nDefDelivery = 8;
// An integer setting in spite of the "sz" in its name, and therefore listed in the integer table.
int32_t Messages_szAutoReplace = 1;
int32_t Internet_nPromptEnable = 0;
int32_t Internet_nPromptYear = 0;
int32_t Internet_nPromptMonth = 0;
int32_t Internet_nPromptDay = 0;
int32_t Internet_nPromptFluxOrDuration = 0;
int32_t Internet_nPromptFluxVal = 50;
int32_t Internet_nPromptDurationVal = 600;
int32_t Internet_nAuthType = 0;
int32_t Internet_nPromptDisconnEnable = 0;
int32_t Internet_nPromptPwdConfirm = 0;
int32_t Internet_nReachUsageLimit = 0;
int32_t Call_nAlertTone = 1;
int32_t Call_nPrefixAuto = 1;

// A row's key is looked up in the file exactly as spelled here, so renaming a key makes existing
// files fall back to the default. The section need not match the name's prefix: General_szSkinFile
// lies in [Main]. Taking the size from the array itself keeps the limit right when a buffer is
// resized.
const IniStringKey g_IniStringKeys[kIniStringKeyCount] = {
    {u"Internet", u"Internet_szDefaultConnName", u"Default Connection", std::size(Internet_szDefaultConnName), Internet_szDefaultConnName},
    {u"Internet", u"Internet_szLocalPhoneNumber", u"*98#", std::size(Internet_szLocalPhoneNumber), Internet_szLocalPhoneNumber},
    {u"Internet", u"Internet_szDeviceName", u"USB Modem", std::size(Internet_szDeviceName), Internet_szDeviceName},
    {u"Internet", u"Internet_szDeviceType", u"modem", std::size(Internet_szDeviceType), Internet_szDeviceType},
    {u"Internet", u"Internet_szUserName", u"", std::size(Internet_szUserName), Internet_szUserName},
    {u"Internet", u"Internet_szPassword", u"", std::size(Internet_szPassword), Internet_szPassword},
    {u"Main", u"General_szSkinFile", u"skin\\neostyle\\theme.ini", std::size(General_szSkinFile), General_szSkinFile},
    {u"Internet", u"Internet_szDefaultConnection", u"Default Connection", std::size(Internet_szDefaultConnection), Internet_szDefaultConnection},
    {u"Internet", u"Internet_szPCUIName", u"PCUI Device Interface", std::size(Internet_szPCUIName), Internet_szPCUIName},
    {u"Main", u"Main_szPrefixName", u"", std::size(Main_szPrefixName), Main_szPrefixName},
    {u"Main", u"Main_szURL", u"", std::size(Main_szURL), Main_szURL},
    {u"Main", u"Main_szEMail", u"", std::size(Main_szEMail), Main_szEMail},
    {u"Main", u"Main_szSplashBmp", u"", std::size(Main_szSplashBmp), Main_szSplashBmp},
    {u"Main", u"Main_szLogoBmp", u"", std::size(Main_szLogoBmp), Main_szLogoBmp},
    {u"Main", u"Main_szCompany", u"", std::size(Main_szCompany), Main_szCompany},
    {u"Main", u"Main_szMainIcon", u"skin\\MAINFRAME.ico", std::size(Main_szMainIcon), Main_szMainIcon},
    {u"Main", u"Main_szHelpFile", u"", std::size(Main_szHelpFile), Main_szHelpFile},
    {u"Internet", u"Internet_szProfileName", u"Default", std::size(Internet_szProfileName), Internet_szProfileName},
    {u"Internet", u"Internet_szAPN", u"", std::size(Internet_szAPN), Internet_szAPN},
    {u"Main", u"Main_szUsbDiskFriendlyName", u"", std::size(Main_szUsbDiskFriendlyName), Main_szUsbDiskFriendlyName},
    {u"Main", u"Main_szAppName", u"", std::size(Main_szAppName), Main_szAppName},
    {u"Messages", u"Messages_szSoundFile", u"", std::size(Messages_szSoundFile), Messages_szSoundFile},
    {u"Main", u"Main_szVID", u"1614", std::size(Main_szVID), Main_szVID},
    {u"Main", u"Main_szPID", u"0800", std::size(Main_szPID), Main_szPID},
    {u"Internet", u"Internet_szCurrentPwd", u"", std::size(Internet_szCurrentPwd), Internet_szCurrentPwd},
    {u"Setup", u"Setup_sz3GType", u"WCDMA", std::size(Setup_sz3GType), Setup_sz3GType},
    {u"Internet", u"Internet_szLastTimeReset", u"", std::size(Internet_szLastTimeReset), Internet_szLastTimeReset},
    {u"Call", u"Call_szSoundFile", u"", std::size(Call_szSoundFile), Call_szSoundFile},
    {u"Call", u"Call_szPrefixManual", u"00", std::size(Call_szPrefixManual), Call_szPrefixManual},
    {u"Messages", u"Messages_szVoiceMailNumber", u"", std::size(Messages_szVoiceMailNumber), Messages_szVoiceMailNumber},
    {u"Call", u"Call_szForwardCodeIvOn", u"*55", std::size(Call_szForwardCodeIvOn), Call_szForwardCodeIvOn},
    {u"Call", u"Call_szForwardCodeIvOff", u"*56", std::size(Call_szForwardCodeIvOff), Call_szForwardCodeIvOff},
    {u"Call", u"Call_szForwardCodeIoOn", u"*72", std::size(Call_szForwardCodeIoOn), Call_szForwardCodeIoOn},
    {u"Call", u"Call_szForwardCodeIoOff", u"*73", std::size(Call_szForwardCodeIoOff), Call_szForwardCodeIoOff},
    {u"Call", u"Call_szForwardCodeWvOn", u"*53", std::size(Call_szForwardCodeWvOn), Call_szForwardCodeWvOn},
    {u"Call", u"Call_szForwardCodeWvOff", u"*54", std::size(Call_szForwardCodeWvOff), Call_szForwardCodeWvOff},
    {u"Call", u"Call_szForwardCodeWoOn", u"*75", std::size(Call_szForwardCodeWoOn), Call_szForwardCodeWoOn},
    {u"Call", u"Call_szForwardCodeWoOff", u"*65", std::size(Call_szForwardCodeWoOff), Call_szForwardCodeWoOff},
    {u"Call", u"Call_szForwardCodeNvOn", u"*51", std::size(Call_szForwardCodeNvOn), Call_szForwardCodeNvOn},
    {u"Call", u"Call_szForwardCodeNvOff", u"*52", std::size(Call_szForwardCodeNvOff), Call_szForwardCodeNvOff},
    {u"Call", u"Call_szForwardCodeNoOn", u"*74", std::size(Call_szForwardCodeNoOn), Call_szForwardCodeNoOn},
    {u"Call", u"Call_szForwardCodeNoOff", u"*67", std::size(Call_szForwardCodeNoOff), Call_szForwardCodeNoOff},
    {u"Call", u"Call_szWaittingCodeOn", u"*118", std::size(Call_szWaittingCodeOn), Call_szWaittingCodeOn},
    {u"Call", u"Call_szWaittingCodeOff", u"*119", std::size(Call_szWaittingCodeOff), Call_szWaittingCodeOff},
    {u"Call", u"Call_szEmergencyNumbers", u"", std::size(Call_szEmergencyNumbers), Call_szEmergencyNumbers},
    {u"Internet", u"Internet_szBuiltInUserName", u"pravulen", std::size(Internet_szBuiltInUserName), Internet_szBuiltInUserName},
    {u"Internet", u"Internet_szBuiltInPassword", u"pravulen", std::size(Internet_szBuiltInPassword), Internet_szBuiltInPassword},
};

// Each row points at its global, so LoadSettings and SaveSettings need no code of their own for a
// new setting, just a row here and a higher count in the header.
const IniIntKey g_IniIntKeys[kIniIntKeyCount] = {
    {u"Internet", u"Internet_dwFramingProtocol", 1, &Internet_dwFramingProtocol},
    {u"Internet", u"Internet_dwfOptions", 1027408664, &Internet_dwfOptions},
    {u"Internet", u"Internet_dwType", 1, &Internet_dwType},
    {u"Internet", u"Internet_dwCountryID", 86, &Internet_dwCountryID},
    {u"Internet", u"Internet_dwCountryCode", 86, &Internet_dwCountryCode},
    {u"Internet", u"Internet_dwfNetProtocols", 4, &Internet_dwfNetProtocols},
    {u"Internet", u"Internet_dwSubEntries", 1, &Internet_dwSubEntries},
    {u"Internet", u"Internet_dwEncryptionType", 3, &Internet_dwEncryptionType},
    {u"Internet", u"Internet_dwSubEntry", 1, &Internet_dwSubEntry},
    {u"Internet", u"Internet_nConnections", 0, &Internet_nConnections},
    {u"Setup", u"Setup_nSkinStyle", 0, &Setup_nSkinStyle},
    {u"Setup", u"Setup_nPowerManagement", 1, &Setup_nPowerManagement},
    {u"Main", u"Main_nCall", 1, &Main_nCall},
    {u"Main", u"Main_nLanguage", 1, &Main_nLanguage},
    {u"Main", u"Main_nCompany", 1, &Main_nCompany},
    {u"Messages", u"Messages_nPreStor", 2, &Messages_nPreStor},
    {u"Messages", u"Messages_nValPeriod", 2, &Messages_nValPeriod},
    {u"Messages", u"Messages_nDeliReport", 0, &Messages_nDeliReport},
    {u"Main", u"Main_nHelp", 1, &Main_nHelp},
    {u"Main", u"Main_nAutoRun", 0, &Main_nAutoRun},
    {u"Setup", u"Setup_nAutoLaunchApp", 0, &Setup_nAutoLaunchApp},
    {u"Setup", u"Setup_nAutoConnect", 0, &Setup_nAutoConnect},
    {u"Setup", u"Setup_nStartMini", 0, &Setup_nStartMini},
    {u"Setup", u"Setup_nAllowSleep", 1, &Setup_nAllowSleep},
    {u"Setup", u"Setup_nNDIS", 0, &Setup_nNDIS},
    {u"Setup", u"Setup_nModemLock", 0, &Setup_nModemLock},
    {u"Messages", u"Messages_nAlertWindow", 1, &Messages_nAlertWindow},
    {u"Messages", u"Messages_nAlertTone", 1, &Messages_nAlertTone},
    {u"Messages", u"Messages_nPriority", 2, &Messages_nPriority},
    {u"Messages", u"Messages_nDefDelivery", 8, &Messages_nDefDelivery},
    {u"Messages", u"Messages_szAutoReplace", 1, &Messages_szAutoReplace},
    {u"Internet", u"Internet_nPromptEnable", 0, &Internet_nPromptEnable},
    {u"Internet", u"Internet_nPromptYear", 0, &Internet_nPromptYear},
    {u"Internet", u"Internet_nPromptMonth", 0, &Internet_nPromptMonth},
    {u"Internet", u"Internet_nPromptDay", 0, &Internet_nPromptDay},
    {u"Internet", u"Internet_nPromptFluxOrDuration", 0, &Internet_nPromptFluxOrDuration},
    {u"Internet", u"Internet_nPromptFluxVal", 50, &Internet_nPromptFluxVal},
    {u"Internet", u"Internet_nPromptDurationVal", 600, &Internet_nPromptDurationVal},
    {u"Internet", u"Internet_nAuthType", 0, &Internet_nAuthType},
    {u"Internet", u"Internet_nPromptDisconnEnable", 0, &Internet_nPromptDisconnEnable},
    {u"Internet", u"Internet_nPromptPwdConfirm", 0, &Internet_nPromptPwdConfirm},
    {u"Internet", u"Internet_nReachUsageLimit", 0, &Internet_nReachUsageLimit},
    {u"Call", u"Call_nAlertTone", 1, &Call_nAlertTone},
    {u"Call", u"Call_nPrefixAuto", 1, &Call_nPrefixAuto},
};

// The counts in the header fix the array lengths. A row too many does not compile, but a row too
// few leaves a zeroed entry whose null pointers the loops would follow, so rows, header counts and
// these numbers must change together.
static_assert(std::size(g_IniStringKeys) == 47 && std::size(g_IniIntKeys) == 44);

namespace {

// The keys whose values are stored protected: the dial-up passwords.
bool IsPasswordKey(WStringView key) {
  // Internet_szCurrentPwd is left out on purpose of this path: it holds a one-way hash, which is
  // written like any other text and never opened again.
  return key == u"Internet_szPassword" || key == u"Internet_szBuiltInPassword";
}

// Protected passwords that could not be opened (another user's key, a lost
// key file), by key: kept as they were so that saving loses nothing.
std::map<WString, std::string> g_sealedPasswords;

void Warn(const std::string& text) { std::fprintf(stderr, "settings: %s\n", text.c_str()); }

void LoadCodePages(const platform::IniFile& ini) {
  const std::string ansi = platform::WideToUtf8(ini.GetString(u"Platform", u"AnsiCodePage", u"CP1252"));
  const std::string oem = platform::WideToUtf8(ini.GetString(u"Platform", u"OemCodePage", u"CP437"));
  // Set in one step: other threads convert text while the settings are read
  // again, and must never meet the defaults in passing.
  platform::SetCodePages(ansi, oem);  // a code page iconv does not know is not taken
  // Reading the name back shows whether it was taken. With AnsiCodePage=CP9999, for example, the
  // name in force differs from the one asked for, so a warning is printed and CP1252 is set by
  // name. The OEM page gets the same test separately.
  if (platform::AnsiCodePage() != ansi) {
    Warn("unknown ANSI code page '" + ansi + "', using CP1252");
    platform::SetCodePages("CP1252", "");
  }
  if (platform::OemCodePage() != oem) {
    Warn("unknown OEM code page '" + oem + "', using CP437");
    platform::SetCodePages("", "CP437");
  }
}

// Ends in one of three ways: a plain value goes into the buffer as it is, a protected one that
// opens goes in readable, and a protected one that does not open leaves the buffer empty with its
// sealed text in g_sealedPasswords. SaveSettings relies on that last pairing to write the sealed
// text back.
void LoadPassword(const platform::IniFile& ini, const IniStringKey& k) {
  std::string& kept = g_sealedPasswords[WString(k.key)];
  // Settings can be read more than once, and a sealed text left from an earlier reading must not
  // be written over what the file holds now.
  kept.clear();
  // Read whole: the protected form may be longer than the password's buffer.
  const WString raw = ini.GetString(k.section, k.key, k.def);
  const std::string stored = platform::WideToUtf8(raw);
  if (!platform::IsProtectedText(stored)) {
    // A plain value, including the default of a missing key, stays plain only until the next
    // SaveSettings, which finds no protected form in the file and seals it.
    platform::CopyToBuffer(k.buffer, k.size, raw);  // a plain value is read unchanged
    return;
  }
  auto plain = platform::UnprotectText(stored);
  if (!plain) {
    Warn("the stored dial-up password cannot be opened with this user's key; it is kept as it is");
    kept = stored;
    platform::CopyToBuffer(k.buffer, k.size, u"");
    return;
  }
  platform::CopyToBuffer(k.buffer, k.size, platform::Utf8ToWide(*plain));
}

// Whether the file's protected value already opens to `plain` (it is then
// kept, so that saving unchanged settings leaves the line as it is).
bool StoredFormHolds(const platform::IniFile& ini, const IniStringKey& k, WStringView plain) {
  // A missing key, a plain value and a value that does not open all give false, which makes
  // SaveSettings seal the password anew.
  const auto stored = ini.Find(k.section, k.key);
  if (!stored) return false;
  const std::string text = platform::WideToUtf8(*stored);
  if (!platform::IsProtectedText(text)) return false;
  const auto opened = platform::UnprotectText(text);
  return opened && *opened == platform::WideToUtf8(plain);
}

// Tells the earlier decimal form from a hash by its characters alone. The minus sign belongs to it
// because DecimalScramblePassword yields negative numbers for bytes from 0x80 up.
bool IsDecimalForm(WStringView s) {
  if (s.empty()) return false;
  for (char16_t c : s) {
    if (!(c == u'-' || (c >= u'0' && c <= u'9'))) return false;
  }
  return true;
}

}  // namespace

std::string SettingsFilePath() {
  // The folder is worked out on each call, so a change of g_strAppDir moves the file for the next
  // load or save. Under the user's data folder the file lies in the configuration folder instead,
  // see SettingsFolderFor.
  return platform::JoinPath(SettingsFolderFor(g_strAppDir.empty() ? DefaultAppDirectory() : g_strAppDir), "HSDPA.ini");
}

int LoadSettings() {
  const std::string path = SettingsFilePath();
  platform::CopyToBuffer(g_szIniFile, std::size(g_szIniFile), platform::Utf8ToWide(path));
  platform::IniFile ini;
  std::string error;
  // Only an unreadable file earns a warning; a missing one is the normal first run. Loading goes
  // on in both cases, so the result is 0 even then and callers cannot learn of the trouble from
  // it.
  if (ini.Load(path, &error) == platform::ReadStatus::Unreadable) {
    Warn(error + "; using the default settings");
  }
  LoadCodePages(ini);
  for (const auto& k : g_IniStringKeys) {
    // Passwords must not take the direct way into the buffer: a protected text could be cut to the
    // buffer's size and would then no longer open.
    if (IsPasswordKey(k.key)) {
      LoadPassword(ini, k);
    } else {
      ini.GetString(k.section, k.key, k.def, k.buffer, k.size);
    }
  }
  for (const auto& k : g_IniIntKeys) *k.value = ini.GetInt(k.section, k.key, k.def);
  return 0;
}

// Starts from the file's present contents, because StoredFormHolds compares against the stored
// passwords and the [Platform] code pages have no row in the tables. The values are then set in
// memory, and the file is replaced only by the Save at the end.
int SaveSettings() {
  const std::string path = SettingsFilePath();
  platform::IniFile ini;
  std::string error;
  if (ini.Load(path, &error) == platform::ReadStatus::Unreadable) {
    // Never write over a file that could not be read: keep it aside.
    const std::string kept = platform::KeepAside(path);
    Warn(error + (kept.empty() ? std::string("; not saved") : "; kept as " + kept));
    // With no copy put aside, writing would destroy the unreadable file, so the save is given up
    // before anything has been changed.
    if (kept.empty()) return -1;
  }
  for (const auto& k : g_IniStringKeys) {
    // The value is taken up to the buffer's size at most.
    const WString value = platform::FromBuffer(k.buffer, k.size);
    if (!IsPasswordKey(k.key)) {
      ini.SetString(k.section, k.key, value);
      continue;
    }
    std::string& kept = g_sealedPasswords[WString(k.key)];
    // An empty buffer has two meanings, and `kept` separates them. If LoadPassword could not open
    // the stored password, its sealed text goes back unchanged and may open again once the key is
    // back; otherwise `kept` is empty and so is the value written.
    if (value.empty()) {
      ini.SetString(k.section, k.key, platform::Utf8ToWide(kept));
    } else if (StoredFormHolds(ini, k, value)) {
      kept.clear();  // the file already holds this password
    } else {
      const std::string sealed = platform::ProtectText(platform::WideToUtf8(value));
      // An empty result means that protecting failed. The readable password is not written in its
      // place: a line already in the file stays as it is, and a missing one is added empty. The
      // other settings are still saved, and this failure alone does not change the return value.
      if (sealed.empty()) {
        Warn("the dial-up password could not be protected; the stored one is kept");
        if (!ini.Find(k.section, k.key)) ini.SetString(k.section, k.key, u"");
      } else {
        // The new password replaces the sealed one for good; otherwise emptying the buffer later
        // would bring the old text back.
        kept.clear();
        ini.SetString(k.section, k.key, platform::Utf8ToWide(sealed));
      }
    }
  }
  for (const auto& k : g_IniIntKeys) ini.SetInt(k.section, k.key, *k.value);
  // On failure the globals keep their new values, so a later call can try again.
  if (!ini.Save(path, &error)) {
    Warn(error);
    return -1;
  }
  return 0;
}

int SaveSettingsWithPassword() {
  const WString pwd = platform::FromBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd));
  // A value already in hashed form is passed over, so calling this again does not hash the hash.
  // An empty one stays empty, which CheckPassword reads as no password set.
  if (!pwd.empty() && !platform::IsPasswordHash(platform::WideToUtf8(pwd))) {
    std::string ansi = platform::WideToAnsi(pwd);
    platform::CopyToBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd),
                           platform::Utf8ToWide(ScramblePassword(ansi)));
    std::fill(ansi.begin(), ansi.end(), '\0');
  }
  return SaveSettings();
}

// Works on ANSI bytes, not on wide text. CheckPassword converts the typed text the same way, so
// both sides use the same bytes as long as the ANSI code page is unchanged.
std::string ScramblePassword(std::string_view ansiPassword) { return platform::HashPassword(ansiPassword); }

// For the password "1" the byte 49 gives 49 XOR 255 = 206 and the terminating zero gives 255, so
// the result is "206255". An empty password gives "255", not an empty text. The numbers are joined
// without separators, so a stored value is checked by encoding the typed text again, not by
// decoding it.
std::string DecimalScramblePassword(std::string_view ansiPassword) {
  std::string out;
  std::string bytes(ansiPassword);
  bytes.push_back('\0');
  for (char c : bytes) {
    // The cast to signed char fixes the sign on platforms where plain char is unsigned. Byte 0xE9
    // is -23 and gives -234; taken as 233 it would give 22, and stored passwords with such
    // characters would stop matching.
    const int32_t v = static_cast<int32_t>(static_cast<signed char>(c)) ^ 255;
    out += std::to_string(v);
  }
  return out;
}

// The form of the stored value selects the test. A stored "206255" has only digits, so the typed
// text is encoded and compared, and "1" is accepted; a value with other characters is handed to
// the hash check. The empty case comes first because neither form describes it.
bool CheckPassword(WStringView typed, WStringView stored) {
  if (stored.empty()) return typed.empty();
  const std::string ansi = platform::WideToAnsi(typed);
  if (IsDecimalForm(stored)) return platform::Utf8ToWide(DecimalScramblePassword(ansi)) == stored;
  return platform::VerifyPasswordHash(ansi, platform::WideToUtf8(stored));
}

int AddTitlePrefix(WString& text) {
  // The space is added whatever the prefix is: with the default empty prefix, "Title" becomes "
  // Title". Nothing marks a text as done, so a second call adds the prefix again.
  text = platform::FromBuffer(Main_szPrefixName, std::size(Main_szPrefixName)) + u" " + text;
  return 0;
}

int AddTitlePrefix(char16_t* text, size_t capacity) {
  // The longer text is built in a string of its own, since it may not fit the buffer until it is
  // cut. The inner call picks the WString overload and does not recurse.
  WString t = platform::FromBuffer(text, capacity);
  AddTitlePrefix(t);
  platform::CopyToBuffer(text, capacity, t);
  return 0;
}

// Needs a zero-terminated text, not null. It only shortens, so no capacity is asked for: "lang//"
// trimmed of '/' becomes "lang", and a text made up of `ch` alone becomes empty. Occurrences
// before the last other character stay.
char16_t* TrimTrailingCharW(char16_t* text, char16_t ch) {
  size_t n = std::char_traits<char16_t>::length(text);
  while (n > 0 && text[n - 1] == ch) text[--n] = 0;
  return text;
}

// The same on 8-bit text. It compares single bytes, so `ch` has to be a character of one byte in
// the text's encoding.
char* TrimTrailingCharA(char* text, char ch) {
  size_t n = std::char_traits<char>::length(text);
  while (n > 0 && text[n - 1] == ch) text[--n] = 0;
  return text;
}

// Unlike the buffer form, this goes by the string's own length, so a `ch` of zero removes trailing
// zero units, where the buffer form would find nothing to remove.
WString& TrimTrailingCharW(WString& text, char16_t ch) {
  while (!text.empty() && text.back() == ch) text.pop_back();
  return text;
}

// Returns the string it was given, not a copy, so the result lives only as long as the caller's
// string.
std::string& TrimTrailingCharA(std::string& text, char ch) {
  while (!text.empty() && text.back() == ch) text.pop_back();
  return text;
}

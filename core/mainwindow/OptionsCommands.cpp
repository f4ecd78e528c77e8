/*
 * Holds the rules behind the options page as plain functions that open no window and leave
 * messages and dialogs to the caller. The reset and repair functions work directly on the global
 * settings variables, so a change takes effect in memory at once. The PIN commands go through
 * RunPinQueries, which asks the card step by step and stops at the first answer that settles the
 * outcome. Its result carries a message or a dialog, or neither when a query failed.
 */
#include "core/mainwindow/OptionsCommands.h"

#include <iterator>

#include "calls/PinStatus.h"
#include "core/settings/Settings.h"

namespace options {

namespace {

void SetText(char16_t* buffer, size_t size, const char16_t* text) { platform::CopyToBuffer(buffer, size, text); }
#define SET_TEXT(global, text) SetText(global, std::size(global), text)

constexpr int kMsgNoPukTries = 287, kMsgPukNeeded = 285, kMsgLockOn = 291, kMsgLockOff = 292,
              kMsgChangeNeedsLock = 311;

// Finds the table entry by the variable's address, not its value, so a setting missing from
// g_IniIntKeys gets 0.
int32_t DefaultOf(const int32_t* global) {
  for (const IniIntKey& k : g_IniIntKeys)
    if (k.value == global) return k.def;
  return 0;
}

}  // namespace

// An empty result differs from false: the caller must test for a value first and leave the button
// untouched without one.
std::optional<bool> CommandEnabled(int hmin, int button) {
  switch (hmin) {
    case 0: return true;
    case 1: return false;
    case 2: return button == kActivateButton;
    default: return std::nullopt;
  }
}

void ResetMessageAndCallSettings() {
  Messages_nPreStor = 2;
  Messages_nValPeriod = 246;
  Messages_nDeliReport = 0;
  Messages_nAlertWindow = 1;
  Messages_nAlertTone = 1;
  SET_TEXT(Messages_szSoundFile, u"");
  Messages_nPriority = 0;
  Messages_nDefDelivery = 246;
  SET_TEXT(Messages_szVoiceMailNumber, u"*89");
  Messages_szAutoReplace = 0;
  Call_nAlertTone = 1;
  SET_TEXT(Call_szSoundFile, u"");
  SET_TEXT(Call_szForwardCodeIvOn, u"*55");
  SET_TEXT(Call_szForwardCodeIvOff, u"*56");
  SET_TEXT(Call_szForwardCodeIoOn, u"*72");
  SET_TEXT(Call_szForwardCodeIoOff, u"*73");
  SET_TEXT(Call_szForwardCodeWvOn, u"*53");
  SET_TEXT(Call_szForwardCodeWvOff, u"*54");
  SET_TEXT(Call_szForwardCodeWoOn, u"*75");
  SET_TEXT(Call_szForwardCodeWoOff, u"*65");
  SET_TEXT(Call_szForwardCodeNvOn, u"*51");
  SET_TEXT(Call_szForwardCodeNvOff, u"*52");
  SET_TEXT(Call_szForwardCodeNoOn, u"*74");
  SET_TEXT(Call_szForwardCodeNoOff, u"*67");
  SET_TEXT(Call_szWaittingCodeOn, u"*118");
  SET_TEXT(Call_szWaittingCodeOff, u"*119");
  SET_TEXT(Call_szEmergencyNumbers, u"100,101,102");
}

void ResetSetupAndInternetSettings(const std::string& storedPassword, int year, int month, int day) {
  Setup_nAutoLaunchApp = 0;
  Setup_nAutoConnect = 0;
  Setup_nStartMini = 0;
  Setup_nAllowSleep = 1;
  Setup_nModemLock = 0;
  g_bAppLocked = false;
  Call_nPrefixAuto = 0;
  SET_TEXT(Call_szPrefixManual, u"00");
  platform::CopyToBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd), platform::Utf8ToWide(storedPassword));
  Internet_nPromptEnable = 0;
  Internet_nPromptDisconnEnable = 0;
  Internet_nPromptPwdConfirm = 0;
  Internet_nPromptYear = year;
  Internet_nPromptMonth = month;
  Internet_nPromptDay = day;
  Internet_nPromptFluxOrDuration = 0;
  Internet_nPromptFluxVal = 50;
  Internet_nPromptDurationVal = 600;
}

bool RepairGeneralOptionSettings() {
  bool changed = false;
  for (int32_t* v : {&Setup_nAutoLaunchApp, &Setup_nAutoConnect, &Setup_nStartMini, &Setup_nAllowSleep,
                     &Messages_nAlertWindow, &Messages_nAlertTone, &Setup_nModemLock}) {
    // A stored 7 or -1 is replaced by the table's default, while a valid 0 stays even where the
    // default is 1.
    if (*v == 0 || *v == 1) continue;
    *v = DefaultOf(v);
    changed = true;
  }
  return changed;
}

PinRoad RunPinQueries(CPinStatus& pin, int command) {
  PinRoad road;
  // Ends the road with the PIN buttons left disabled; without an argument no message is shown
  // either.
  auto fail = [&](int message = 0) {
    road.message = message;
    road.enableButtons = false;
    return road;
  };
  if (!pin.QueryRetryCounts()) return fail();
  if (pin.m_nPukTries == 0) return fail(kMsgNoPukTries);
  if (!pin.QueryPinState()) return fail();
  // Unblocking branches off before the PUK check below, which would otherwise refuse it in the
  // very state it is meant for. It also needs no lock state.
  if (command == kPinUnblock) {
    road.dialog = PinDialog::Unblock;
    return road;
  }
  // The buttons stay enabled here, so the user can go on to the unblock command.
  if (pin.m_nPinState == CPinStatus::kWaitPuk) {
    road.message = kMsgPukNeeded;
    return road;
  }
  if (!pin.QueryLockState()) return fail();
  // Any lock state other than 1 counts as off, so changing the PIN then ends with message 311 and
  // no dialog.
  const bool lockOn = pin.m_nLockState == 1;
  switch (command) {
    case kPinLockOn:
      if (lockOn) road.message = kMsgLockOn;
      else road.dialog = PinDialog::LockOn;
      break;
    case kPinLockOff:
      if (!lockOn) road.message = kMsgLockOff;
      else road.dialog = PinDialog::LockOff;
      break;
    case kPinChange:
      if (!lockOn) road.message = kMsgChangeNeedsLock;
      else road.dialog = PinDialog::Change;
      break;
    default: break;
  }
  return road;
}

}  // namespace options

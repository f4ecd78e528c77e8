#pragma once
// The options page's rules without windows: which command buttons the
// provisioning state enables, the reset of every setting to its default,
// the general option dialog's check of its stored values, and the road of
// the SIM PIN commands up to the dialog they open.

#include <optional>
#include <string>

class CPinStatus;

namespace options {

// The command buttons UpdateCommandStates sets.
constexpr int kCommandButtons[] = {1086, 1089, 2900, 1094, 1095, 1282, 1096, 1286, 1287};
constexpr int kActivateButton = 1096;
// The PIN commands: lock on, lock off, change, unblock with the PUK.
constexpr int kPinLockOn = 2093, kPinLockOff = 2088, kPinChange = 2089, kPinUnblock = 2090;

// Whether `button` is enabled in provisioning state `hmin`: 0 all, 1 none,
// 2 only the activation button; any other state leaves the buttons as they
// are (nullopt).
std::optional<bool> CommandEnabled(int hmin, int button);

// The reset's first half: the message and call settings of the reset table.
void ResetMessageAndCallSettings();
// Its second half: the setup and password-lock settings (g_bAppLocked
// cleared), the prefix, the application password := `storedPassword` (the
// installation's default in its stored form), the usage alert off with
// today's date.
void ResetSetupAndInternetSettings(const std::string& storedPassword, int year, int month, int day);

// The general option dialog's seven checked settings: each that is neither 0
// nor 1 goes back to its default. True when one was changed.
bool RepairGeneralOptionSettings();

// Where a PIN command's road ends before any dialog.
enum class PinDialog { None, LockOn, LockOff, Change, Unblock };
struct PinRoad {
  // The message shown (0: none).
  int message = 0;
  // The dialog to run (None: the command ends).
  PinDialog dialog = PinDialog::None;
  // The three PIN buttons are enabled again (false: a query failed, or no
  // PUK tries are left).
  bool enableButtons = true;
};
// The queries of the PIN command `command` on the card (retry counts, PIN
// state, lock state), blocking up to 5 s each. The card is blocked for good
// only when no PUK tries are left (message 287); with the PIN tries used up
// the unblock command still runs.
PinRoad RunPinQueries(CPinStatus& pin, int command);

}  // namespace options

#pragma once
// The data-usage limit: the decisions behind the usage-alert checks, apart
// from the windows that ask and the settings file that holds the values.
// Volumes are compared in 64 bits: a limit of up to 9999 megabytes does not
// fit a 32-bit byte count.

#include <cstdint>
#include <optional>

class CLogData;

// The usage-alert settings, as the "Internet" section holds them.
struct UsageLimitSettings {
  int32_t promptEnable = 0;      // Internet_nPromptEnable
  int32_t disconnEnable = 0;     // Internet_nPromptDisconnEnable
  int32_t pwdConfirm = 0;        // Internet_nPromptPwdConfirm
  int32_t year = 0, month = 0, day = 0;  // Internet_nPromptYear/Month/Day
  int32_t fluxOrDuration = 0;    // Internet_nPromptFluxOrDuration: 0 volume, 1 time
  int32_t fluxVal = 50;          // Internet_nPromptFluxVal, megabytes
  int32_t durationVal = 600;     // Internet_nPromptDurationVal, minutes
};

// The settings as they stand in the settings globals.
UsageLimitSettings CurrentUsageLimitSettings();
// Writes `s` into the settings globals (Internet_nReachUsageLimit untouched).
void StoreUsageLimitSettings(const UsageLimitSettings& s);
// Whether the usage-alert dialog can show the settings as they are: the
// options 0 or 1, the kind 0 or 1, and a calendar date. Otherwise the
// dialog resets them.
bool UsageDialogSettingsValid(const UsageLimitSettings& s);
// The dialog's reset: all options off, the start date given, volume kind,
// 50 megabytes, 10 hours.
UsageLimitSettings UsageDialogDefaults(int year, int month, int day);

// Whether a limit is watched at all: the prompt or the disconnect option on.
bool UsageLimitActive(const UsageLimitSettings& s);
// Whether the settings' date is a calendar date (year 0 or 30 February is not).
bool UsageStartIsDate(const UsageLimitSettings& s);
// Start of the measured period, 00:00:00 of the settings' date, as an OLE
// date. A date that is no calendar date is treated like the zero date
// (1899-12-30): the whole log counts.
double UsageStart(const UsageLimitSettings& s);
// The limit in bytes (volume kind) or seconds (time kind); negative values 0.
uint64_t UsageLimitAmount(const UsageLimitSettings& s);
// Whether `bytes` or `seconds` (by the kind) reach the limit.
bool UsageReached(const UsageLimitSettings& s, uint64_t bytes, uint64_t seconds);

// Before connecting: the new value of Internet_nReachUsageLimit from the
// log's totals since the start, or nothing when no check runs (password
// already confirmed, or no limit watched).
std::optional<int32_t> ReachUsageLimitBeforeConnect(const UsageLimitSettings& s, bool passwordConfirmed,
                                                    CLogData& log);

// What the connect gate does once Internet_nReachUsageLimit is known.
enum class UsageGate {
  Proceed,      // connect
  Refuse,       // show the limit message; no connection
  AskPassword,  // the application password decides
};
UsageGate UsageGateAtConnect(const UsageLimitSettings& s, bool limitReached, bool dialUpRoad);

// While connected: whether the limit is reached with the current
// connection's part not yet in the log (`bytes`, `seconds`) added to the
// log's totals. Never while the password was confirmed, no limit is watched
// or the alert is not armed; on the dial-up road never while the start lies
// after `now` (an OLE date).
bool UsageReachedDuringConnection(const UsageLimitSettings& s, bool passwordConfirmed, bool alertArmed,
                                  bool dialUpRoad, double now, CLogData& log, uint64_t bytes,
                                  uint64_t seconds);

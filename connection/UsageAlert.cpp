/*
 * Decides whether the usage since a start date has reached a volume or time limit, and what a
 * connect does then. The settings are copied from the globals into a struct, and the decisions
 * work on that struct and on the totals of the log. Before a connect, ReachUsageLimitBeforeConnect
 * gives the flag that UsageGateAtConnect takes as `limitReached`; during one,
 * UsageReachedDuringConnection adds the running connection's share.
 */
#include "connection/UsageAlert.h"

#include "connection/LogData.h"
#include "core/settings/Settings.h"
#include "platform/files/OleDate.h"

namespace {

constexpr uint64_t kBytesPerMegabyte = 1048576;

std::optional<double> StartDate(const UsageLimitSettings& s) {
  platform::CalendarTime t;
  t.year = s.year;
  t.month = s.month;
  t.day = s.day;
  return platform::OleDateFromCalendar(t);
}

}  // namespace

UsageLimitSettings CurrentUsageLimitSettings() {
  UsageLimitSettings s;
  s.promptEnable = Internet_nPromptEnable;
  s.disconnEnable = Internet_nPromptDisconnEnable;
  s.pwdConfirm = Internet_nPromptPwdConfirm;
  s.year = Internet_nPromptYear;
  s.month = Internet_nPromptMonth;
  s.day = Internet_nPromptDay;
  s.fluxOrDuration = Internet_nPromptFluxOrDuration;
  s.fluxVal = Internet_nPromptFluxVal;
  s.durationVal = Internet_nPromptDurationVal;
  return s;
}

// Must cover the same fields as CurrentUsageLimitSettings, or a setting would be lost between
// reading and storing.
void StoreUsageLimitSettings(const UsageLimitSettings& s) {
  Internet_nPromptEnable = s.promptEnable;
  Internet_nPromptDisconnEnable = s.disconnEnable;
  Internet_nPromptPwdConfirm = s.pwdConfirm;
  Internet_nPromptYear = s.year;
  Internet_nPromptMonth = s.month;
  Internet_nPromptDay = s.day;
  Internet_nPromptFluxOrDuration = s.fluxOrDuration;
  Internet_nPromptFluxVal = s.fluxVal;
  Internet_nPromptDurationVal = s.durationVal;
}

// The two limit values are not tested, so an odd amount alone does not make the settings invalid.
bool UsageDialogSettingsValid(const UsageLimitSettings& s) {
  auto flag = [](int32_t v) { return v == 0 || v == 1; };
  return flag(s.promptEnable) && flag(s.fluxOrDuration) && flag(s.disconnEnable) && flag(s.pwdConfirm) &&
         s.year != 0 && s.month != 0 && s.day != 0 && UsageStartIsDate(s);
}

UsageLimitSettings UsageDialogDefaults(int year, int month, int day) {
  UsageLimitSettings s;
  s.year = year;
  s.month = month;
  s.day = day;
  s.fluxOrDuration = 0;
  s.fluxVal = 50;
  s.durationVal = 600;
  return s;
}

// Any nonzero value counts as on here. The password option alone watches nothing.
bool UsageLimitActive(const UsageLimitSettings& s) { return s.promptEnable != 0 || s.disconnEnable != 0; }

bool UsageStartIsDate(const UsageLimitSettings& s) { return s.year > 0 && StartDate(s).has_value(); }

double UsageStart(const UsageLimitSettings& s) {
  if (!UsageStartIsDate(s)) return 0.0;
  // The dereference relies on the check above, which has found a date for the same settings.
  return *StartDate(s);
}

uint64_t UsageLimitAmount(const UsageLimitSettings& s) {
  // The cast comes before the multiplication, since 4096 megabytes are already 4294967296 bytes,
  // one more than 32 bits hold. The default 50 gives 52428800 bytes, and 600 minutes give 36000
  // seconds.
  if (s.fluxOrDuration == 0) return s.fluxVal > 0 ? static_cast<uint64_t>(s.fluxVal) * kBytesPerMegabyte : 0;
  return s.durationVal > 0 ? static_cast<uint64_t>(s.durationVal) * 60 : 0;
}

bool UsageReached(const UsageLimitSettings& s, uint64_t bytes, uint64_t seconds) {
  // Meeting the limit exactly counts as reached, so a limit of 0 is reached with nothing used.
  return (s.fluxOrDuration == 0 ? bytes : seconds) >= UsageLimitAmount(s);
}

std::optional<int32_t> ReachUsageLimitBeforeConnect(const UsageLimitSettings& s, bool passwordConfirmed,
                                                    CLogData& log) {
  // An empty result differs from 0: it means no check ran, not that the limit was missed.
  if (passwordConfirmed || !UsageLimitActive(s)) return std::nullopt;
  const double start = UsageStart(s);
  const bool volume = s.fluxOrDuration == 0;
  const uint64_t used = volume ? log.SumBytesSince(start) : log.SumSecondsSince(start);
  // `used` goes in twice because UsageReached picks the argument by kind, and the total already is
  // of that kind.
  return UsageReached(s, used, used) ? 1 : 0;
}

UsageGate UsageGateAtConnect(const UsageLimitSettings& s, bool limitReached, bool dialUpRoad) {
  if (!limitReached) return UsageGate::Proceed;
  // The order matters: the refusals come before the password question, so on the dial-up road an
  // enabled prompt refuses even with password confirmation on. Off that road, the prompt alone
  // proceeds.
  if (s.disconnEnable != 0 && s.pwdConfirm == 0) return UsageGate::Refuse;
  if (dialUpRoad && s.promptEnable != 0) return UsageGate::Refuse;
  if (s.pwdConfirm != 0) return UsageGate::AskPassword;
  return UsageGate::Proceed;
}

bool UsageReachedDuringConnection(const UsageLimitSettings& s, bool passwordConfirmed, bool alertArmed,
                                  bool dialUpRoad, double now, CLogData& log, uint64_t bytes,
                                  uint64_t seconds) {
  if (passwordConfirmed || !UsageLimitActive(s) || !alertArmed) return false;
  const double start = UsageStart(s);
  if (dialUpRoad && start > now) return false;
  // The log's total and the running part count together: with a 50 megabyte limit, 52000000 logged
  // bytes plus 428800 current ones reach it. The 0 stands in the place UsageReached ignores for
  // this kind.
  if (s.fluxOrDuration == 0) return UsageReached(s, log.SumBytesSince(start) + bytes, 0);
  return UsageReached(s, 0, log.SumSecondsSince(start) + seconds);
}

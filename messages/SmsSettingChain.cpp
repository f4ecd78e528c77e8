/*
 * Sends message settings to the modem in two separate two-command chains and converts between
 * setting values and list rows. StartCdma goes on to SendCsmp only after an OK, while StartWcdma
 * goes on to SendCnmi after any answer. Both share m_step, so starting one cancels a step still
 * pending. Results are posted through the sink before they change settings or send the next
 * command.
 */
#include "messages/SmsSettingChain.h"

#include <cstdio>

#include "core/settings/Settings.h"
#include "messages/SmsParsing.h"

namespace {

// Tests the last line, so information lines before the "OK" do no harm.
bool AnsweredOk(const CAtStep::Lines& lines) { return !lines.empty() && lines.back() == "OK"; }

}  // namespace

// The position in each table is the list row, so reordering entries changes what a row selects.
const int kSmsValidityCodes[9] = {5, 11, 23, 71, 144, 167, 173, 245, 246};
const int kSmsDeferredCodes[7] = {5, 11, 23, 71, 144, 167, 246};

CSmsSettingChain::CSmsSettingChain(ISmsSettingSink& sink, CModemPort& port, CAtDispatcher& dispatcher,
                                   platform::ITimerService& timers)
    : m_sink(sink), m_step(port, dispatcher, timers) {}

// The callbacks hold `this`, so a pending step is cancelled before the object goes.
CSmsSettingChain::~CSmsSettingChain() { m_step.Cancel(); }

bool CSmsSettingChain::StartCdma(int deliReport, int priority, int validity, int deferred) {
  if (m_step.Pending()) m_step.Cancel();
  // Kept in members because SendCsmp runs later, from a posted function. If the first command is
  // refused or times out, they are not sent.
  m_nValidity = validity;
  m_nDeferred = deferred;
  char command[64];
  std::snprintf(command, sizeof command, "AT+HMSGP=%d,,,%d\r", deliReport, priority);
  return m_step.Start(
      command, kTimerSettingParams, 60000,
      [this](const CAtStep::Lines& lines) {
        const bool ok = AnsweredOk(lines);
        m_sink.Post([this, ok] {
          if (ok) SendCsmp();
        });
      },
      [] {});
}

void CSmsSettingChain::SendCsmp() {
  char command[64];
  std::snprintf(command, sizeof command, "AT+CSMP=,1,%d,1,%d\r", m_nValidity, m_nDeferred);
  m_step.Start(
      command, kTimerSettingCsmp, 60000,
      [this](const CAtStep::Lines& lines) {
        const bool ok = AnsweredOk(lines);
        m_sink.Post([this, ok] {
          if (ok) m_bCsmpAccepted = true;
        });
      },
      [] {});
}

bool CSmsSettingChain::StartWcdma(platform::WStringView center) {
  if (m_step.Pending()) m_step.Cancel();
  m_strCenter = platform::WString(center.substr(0, 32));
  const std::string number = platform::WideToAnsi(m_strCenter);
  const std::string command = "AT+CSCA=\"" + number + "\"\r";
  return m_step.Start(
      command, kTimerSettingCenter, 60000,
      [this](const CAtStep::Lines& lines) {
        const bool ok = AnsweredOk(lines);
        m_sink.Post([this, ok] {
          const platform::WString current = platform::FromBuffer(g_szSmsCenter, std::size(g_szSmsCenter));
          // The stored centre changes only after the modem accepts a different one.
          if (ok && m_strCenter != current) platform::CopyToBuffer(g_szSmsCenter, std::size(g_szSmsCenter), m_strCenter);
          SendCnmi();
        });
      },
      [] {});
}

void CSmsSettingChain::SendCnmi() {
  char command[32];
  std::snprintf(command, sizeof command, "AT+CNMI=%d,%d\r", 1, 2);
  const bool sent = m_step.Start(
      command, kTimerSettingCnmi, 60000,
      [this](const CAtStep::Lines& lines) {
        const bool ok = AnsweredOk(lines);
        m_sink.Post([this, ok] { EndCnmi(ok); });
      },
      [this] { m_sink.Post([this] { EndCnmi(false); }); });
  // Set only when the command has started, because EndCnmi, which clears it, comes from that
  // command's answer or time-out.
  if (sent) SetCnmiPending(true);
}

void CSmsSettingChain::EndCnmi(bool success) {
  // Cleared before the result is tested, so the listener is told of the end after a failure too.
  SetCnmiPending(false);
  if (!success) return;
  Messages_nPreStor = 2;
  SaveSettings();
  m_sink.ShowMessage(kMsgStored);
}

void CSmsSettingChain::SetCnmiPending(bool pending) {
  m_bCnmiPending = pending;
  if (m_listener) m_listener(pending);
}

// ---- rows and values ----

int SmsValidityRow(int code) {
  for (int row = 0; row < 9; ++row)
    if (kSmsValidityCodes[row] == code) return row;
  return -1;
}

// The last row serves two codes: 173 and 246 both give row 6, which SmsDeferredCode turns back
// into 246. Code 245 gives -1 and other unknown codes -2, so callers can tell them apart.
int SmsDeferredRow(int code) {
  for (int row = 0; row < 6; ++row)
    if (kSmsDeferredCodes[row] == code) return row;
  if (code == 173 || code == 246) return 6;
  if (code == 245) return -1;
  return -2;
}

// A row outside the table, such as -1 for no selection, returns `keep`.
int SmsValidityCode(int row, int keep) { return row >= 0 && row < 9 ? kSmsValidityCodes[row] : keep; }
int SmsDeferredCode(int row, int keep) { return row >= 0 && row < 7 ? kSmsDeferredCodes[row] : keep; }

// Rows 0, 1 and 2 stand for the values 0, 2 and 3. The value 1 has no row of its own, and
// SmsPriorityRow maps it to row 0.
int SmsPriorityValue(int row) { return row == 1 ? 2 : row == 2 ? 3 : 0; }
int SmsPriorityRow(int value) { return value == 0 ? 0 : value - 1; }
int SmsDeliReportValue(int row) { return row == 1 ? 2 : 0; }
// Only 2 is translated; other values pass through as the row.
int SmsDeliReportRow(int value) { return value == 2 ? 1 : value; }

bool SmsSettingFlagsValid() {
  for (int32_t v : {Setup_nAutoLaunchApp, Setup_nAutoConnect, Setup_nStartMini, Setup_nAllowSleep,
                    Messages_nAlertWindow, Messages_nAlertTone})
    if (v != 0 && v != 1) return false;
  return true;
}

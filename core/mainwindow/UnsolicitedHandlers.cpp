// The main window's handlers of the modem's unsolicited lines, their
// registration, and the call log the caller identification appends to.
// They run on the AT parse thread (RING and "+CLIP: " on the queue thread,
// while the user-interface gate is open), write the modem state and reach
// the window only through posts.

#include <cstdio>
#include <ctime>
#include <string_view>

#include "core/atchannel/AtAnswers.h"
#include "core/atchannel/AtFramer.h"
#include "core/mainwindow/MainWindowLogic.h"
#include "core/mainwindow/UnsolicitedLines.h"
#include "core/settings/Settings.h"
#include "platform/win32/Clock.h"

using platform::WString;

namespace {

using Lines = const char (*)[kAtLineSize];

CMainWindowLogic& Self(void* ctx) { return *static_cast<CMainWindowLogic*>(ctx); }
std::string_view First(Lines lines, uint16_t count) { return count > 0 ? std::string_view(lines[0]) : std::string_view(); }

// The prefix of the response-table row that feeds `slot`.
std::string_view PrefixOfSlot(int slot) {
  for (int cls = 0; cls < kAtOrdinaryClass; ++cls)
    if (CAtFramer::Row(cls).slot == slot) return CAtFramer::Row(cls).text;
  return {};
}

// The value after the slot's own prefix, or nothing when the line does not
// start with it.
bool ValueAfter(std::string_view line, int slot, std::string_view& rest) {
  const std::string_view prefix = PrefixOfSlot(slot);
  if (prefix.empty() || !atanswers::StartsWith(line, prefix)) return false;
  rest = line.substr(prefix.size());
  return true;
}

std::string Now() {
  std::time_t t = std::chrono::system_clock::to_time_t(platform::Clock().Now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char when[16];
  std::strftime(when, sizeof when, "%H:%M:%S", &tm);
  return when;
}

}  // namespace

void CMainWindowLogic::RegisterAtHandlers() {
  struct Entry {
    int slot;
    AtHandlerFn fn;
  };
  // Slots 1, 2 and 16 to 20 are the message receiver's, registered with
  // the others; slot 21 has none.
  const Entry entries[] = {
      {0, &OnRing},          {3, &OnNoCarrier},    {4, &OnNoCarrier},     {5, &OnRssi},
      {6, &OnSmsStorage},    {7, &OnPbStorage},    {8, &OnClip},          {9, &OnNetworkStatus},
      {10, &OnNetworkService}, {11, &OnRoaming},   {12, &OnHandsetNotify}, {13, &OnSimReady},
      {14, &OnPlmn},         {15, &OnSrvStatus},   {22, &OnQcpdsi},       {23, &OnProgramming},
      {24, &OnVoicePrivacy}, {25, &OnCdText},
  };
  // The parse thread clears every slot when it starts: register after that.
  for (int i = 0; i < 5000 && !m_dispatcher.ParseThreadReady() && m_dispatcher.GoEvent(); ++i) platform::Sleep(1);
  for (const Entry& e : entries) m_dispatcher.SetAtHandler(e.slot, e.fn, this);
  if (m_pReceiver) m_pReceiver->RegisterHandlers();
  m_bHandlersRegistered = true;
  if (auto go = m_dispatcher.GoEvent()) go->Set();
}

void CMainWindowLogic::UnregisterAtHandlers() {
  if (!m_bHandlersRegistered) return;
  for (int slot : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 22, 23, 24, 25}) m_dispatcher.ClearAtHandler(slot);
  if (m_pReceiver) m_pReceiver->UnregisterHandlers();
  m_bHandlersRegistered = false;
  // A handler taken just before its slot was cleared may still run; the
  // window is already marked gone, so one waiting for it returns.
  m_dispatcher.WaitForSlotHandlers();
}

void CMainWindowLogic::AppendCallLog(const std::string& line) {
  std::FILE* f = std::fopen(m_strCallLogPath.c_str(), "ab");
  if (!f) return;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

void CMainWindowLogic::OnRing(void* ctx, Lines, uint16_t) {
  CMainWindowLogic& self = Self(ctx);
  // The queue thread set the flag when the line came in; cleared since, the
  // call ended (or was answered) while the line waited behind the AT gate:
  // no pop-up for it.
  if (self.m_bIncomingCall.load() == 0) return;
  self.m_bIncomingCall = 1;
  self.SendToWindow([&self] { self.ShowCallPopupIfRinging(); });
}

// On the window's thread: a ring's pop-up opens only while the call still
// rings. The end of the call (NO CARRIER, the handset's call end) clears the
// flag on the parse thread and posts the pop-up's closing, which can reach
// the window before the ring's request to show it; that request then finds
// the flag cleared.
void CMainWindowLogic::ShowCallPopupIfRinging() {
  if (m_bIncomingCall.load() != 0) m_view.ShowCallPopup();
}

void CMainWindowLogic::OnNoCarrier(void* ctx, Lines, uint16_t) {
  CMainWindowLogic& self = Self(ctx);
  self.m_bIncomingCall = 0;
  self.PostToWindow([&self] {
    if (self.m_view.CloseCallPopup()) self.m_bCallPopupShown = 0;
  });
}

void CMainWindowLogic::OnRssi(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  const int value = unsolicited::ParseRssi(First(lines, count));
  self.m_status.m_nSignalLevel = value;
  const bool known = self.m_status.OperatorKnown();
  if (known) self.PostIndicator(indicators::kSignal, value);
  if (value == 6) self.PostIndicator(indicators::kOperator, 0);
  else if (known) self.PostIndicator(indicators::kOperator, 1);
}

void CMainWindowLogic::OnSmsStorage(void* ctx, Lines lines, uint16_t count) {
  CModemStatus::OnSmsStorageNotice(&Self(ctx).m_status, lines, count);
}

void CMainWindowLogic::OnPbStorage(void* ctx, Lines lines, uint16_t count) {
  CModemStatus::OnPbStorageNotice(&Self(ctx).m_status, lines, count);
}

void CMainWindowLogic::OnClip(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  const std::string line(First(lines, count));
  self.AppendCallLog(Now() + ",      CLIP1  \r\n\r\n");
  self.PostToWindow([&self] { self.m_view.CloseFlashMessagePopup(); });
  WString caller;
  atanswers::ParseClip(line, caller);
  int inCall = 0;
  self.SendToWindow([&self, &caller, &inCall] {
    self.m_view.SetCallerNumber(caller);
    inCall = self.m_view.CallInProgress() ? 1 : 0;
  });
  char tail[64];
  std::snprintf(tail, sizeof tail, ",      CLIP2  m_blIsInCalling: %d \r\n\r\n", inCall);
  self.AppendCallLog(Now() + ",      " + line + ",      " + platform::WideToAnsi(caller) + tail);
  if (self.m_bIncomingCall.load() == 0) return;  // ended while the line waited (as for RING)
  self.m_bIncomingCall = 1;
  self.SendToWindow([&self] { self.ShowCallPopupIfRinging(); });
}

void CMainWindowLogic::OnNetworkStatus(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  std::string_view rest;
  if (!ValueAfter(First(lines, count), 9, rest)) return;
  self.m_status.m_nNwRat = unsolicited::ParseNetworkStatus(rest);
  self.PostIndicator(indicators::kNetworkTech, self.m_status.m_nNwRat);
}

void CMainWindowLogic::OnNetworkService(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  std::string_view rest;
  if (!ValueAfter(First(lines, count), 10, rest)) return;
  const int v = atanswers::LeadingValue(rest);
  const unsolicited::NetworkService s = unsolicited::MapNetworkService(v);
  self.m_status.m_nNetworkService = v;
  self.m_status.m_nNetworkType = s.type;
  self.m_status.m_nNetworkClass = s.cls;
  self.PostIndicator(indicators::kNetworkType, s.type);
}

void CMainWindowLogic::OnRoaming(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  std::string_view rest;
  if (!ValueAfter(First(lines, count), 11, rest)) return;
  self.m_status.m_nRoamStatus = atanswers::LeadingValue(rest);
  self.PostIndicator(indicators::kRoaming, self.m_status.m_nRoamStatus);
}

void CMainWindowLogic::OnHandsetNotify(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  using unsolicited::HandsetEvent;
  switch (unsolicited::ParseHandsetNotify(platform::AnsiToWide(First(lines, count)))) {
    case HandsetEvent::CallEnded:
      // The call is over before its pop-up's closing is posted, so that a
      // ring handled meanwhile opens no pop-up after it.
      self.m_bIncomingCall = 0;
      // The activation window's own call, the call page's pending dial and
      // the pop-up are reached only where they exist.
      self.PostToWindow([&self] {
        self.m_view.CloseCallPopup();
        self.m_view.CallEnded();
      });
      self.PostIndicator(indicators::kVoicePrivacy, 0);
      break;
    case HandsetEvent::HandsetOff:
      self.PostIndicator(indicators::kHandset, 0);
      break;
    case HandsetEvent::HandsetOn:
      self.PostIndicator(indicators::kHandset, 1);
      break;
    case HandsetEvent::HangUp:
      // During a call the handset hangs up; while the call pop-up shows,
      // it answers.
      self.PostToWindow([&self] {
        if (self.m_view.CallInProgress()) {
          self.m_view.HangUpCall();
          return;
        }
        if (self.m_view.CloseCallPopup()) {
          self.m_bCallPopupShown = 0;
          self.m_view.AnswerCall();
        }
      });
      break;
    case HandsetEvent::None:
      break;
  }
}

void CMainWindowLogic::OnSimReady(void*, Lines, uint16_t) {}

void CMainWindowLogic::OnPlmn(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  std::string_view rest;
  if (!ValueAfter(First(lines, count), 14, rest)) return;
  self.m_status.SetOperatorName(unsolicited::ParsePlmn(rest));
  self.PostIndicator(indicators::kOperator, 1);
}

void CMainWindowLogic::OnSrvStatus(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  std::string_view rest;
  if (!ValueAfter(First(lines, count), 15, rest)) return;
  CModemStatus& s = self.m_status;
  s.m_nSrvStatus = atanswers::LeadingValue(rest);
  self.PostIndicator(indicators::kService, s.m_nSrvStatus);
  self.PostIndicator(indicators::kNetworkTech, s.m_nNwRat);
  self.PostIndicator(indicators::kNetworkType, s.m_nNetworkType);
  self.PostIndicator(indicators::kOperator, 1);
  self.PostIndicator(indicators::kDataService, s.m_nQcpdsi);
  self.PostIndicator(indicators::kRoaming, s.m_nRoamStatus);
}

void CMainWindowLogic::OnQcpdsi(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  std::string_view rest;
  if (!ValueAfter(First(lines, count), 22, rest)) return;
  self.m_status.m_nQcpdsi = atanswers::LeadingValue(rest);
  self.PostIndicator(indicators::kDataService, self.m_status.m_nQcpdsi);
}

void CMainWindowLogic::OnProgramming(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  const std::string_view line = First(lines, count);
  const bool failed = line.find("Unsuccessful") != std::string_view::npos;
  if (!failed && line.find("Successful") == std::string_view::npos) return;
  // The call page and the activation window take it on the window's thread.
  self.PostToWindow([&self, failed] { self.m_view.ProgrammingResult(!failed); });
}

void CMainWindowLogic::OnVoicePrivacy(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  const std::string_view line = First(lines, count);
  if (!atanswers::StartsWith(line, "+HVPRIV: ")) return;
  const int v = atanswers::LeadingValue(line.substr(9));
  if (v == 0 || v == 1) self.PostIndicator(indicators::kVoicePrivacy, v);
}

void CMainWindowLogic::OnCdText(void* ctx, Lines lines, uint16_t count) {
  CMainWindowLogic& self = Self(ctx);
  const std::string_view line = First(lines, count);
  if (!atanswers::StartsWith(line, "+CDTEXT: ")) return;
  auto text = unsolicited::ParseCdText(platform::AnsiToWide(line));
  if (!text) return;
  // A copy is posted: waiting here for the window would stall the parse
  // thread while the window itself waits for an answer.
  self.PostToWindow([&self, copy = *text] { self.m_view.ShowCallText(copy); });
}

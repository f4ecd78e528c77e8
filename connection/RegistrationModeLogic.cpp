#include "connection/RegistrationModeLogic.h"

#include <algorithm>

#include "messages/AtStep.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

CRegistrationModeLogic::CRegistrationModeLogic(Deps deps)
    : m_deps(deps), m_view(*deps.view), m_alive(std::make_shared<std::atomic<bool>>(true)) {
  if (m_deps.port && m_deps.dispatcher && m_deps.atTimers)
    m_pStep = std::make_unique<CAtStep>(*m_deps.port, *m_deps.dispatcher, *m_deps.atTimers);
}

CRegistrationModeLogic::~CRegistrationModeLogic() { Shutdown(); }

void CRegistrationModeLogic::Shutdown() {
  m_alive->store(false);
  // The step abandons its registration and waits for a running handler.
  m_pStep.reset();
}

void CRegistrationModeLogic::OnInitDialog() {
  m_nAnimation = 0;
  OnAutomatic();
}

void CRegistrationModeLogic::OnAutomatic() {
  m_view.EnableItem(kList, false);
  m_view.EnableItem(kBtnSearch, false);
  m_operators.clear();
  ShowRows();
  m_bManual = false;
}

void CRegistrationModeLogic::OnManual() {
  m_view.EnableItem(kList, true);
  m_view.EnableItem(kBtnSearch, true);
  m_bManual = true;
}

void CRegistrationModeLogic::OnSearch() {
  if (m_nKind != kNone || !SendCops("=?", kSearch)) return;
  EnableAll(false);
  m_bWaiting = true;
  m_view.RunWait(m_view.String(kStrSearching));
  m_bWaiting = false;
  // A wait closed before the result: the result shows the outcome itself.
  if (m_nKind == kNone) ShowOutcome();
}

void CRegistrationModeLogic::OnApply() {
  if (m_nKind != kNone) return;
  bool sent;
  if (!m_bManual) {
    sent = SendCops("=0", kRegistration);
  } else {
    if (m_nOperators == 0) return;
    const int sel = m_view.SelectedOperator();
    if (sel < 0 || static_cast<size_t>(sel) >= m_operators.size()) {
      m_view.ShowMessage(kMsgSelectOperator, true);
      return;
    }
    // The id is 1 to 6 digits (the parser keeps no other), so it cannot end
    // the command.
    sent = SendCops("=1,2,\"" + m_operators[sel].numericId + "\"", kRegistration);
  }
  if (!sent) return;
  EnableAll(false);
  m_bWaiting = true;
  m_view.RunWait(m_view.String(kStrRegistering));
  m_bWaiting = false;
  if (m_nKind == kNone) ShowOutcome();
}

bool CRegistrationModeLogic::SendCops(const std::string& suffix, int kind) {
  if (!m_pStep) return false;
  // The kind is set before the command goes, so that an early answer finds it.
  m_nKind = kind;
  m_nShownKind = kind;
  m_nOutcome = 0;
  m_nAnimation = 0;
  std::weak_ptr<std::atomic<bool>> alive = m_alive;
  IRegistrationModeView* view = &m_view;
  auto post = [this, alive, view](Result r) {
    auto a = alive.lock();
    if (!a || !*a) return;
    view->Post([this, alive, r = std::move(r)] {
      auto a2 = alive.lock();
      if (a2 && *a2) OnAtResult(r);
    });
  };
  const bool sent = m_pStep->Start(
      "AT+COPS" + suffix + "\r", kTimerAnswer, kAnswerMs,
      [post, kind](const CAtStep::Lines& lines) { post(Decide(kind, lines)); },
      [post, kind] {
        Result r;
        r.kind = kind;
        post(std::move(r));
      },
      true);
  if (!sent) {
    m_nKind = kNone;
    return false;
  }
  m_view.SetTimer(kTimerAnimation, kAnimationMs);
  return true;
}

CRegistrationModeLogic::Result CRegistrationModeLogic::Decide(int kind, const std::vector<std::string>& lines) {
  Result r;
  r.kind = kind;
  r.answered = true;
  // The final result decides; lines the modem left from an abandoned
  // command may stand before the answer's own, so the list is the first
  // "+COPS:" line (else the first line).
  const bool finalOk = !lines.empty() && lines.back() == "OK";
  if (kind == kRegistration) {
    r.ok = finalOk;
  } else if (kind == kSearch) {
    std::string first = lines.empty() ? std::string() : lines.front();
    for (const std::string& line : lines)
      if (StartsWithNoCase(line, "+COPS:")) {
        first = line;
        break;
      }
    // An error (or any answer that did not end in OK) keeps the list as it was.
    if (finalOk && !StartsWithNoCase(first, "+CME ERROR:")) {
      r.listed = true;
      r.rows = ParseOperatorList(OperatorListText(first));
    }
  }
  return r;
}

void CRegistrationModeLogic::OnAtResult(const Result& r) {
  if (m_nKind == kNone || r.kind != m_nKind) return;
  m_view.KillTimer(kTimerAnimation);
  m_nAnimation = 0;
  m_nKind = kNone;
  if (r.kind == kSearch) {
    if (r.listed) {
      m_operators = r.rows;
      m_nOperators = m_operators.size();
      ShowRows();
    }
    // A failed, unanswered or unreadable search says so; a list it could
    // not read is emptied, an error keeps the list shown before.
    m_nOutcome = r.listed && !r.rows.empty() ? 0 : kMsgSearchFailed;
    EnableAll(true);
  } else {
    m_nOutcome = r.ok ? kMsgRegistered : kMsgRegistrationFailed;
    m_view.EnableItem(kRadioAutomatic, true);
    m_view.EnableItem(kRadioManual, true);
    m_view.EnableItem(kBtnApply, true);
    if (m_bManual) {
      m_view.EnableItem(kList, true);
      m_view.EnableItem(kBtnSearch, true);
    }
  }
  if (m_bWaiting) m_view.EndWait();
  else ShowOutcome();
}

void CRegistrationModeLogic::ShowOutcome() {
  const int outcome = m_nOutcome;
  m_nOutcome = 0;
  if (outcome == 0) return;
  if (outcome == kMsgRegistered) m_view.RefreshModePreference();
  m_view.ShowMessage(outcome, false);
}

void CRegistrationModeLogic::OnTimer(int id) {
  if (id != static_cast<int>(kTimerAnimation) || m_nKind == kNone) return;
  // The text's last 6 - n characters are held back, n going 0 to 6 and round.
  platform::WString text = m_view.String(WaitString());
  const size_t cut = std::min<size_t>(6 - m_nAnimation, text.size());
  text.resize(text.size() - cut);
  m_nAnimation = m_nAnimation == 6 ? 0 : m_nAnimation + 1;
  m_view.SetWaitText(text);
}

void CRegistrationModeLogic::EnableAll(bool enable) {
  for (int id : {kRadioAutomatic, kRadioManual, kList, kBtnSearch, kBtnApply}) m_view.EnableItem(id, enable);
}

void CRegistrationModeLogic::ShowRows() {
  std::vector<std::vector<platform::WString>> rows;
  auto text = [this](int id) { return id == 0 ? platform::WString() : m_view.String(id); };
  for (const OperatorEntry& e : m_operators) {
    std::vector<platform::WString> cells{text(OperatorStatusStringId(e.status)), platform::AnsiToWide(e.shortName)};
    if (m_deps.company != 2) cells.push_back(platform::AnsiToWide(e.numericId));
    cells.push_back(text(AccessTechStringId(e.accessTech)));
    rows.push_back(std::move(cells));
  }
  m_view.SetOperatorRows(rows);
}

#include "calls/windows/PopDlg.h"

#include <dlfcn.h>

#include <wx/display.h>
#include <wx/stattext.h>

#include "calls/windows/RingTone.h"
#include "core/settings/ProgramFolders.h"
#include "core/settings/Settings.h"
#include "platform/sound/Tune.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace {

// The tunes of the two pop-ups, one of each at a time.
CRingTone& CallTone() {
  static CRingTone tone;
  return tone;
}
CRingTone& NoticeTone() {
  static CRingTone tone;
  return tone;
}
// A ring tune was started by the call pop-up and that pop-up is open.
bool g_bCallTonePlaying = false;

// The tune file of a setting, or the program's own tune.
std::string TuneFile(const char16_t* setting, const char* own) {
  const platform::WString set(setting);
  if (!set.empty()) return UiEnv().ResolvePath(set);
  return ProgramFilePath(std::string("wav/") + own);
}

// The window in a GTK window group of its own, so that another window's
// modal grab does not take its clicks. GTK is reached through the symbols
// the wx library already loaded.
void OwnWindowGroup(wxWindow* w) {
  using NewFn = void* (*)();
  using AddFn = void (*)(void*, void*);
  static NewFn newGroup = reinterpret_cast<NewFn>(dlsym(RTLD_DEFAULT, "gtk_window_group_new"));
  static AddFn add = reinterpret_cast<AddFn>(dlsym(RTLD_DEFAULT, "gtk_window_group_add_window"));
  void* window = w->GetHandle();
  if (!newGroup || !add || !window) return;
  add(newGroup(), window);
}

}  // namespace

CPopDlg::CPopDlg(int type) : CBaseDialog(kTemplate, nullptr), m_nType(type) {
  m_nBackStyle = 1;
  m_slideTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnSlide(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kAnswer:
        if (m_onAnswer && m_onAnswer()) CallAfter([this] { DestroyPopup(); });
        return;
      case kHangUp:
        if (m_onHangUp && m_onHangUp()) CallAfter([this] { DestroyPopup(); });
        return;
      case kMute:
        CallTone().Stop();
        if (m_onMute) m_onMute();
        return;
      case kView:
        if (m_onView) m_onView();
        CallAfter([this] { DestroyPopup(); });
        return;
      case kVoiceMail:
        if (m_onVoiceMail) m_onVoiceMail();
        CallAfter([this] { DestroyPopup(); });
        return;
      case kClose:
        CallAfter([this] { DestroyPopup(); });
        return;
      default:
        e.Skip();
    }
  });
}

CPopDlg::~CPopDlg() {
  m_slideTimer.Stop();
  if (m_bOpen) StopTune();
}

bool CPopDlg::CallTonePlaying() { return g_bCallTonePlaying; }

void CPopDlg::StartTune() {
  // A new pop-up of either type ends the notice tune.
  NoticeTone().Stop();
  const bool inCall = m_callInProgress && m_callInProgress();
  if (m_nType == kTypeNotice) {
    if (Messages_nAlertTone == 0 || inCall || g_bCallTonePlaying) return;
    // A MIDI tune loops until the pop-up goes; a WAV one plays once.
    const std::string file = TuneFile(Messages_szSoundFile, "Suprabhat.mid");
    NoticeTone().Play(file, platform::DetectTuneFile(file) == platform::TuneKind::Midi);
  } else if (m_nType == kTypeCall) {
    if (Call_nAlertTone == 0 || inCall) return;
    g_bCallTonePlaying = true;
    CallTone().Play(TuneFile(Call_szSoundFile, "orvovendalAnthem.mid"), true);
  }
}

void CPopDlg::StopTune() {
  if (m_nType == kTypeCall) {
    g_bCallTonePlaying = false;
    CallTone().Stop();
  } else {
    NoticeTone().Stop();
  }
}

bool CPopDlg::CreatePopup(int slot) {
  if (m_bOpen) return false;
  m_nSlot = slot;
  m_bOpen = CreateFromTemplate() ? 1 : 0;
  if (m_bOpen) {
    SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
    OwnWindowGroup(this);
  }
  return m_bOpen != 0;
}

bool CPopDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const wxSize full = GetSize();
  m_nWidth = full.x;
  m_nHeight = full.y;
  const wxRect area = wxDisplay(0u).GetClientArea();
  SetSize(area.GetRight() - m_nWidth, area.GetBottom(), m_nWidth, 1);
  m_nSlideStep = kSlideStep;
  m_slideTimer.Start(kSlideMs);
  StartTune();
  return true;
}

void CPopDlg::OnSlide() {
  const wxRect area = wxDisplay(0u).GetClientArea();
  const int height = std::min(GetSize().y + m_nSlideStep, m_nHeight);
  int top = area.GetBottom() + 1 - height;
  if (m_nSlot == 2) top -= m_nHeight + 10;
  SetSize(area.GetRight() + 1 - m_nWidth, top, m_nWidth, height);
  if (height >= m_nHeight) {
    m_nSlideStep = 0;
    m_slideTimer.Stop();
    Raise();
  }
}

void CPopDlg::ShowButtons(bool call, int noticeKind) {
  if (!call && (noticeKind < 1 || noticeKind > 5)) return;
  const bool voiceMail = !call && noticeKind == 5;
  const bool message = !call && !voiceMail;
  for (int id : {kAnswer, kHangUp, kMute})
    if (wxWindow* w = FindWindow(id)) w->Show(call);
  if (wxWindow* w = FindWindow(kView)) w->Show(message);
  if (wxWindow* w = FindWindow(kVoiceMail)) w->Show(voiceMail);
  if (wxWindow* w = FindWindow(kClose)) w->Show(!call);
}

void CPopDlg::SetText(const platform::WString& text) {
  if (wxWindow* w = FindWindow(kText)) w->SetLabel(ToWx(text));
}

bool CPopDlg::DestroyPopup() {
  if (!m_bOpen) return false;
  m_slideTimer.Stop();
  m_bOpen = 0;
  StopTune();
  if (m_onClosed) m_onClosed();
  m_nSlot = 0;
  // One window per announcement: the next one makes a new pop-up.
  Destroy();
  return true;
}

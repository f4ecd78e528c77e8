#include "calls/windows/PopDlg.h"

#include <dlfcn.h>

#include <wx/display.h>
#include <wx/stattext.h>

#include "ui/SkinDraw.h"

namespace {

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
        if (m_onMute) m_onMute();
        return;
      case kClose:
        CallAfter([this] { DestroyPopup(); });
        return;
      default:
        e.Skip();
    }
  });
}

CPopDlg::~CPopDlg() { m_slideTimer.Stop(); }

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

void CPopDlg::ShowButtons(bool call) {
  for (int id : {kAnswer, kHangUp, kMute})
    if (wxWindow* w = FindWindow(id)) w->Show(call);
  for (int id : {kView, kClose, kVoiceMail})
    if (wxWindow* w = FindWindow(id)) w->Show(false);
}

void CPopDlg::SetText(const platform::WString& text) {
  if (wxWindow* w = FindWindow(kText)) w->SetLabel(ToWx(text));
}

bool CPopDlg::DestroyPopup() {
  if (!m_bOpen) return false;
  m_slideTimer.Stop();
  m_bOpen = 0;
  if (m_onClosed) m_onClosed();
  m_nSlot = 0;
  // One window per announcement: the next one makes a new pop-up.
  Destroy();
  return true;
}

// A plain stand-in for the sliding pop-up until the call part's pop-up
// window replaces this file: a small frameless window in a corner of the
// screen with the title and the text, and no buttons.

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/windows/PopupWindow.h"
#include "ui/SkinDraw.h"

namespace {

// A non-null m_pFrame is what counts as open. The two labels are its children and die with it, so
// their pointers are used only after m_pFrame has been checked.
class CPopupStandIn : public IPopupWindow {
 public:
  ~CPopupStandIn() override { DestroyPopup(); }
  bool CreatePopup(wxWindow* parent, int position) override {
    // A second call while open fails and leaves the existing window and its position as they were.
    if (m_pFrame) return false;
    m_nPosition = position;
    m_pFrame = new wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(240, 110),
                           wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT);
    m_pTitle = new wxStaticText(m_pFrame, wxID_ANY, wxString());
    m_pText = new wxStaticText(m_pFrame, kText, wxString());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pTitle, 0, wxALL, 6);
    sizer->Add(m_pText, 1, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 6);
    m_pFrame->SetSizer(sizer);
    const wxRect area = wxDisplay(0u).GetClientArea();
    // Positions stack upwards in 120-pixel steps: 1 puts the top edge 120 above the bottom of the
    // work area, 2 puts it 240 above, leaving 10 pixels between 110-high windows.
    m_pFrame->Move(area.GetRight() - 250, area.GetBottom() - 120 * position);
    m_pFrame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
      // Destroy events of child windows propagate up to the frame too, so only the frame's own may
      // clear the pointer.
      if (e.GetWindow() == m_pFrame) m_pFrame = nullptr;
      e.Skip();
    });
    return true;
  }
  void DestroyPopup() override {
    if (m_pFrame) m_pFrame->Destroy();
    m_pFrame = nullptr;
  }
  bool IsOpen() const override { return m_pFrame != nullptr; }
  int Position() const override { return m_pFrame ? m_nPosition : 0; }
  void SetTitle(const platform::WString& title) override {
    if (m_pFrame) m_pTitle->SetLabel(ToWx(title));
  }
  void SetText(const platform::WString& text) override {
    // Kept even while closed, so Text() still returns it, but CreatePopup starts with an empty
    // label and does not copy it in.
    m_strText = text;
    if (m_pFrame) m_pText->SetLabel(ToWx(text));
  }
  platform::WString Text() const override { return m_strText; }
  void SetNumber(const platform::WString& number) override { m_strNumber = number; }
  void ShowButtons(bool) override {}
  void ShowPopup() override {
    if (!m_pFrame) return;
    // The labels may have changed since creation, so the sizer has to place them again.
    m_pFrame->Layout();
    m_pFrame->Show();
    m_pFrame->Raise();
  }

 private:
  wxFrame* m_pFrame = nullptr;
  wxStaticText* m_pTitle = nullptr;
  wxStaticText* m_pText = nullptr;
  int m_nPosition = 0;
  platform::WString m_strText, m_strNumber;
};

}  // namespace

std::unique_ptr<IPopupWindow> CreatePopupWindow(int) { return std::make_unique<CPopupStandIn>(); }

/*
 * Turns a click into an open request and shows the outcome through the visited state, which picks
 * the text colour. SetURL supplies the address that OnClicked later converts to UTF-8 and opens.
 */
#include "ui/LinkStatic.h"

#include <wx/utils.h>

#include "ui/LinkTarget.h"
#include "ui/Opener.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

CLinkStatic::CLinkStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                         const wxSize& size, long style)
    : CTransparentStatic(parent, id, text, pos, size, style) {
  SetCursor(wxCursor(wxCURSOR_HAND));
  Bind(wxEVT_MOTION, &CLinkStatic::OnMouse, this);
  Bind(wxEVT_LEAVE_WINDOW, &CLinkStatic::OnMouse, this);
  // Releasing the button outside the label does not open the link.
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    if (wxRect(GetClientSize()).Contains(e.GetPosition())) OnClicked();
  });
}

void CLinkStatic::SetURL(const platform::WString& url) {
  m_url = url;
  // The tooltip keeps the first address it was given.
  if (m_tipText.empty()) m_tipText = url;
  SetToolTip(ToWx(m_tipText));
  if (m_autoSize) SetSize(GetBestSize());
}

void CLinkStatic::MarkVisited(bool visited) {
  m_visited = visited;
  Refresh();
}

wxColour CLinkStatic::TextColour() const {
  return m_visited ? wxColour(128, 0, 128) : wxColour(0, 0, 255);
}

int CLinkStatic::OnClicked() {
  int r = OpenLinkTarget(platform::WideToUtf8(m_url));
  // A later failure takes the visited state back; 33 counts as opened, 32 does not.
  m_visited = r > 32;
  if (m_visited) {
    MarkVisited(true);
  } else {
    wxBell();
    UiEnv().MessageBox(HyperlinkErrorText(r), wxOK | wxICON_EXCLAMATION);
  }
  return r;
}

void CLinkStatic::OnMouse(wxMouseEvent& e) {
  bool inside = e.GetEventType() == wxEVT_MOTION && wxRect(GetClientSize()).Contains(e.GetPosition());
  // A leave event counts as outside whatever its position, and only a change of state repaints.
  if (inside != m_over) {
    m_over = inside;
    Refresh();
    Update();
  }
  e.Skip();
}

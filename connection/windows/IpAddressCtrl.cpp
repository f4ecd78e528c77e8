/*
 * Builds an address entry from four text boxes and converts between their text and four bytes.
 * Typed keys are filtered in OnChar, and OnText then cleans whatever reached the box and moves the
 * focus on. Range is not enforced while typing: FieldValue limits the number when it is read.
 */
#include "connection/windows/IpAddressCtrl.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

int FieldValue(const wxTextCtrl* t) {
  const wxString text = t->GetValue();
  long v = 0;
  // Empty or unreadable text gives 0, and 300 gives 255, so the result always fits a byte.
  if (text.empty() || !text.ToLong(&v) || v < 0) return 0;
  return v > 255 ? 255 : static_cast<int>(v);
}

}  // namespace

CIpAddressCtrl::CIpAddressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_SUNKEN | wxTAB_TRAVERSAL) {
  SetBackgroundColour(*wxWHITE);
  const wxSize client = GetClientSize();
  const int dot = 8;
  // The three dots take 24 pixels: a client width of 184 leaves 160, so fields are 40 wide and
  // start at 0, 48, 96 and 144.
  const int width = (client.x - 3 * dot) / 4;
  int x = 0;
  for (int i = 0; i < 4; ++i) {
    auto* t = new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(x, 0), wxSize(width, client.y),
                             wxBORDER_NONE | wxTE_CENTRE);
    t->SetMaxLength(3);
    t->Bind(wxEVT_CHAR, [this, i](wxKeyEvent& e) { OnChar(i, e); });
    t->Bind(wxEVT_TEXT, [this, i](wxCommandEvent&) { OnText(i); });
    t->Bind(wxEVT_KILL_FOCUS, [t](wxFocusEvent& e) {
      // A value above 255 is shown as the 255 it reads.
      if (!t->GetValue().empty()) t->ChangeValue(wxString::Format("%d", FieldValue(t)));
      e.Skip();
    });
    m_fields[static_cast<size_t>(i)] = t;
    x += width;
    if (i < 3) {
      new wxStaticText(this, wxID_ANY, ".", wxPoint(x, 0), wxSize(dot, client.y), wxALIGN_CENTRE_HORIZONTAL);
      x += dot;
    }
  }
}

void CIpAddressCtrl::OnChar(int i, wxKeyEvent& e) {
  const int code = e.GetKeyCode();
  // Consumed even when the focus stays put, so neither character enters a field.
  if (code == '.' || code == ' ') {
    if (i < 3 && !m_fields[static_cast<size_t>(i)]->GetValue().empty()) {
      m_fields[static_cast<size_t>(i) + 1]->SetFocus();
      m_fields[static_cast<size_t>(i) + 1]->SelectAll();
    }
    return;
  }
  // Keys that type no character keep their editing and navigation meaning.
  if (e.GetUnicodeKey() == WXK_NONE || code < 32 || code == WXK_DELETE) {
    e.Skip();
    return;
  }
  // Other characters are dropped by not calling Skip.
  if (code >= '0' && code <= '9') e.Skip();
}

void CIpAddressCtrl::OnText(int i) {
  wxTextCtrl* t = m_fields[static_cast<size_t>(i)];
  // Only digits stand in a field, whatever was pasted.
  wxString digits;
  for (wxUniChar c : t->GetValue())
    if (c >= '0' && c <= '9') digits += c;
  // Pasted "1a23" becomes "123". ChangeValue sends no text event, so this handler does not
  // re-enter itself.
  if (digits != t->GetValue()) t->ChangeValue(digits.Left(3));
  // The focus test keeps a value set by code from moving the cursor.
  if (i < 3 && t->GetValue().length() == 3 && t->HasFocus()) {
    m_fields[static_cast<size_t>(i) + 1]->SetFocus();
    m_fields[static_cast<size_t>(i) + 1]->SelectAll();
  }
}

platform::ras::Address CIpAddressCtrl::GetAddress() const {
  platform::ras::Address a{};
  for (size_t i = 0; i < 4; ++i) a[i] = static_cast<uint8_t>(FieldValue(m_fields[i]));
  return a;
}

void CIpAddressCtrl::SetAddress(const platform::ras::Address& address) {
  for (size_t i = 0; i < 4; ++i) m_fields[i]->ChangeValue(wxString::Format("%u", address[i]));
}

void CIpAddressCtrl::Clear() {
  for (wxTextCtrl* t : m_fields) t->ChangeValue(wxString());
}

#include "ui/NumberEdit.h"

#include "ui/NumberChars.h"

CNumberEdit::CNumberEdit(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxTextCtrl(parent, id, text, pos, size, style) {
  Bind(wxEVT_CHAR, &CNumberEdit::OnChar, this);
}

void CNumberEdit::OnChar(wxKeyEvent& e) {
  int code = e.GetKeyCode();
  // Keys that type no character (arrows, Delete, Tab, Enter) keep their
  // editing and navigation meaning.
  if (e.GetUnicodeKey() == WXK_NONE || code == WXK_DELETE || code == WXK_TAB ||
      code == WXK_RETURN || code == WXK_ESCAPE) {
    e.Skip();
    return;
  }
  char16_t c = static_cast<char16_t>(code < 32 ? code : static_cast<int>(e.GetUnicodeKey()));
  bool ok = m_bDialMode ? ui::IsDialChar(c) : ui::IsNumberListChar(c);
  if (ok) e.Skip();
}

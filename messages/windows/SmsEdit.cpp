/*
 * Screens typing in a multiline text box, testing a printable character against the current
 * contents before the native control inserts it.
 */
#include "messages/windows/SmsEdit.h"

#include "messages/SmsSender.h"
#include "ui/SkinDraw.h"

CSmsEdit::CSmsEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), pos, size, wxTE_MULTILINE) {
  Bind(wxEVT_CHAR, &CSmsEdit::OnChar, this);
}

void CSmsEdit::OnChar(wxKeyEvent& e) {
  const wxChar ch = e.GetUnicodeKey();
  if (ch == WXK_NONE || ch < 32 || e.ControlDown() || e.AltDown()) {
    e.Skip();
    return;
  }
  // Returning without Skip() swallows the key, so the box stays unchanged.
  if (!CSmsSender::AcceptChar(FromWx(GetValue()), static_cast<char16_t>(ch))) return;
  e.Skip();
}

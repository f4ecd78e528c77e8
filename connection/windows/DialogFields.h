#pragma once
// Reading and setting a dialog's text fields, check boxes and radio buttons by
// control id; a missing control reads empty or off and ignores a setting.

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "platform/text/WideText.h"
#include "ui/SkinDraw.h"

namespace dialog_fields {

inline platform::WString Text(wxWindow* w, int id) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(w->FindWindow(id))) return FromWx(t->GetValue());
  return {};
}

inline void SetText(wxWindow* w, int id, const platform::WString& text) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(w->FindWindow(id))) t->ChangeValue(ToWx(text));
}

inline bool Checked(wxWindow* w, int id) {
  if (auto* c = dynamic_cast<wxCheckBox*>(w->FindWindow(id))) return c->GetValue();
  if (auto* r = dynamic_cast<wxRadioButton*>(w->FindWindow(id))) return r->GetValue();
  return false;
}

inline void SetChecked(wxWindow* w, int id, bool on) {
  if (auto* c = dynamic_cast<wxCheckBox*>(w->FindWindow(id))) c->SetValue(on);
  if (auto* r = dynamic_cast<wxRadioButton*>(w->FindWindow(id))) r->SetValue(on);
}

inline void Limit(wxWindow* w, int id, unsigned long n) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(w->FindWindow(id))) t->SetMaxLength(n);
}

}  // namespace dialog_fields

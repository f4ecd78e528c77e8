#pragma once
// An IPv4 address field: four number fields of up to three digits with dots
// between them. A dot (or a full field) moves on to the next field; an empty
// field reads 0 and a value above 255 reads (and is shown, once the field
// loses the focus) as 255, so the control always holds an address.

#include <wx/panel.h>

#include <array>

#include "platform/ras/Ras.h"

class wxTextCtrl;

class CIpAddressCtrl : public wxPanel {
 public:
  CIpAddressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  platform::ras::Address GetAddress() const;
  void SetAddress(const platform::ras::Address& address);
  // All four fields empty.
  void Clear();
  // Field `i` (0 to 3), for tests that type into it.
  wxTextCtrl* Field(int i) const { return m_fields[static_cast<size_t>(i)]; }

 private:
  void OnChar(int i, wxKeyEvent& e);
  void OnText(int i);

  std::array<wxTextCtrl*, 4> m_fields{};
};

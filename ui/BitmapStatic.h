#pragma once
// A status label: a bitmap of the language pack as its background and text
// of one or more lines over it.

#include <wx/bitmap.h>
#include <wx/control.h>

#include <string>

#include "platform/text/WideText.h"

class CBitmapStatic : public wxControl {
 public:
  CBitmapStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // False when the pack has no such bitmap (the old one is gone then).
  bool SetBitmap(unsigned id);
  // The pack bitmap asked for last (0: none).
  unsigned BitmapId() const { return m_bitmapId; }
  void SetText(const platform::WString& text);
  void SetTextA(const std::string& text);
  const platform::WString& Text() const { return m_text; }
  // The box the text is drawn in: 16 pixels a line from the top.
  wxRect TextBox() const;
  void Render(wxDC& dc);

 private:
  void OnPaint(wxPaintEvent&);
  unsigned m_bitmapId = 0;
  wxBitmap m_bitmap;
  int m_width = 0, m_height = 0;
  platform::WString m_text;
};

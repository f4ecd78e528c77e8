#pragma once
// A progress bar that paints itself: the filled part and the rest in two
// colours and a text centred over the whole bar, drawn in a contrasting
// colour on each part. It repaints only when the filled width or the text
// changed.

#include <wx/control.h>

#include "platform/text/WideText.h"
#include "ui/MeterModel.h"
#include "ui/UiTypes.h"

class CMeterCtrl : public wxControl {
 public:
  CMeterCtrl();
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  void SetRange(int lower, int upper) { m_model.SetRange(lower, upper); }
  // -1 before the control has a window; otherwise the previous position.
  int SetPos(int pos);
  void SetText(const platform::WString& text) { m_model.SetText(text); }
  int GetPos() const { return m_model.Position(); }
  int Repaints() const { return m_repaints; }
  void Render(wxDC& dc);

  COLORREF m_barColour, m_backColour, m_textOverBack, m_textOverBar;

 private:
  void OnPaint(wxPaintEvent&);
  CMeterModel m_model;
  int m_repaints = 0;
};

#pragma once
// The progress window of the message dialogs while they send or copy: a
// text above a bar, in front of its owner, which it disables while it is
// open. A stand-in until the program's progress dialogs take it over.

#include <wx/dialog.h>

class wxGauge;
class wxStaticText;

class CSmsProgressWnd : public wxDialog {
 public:
  // Range 0..upper (10 when 0), `step` per StepIt (1 when 0).
  CSmsProgressWnd(wxWindow* owner, int upper, int step);
  ~CSmsProgressWnd() override;

  void SetText(const wxString& text);
  wxString GetText() const;
  void SetRange(int low, int high, int step);
  // Steps once, only below the upper bound.
  void StepIt();
  // Only forward and not past the upper bound.
  void SetPos(int pos);
  int GetPos() const;
  // Closes and destroys the window; the owner is enabled again.
  void Close();

 private:
  wxWindow* m_owner;
  wxGauge* m_bar = nullptr;
  wxStaticText* m_text = nullptr;
  int m_nStep = 1;
};

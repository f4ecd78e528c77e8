#pragma once
// The child form of the dialog base: a dialog template of the language pack
// built as a child window inside another window (the main window's tab
// container and its pages), with the same controls and ids as CBaseDialog
// builds, a background bitmap by style, and the background its transparent
// and shaped children paint from. GTK makes every dialog a top-level window,
// so a page lives in a panel.

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "ui/SkinEvents.h"
#include "ui/UiTypes.h"

struct UiControlTemplate;

class CChildDialog : public wxPanel, public IBackgroundSource {
 public:
  CChildDialog(int templateId, wxWindow* parent);
  ~CChildDialog() override;

  // Builds the panel and its controls from the template as a child of the
  // parent, then runs OnInitDialog. False when the window cannot be made.
  bool CreateFromTemplate();
  virtual bool OnInitDialog();
  wxWindow* GetDlgItem(int id) const { return FindWindow(id); }
  int TemplateId() const { return m_templateId; }
  wxWindow* ParentWindow() const { return m_parentWindow; }

  bool PaintBackgroundUnder(wxDC& dc, const wxRect& childRect) override;
  void Render(wxDC& dc);
  // Loads the background of m_nBackStyle again (1: bitmap 205; 2: 206 in the
  // compact layout, else 295; 0: 206 or 294).
  void LoadBackground();
  // A bitmap of the pack as the background (drawn from the top-left corner).
  void SetBackgroundBitmap(const wxBitmap& bmp);

  int m_nBackStyle = 0;
  ui::Rect m_rcBack;
  wxBitmap m_bmpBack;

 protected:
  virtual wxWindow* CreateControl(const UiControlTemplate& c);

 private:
  void BackgroundChanged();
  void OnPaint(wxPaintEvent&);
  int m_templateId;
  wxWindow* m_parentWindow;
  wxBitmap m_bgCache;
};

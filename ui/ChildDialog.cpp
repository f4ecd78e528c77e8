/*
 * Builds a panel from a dialog template and paints a stretched background bitmap behind its
 * controls. CreateFromTemplate creates the controls, calls OnInitDialog to load the background and
 * then fits the form to its texts. Render feeds both the screen and m_bgCache, from which
 * PaintBackgroundUnder copies the area behind a child.
 */
#include "ui/ChildDialog.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "ui/BaseDialog.h"
#include "ui/ControlFit.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

CChildDialog::CChildDialog(int templateId, wxWindow* parent) : m_templateId(templateId), m_parentWindow(parent) {}

// The children go while the bitmaps they may paint from still exist. The base class would delete
// them only after these members.
CChildDialog::~CChildDialog() { DestroyChildren(); }

bool CChildDialog::CreateFromTemplate() {
  const UiDialogTemplate* t = UiEnv().DialogTemplate(m_templateId);
  const wxSize size = t ? wxSize(t->width, t->height) : wxSize(400, 300);
  if (!wxPanel::Create(m_parentWindow, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxBORDER_NONE))
    return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CChildDialog::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    m_bgCache = wxBitmap();
    Refresh(false);
    e.Skip();
  });
  if (t)
    for (const UiControlTemplate& c : t->controls) {
      wxWindow* w = CreateControl(c);
      if (w == nullptr) continue;
      if (c.HasStyle("HIDDEN")) w->Hide();
      if (c.HasStyle("DISABLED")) w->Disable();
    }
  // m_nBackStyle has to be set before this call to have an effect, since the background is loaded
  // in it.
  OnInitDialog();
  // Room for the texts; the form grows when they need it.
  ui::FitFormToTexts(this);
  ui::KeepListsFitted(this);
  return true;
}

wxWindow* CChildDialog::CreateControl(const UiControlTemplate& c) { return CreateTemplateControl(this, c); }

bool CChildDialog::OnInitDialog() {
  LoadBackground();
  return true;
}

void CChildDialog::LoadBackground() {
  const bool compact = UiEnv().CompactLayout();
  switch (m_nBackStyle) {
    case 1: m_bmpBack = LoadPackBitmap(205); break;
    case 2: m_bmpBack = LoadPackBitmap(compact ? 206 : 295); break;
    default: m_bmpBack = LoadPackBitmap(compact ? 206 : 294); break;
  }
  BackgroundChanged();
}

// Call this after LoadBackground has run, which would otherwise replace the bitmap with that of
// the style.
void CChildDialog::SetBackgroundBitmap(const wxBitmap& bmp) {
  m_bmpBack = bmp;
  BackgroundChanged();
}

void CChildDialog::BackgroundChanged() {
  // Dropped before the buttons capture again, so that PaintBackgroundUnder cannot hand them the
  // old picture.
  m_bgCache = wxBitmap();
  // The transparent buttons kept a copy of the old background.
  for (wxWindow* w : GetChildren())
    if (auto* b = dynamic_cast<CHoverButton*>(w)) b->RecaptureBackground();
  Refresh(false);
}

void CChildDialog::Render(wxDC& dc) {
  const wxSize s = GetClientSize();
  dc.SetBrush(wxBrush(ToWx(kLightBackground)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  // The plain colour stays visible when there is no bitmap.
  dc.DrawRectangle(0, 0, s.x, s.y);
  if (m_bmpBack.IsOk()) {
    wxMemoryDC mem;
    mem.SelectObjectAsSource(m_bmpBack);
    // Stretched over the panel, as the dialog base draws its background.
    dc.StretchBlit(0, 0, s.x, s.y, &mem, 0, 0, m_bmpBack.GetWidth(), m_bmpBack.GetHeight());
  }
}

void CChildDialog::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}

bool CChildDialog::PaintBackgroundUnder(wxDC& dc, const wxRect& r) {
  const wxSize s = GetClientSize();
  if (s.x <= 0 || s.y <= 0) return false;
  // The cache is made on first use and again when its size no longer matches the panel.
  if (!m_bgCache.IsOk() || m_bgCache.GetSize() != s) {
    m_bgCache = wxBitmap(s.x, s.y, 24);
    wxMemoryDC mem(m_bgCache);
    Render(mem);
  }
  wxMemoryDC mem;
  mem.SelectObjectAsSource(m_bgCache);
  dc.Blit(0, 0, r.width, r.height, &mem, r.x, r.y);
  return true;
}

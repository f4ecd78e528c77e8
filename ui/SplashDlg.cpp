/*
 * Shows a picture as a shaped, borderless window with a line of status text over it. Create makes
 * the window and then loads the picture through SetBitmap, which turns to SetBitmapResource when
 * the file can't be used. Both store the bitmap, derive the window size and text area from it,
 * centre the window and cut its shape. Create must come first, since these steps act on the real
 * window.
 */
#include "ui/SplashDlg.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>

#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace {

// Compares the low 16 bits, so -1 and 65535 both mean no key.
bool IsNoKey(int c) { return static_cast<uint16_t>(c) == 0xFFFF; }

wxBitmap LoadPicture(const std::string& path, wxBitmapType type) {
  if (path.empty()) return wxBitmap();
  EnsureImageHandlers();
  // Silences wx's error messages until the function returns; a failed load is reported by the
  // invalid bitmap alone.
  wxLogNull quiet;
  wxString p = wxString::FromUTF8(path);
  if (!wxFileExists(p)) return wxBitmap();
  wxImage img(p, type);
  if (!img.IsOk()) return wxBitmap();
  // Drops transparency so that the pixels keep plain colours, which the colour key is matched
  // against.
  if (img.HasAlpha()) img.ClearAlpha();
  return wxBitmap(img, 24);
}

}  // namespace

CSplashDlg::CSplashDlg() = default;

bool CSplashDlg::Create(wxWindow* parent) {
  wxSize size(400, 300);
  if (const UiDialogTemplate* t = UiEnv().DialogTemplate(kTemplateId))
    if (t->width > 0 && t->height > 0) size = wxSize(t->width, t->height);
  if (!wxFrame::Create(parent, wxID_ANY, wxString(), wxDefaultPosition, size,
                       wxFRAME_SHAPED | wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP))
    return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CSplashDlg::OnPaint, this);
  SetTitle(ToWx(UiEnv().AddTitlePrefix(UiEnv().String(kTitleString))));
  SetBitmap(UiEnv().ResolvePath(UiEnv().SettingText(UiSetting::SplashBmp)), 255, 0, 255);
  return true;
}

void CSplashDlg::Place(bool repaint) {
  wxRect screen = wxDisplay(0u).GetClientArea();
  // A picture 400 wide in an area 1920 wide starting at 0 is placed at x = 760.
  m_x = screen.x + (screen.width - m_width) / 2;
  m_y = screen.y + (screen.height - m_height) / 2;
  SetSize(m_x, m_y, m_width, m_height);
  if (repaint) Refresh();
}

void CSplashDlg::ApplyKey(int red, int green, int blue) {
  if (IsNoKey(red) || IsNoKey(green) || IsNoKey(blue)) {
    m_region = wxRegion();
    // An empty region removes the shape and gives back the full rectangle. One component without a
    // key is enough.
    SetShape(wxRegion());
    return;
  }
  m_region = RegionFromBitmap(m_bitmap, RGBColor(red, green, blue));
  SetShape(m_region);
  Refresh();
}

bool CSplashDlg::SetBitmap(const std::string& path, int red, int green, int blue) {
  wxBitmap bmp = LoadPicture(path, wxBITMAP_TYPE_BMP);
  // The fallback picture uses its own magenta key, not the caller's colours.
  if (!bmp.IsOk()) return SetBitmapResource(kFallbackBitmap, 255, 0, 255);
  m_bitmap = bmp;
  m_width = bmp.GetWidth();
  m_height = bmp.GetHeight();
  // A 400 x 300 picture gives 160..370 by 150..250. At 190 wide or less, or 200 high or less, the
  // area is empty and Render draws no text.
  m_textRect = {160, 150, m_width - 30, m_height - 50};
  Place(false);
  ApplyKey(red, green, blue);
  return true;
}

bool CSplashDlg::SetBitmapResource(int id, int red, int green, int blue) {
  // Cleared first, so a failed load leaves no picture instead of the previous one.
  m_bitmap = wxBitmap();
  wxBitmap bmp = LoadPicture(UiEnv().BitmapPath(id), wxBITMAP_TYPE_ANY);
  if (!bmp.IsOk()) return false;
  m_bitmap = bmp;
  m_width = bmp.GetWidth();
  m_height = bmp.GetHeight();
  m_textRect = {30, 95, m_width - 30, m_height - 95};
  Place(true);
  ApplyKey(red, green, blue);
  return true;
}

void CSplashDlg::SetText(const platform::WString& text) {
  m_text = text;
  Refresh();
  // Paints at once, so the text appears even if the caller stays busy and doesn't return to the
  // event loop.
  Update();
}

void CSplashDlg::Render(wxDC& dc) const {
  if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, false);
  if (m_text.empty() || m_textRect.IsEmpty()) return;
  // One line, vertically centred, clipped to the text rectangle.
  platform::WString line = m_text;
  // DrawText would break the text at a newline, so line breaks become spaces; a CR LF pair gives
  // two.
  std::replace(line.begin(), line.end(), u'\n', u' ');
  std::replace(line.begin(), line.end(), u'\r', u' ');
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(ToWx(m_textColour));
  dc.SetFont(GetFont());
  wxDCClipper clip(dc, ToWx(m_textRect));
  wxCoord w = 0, h = 0;
  dc.GetTextExtent(ToWx(line), &w, &h);
  dc.DrawText(ToWx(line), m_textRect.left, m_textRect.top + (m_textRect.Height() - h) / 2);
}

void CSplashDlg::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Render(dc);
}

#pragma once
// The start-up splash: a captionless window shaped by the magenta pixels of
// its bitmap, centred on the screen, with one line of status text. The owner
// creates it, updates its text and destroys it.

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/region.h>

#include <string>

#include "platform/text/WideText.h"
#include "ui/UiTypes.h"

class CSplashDlg : public wxFrame {
 public:
  static constexpr int kTemplateId = 179;
  static constexpr int kFallbackBitmap = 180;
  static constexpr int kTitleString = 272;

  CSplashDlg();

  // Creates the window from its template, titles it, and loads the splash
  // file of the settings (or the pack's fallback bitmap).
  bool Create(wxWindow* parent = nullptr);

  // Loads a bitmap file; falls back on bitmap 180 of the language pack with
  // the magenta key when the file is missing or no bitmap. A colour of -1 in
  // the key means no shape.
  bool SetBitmap(const std::string& path, int red, int green, int blue);
  bool SetBitmapResource(int id, int red, int green, int blue);
  void SetText(const platform::WString& text);

  const wxBitmap& SplashBitmap() const { return m_bitmap; }
  const wxRegion& Shape() const { return m_region; }
  ui::Rect TextRect() const { return m_textRect; }
  const platform::WString& Text() const { return m_text; }
  // Draws what the window shows into `dc` (the paint handler uses it too).
  void Render(wxDC& dc) const;

 private:
  void Place(bool repaint);
  void ApplyKey(int red, int green, int blue);
  void OnPaint(wxPaintEvent& event);

  wxBitmap m_bitmap;
  int m_width = 0, m_height = 0;
  int m_x = 0, m_y = 0;
  wxRegion m_region;
  ui::Rect m_textRect;
  platform::WString m_text;
  COLORREF m_textColour = 0;
};

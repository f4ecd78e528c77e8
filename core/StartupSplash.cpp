/*
 * Draws the start-up window from the picture file named in the settings, else from a language pack
 * bitmap, else as a plain white window. SplashFrame settles picture, text area and size once, in
 * its constructor. CStartupSplash shows the frame first and applies the shape afterwards, then
 * passes each status text on to SetStatus, which repaints at once.
 */
#include "core/StartupSplash.h"

#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/region.h>

#include "core/LanguageResources.h"
#include "core/Settings.h"
#include "platform/files/FileIo.h"

namespace {

const wxColour kKey(255, 0, 255);

wxBitmap BitmapFromPack(uint32_t id) {
  const platform::PackImage* img = LangBitmap(id);
  if (!img || img->bytes.empty()) return {};
  // Keeps wx from reporting a decoding failure; the caller just gets an invalid bitmap.
  wxLogNull quiet;
  wxMemoryInputStream in(img->bytes.data(), img->bytes.size());
  wxImage image;
  if (!image.LoadFile(in, wxBITMAP_TYPE_ANY)) return {};
  return wxBitmap(image);
}

// Backslashes become slashes, and a path without a leading slash is taken from g_strAppDir, so
// "skin\a.bmp" becomes skin/a.bmp in that folder. An empty setting, a missing file or one that
// does not load as BMP gives an invalid bitmap, which sends the constructor on to the pack.
wxBitmap BitmapFromFile(const platform::WString& setting) {
  if (setting.empty()) return {};
  std::string path = platform::WideToUtf8(setting);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path[0] != '/') path = platform::JoinPath(g_strAppDir, path);
  if (!platform::FileExists(path)) return {};
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP)) return {};
  return wxBitmap(image);
}

class SplashFrame : public wxFrame {
 public:
  SplashFrame()
      : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                wxFRAME_SHAPED | wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR) {
    platform::WString title = AppTitle();
    SetTitle(wxString(platform::WideToUtf8(title).c_str(), wxConvUTF8));
    // wxAutoBufferedPaintDC in OnPaint needs this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    bitmap_ = BitmapFromFile(platform::FromBuffer(Main_szSplashBmp, std::size(Main_szSplashBmp)));
    if (bitmap_.IsOk()) {
      // Both corner points belong to the rectangle: a 400 by 300 picture gives x 160 to 370 and y
      // 150 to 250, so 211 by 101 pixels.
      textRect_ = wxRect(wxPoint(160, 150), wxPoint(bitmap_.GetWidth() - 30, bitmap_.GetHeight() - 50));
    } else {
      bitmap_ = BitmapFromPack(180);
      if (bitmap_.IsOk()) {
        textRect_ = wxRect(wxPoint(30, 95), wxPoint(bitmap_.GetWidth() - 30, bitmap_.GetHeight() - 95));
      }
    }
    // The picture's size, or else the size of dialog template 179.
    if (bitmap_.IsOk()) {
      size_ = bitmap_.GetSize();
    } else if (const platform::DialogTemplate* t = LangDialog(179)) {
      size_ = wxSize(std::max(t->rect.width, 1), std::max(t->rect.height, 1));
    }
    SetClientSize(size_);
    Bind(wxEVT_PAINT, &SplashFrame::OnPaint, this);
    CentreOnScreen();
  }

  // Once shown: the size again (a shown window may have been given its
  // natural size) and the shape.
  void ApplyShape() {
    SetClientSize(size_);
    CentreOnScreen();
    if (bitmap_.IsOk()) SetShape(wxRegion(bitmap_, kKey));
  }

  void SetStatus(const wxString& text) {
    text_ = text;
    // Refresh only marks the window as stale; Update paints it now, since a caller busy with
    // start-up work may not return to the event loop soon.
    Refresh();
    Update();
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    if (bitmap_.IsOk()) {
      dc.DrawBitmap(bitmap_, 0, 0);
    } else {
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
    }
    // Without a picture no text area was set, so the status text is not drawn.
    if (textRect_.IsEmpty()) return;
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxDCClipper clip(dc, textRect_);
    dc.DrawLabel(text_, textRect_, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
  }

  wxBitmap bitmap_;
  wxSize size_{360, 240};
  wxRect textRect_;
  wxString text_;
};

}  // namespace

CStartupSplash::CStartupSplash() {
  auto* frame = new SplashFrame();
  frame->Show();
  frame->ApplyShape();
  frame->Update();
  frame_ = frame;
}

CStartupSplash::~CStartupSplash() {
  if (frame_) frame_->Destroy();
}

void CStartupSplash::SetText(platform::WStringView text) {
  if (frame_) static_cast<SplashFrame*>(frame_)->SetStatus(wxString::FromUTF8(platform::WideToUtf8(text)));
}

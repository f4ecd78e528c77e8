// A theme file's bytes through the theme reader (frame values, caption
// buttons, colours, button skin values), then the frame geometry and the
// button pieces made of them, for images of the default theme's sizes and
// of the smallest and largest sizes, in windows from empty to large.
// Invariants: every piece's source lies inside its image (or button
// frame), and no sum or product overflows (the sanitizer watches).

#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "ui/FrameGeometry.h"
#include "ui/FrameTheme.h"
#include "ui/IniFile.h"
#include "ui/SkinPieces.h"

using ui::Blit;
using ui::Rect;
using ui::Size;

namespace {

struct Images {
  Size top, left, right, bottom, button, skin;
};

const Images kImages[] = {
    {{200, 48}, {8, 60}, {8, 60}, {200, 8}, {48, 16}, {200, 24}},  // the default theme's
    {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{32767, 32767}, {32767, 32767}, {32767, 32767}, {32767, 32767}, {32767, 32767}, {32767, 32767}},
};
const int kWindows[] = {0, 1, 37, 640};

bool Inside(const Rect& r, Size image) {
  return r.left >= 0 && r.top >= 0 && r.right <= image.width && r.bottom <= image.height;
}

Size ImageOf(const CFrameGeometry& g, CFrameGeometry::Edge e) {
  switch (e) {
    case CFrameGeometry::Edge::Top: return g.TopImage();
    case CFrameGeometry::Edge::Left: return g.LeftImage();
    case CFrameGeometry::Edge::Right: return g.RightImage();
    case CFrameGeometry::Edge::Bottom: return g.BottomImage();
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CIniFile ini;
  ini.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
  const FrameTheme t = ReadFrameTheme(ini, "/skin/theme.ini", ThemeSystemColours{});
  const ButtonSkinValues v = ReadButtonSkinValues(ini, "/skin/theme.ini", "Bitmap");
  fuzz::Check(t.buttonImgCount >= 1, "a button image of no frames");
  fuzz::Check(t.buttons.size() <= static_cast<size_t>(kMaxThemeButtons), "more button sections than read");

  for (const Images& im : kImages) {
    CFrameGeometry g;
    g.SetBorders(im.top, im.left, im.right, im.bottom, t);
    for (const FrameThemeButton& b : t.buttons) {
      const FrameButton which = b.action == 0   ? FrameButton::Close
                                : b.action == 2 ? FrameButton::Minimise
                                                : FrameButton::Maximise;
      g.SetButton(which, im.button, t.buttonImgCount, b.x, b.y);
    }
    for (const int w : kWindows) {
      for (const bool active : {true, false}) {
        for (const auto& [edge, blit] : g.FrameBlits(w, w, active)) {
          fuzz::Check(Inside(blit.src, ImageOf(g, edge)), "a frame piece reads outside its image");
        }
        for (const auto& [edge, blit] : g.CaptionBlits(w, active)) {
          fuzz::Check(Inside(blit.src, ImageOf(g, edge)), "a caption piece reads outside its image");
        }
      }
      g.ButtonRect(FrameButton::Close, w);
      g.ButtonRect(FrameButton::Minimise, w);
      g.HitTest(w / 2, w / 3, w, w);
      g.HitTest(w - 1, 0, w, w);
      g.TitleTextBox(t.textShift, t.textShiftVert, w);
      for (int frame = 0; frame < 5; ++frame) {
        const Rect source = ButtonFrameRect(im.skin, frame);
        const Size dest{w, w / 8};
        for (const Blit& b :
             NinePieceBlits(source, dest, {v.topHeight, v.bottomHeight, v.leftWidth, v.rightWidth})) {
          fuzz::Check(b.src.left >= source.left && b.src.right <= source.right && b.src.top >= source.top &&
                          b.src.bottom <= source.bottom,
                      "a button piece reads outside its frame");
        }
      }
    }
    g.MinTrackSize();
  }
  return 0;
}

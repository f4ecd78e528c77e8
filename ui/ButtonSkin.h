#pragma once
// The button skin of a theme's [Buttons] section: five frames side by side,
// each drawn as a nine-piece image; shared by all skinned buttons of a dialog.

#include <string>

#include "ui/SkinBitmap.h"
#include "ui/SkinPieces.h"

class CButtonSkin : public CSkinBitmap {
 public:
  // `key`: "Bitmap" (skinned dialogs) or "Bitmapcall" (the call page).
  bool LoadSkin(const std::string& themePath, const std::string& key);
  bool IsSkinLoaded() const { return m_loaded; }
  // State 0..4; other values draw nothing.
  void DrawState(wxDC& dc, const ui::Rect& dst, int state) const;
  void DrawNinePiece(wxDC& dc, const ui::Rect& dst, const ui::Rect& frame) const;
  int Trans() const { return m_trans; }

 private:
  int m_topHeight = 0, m_leftWidth = 0, m_rightWidth = 0, m_bottomHeight = 0;
  int m_reserved = 0;
  int m_trans = 0;
  bool m_loaded = false;
};

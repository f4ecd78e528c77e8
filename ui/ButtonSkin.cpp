/*
 * Loads a button image with its margins from a theme and draws the frame for a state as nine
 * stretched pieces. DrawState draws nothing until LoadSkin has succeeded.
 */
#include "ui/ButtonSkin.h"

#include "ui/FrameTheme.h"
#include "ui/IniFile.h"

bool CButtonSkin::LoadSkin(const std::string& themePath, const std::string& key) {
  // Cleared first, so a failed load leaves the skin unloaded and not half replaced.
  m_loaded = false;
  DeleteObject();
  CIniFile ini;
  ini.Load(themePath);
  ButtonSkinValues v = ReadButtonSkinValues(ini, themePath, key);
  if (v.image.empty() || !LoadFile(v.image)) return false;
  m_topHeight = v.topHeight;
  m_bottomHeight = v.bottomHeight;
  m_leftWidth = v.leftWidth;
  m_rightWidth = v.rightWidth;
  m_trans = v.trans;
  m_loaded = true;
  return true;
}

void CButtonSkin::DrawState(wxDC& dc, const ui::Rect& dst, int state) const {
  int frame = ButtonFrameForState(state);
  if (frame < 0 || !m_loaded) return;
  DrawNinePiece(dc, dst, ButtonFrameRect(GetSize(), frame));
}

void CButtonSkin::DrawNinePiece(wxDC& dc, const ui::Rect& dst, const ui::Rect& frame) const {
  NinePieceSizes s{m_topHeight, m_bottomHeight, m_leftWidth, m_rightWidth};
  for (const ui::Blit& b : NinePieceBlits(frame, {dst.Width(), dst.Height()}, s)) {
    // The pieces are laid out from (0, 0) and moved to the target here: with dst.left 10, a piece
    // from 0 to 4 lands at 10 to 14.
    ui::Rect d{dst.left + b.dst.left, dst.top + b.dst.top, dst.left + b.dst.right,
               dst.top + b.dst.bottom};
    StretchDraw(dc, d, b.src);
  }
}

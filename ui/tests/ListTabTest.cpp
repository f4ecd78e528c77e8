/*
 * Checks the header, the sortable list and the coloured tabs through pixels, widths and return
 * values. The controls are children of the fixture's frame, and the drawing tests paint them
 * through Draw, which calls the control's own Render on a bitmap instead of reading the screen.
 * Shadow and highlight colours are asked of the system and text widths are measured, because both
 * change with the desktop's theme and fonts.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include "ui/ColorTabCtrl.h"
#include "ui/HeaderArrow.h"
#include "ui/SkinDraw.h"
#include "ui/SkinHeaderCtrl.h"
#include "ui/SortListCtrl.h"
#include "ui/tests/UiTestEnv.h"

namespace {

class ListTabTest : public testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "lists", wxDefaultPosition, wxSize(500, 400));
    frame->Show();
  }
  void TearDown() override {
    // The owner-draw style is static, shared by the tab controls of the whole program, so without
    // this reset a later test would inherit it.
    CColorTabCtrl::SetOwnerDrawStyle(false, 0);
    // Destroy only schedules a frame for deletion. PumpEvents runs the idle processing that
    // deletes it together with its child controls, which is why the tests do not delete them.
    frame->Destroy();
    PumpEvents();
  }
  template <typename W>
  wxImage Draw(W* w) {
    wxSize s = w->GetClientSize();
    wxBitmap bmp(s.x, s.y, 24);
    {
      // The inner braces end the device context's life before the conversion, since a bitmap
      // should not be read while it is still selected into one.
      wxMemoryDC dc(bmp);
      w->Render(dc);
    }
    return bmp.ConvertToImage();
  }
  wxFrame* frame = nullptr;
};

TEST_F(ListTabTest, SortArrowPixels) {
  auto* h = new CSkinHeaderCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 24));
  h->InsertItem(0, "Name", CSkinHeaderCtrl::kLeft, 120);
  h->InsertItem(1, "", CSkinHeaderCtrl::kLeft, 100);  // no text: fill and arrow only
  // The return value is the sort column set before this call: -1 when there was none, then 1 when
  // the same column is set again with the arrow turned up.
  EXPECT_EQ(h->SetSortImage(1, false), -1);
  EXPECT_EQ(h->SetSortImage(1, true), 1);
  EXPECT_TRUE(h->IsOwnerDrawn(1));
  EXPECT_FALSE(h->IsOwnerDrawn(0));
  wxImage img = Draw(h);
  COLORREF dark = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  COLORREF light = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  // The arrow of item 1 (left 120) lies in x 123..131, rows 4..19; pointing
  // up its base is the wide row 18, pointing down the wide row is 5.
  auto arrow = [&](const wxImage& im, int& darkPixels, int& lightPixels, int& outside) {
    // Item 1 covers x 120 to 219; the scan leaves out its first and last column. A pixel that is
    // not the face colour and lies off the arrow's box counts as outside, so 0 means the rest is
    // plain fill.
    darkPixels = lightPixels = outside = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 121; x < 219; ++x) {
        COLORREF c = PixelAt(im, x, y);
        if (c == CSkinHeaderCtrl::kFace) continue;
        if (x < 123 || x > 131 || y < 4 || y > 19) ++outside;
        else if (c == dark) ++darkPixels;
        else if (c == light) ++lightPixels;
      }
  };
  auto rowCount = [&](const wxImage& im, int y) {
    int n = 0;
    for (int x = 121; x < 140; ++x) n += PixelAt(im, x, y) != CSkinHeaderCtrl::kFace;
    return n;
  };
  int d = 0, l = 0, out = 0;
  arrow(img, d, l, out);
  EXPECT_GT(d, 3);
  EXPECT_GT(l, 8);
  EXPECT_EQ(out, 0);
  EXPECT_GE(rowCount(img, 18), 6);
  EXPECT_LE(rowCount(img, 5), 2);
  h->SetSortImage(1, false);
  wxImage down = Draw(h);
  arrow(down, d, l, out);
  EXPECT_EQ(out, 0);
  EXPECT_GE(rowCount(down, 5), 6);
  EXPECT_LE(rowCount(down, 18), 2);
  EXPECT_EQ(PixelAt(img, 160, 12), CSkinHeaderCtrl::kFace);
  EXPECT_EQ(PixelAt(img, 121, 2), CSkinHeaderCtrl::kFace);
  // Item bitmaps keep the system look even as sort column.
  h->SetItemHasBitmap(0, true);
  h->SetSortImage(0, true);
  EXPECT_FALSE(h->IsOwnerDrawn(0));
  // With borders on, even an item with a bitmap is owner drawn. Item 0 is 120 wide, so its
  // separator falls on the first two columns of item 1.
  h->DrawBorder();
  EXPECT_TRUE(h->IsOwnerDrawn(0));
  wxImage bordered = Draw(h);
  EXPECT_EQ(PixelAt(bordered, 120, 10), dark);   // separator after item 0
  EXPECT_EQ(PixelAt(bordered, 121, 10), light);
}

TEST_F(ListTabTest, SortListColumns) {
  auto* list = new CSortListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
  EXPECT_EQ(list->AddColumn(0, "Number", CSkinHeaderCtrl::kLeft, -1), 0);
  EXPECT_EQ(list->AddColumn(1, "Name", CSkinHeaderCtrl::kLeft, 50), 1);
  EXPECT_EQ(list->GetColumnCount(), 2);
  // A width of -1 asks for the heading's text width plus 20 pixels.
  EXPECT_EQ(list->Header()->GetItemWidth(0), list->List()->GetTextExtent("Number").x + 20);
  EXPECT_EQ(list->InsertItemData(0, "0123456789012345678901234567890", 77), 0);
  EXPECT_EQ(list->List()->GetItemData(0), 77);
  list->AutoSizeColumns();
  EXPECT_GT(list->Header()->GetItemWidth(0),
            list->List()->GetTextExtent("0123456789012345678901234567890").x);
  // The header and the list each hold a column width, and the two must still agree after the
  // automatic sizing.
  EXPECT_EQ(list->Header()->GetItemWidth(1), list->List()->GetColumnWidth(1));
}

TEST_F(ListTabTest, ColouredTabsFillAndGradient) {
  auto* tabs = new CColorTabCtrl;
  tabs->SetBkColor(kLightBackground);
  tabs->SetDrawStyle(2);
  CColorTabCtrl::SetOwnerDrawStyle(true, 0x0D);
  ASSERT_TRUE(tabs->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 100)));
  wxImage none = Draw(tabs);  // no tabs: only the frame on the background
  EXPECT_EQ(PixelAt(none, 200, 2), kLightBackground);
  tabs->InsertItem(0, "Inbox");
  tabs->InsertItem(1, "Outbox");
  // The first tab inserted becomes the selected one and stays so when the second is added.
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_FALSE(tabs->SetDrawStyle(3));
  wxImage img = Draw(tabs);
  ui::Rect sel = tabs->GetItemRect(0), other = tabs->GetItemRect(1);
  // Selected: white to white; unselected with flag 0x01: white at the top,
  // towards 0xC8C0C0 at the bottom.
  EXPECT_EQ(PixelAt(img, sel.left + 2, sel.top), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(img, sel.left + 2, sel.bottom - 4), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(img, other.left + 2, other.top + 1), 0xFFFFFFu);
  // The exact shade depends on the tab's height, so only a range is checked: red must have left
  // 0xFF and not gone below 0xC0, the red (lowest) byte of the end colour 0xC8C0C0.
  COLORREF low = PixelAt(img, other.left + 2, other.bottom - 1);
  EXPECT_LT(RedOf(low), 0xFF);
  EXPECT_GE(RedOf(low), 0xC0);
  // Divider right of the unselected tab.
  EXPECT_EQ(PixelAt(img, other.right, other.top + 5), DarkenColor(0xC8C0C0, 0.75f));
}

}  // namespace

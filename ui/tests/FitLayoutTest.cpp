// Room for texts in a form laid out by a template, and list column widths:
// a table of small forms, each with the boxes' places before and after.

#include <gtest/gtest.h>

#include <vector>

#include "ui/FitLayout.h"

using ui::FitBox;
using ui::Rect;
using ui::Size;

namespace {

FitBox Box(int l, int t, int r, int b, int need = 0, bool stretches = false, bool shown = true) {
  return FitBox{Rect{l, t, r, b}, need, stretches, shown};
}

struct Case {
  const char* what;
  std::vector<FitBox> boxes;
  Size form;
  std::vector<Rect> after;
  Size formAfter;
};

}  // namespace

TEST(FitLayout, WidthsMakeRoomForTexts) {
  const Case cases[] = {
      {"free room beside the control is taken, nothing else moves",
       {Box(20, 10, 100, 30, 150), Box(200, 10, 300, 30)},
       {320, 60},
       {{20, 10, 170, 30}, {200, 10, 300, 30}},
       {320, 60}},
      {"a label column: the band moves every field right of it, the button row keeps its alignment, the list "
       "stretches and the form grows",
       {Box(20, 10, 160, 30, 190), Box(170, 10, 310, 34), Box(20, 40, 160, 60), Box(170, 40, 310, 64),
        Box(20, 80, 320, 200, 0, true), Box(150, 210, 230, 236), Box(240, 210, 320, 236)},
       {340, 250},
       {{20, 10, 210, 30}, {214, 10, 354, 34}, {20, 40, 160, 60}, {214, 40, 354, 64}, {20, 80, 364, 200},
        {194, 210, 274, 236}, {284, 210, 364, 236}},
       {376, 250}},
      {"a group box grows around the control it holds and its neighbour moves",
       {Box(10, 10, 200, 100, 0, true), Box(20, 30, 180, 50, 250), Box(210, 10, 300, 100, 0, true)},
       {310, 110},
       {{10, 10, 278, 100}, {20, 30, 270, 50}, {288, 10, 378, 100}},
       {388, 110}},
      {"a hidden control takes only the free room beside it",
       {Box(20, 10, 100, 30, 200, false, false), Box(150, 10, 250, 30)},
       {260, 40},
       {{20, 10, 146, 30}, {150, 10, 250, 30}},
       {260, 40}},
      {"a control that fits stays as it is",
       {Box(20, 10, 100, 30, 60)},
       {200, 40},
       {{20, 10, 100, 30}},
       {200, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FitBox> boxes = c.boxes;
    const Size form = ui::FitWidths(boxes, c.form);
    ASSERT_EQ(boxes.size(), c.after.size());
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].rect, c.after[i]) << "box " << i;
    EXPECT_EQ(form, c.formAfter);
  }
}

TEST(FitLayout, HeightsMoveWhatLiesBelow) {
  // A wrapped label needs two more lines: the buttons below move down, the
  // list beside it stretches, the form grows.
  std::vector<FitBox> boxes = {Box(10, 10, 200, 40, 74), Box(210, 10, 300, 120, 0, true), Box(10, 50, 90, 76),
                               Box(100, 130, 180, 156)};
  const Size form = ui::FitHeights(boxes, Size{310, 166});
  EXPECT_EQ(boxes[0].rect, (Rect{10, 10, 200, 84}));
  EXPECT_EQ(boxes[1].rect, (Rect{210, 10, 300, 158}));
  EXPECT_EQ(boxes[2].rect, (Rect{10, 88, 90, 114}));
  EXPECT_EQ(boxes[3].rect, (Rect{100, 168, 180, 194}));
  EXPECT_EQ(form, (Size{310, 204}));
}

TEST(FitLayout, ColumnsTakeTheirContentAndTheLastTheRest) {
  struct ColumnCase {
    std::vector<int> need;
    int lastLeast, width;
    std::vector<int> widths;
  } const cases[] = {
      {{80, 120, 60}, 60, 400, {80, 120, 200}},  // the last fills the list
      {{80, 300, 60}, 60, 400, {80, 300, 60}},   // too little left: the last keeps its heading, the list scrolls
      {{50}, 40, 300, {300}},                    // one column is the whole list
      {{}, 0, 300, {}},
  };
  for (const ColumnCase& c : cases) EXPECT_EQ(ui::FitColumns(c.need, c.lastLeast, c.width), c.widths);
}

#include "ui/FitLayout.h"

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

// The least room kept between a control and the next one in its row, and
// inside a group box's edge.
constexpr int kGap = 4;
// The form keeps its own margin beyond its content, up to this much.
constexpr int kMaxMargin = 12;

bool AcrossOverlap(const Rect& a, const Rect& b) { return a.top < b.bottom && b.top < a.bottom; }

bool Encloses(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
         outer.bottom >= inner.bottom;
}

int RightmostEdge(const std::vector<FitBox>& boxes) {
  int right = 0;
  for (const FitBox& b : boxes) right = std::max(right, b.rect.right);
  return right;
}

// Opens a band `width` wide at x0 for every box but `except`.
void OpenBand(std::vector<FitBox>& boxes, size_t except, int x0, int width) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i == except) continue;
    Rect& r = boxes[i].rect;
    if (r.left >= x0) {
      r.left += width;
      r.right += width;
    } else if (r.right > x0) {
      if (boxes[i].stretches) {
        r.right += width;
      } else if ((r.left + r.right) / 2 >= x0) {
        r.left += width;
        r.right += width;
      }
    }
  }
}

// Room right of box i before its next shown neighbour in the row, the inside
// of a group box that holds it, or the form's margin.
int RoomBeside(const std::vector<FitBox>& boxes, size_t i, int limit) {
  const Rect& b = boxes[i].rect;
  for (size_t j = 0; j < boxes.size(); ++j) {
    if (j == i || !boxes[j].shown) continue;
    const Rect& o = boxes[j].rect;
    if (!AcrossOverlap(o, b)) continue;
    if (o.left >= b.right) limit = std::min(limit, o.left - kGap);
    else if (boxes[j].stretches && Encloses(o, b) && !Encloses(b, o)) limit = std::min(limit, o.right - 2 * kGap);
  }
  return std::max(0, limit - b.right);
}

}  // namespace

Size FitWidths(std::vector<FitBox>& boxes, Size form) {
  const int margin = std::clamp(form.width - RightmostEdge(boxes), 0, kMaxMargin);
  std::vector<size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&boxes](size_t a, size_t b) {
    const Rect &ra = boxes[a].rect, &rb = boxes[b].rect;
    return ra.left != rb.left ? ra.left < rb.left : ra.top < rb.top;
  });
  for (size_t i : order) {
    FitBox& box = boxes[i];
    const int missing = box.need - box.rect.Width();
    if (box.need <= 0 || missing <= 0) continue;
    const int room = RoomBeside(boxes, i, form.width - margin);
    if (!box.shown) {
      box.rect.right += std::min(missing, room);
      continue;
    }
    // A band across the whole form keeps its columns aligned.
    if (missing > room) OpenBand(boxes, i, box.rect.right, missing - room);
    box.rect.right += missing;
    form.width = std::max(form.width, RightmostEdge(boxes) + margin);
  }
  return form;
}

Size FitHeights(std::vector<FitBox>& boxes, Size form) {
  // The same rule on the other axis.
  auto flip = [](Rect r) { return Rect{r.top, r.left, r.bottom, r.right}; };
  for (FitBox& b : boxes) b.rect = flip(b.rect);
  const Size across = FitWidths(boxes, Size{form.height, form.width});
  for (FitBox& b : boxes) b.rect = flip(b.rect);
  return Size{across.height, across.width};
}

std::vector<int> FitColumns(const std::vector<int>& need, int lastLeast, int width) {
  std::vector<int> widths;
  if (need.empty()) return widths;
  int used = 0;
  for (size_t i = 0; i + 1 < need.size(); ++i) {
    widths.push_back(std::max(1, need[i]));
    used += widths.back();
  }
  widths.push_back(std::max(lastLeast, width - used));
  return widths;
}

}  // namespace ui

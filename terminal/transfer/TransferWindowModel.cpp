/*
 * Keeps the title, item texts and bar counts last set for the transfer window, and turns the
 * counts into a fraction and pixel positions for drawing.
 */
#include "terminal/transfer/TransferWindowModel.h"

#include <algorithm>

namespace terminal {

void TransferWindowModel::Open(const std::string& title, const std::string& sendNote) {
  open_ = true;
  title_ = title;
  items_.clear();
  if (!sendNote.empty()) items_[xferitem::kSendNote] = sendNote;
  barBytes_ = barTotal_ = 0;
}

std::string TransferWindowModel::item(int item) const {
  const auto it = items_.find(item);
  return it == items_.end() ? std::string() : it->second;
}

void TransferWindowModel::setBar(int64_t bytes, int64_t total) {
  barTotal_ = total > 0 ? total : 0;
  // Needs the new barTotal_ as its upper limit: 1200 of 1000 is kept as 1000, and a cleared bar
  // holds 0 bytes.
  barBytes_ = std::clamp<int64_t>(bytes, 0, barTotal_);
}

int TransferWindowModel::barPerMille() const {
  if (barTotal_ <= 0) return -1;
  // 64-bit: bytes x 1000 stays far from overflow for any file size.
  return static_cast<int>(barBytes_ * 1000 / barTotal_);
}

BarGeometry TransferWindowModel::barGeometry(int width, int height) const {
  BarGeometry g;
  const int inner = std::max(0, width - 2);
  const int permille = barPerMille();
  g.filled = permille < 0 ? 0 : static_cast<int>(static_cast<int64_t>(inner) * permille / 1000);
  for (int i = 1; i <= 9; ++i) {
    // A width of 102 leaves 100 interior pixels and puts the ticks at 11, 21 and so on to 91.
    const int x = 1 + inner * i / 10;
    g.ticks.push_back({x, i == 5 ? 1 : std::min(height - 1, 5)});
  }
  return g;
}

}  // namespace terminal

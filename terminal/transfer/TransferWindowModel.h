#pragma once
// What the transfer window (dialog 240) shows, apart from wx: its title, the
// texts of its items and the progress bar, with the drawn bar's geometry.
// The wx window draws from it; tests read it back.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "terminal/transfer/TransferHost.h"

namespace terminal {

struct BarGeometry {
  int filled = 0;  // pixels of the interior filled
  struct Tick {
    int x, top;  // a tick from `top` down to the bar's bottom
  };
  std::vector<Tick> ticks;
};

class TransferWindowModel {
 public:
  void Open(const std::string& title, const std::string& sendNote);
  void Close() { open_ = false; }
  bool isOpen() const { return open_; }
  void setTitle(const std::string& title) { title_ = title; }
  const std::string& title() const { return title_; }
  void setItem(int item, const std::string& text) { items_[item] = text; }
  std::string item(int item) const;
  void setBar(int64_t bytes, int64_t total);
  // The fraction shown, 0-1000; -1 when the bar is cleared.
  int barPerMille() const;
  // The drawn bar inside a frame `width` x `height` pixels: the filled part
  // and nine tick marks at each tenth, the fifth full height, the others
  // 4 pixels shorter.
  BarGeometry barGeometry(int width, int height) const;

 private:
  bool open_ = false;
  std::string title_;
  std::map<int, std::string> items_;
  int64_t barBytes_ = 0, barTotal_ = 0;
};

}  // namespace terminal

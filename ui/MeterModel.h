#pragma once
// The meter's state apart from its window: its own position, the text, and
// the filled width of the last repaint, so that a position change that moves
// the bar by less than a pixel and leaves the text alone repaints nothing.

#include <string>

class CMeterModel {
 public:
  void SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
  }
  int Lower() const { return m_lower; }
  int Upper() const { return m_upper; }
  int Position() const { return m_pos; }
  const std::u16string& Text() const { return m_text; }

  // Stores the position; returns the previous one. `repaint` tells whether
  // the filled width or the text changed since the last repaint decision.
  int SetPos(int pos, int clientWidth, bool& repaint);
  void SetText(const std::u16string& text) {
    m_prevText = m_text;
    m_text = text;
  }
  void OnSize() { m_lastWidth = -1; }

  // Filled width of a bar `width` pixels wide; 0 for an empty range (lower
  // >= upper), which paints nothing.
  int FilledWidth(int width) const;
  bool Paints() const { return m_lower < m_upper; }

 private:
  int m_lower = 0, m_upper = 100;
  int m_pos = 0;
  int m_lastWidth = -1;
  std::u16string m_text, m_prevText;
};

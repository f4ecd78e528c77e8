#include "ui/MeterModel.h"

int CMeterModel::FilledWidth(int width) const {
  // A range without width would divide by zero: nothing is filled.
  if (m_upper == m_lower) return 0;
  double fraction = static_cast<double>(m_pos - m_lower) / static_cast<double>(m_upper - m_lower);
  return static_cast<int>(width * fraction);
}

int CMeterModel::SetPos(int pos, int clientWidth, bool& repaint) {
  int old = m_pos;
  m_pos = pos;
  int width = FilledWidth(clientWidth);
  repaint = width != m_lastWidth || m_text != m_prevText;
  if (repaint) {
    m_lastWidth = width;
    m_prevText = m_text;
  }
  return old;
}

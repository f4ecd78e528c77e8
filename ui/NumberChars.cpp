/*
 * Classifies single typed characters, control codes included, by plain comparison. '*' and '#'
 * pass only in a dial string, ';' only in a list.
 */
#include "ui/NumberChars.h"

namespace ui {

bool IsDialChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == 8 || c == u'*' || c == u'#' || c == u'+';
}

bool IsNumberListChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == 8 || c == 3 || c == 22 || c == u';' || c == u'+';
}

// "12a4" gives 2; an empty text gives -1, the same as a valid one.
int FirstInvalidNumberChar(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (!IsDialChar(text[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace ui

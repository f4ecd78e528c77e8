#pragma once
// Characters of phone numbers as the user types them.

#include <string_view>

namespace ui {

// One dial string: digits, backspace, '*', '#', '+'.
bool IsDialChar(char16_t c);
// A list of numbers: digits, backspace, Ctrl+C, Ctrl+V, ';', '+'.
bool IsNumberListChar(char16_t c);
// Index of the first character that is not a dial character, or -1.
int FirstInvalidNumberChar(std::u16string_view text);

}  // namespace ui

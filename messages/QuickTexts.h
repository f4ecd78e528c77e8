#pragma once
// Quick texts: short ready-made texts kept in folder 3 of the template store
// ("SmsTemplateData.dat"), at most 20, each at most 40 characters. The store
// keeps a folder newest first and every quick text has the same (zero) time,
// so each new text goes to the front; the list shows the folder reversed:
// row r is record count - 1 - r and the oldest text comes first. A folder
// found empty is filled with the ten built-in texts.

#include <vector>

#include "messages/SmsData.h"
#include "platform/text/WideText.h"

constexpr int kQuickTextFolder = 3;
constexpr int kQuickTextMax = 20;
constexpr int kQuickTextBuiltInCount = 10;  // rows 0-9, which cannot be deleted
constexpr int kQuickTextChars = 40;

extern const char16_t* const kQuickTextBuiltIns[kQuickTextBuiltInCount];

// The texts in list order; an empty folder gets the built-in texts first.
std::vector<platform::WString> LoadQuickTexts(CSmsData& templates);
// Appends a text as the last row (the store saves). False when refused.
bool AddQuickText(CSmsData& templates, platform::WStringView text);
// Replaces the text of list row `row`.
bool ReplaceQuickText(CSmsData& templates, int row, platform::WStringView text);
// Deletes list row `row`.
bool DeleteQuickText(CSmsData& templates, int row);
// Rows 10 and beyond can be deleted.
inline bool QuickTextDeletable(int row) { return row >= kQuickTextBuiltInCount; }

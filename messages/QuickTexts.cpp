/*
 * Turns list rows into record positions of a store folder and passes each add, replace and delete
 * on to the store. With 12 records, row 0 is record 11 and row 11 is record 0. The position is
 * worked out anew on each call, because an add or a delete changes the count it depends on.
 */
#include "messages/QuickTexts.h"

const char16_t* const kQuickTextBuiltIns[kQuickTextBuiltInCount] = {
    u"Please call.",
    u"I'm in a meeting. Call me later.",
    u"I'm late. I will be there soon.",
    u"Where are you? Can we talk?",
    u"I'm busy. I will call you later.",
    u"Need Direction.",
    u"Thank you.",
    u"Congratulations.",
    u"Meeting fixed for.",
    u"I'm waiting for you.",
};

namespace {

// The record index of list row `row`, or -1.
int RecordOfRow(CSmsData& templates, int row) {
  const int count = templates.GetCount(kQuickTextFolder);
  if (row < 0 || row >= count) return -1;
  return count - 1 - row;
}

}  // namespace

std::vector<platform::WString> LoadQuickTexts(CSmsData& templates) {
  std::vector<platform::WString> rows;
  if (templates.GetCount(kQuickTextFolder) == 0) {
    for (const char16_t* text : kQuickTextBuiltIns) {
      // Adding in array order puts each text in front of the one before, so the first built-in
      // ends up as record 9 and reads back as row 0.
      rows.emplace_back(text);
      AddQuickText(templates, text);
    }
    return rows;
  }
  const int count = templates.GetCount(kQuickTextFolder);
  for (int row = 0; row < count; ++row)
    rows.push_back(templates.GetRecord(kQuickTextFolder, static_cast<uint16_t>(count - 1 - row)).GetText());
  return rows;
}

bool AddQuickText(CSmsData& templates, platform::WStringView text) {
  const platform::WString t(text.substr(0, kQuickTextChars));
  OleDateTime zero;
  return templates.AddMessage(kQuickTextFolder, 1, u"", zero, t.c_str(), u"", 0, 0, 0, 0);
}

bool ReplaceQuickText(CSmsData& templates, int row, platform::WStringView text) {
  const int index = RecordOfRow(templates, row);
  if (index < 0) return false;
  // A fresh record keeps the default time, and SetRecord does not sort, so the row stays where it
  // was.
  SmsRecord record;
  record.SetText(text.substr(0, kQuickTextChars));
  return templates.SetRecord(kQuickTextFolder, static_cast<uint16_t>(index), record);
}

bool DeleteQuickText(CSmsData& templates, int row) {
  const int index = RecordOfRow(templates, row);
  if (index < 0) return false;
  return templates.DeleteRecord(kQuickTextFolder, static_cast<uint16_t>(index));
}

/*
 * Looks up a status name's row by exact, case-sensitive comparison and a row's name by
 * bounds-checked index, both over one constant table.
 */
#include "messages/SmsStatus.h"

#include <cstring>

namespace {
constexpr int kSmsStatRows = 4;
const char* const kSmsStat[kSmsStatRows] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT"};
}  // namespace

int GetSmsStatIndex(const char* text) {
  for (int i = 0; i < kSmsStatRows; ++i)
    if (text && std::strcmp(text, kSmsStat[i]) == 0) return i;
  return kSmsStatRows;
}

const char* GetSmsStatName(int row) { return row >= 0 && row < kSmsStatRows ? kSmsStat[row] : ""; }

/*
 * Cuts text into trimmed tokens and paths into folder and name; a caller reads on by passing the
 * returned cursor back in.
 */
#include "ui/TextUtils.h"

using platform::WString;
using platform::WStringView;

namespace {

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

bool IsDelimiter(char16_t c, const char16_t* delimiters) {
  for (const char16_t* d = delimiters; *d; ++d) {
    if (*d == c) return true;
  }
  return false;
}

size_t LastSeparator(WStringView path) { return path.find_last_of(u"\\/"); }

}  // namespace

const char16_t* GetNextToken(const char16_t* cursor, WString& dest, const char16_t* delimiters) {
  if (!delimiters) delimiters = u" \t\n";
  dest.clear();
  // A null cursor comes back null with an empty token, as dest was cleared first.
  if (!cursor) return cursor;
  while (*cursor && !IsDelimiter(*cursor, delimiters)) dest.push_back(*cursor++);
  if (*cursor) ++cursor;  // the delimiter is consumed, the end is not
  // Trims after the cut, so blanks between two delimiters still count as a token: "a, ,b" split at
  // commas gives a, an empty token and b.
  size_t b = 0, e = dest.size();
  while (b < e && IsTrimmed(dest[b])) ++b;
  while (e > b && IsTrimmed(dest[e - 1])) --e;
  dest = dest.substr(b, e - b);
  return cursor;
}

const char16_t* GetNextToken(const char16_t* cursor, char16_t* dest, size_t capacity,
                             const char16_t* delimiters) {
  WString token;
  cursor = GetNextToken(cursor, token, delimiters);
  platform::CopyToBuffer(dest, capacity, token);
  return cursor;
}

WString GetPathFolder(WStringView path) {
  const size_t sep = LastSeparator(path);
  return sep == WStringView::npos ? WString() : WString(path.substr(0, sep + 1));
}

WString GetPathFileName(WStringView path, bool keepExtension) {
  const size_t sep = LastSeparator(path);
  WString name(sep == WStringView::npos ? path : path.substr(sep + 1));
  // Without a '.', find gives npos and substr keeps the whole name; "a.b.c" becomes "a" and ".ini"
  // becomes empty.
  if (!keepExtension) name = name.substr(0, name.find(u'.'));
  return name;
}

#pragma once
// Small text and path helpers of the skin engine: tokens of a theme value and
// the folder or file-name part of a path (backslash or slash).

#include <cstddef>

#include "platform/text/WideText.h"

// Copies the next token (up to the end or the next character of
// `delimiters`) into `dest` (capacity units, always terminated, cut to fit),
// trimmed of blanks, tabs and line feeds; returns the cursor behind the
// delimiter, or at the end of the text. A null `delimiters` means blank, tab
// and line feed.
const char16_t* GetNextToken(const char16_t* cursor, char16_t* dest, size_t capacity,
                             const char16_t* delimiters = nullptr);
// The same into a string.
const char16_t* GetNextToken(const char16_t* cursor, platform::WString& dest,
                             const char16_t* delimiters = nullptr);

// The path up to and including its last backslash or slash; empty without one.
platform::WString GetPathFolder(platform::WStringView path);
// The part after the last backslash or slash (the whole path without one);
// without `keepExtension` it ends before its first '.'.
platform::WString GetPathFileName(platform::WStringView path, bool keepExtension);

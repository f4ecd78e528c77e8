#pragma once
// "Wide" text is UTF-16 (char16_t) as in the Windows programs and their data
// files; "ANSI" and "OEM" text are 8-bit texts in the Windows code pages
// chosen by a setting (default CP1252 and CP437), converted through iconv.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using WString = std::u16string;
using WStringView = std::u16string_view;

// UTF-8 <-> UTF-16. Invalid input (bad UTF-8, lone surrogates) becomes U+FFFD.
WString Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(WStringView wide);

// The code pages in force (iconv names such as "CP1252").
void SetCodePages(const std::string& ansi, const std::string& oem);
std::string AnsiCodePage();
std::string OemCodePage();

// Windows-style conversions: a character the code page cannot hold becomes
// '?'; a byte the code page does not define becomes the code point of the
// same value (as MultiByteToWideChar does for CP1252's holes).
std::string WideToAnsi(WStringView wide);
WString AnsiToWide(std::string_view ansi);
std::string WideToOem(WStringView wide);
WString OemToWide(std::string_view oem);
std::string WideToCodePage(WStringView wide, const std::string& codePage);
WString CodePageToWide(std::string_view bytes, const std::string& codePage);

// Text in a fixed buffer of `capacity` units including the terminating zero,
// as the Windows code keeps it: copies at most capacity-1 units and always
// terminates. Returns the number of units copied.
size_t CopyToBuffer(char16_t* dst, size_t capacity, WStringView src);
size_t CopyToBuffer(char* dst, size_t capacity, std::string_view src);
// Length up to the first zero, never beyond `capacity`.
size_t BoundedLength(const char16_t* s, size_t capacity);
size_t BoundedLength(const char* s, size_t capacity);
inline WString FromBuffer(const char16_t* s, size_t capacity) {
  return WString(s, BoundedLength(s, capacity));
}

// ASCII-only case folding, as the Windows comparisons do for the texts the
// system compares (keys, names, hardware ids).
WString ToLowerAscii(WStringView s);
std::string ToLowerAscii(std::string_view s);
bool EqualsNoCase(WStringView a, WStringView b);
bool EqualsNoCase(std::string_view a, std::string_view b);

// printf-style formatting into wide text ("%s" takes UTF-8 char*).
WString WFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Shorthand for literals in tests and code: W("text").
inline WString W(std::string_view utf8) { return Utf8ToWide(utf8); }

}  // namespace platform

#pragma once
// Conversions between the texts of the AT channel and the dashboard's texts.
// The modem is set to the UCS-2 character set, so message and phonebook
// texts travel as hexadecimal UCS-2 ("0041" for "A"), while the commands
// themselves are one byte per character. No shared state: any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/WideText.h"

// Each UTF-16 unit as four upper-case hexadecimal digits; empty for an empty text.
std::string EncodeUcs2Hex(platform::WStringView text);
// An 8-bit text in the ANSI code page, converted to UTF-16 and encoded as above.
std::string AnsiToUcs2Hex(std::string_view ansi);
// Groups of four hexadecimal digits, one UTF-16 unit each; a trailing group of
// fewer than four digits is ignored. A group that is not a hexadecimal number
// becomes U+FFFD. The result passes through the ANSI code page and back, so
// characters the code page cannot hold come back as '?' (callers keep the
// text as ANSI).
platform::WString DecodeUcs2Hex(std::string_view hex);
// The length of a text in UCS-2 bytes (two per unit).
size_t EncodeUcs2ByteHex(platform::WStringView text);
// Writes each unit as two bytes, high byte first, into `bytes` (capacity
// `capacity`); no terminator. Returns the bytes written (two per unit that
// fits). A null text writes one zero byte and returns 0.
size_t WideToUcs2Bytes(const char16_t* text, uint8_t* bytes, size_t capacity);
// Joins byte pairs (first byte high) into units until a pair of zero bytes or
// the end of `size` bytes; `wide` (capacity units) is always terminated.
// Returns the units written.
size_t Ucs2BytesToWide(const uint8_t* bytes, size_t size, char16_t* wide, size_t capacity);
// The port bytes of a command composed as UTF-16: the low byte of each unit
// up to U+00FF at the same position of `buffer` (zero-filled by the caller);
// a unit above U+00FF leaves its byte untouched; no terminator. Writes at
// most `capacity` bytes and returns the units written. A null text zeroes the
// buffer up to its first zero byte and returns 0.
size_t WideToByteString(const char16_t* text, char* buffer, size_t capacity);
// The same into a string as long as the text (units above U+00FF give 0).
std::string WideToByteString(platform::WStringView text);

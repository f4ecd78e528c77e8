#pragma once
// Texts the connection page composes from language strings and from the
// modem: the usage alert's prompt and a modem's error line made fit to show.

#include <cstdint>
#include <initializer_list>

#include "connection/UsageAlert.h"
#include "platform/text/WideText.h"

// `format` (a language string) with its integer placeholders (%d, %u, %i,
// with flags and a width such as %02d, and an 'l' or 'll' size) replaced by
// `values` in order; "%%" is one '%'. Any other '%' stays as it is, and a
// placeholder beyond the values reads 0: the pack's text never picks what
// is read.
platform::WString FormatIntegers(const platform::WString& format, std::initializer_list<int64_t> values);

// The prompt of a limit reached while connected: `volumeFormat` with (year,
// month, day, megabytes) or `timeFormat` with (year, month, day, hours,
// minutes), by the kind of limit.
platform::WString UsageAlertText(const UsageLimitSettings& s, const platform::WString& volumeFormat,
                                 const platform::WString& timeFormat);

// A line from the modem as a message: control characters dropped, spaces
// trimmed, at most 200 characters.
platform::WString UsageTextSanitised(const platform::WString& text);

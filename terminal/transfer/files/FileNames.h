#pragma once
// Names of transferred files: the one rule every name that reaches the
// download folder passes (offered, MacBinary, numbered, dated, renamed), the
// names sent to the far end, and the dated and numbered names of received
// files. Names are UTF-8; an offered name that is not UTF-8 is read as Mac
// Roman.

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

// Characters (code points) of a UTF-8 text.
size_t CharCount(std::string_view utf8);
// The first n characters of a UTF-8 text.
std::string CutChars(std::string_view utf8, size_t n);
// Offered bytes as UTF-8: kept when they are UTF-8, else read as Mac Roman.
std::string NameFromWire(std::string_view bytes);

// The name a file may have inside the download folder: the last "/"
// component, NUL bytes removed, ':' as ';'. nullopt for "", "." and "..",
// which get a dated name instead.
std::optional<std::string> FolderSafeName(std::string_view name);

// The name sent to the far end, in the entry's form (`kermitOption`):
// 0 unsafe characters left out, 1 they become '_', 2 the 8.3 form, 3 as it is.
std::string NameForSending(std::string_view name, int form);

// "YYYY-MM-DD": the short date as a file name may hold it (no '/').
std::string ShortDate(std::time_t t);

using NameExists = std::function<bool(const std::string&)>;
// base + date; while taken, " A", then " B" ... (at most 40 tries).
std::string MakeDatedName(const std::string& base, std::time_t now, const NameExists& exists);
// name + " #" (names of at most 27 characters) + the first free number 1-99
// (99 when all are taken).
std::string MakeNumberedName(const std::string& name, const NameExists& exists);

// The name of a file's Finder companion: "._" + name.
inline std::string CompanionName(const std::string& name) { return "._" + name; }
// The mark that ends the name of an incompletely received file.
inline constexpr std::string_view kIncompleteMark = "\xE2\x80\xA2";  // U+2022

}  // namespace terminal

/*
 * Decides what may be opened and words the failures. OpenerArgv accepts an address by its scheme
 * alone and otherwise asks the file system; a refusal gives an empty vector plus a code that
 * HyperlinkErrorText can turn into a message.
 */
#include "ui/LinkTarget.h"

#include <sys/stat.h>

#include "platform/text/WideText.h"

bool IsWebOrMailAddress(const std::string& target) {
  std::string lower = platform::ToLowerAscii(target);
  for (const char* scheme : {"http://", "https://", "mailto:"})
    if (lower.rfind(scheme, 0) == 0 && lower.size() > std::char_traits<char>::length(scheme))
      return true;
  return false;
}

std::vector<std::string> OpenerArgv(const std::string& opener, const std::string& target,
                                    int& error) {
  error = 0;
  // Addresses are tested first because they are not files and would fail the stat check below.
  if (IsWebOrMailAddress(target)) return {opener, target};
  struct stat st{};
  // A leading '-' would read as an option of the opener: only absolute or
  // relative paths of existing regular files pass.
  if (!target.empty() && target[0] != '-' && ::stat(target.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode))
    return {opener, target};
  // Directories, empty targets and names with a leading dash all report this same code.
  error = kOpenFileNotFound;
  return {};
}

std::u16string HyperlinkErrorText(int code) {
  const char* msg = nullptr;
  switch (code) {
    case 0: msg = "The operating system is out\nof memory or resources."; break;
    case 2: msg = "The specified file was not found."; break;
    case 3: msg = "The specified path was not found."; break;
    case 5: msg = "The operating system denied\naccess to the specified file."; break;
    case 8: msg = "There was not enough memory to complete the operation."; break;
    case 11: msg = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: msg = "A sharing violation occurred. "; break;
    case 27: msg = "The filename association is\nincomplete or invalid."; break;
    case 28: msg = "The DDE transaction could not\nbe completed because the request timed out."; break;
    case 29: msg = "The DDE transaction failed."; break;
    case 30: msg = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."; break;
    case 31: msg = "There is no application associated\nwith the given filename extension."; break;
    case 32: msg = "The specified dynamic-link library was not found."; break;
  }
  // Codes without a case leave msg null: 7 ends in "Unknown Error (7) occurred."
  std::u16string text = u"Unable to open hyperlink:\n\n";
  if (msg) return text + platform::Utf8ToWide(msg);
  return text + platform::WFormat("Unknown Error (%d) occurred.", code);
}

/*
 * Walks the folder once, keeping the exact match and the fallback apart, and settles between them
 * only after the last file.
 */
#include "core/app/LanguageChoice.h"

#include <filesystem>

#include "platform/langpack/LangPack.h"

LanguageChoice ChooseLanguagePack(const std::string& folder, int32_t company, int32_t language) {
  namespace fs = std::filesystem;
  LanguageChoice choice;
  std::string exact, fallback;
  std::error_code ec;
  // A folder that cannot be read, or a failed step, sets ec and ends the loop without throwing;
  // matches found until then still count.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".lang") continue;
    std::string error;
    auto pack = platform::LangPack::Open(p.string(), &error);
    if (!pack) {
      choice.skipped.push_back(error);
      continue;
    }
    if (!pack->Company() || !pack->Language()) {
      choice.skipped.push_back(p.string() + ": lacks its company or language number");
      continue;
    }
    if (*pack->Company() != company) continue;
    // With language 7 wanted, a pack of 7 sets exact, one of 9 sets fallback and one of 12 is
    // ignored.
    if (*pack->Language() == language) exact = p.string();
    else if (language != 9 && *pack->Language() == 9) fallback = p.string();
  }
  if (!exact.empty() || !fallback.empty()) {
    choice.found = true;
    choice.exact = !exact.empty();
    choice.path = choice.exact ? exact : fallback;
  }
  return choice;
}

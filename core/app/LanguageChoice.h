#pragma once
// The choice of the language resource pack among the "*.lang" files of a
// folder: among the packs whose company equals the wanted company, the last
// one met whose language equals the wanted language wins; when there is
// none, the last one of language 9 (only when the wanted language is not 9
// itself). A pack that cannot be read or lacks either number is skipped.

#include <cstdint>
#include <string>
#include <vector>

struct LanguageChoice {
  bool found = false;
  bool exact = false;        // the wanted language, not the fallback
  std::string path;          // the chosen pack file
  std::vector<std::string> skipped;  // packs passed over, with the reason
};

// Files are met in directory order (which the choice does not depend on).
LanguageChoice ChooseLanguagePack(const std::string& folder, int32_t company, int32_t language);

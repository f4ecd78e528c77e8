#pragma once
// Turns the sources of a language pack (a folder holding pack.ini,
// strings-*.txt, dialogs-*.dlg, bitmaps/<id>.<ext>, icons/<id>.<ext> and
// help/<id>.html;
// the format is in docs/language-packs.md) into pack data. A source error
// stops the compilation with "<file>:<line>: <what>".

#include <map>
#include <string>
#include <vector>

#include "platform/langpack/LangPackData.h"

namespace platform {

class PackSourceCompiler {
 public:
  // Compiles the folder; false with `error` set on the first source error.
  bool Compile(const std::string& folder, LangPackData& out, std::string& error);
  // The source files the folder's pack is made from (for build dependencies).
  static std::vector<std::string> SourceFiles(const std::string& folder);

  // The parts, each on one file's text (`file` names it in errors).
  bool ParsePackIni(const std::string& file, std::string_view text, LangPackData& out, std::string& error);
  bool ParseStrings(const std::string& file, std::string_view text, LangPackData& out, std::string& error);
  bool ParseDialogs(const std::string& file, std::string_view text, LangPackData& out, std::string& error);

 private:
  // Where each string and dialog id was defined, for duplicate errors.
  std::map<uint32_t, std::string> stringAt_, dialogAt_;
};

}  // namespace platform

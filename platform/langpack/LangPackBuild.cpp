// langpack-build <source folder> <pack file>: the build step that makes a
// language pack from its sources. A source error is printed as
// "<file>:<line>: <what>" and fails the build.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/cli/CommandLine.h"
#include "platform/files/FileIo.h"
#include "platform/langpack/LangPack.h"
#include "platform/langpack/PackSourceCompiler.h"

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: langpack-build SOURCE-FOLDER PACK-FILE\n"
      "Compiles a language pack's sources into its pack file.\n"
      "  --help, --version  show this text or the version and end\n";
  for (int i = 1; i < argc; ++i) {
    if (platform::AnswerStandardOption(argv[i], "langpack-build", kUsage)) return 0;
    if (argv[i][0] == '-') return platform::UnknownOption("langpack-build", argv[i]);
  }
  if (argc != 3) return platform::UsageError("langpack-build", "needs a SOURCE-FOLDER and a PACK-FILE");
  platform::LangPackData data;
  std::string error;
  platform::PackSourceCompiler compiler;
  if (!compiler.Compile(argv[1], data, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const auto bytes = platform::LangPack::Serialize(data);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path(), ec);
  if (!platform::ReplaceFileAtomically(argv[2], bytes, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

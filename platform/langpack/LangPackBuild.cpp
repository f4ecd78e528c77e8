// langpack-build <source folder> <pack file>: the build step that makes a
// language pack from its sources. A source error is printed as
// "<file>:<line>: <what>" and fails the build.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/FileIo.h"
#include "platform/langpack/LangPack.h"
#include "platform/langpack/PackSourceCompiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: langpack-build <source folder> <pack file>\n");
    return 2;
  }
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

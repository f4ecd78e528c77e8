#pragma once
// The program's command line, which stands in for the desktop's requests to
// a running program: a start without documents opens the default settings
// file; settings files named are the documents to open; --print asks to
// print documents, which the program refuses; a second copy hands its
// documents to the first one as one line.
//
//   serivue [--port PATH] [--monochrome] [--screenshot FILE] [--print] [SETTINGS-FILE...]

#include <optional>
#include <string>
#include <vector>

namespace terminal {

struct ProgramArguments {
  std::string portPath;
  bool monochrome = false;
  std::string screenshot;
  bool print = false;
  std::vector<std::string> documents;
};

// nullopt with `error` for an unknown option or a missing value.
std::optional<ProgramArguments> ParseProgramArguments(const std::vector<std::string>& args, std::string& error);
extern const char* const kProgramUsage;
// The error number of a request the program does not handle.
constexpr int kEventNotHandled = -1708;

// The hand-over line: "open" and each document, bytes below '!', '%' and
// DEL written as %XX. Decoding refuses anything else.
std::string EncodeHandOver(const std::vector<std::string>& documents);
std::optional<std::vector<std::string>> DecodeHandOver(const std::string& line);

}  // namespace terminal

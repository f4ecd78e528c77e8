/*
 * Gives the programs' command lines their shared replies and checks numeric values.
 * AnswerStandardOption handles the two informational options and reports whether it did, while the
 * other helpers word an error and pass it to UsageError. Nothing here ends the process: the caller
 * must return or exit with the status it gets.
 */
#include "platform/cli/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef DASH_VERSION
#error "DASH_VERSION is set by the build"
#endif

namespace platform {

namespace {

void Print(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

}  // namespace

const char* SuiteVersion() { return DASH_VERSION; }

bool AnswerStandardOption(std::string_view arg, std::string_view program, std::string_view usage) {
  if (arg == "--help") {
    Print(stdout, usage);
    // Ends the output with exactly one added newline when the usage lacks its own; back() must not
    // be called on an empty view.
    if (!usage.empty() && usage.back() != '\n') Print(stdout, "\n");
  } else if (arg == "--version") {
    Print(stdout, program);
    std::printf(" %s\n", SuiteVersion());
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}

int UsageError(std::string_view program, std::string_view what) {
  std::string text(program);
  text += ": ";
  text += what;
  text += "\nTry '";
  text += program;
  text += " --help' for more information.\n";
  Print(stderr, text);
  return kUsageStatus;
}

int UnknownOption(std::string_view program, std::string_view arg) {
  return UsageError(program, "unknown option '" + std::string(arg) + "'");
}

int UnexpectedArgument(std::string_view program, std::string_view arg) {
  // A lone "-" has size 1 and so counts as an argument, while "-x" is reported as an option.
  if (arg.size() > 1 && arg[0] == '-') return UnknownOption(program, arg);
  return UsageError(program, "unexpected argument '" + std::string(arg) + "'");
}

int MissingValue(std::string_view program, std::string_view option) {
  return UsageError(program, "option '" + std::string(option) + "' needs a value");
}

int BadValue(std::string_view program, std::string_view option, std::string_view value, std::string_view expected) {
  return UsageError(program, "invalid value '" + std::string(value) + "' for '" + std::string(option) + "' (expected " +
                                 std::string(expected) + ")");
}

bool ParseWholeNumber(std::string_view text, long min, long max, long& out) {
  const std::string s(text);
  // strtol would skip a leading space and accept '+', so both are refused first. A '-' passes, and
  // min decides whether negatives are allowed.
  if (s.empty() || s[0] == ' ' || s[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  // "12x" stops strtol before the end and fails; an overflowing number fails through errno. On
  // failure out keeps its old value.
  if (errno != 0 || end != s.c_str() + s.size() || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace platform

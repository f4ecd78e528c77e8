#pragma once
// The conventions every program of the suite follows on its command line:
//   --help     prints the usage on standard output and ends with status 0;
//   --version  prints the program's name and the suite's version, status 0;
//   a wrong option, a missing or malformed value: the program's name and
//   what is wrong on standard error, then a pointer to --help, status 2.
// Each program keeps its own parsing loop and asks these helpers for the
// common answers, so the texts and statuses are the same everywhere.

#include <string>
#include <string_view>

namespace platform {

// The exit status of a command line the program cannot use.
constexpr int kUsageStatus = 2;

// The suite's version ("1.0.0").
const char* SuiteVersion();

// When `arg` is --help or --version: prints the answer (`usage` for --help)
// on standard output and returns true; the caller ends with status 0.
bool AnswerStandardOption(std::string_view arg, std::string_view program, std::string_view usage);

// "<program>: <what>" and "Try '<program> --help' for more information." on
// standard error; returns kUsageStatus.
int UsageError(std::string_view program, std::string_view what);
// The common forms of UsageError:
// "unknown option '--x'";
int UnknownOption(std::string_view program, std::string_view arg);
// the same for "-x", else "unexpected argument 'x'";
int UnexpectedArgument(std::string_view program, std::string_view arg);
// "option '--x' needs a value";
int MissingValue(std::string_view program, std::string_view option);
// "invalid value 'v' for '--x' (expected ...)".
int BadValue(std::string_view program, std::string_view option, std::string_view value, std::string_view expected);

// True when `text` is a whole decimal number within [min, max]; sets `out`.
bool ParseWholeNumber(std::string_view text, long min, long max, long& out);

}  // namespace platform

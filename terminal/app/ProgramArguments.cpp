/*
 * Turns the command line into options and settings files, and carries file names to another copy
 * as one line of text. EncodeHandOver puts a space before each name and percent-escapes the bytes
 * that would break that framing; DecodeHandOver splits on the spaces, undoes the escapes and
 * rejects the whole line at the first malformed part.
 */
#include "terminal/app/ProgramArguments.h"

#include <cstdio>

namespace terminal {

const char* const kProgramUsage =
    "usage: serivue [--port PATH] [--monochrome] [--screenshot FILE] [--print] [SETTINGS-FILE...]\n"
    "The serial terminal: a VT100/ANSI terminal on a serial port or modem, with\n"
    "a dialing directory, scripts, capture, printing and file transfers.\n"
    "\n"
    "  --port PATH        open PATH (a pseudo-terminal the port list does not show)\n"
    "  --monochrome       draw in the eight basic colours\n"
    "  --screenshot FILE  save the window as PNG two seconds after start\n"
    "  --print            print the settings files named (refused, status 2)\n"
    "  SETTINGS-FILE      a settings file to use instead of the default one\n"
    "  --help             show this text and end\n"
    "  --version          show the version and end\n"
    "\n"
    "One copy runs per user: a second start hands its settings files to the\n"
    "running copy. The settings live in $XDG_CONFIG_HOME/serivue.\n";

std::optional<ProgramArguments> ParseProgramArguments(const std::vector<std::string>& args, std::string& error) {
  ProgramArguments out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's own index, so the value is not parsed as an option itself: "--port --print"
    // sets portPath to "--print" and leaves print unset.
    const auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = "option '" + a + "' needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "--port") {
      if (!value(out.portPath)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(out.screenshot)) return std::nullopt;
    } else if (a == "--monochrome") {
      out.monochrome = true;
    } else if (a == "--print") {
      out.print = true;
    } else if (a == "--") {
      // Whatever follows "--" is a document even when it starts with '-'; the + 1 leaves out the
      // "--" itself.
      out.documents.insert(out.documents.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (!a.empty() && a[0] != '-') {
      out.documents.push_back(a);
    } else {
      // An empty argument and a lone "-" end here too.
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return out;
}

std::string EncodeHandOver(const std::vector<std::string>& documents) {
  std::string line = "open";
  for (const std::string& d : documents) {
    line += ' ';
    // Unsigned, so bytes from 128 up pass unchanged instead of comparing below the space. "a b%"
    // becomes "a%20b%25".
    for (unsigned char c : d) {
      if (c <= ' ' || c == '%' || c == 127) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        line += hex;
      } else {
        line += static_cast<char>(c);
      }
    }
  }
  return line;
}

std::optional<std::vector<std::string>> DecodeHandOver(const std::string& line) {
  // "open" alone is valid and gives an empty list; "opened" fails on its fifth character.
  if (line.rfind("open", 0) != 0 || (line.size() > 4 && line[4] != ' ')) return std::nullopt;
  std::vector<std::string> out;
  size_t i = 4;
  while (i < line.size()) {
    if (line[i] != ' ') return std::nullopt;
    ++i;
    std::string doc;
    while (i < line.size() && line[i] != ' ') {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == '%') {
        // Both digits must lie inside the line: in "open %4" the '%' is at 5 and the size is 7, so
        // it is refused.
        if (i + 2 >= line.size()) return std::nullopt;
        const auto hex = [](char h) -> int {
          if (h >= '0' && h <= '9') return h - '0';
          if (h >= 'A' && h <= 'F') return h - 'A' + 10;
          if (h >= 'a' && h <= 'f') return h - 'a' + 10;
          return -1;
        };
        const int hi = hex(line[i + 1]), lo = hex(line[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        doc += static_cast<char>(hi * 16 + lo);
        i += 3;
      } else if (c < ' ' || c == 127) {
        return std::nullopt;
      } else {
        doc += static_cast<char>(c);
        ++i;
      }
    }
    // Two spaces in a row, or one at the end, give an empty name and refuse the line.
    if (doc.empty()) return std::nullopt;
    out.push_back(doc);
  }
  return out;
}

}  // namespace terminal

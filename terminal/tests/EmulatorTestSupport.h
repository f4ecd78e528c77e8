/*
 * Lets a test see all that a terminal gives to its host. The terminal calls RecordingHost while it
 * is fed, and Capture then joins that record with the screen and cursor in one comparable Outcome.
 */
#pragma once
// A terminal over a recording host, for the emulator tests.

#include <string>
#include <vector>

#include "terminal/emulator/Terminal.h"

namespace terminal::test {

struct RecordingHost : ITermHost {
  std::string sent, queued;
  int bells = 0;
  std::vector<std::string> kept;
  void SendToPort(std::string_view b) override { sent.append(b); }
  void QueueSend(std::string_view b) override { queued.append(b); }
  void Bell() override { ++bells; }
  void KeepLine(std::string_view line) override {
    const size_t end = line.find_last_not_of(' ');
    // Padding blanks are cut, and an all-blank line is kept as an empty string.
    kept.emplace_back(end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1));
  }
};

// Everything a test compares after feeding bytes.
struct Outcome {
  std::string screen, sent, queued;
  int column = 0, row = 0, bells = 0;
  std::vector<std::string> kept;
  // Compares every member, so a field added later takes part in the split tests at once.
  bool operator==(const Outcome&) const = default;
};

inline Outcome Capture(const Terminal& t, const RecordingHost& h) {
  return {t.screen().Dump(), h.sent, h.queued, t.column(), t.row(), h.bells, h.kept};
}

}  // namespace terminal::test

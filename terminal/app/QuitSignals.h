#pragma once
// SIGTERM and SIGINT as the desktop's request to quit: the handler only
// writes a byte into a pipe that the program's loop reads, so the quit runs
// on the loop (where the changed entry's question can still cancel it).

namespace terminal {

class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;
  // True once for each request that arrived since the last call.
  bool pending();
  // The pipe's read end (for a loop that waits on descriptors).
  int fd() const;
};

}  // namespace terminal

#pragma once
// The single-instance guard of the dashboard: a lock named after the
// application title (wxSingleInstanceChecker) marks the running copy, and a
// local channel beside it lets a second copy ask the first to bring its
// window to the front before the second one ends.

#include <functional>
#include <memory>
#include <string>

#include "platform/ipc/LocalChannel.h"
#include "platform/text/WideText.h"

class wxSingleInstanceChecker;

class CSingleInstanceGuard {
 public:
  // `name`: the application title (message 272 with the title prefix).
  explicit CSingleInstanceGuard(platform::WStringView name);
  ~CSingleInstanceGuard();

  // True when no other copy runs: this copy then holds the lock for its whole
  // life and calls `onRaise` (on the channel's thread) whenever a later copy
  // asks for the window. False when another copy runs or the lock cannot be
  // made.
  bool Acquire(std::function<void()> onRaise);
  // Asks the running copy to bring its window to the front; true when it was
  // reached (a copy still starting up is given a few tries).
  bool AskRunningInstanceToRaise();

  // The file names used, in the per-user runtime folder.
  const std::string& LockName() const { return m_strLockName; }
  std::string ChannelPath() const;

 private:
  std::string m_strLockName;
  std::unique_ptr<wxSingleInstanceChecker> m_pChecker;
  platform::LocalChannelServer m_server;
};

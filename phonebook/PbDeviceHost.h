#pragma once
// What the device phonebook exchange needs from around it: the user-interface
// thread's loop, the progress window, and the main window's state.

#include <functional>
#include <memory>

#include "phonebook/PbUi.h"
#include "platform/text/WideText.h"

// The user-interface thread's message loop. Answers and time-outs are posted
// to it from other threads; an exchange that must wait for its end runs the
// loop until that end has come (as a modal window or a wait that still
// dispatches messages would).
class IPbUiLoop {
 public:
  virtual ~IPbUiLoop() = default;
  // Any thread: queues `fn` to run on the user-interface thread.
  virtual void Post(std::function<void()> fn) = 0;
  // User-interface thread: runs posted work until `done()` holds.
  virtual void RunUntil(const std::function<bool()>& done) = 0;
};

// The progress window in which a device read or delete runs. It takes no
// input and has no command of its own: only the exchange closes it.
class IPbProgress {
 public:
  virtual ~IPbProgress() = default;
  virtual void SetCaption(const platform::WString& caption) = 0;
  virtual void SetRangeAndStep(int lower, int upper, int step) = 0;
  virtual void StepIt() = 0;
  virtual void SetPosition(int position) = 0;
  // Shows the window and returns once Close was called (at once when it
  // already was).
  virtual void RunModal() = 0;
  virtual void Close() = 0;
};

class IPbDeviceHost : public IPbUi {
 public:
  // Either incoming-call flag of the main window (the ringing flag or the
  // busy flag beside it).
  virtual bool IsCallBusy() = 0;
  // The ringing flag alone.
  virtual bool IsRinging() = 0;
  // The main window's device state (22: ready for phonebook exchanges).
  virtual int DeviceState() = 0;
  // The setting Setup_sz3GType.
  virtual platform::WString NetType() = 0;
  virtual std::unique_ptr<IPbProgress> CreateProgress(int upper, int step) = 0;
  // The page's commands are enabled again after a time-out.
  virtual void EnableCommands() {}
  // A delete run stopped by a call: the page shows and refills the
  // device-memory view.
  virtual void ShowDeviceMemoryView() {}
};

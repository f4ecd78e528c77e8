#pragma once
// What the terminal window tests share: the window and its session opened
// on a scratch configuration folder, the start options of a session with a
// scratch program and preferences folder on a given port, the program's
// loop for a while, and dialog scripts of steps that press buttons.

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "terminal/session/TermSession.h"
#include "terminal/tests/TempDir.h"
#include "terminal/windows/ItemDialog.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/WxEventWait.h"

extern char** environ;

namespace terminal::test {

// One step of a dialog script: when the innermost open dialog is `number`,
// `act` runs (and usually presses a button).
struct Step {
  int number;
  std::function<void(ItemDialog&)> act;
};

// Presses button `item` of the dialog.
inline void Press(ItemDialog& d, int item) {
  auto* button = dynamic_cast<wxButton*>(d.FindWindow(item));
  ASSERT_NE(button, nullptr) << "dialog " << d.number() << " item " << item;
  wxCommandEvent click(wxEVT_BUTTON, item);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// Shows a new window with its session, the configuration in `dir`.
inline void OpenTermWindow(const TempDir& dir, WxEventWait& wait, TermWindow*& window,
                           std::unique_ptr<TermSession>& session) {
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  window = new TermWindow;
  session = std::make_unique<TermSession>(*window, wait);
  window->Attach(*session, false);
  window->Show();
}

// A start on `port` with the program and preferences folders in `dir` and
// no initialisation string.
inline StartOptions HeldStart(const TempDir& dir, const std::string& port) {
  StartOptions o;
  o.programFolder = dir / "program";
  o.prefsFolder = dir / "prefs";
  o.portPath = port;
  o.optionHeld = true;
  return o;
}

// The program's loop for `ms` milliseconds (events only, once the window
// or the session is gone).
inline void RunSession(TermSession* session, TermWindow* window, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (session && window) session->RunOnce();
    else WxEventWait().WaitForEvent(1);
  }
}

// Runs `action` while `steps` drive the dialogs it opens, then the
// program's loop (`run`) until every step has run or `settleMs` passed;
// every step must have run. A timer looks for the next dialog (posted calls
// would keep a modal loop from seeing its end).
inline void RunWithSteps(const std::function<void()>& action, std::vector<Step> steps,
                         const std::function<void(int)>& run, int settleMs) {
  size_t next = 0;
  bool acting = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (acting || next >= steps.size()) return;
    ItemDialog* d = OpenItemDialog();
    if (!d || !d->IsShown() || d->number() != steps[next].number) return;
    // The step runs after the timer's handler returned: a nested dialog it
    // opens must not hold the timer.
    acting = true;
    wxTheApp->CallAfter([&, d] {
      const Step& step = steps[next++];
      acting = false;
      step.act(*d);
    });
  });
  timer.Start(20);
  action();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleMs);
  while (next < steps.size() && std::chrono::steady_clock::now() < end) run(20);
  timer.Stop();
  EXPECT_EQ(next, steps.size()) << "a dialog did not open";
}

// Starts a program (found on the PATH) without waiting for it; its pid, or
// -1.
inline pid_t SpawnAsync(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Waits for `pid` while `run` (the program's loop, for the milliseconds it
// is given) runs meanwhile; the exit status, or -1.
inline int WaitRunning(pid_t pid, const std::function<void(int)>& run) {
  int status = 0;
  for (;;) {
    run(10);
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs xdotool with `args` while the program's loop runs, then the loop for
// 150 ms more (for the events it sent); xdotool's exit status.
inline int Xdo(std::vector<std::string> args, const std::function<void(int)>& run) {
  args.insert(args.begin(), "xdotool");
  const pid_t pid = SpawnAsync(std::move(args));
  if (pid < 0) return -1;
  const int status = WaitRunning(pid, run);
  run(150);
  return status;
}

}  // namespace terminal::test

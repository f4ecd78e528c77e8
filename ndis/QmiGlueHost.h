#pragma once
// What the QMI client glue needs of the main window's window side: posting
// WM_USER+1 to itself (from any thread), the application's wait cursor, the
// message box, and the connection tab page (its session-state message and
// its volume calls).

#include <cstdint>
#include <functional>
#include <string>

class IQmiGlueHost {
 public:
  virtual ~IQmiGlueHost() = default;
  // Posts WM_USER+1 to the main window; called on the notifying thread.
  virtual bool PostQmiNotice() = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  virtual void ShowMessageBox(const std::string& ansiText) = 0;
  virtual void PostNdisState(int state) = 0;
  virtual void ShowUploadVolume(uint32_t txOkCount) = 0;
  virtual void ShowDownloadVolume(uint32_t rxOkCount) = 0;
  // Runs `task` on the user-interface thread later (from any thread).
  virtual void RunOnUiThread(std::function<void()> task) = 0;
};

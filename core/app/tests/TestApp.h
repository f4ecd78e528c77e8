#pragma once
// The application object of the GUI tests: the dashboard's, with message
// boxes recorded and answered at once instead of shown.

#include <functional>
#include <string>
#include <vector>

#include "core/app/DashboardApp.h"

class TestApp : public CDashboardApp {
 public:
  int DoMessageBox(platform::WStringView prompt, long style, unsigned) override {
    messages.emplace_back(prompt);
    if (onMessage) onMessage();
    return answer ? answer(style) : wxOK;
  }
  std::vector<platform::WString> messages;
  std::function<void()> onMessage;
  // The button a test presses in the box (by its style); none: OK.
  std::function<int(long style)> answer;
};

inline TestApp& TheTestApp() { return *static_cast<TestApp*>(wxTheApp); }

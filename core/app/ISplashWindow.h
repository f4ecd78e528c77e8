#pragma once
// The start-up splash window as the start-up road and the AT channel see it:
// a status line that can be changed; destroying the object removes the
// window. Created and used on the user-interface thread only.

#include "platform/text/WideText.h"

class ISplashWindow {
 public:
  virtual ~ISplashWindow() = default;
  virtual void SetText(platform::WStringView text) = 0;
};

#pragma once
// The splash window the start-up road shows until the skinned toolkit's
// splash dialog takes its place: a captionless window centred on the screen,
// shaped from its picture with magenta as the transparent colour, with one
// line of status text. The picture is the file named by Main_szSplashBmp, or
// else bitmap 180 of the language pack.

#include <memory>

#include "core/ISplashWindow.h"

class wxFrame;

class CStartupSplash : public ISplashWindow {
 public:
  CStartupSplash();
  ~CStartupSplash() override;
  void SetText(platform::WStringView text) override;
  // The window (tests).
  wxFrame* Window() const { return frame_; }

 private:
  wxFrame* frame_ = nullptr;
};

/*
 * Fills an in-memory environment with the pictures, strings, settings and one dialog that window
 * tests look up by number or key; the caller owns it and still has to install it.
 */
#pragma once
// The environment the window tests run in: the English pack's pictures and
// the default themes of the source tree, and a dialog template 500.

#include "ui/MemoryUiEnvironment.h"
#include "ui/tests/GuiTestSupport.h"

// Entries with the same key are replaced and others stay, so a test can change single values after
// this call.
inline void FillTestEnvironment(CMemoryUiEnvironment& env) {
  env.programFolder = SourcePath("");
  for (int id : {180, 205, 206, 294, 295})
    env.bitmaps[id] = SourcePath("lang/en/bitmaps/" + std::to_string(id) + ".png");
  env.strings[101] = u"About %s...";
  env.strings[153] = u"Help";
  env.strings[154] = u"The help file could not be found.";
  env.strings[195] = u"Only digits, *, # and +.";
  env.strings[272] = u"Dashboard";
  env.strings[330] = u"skin\\default.ini";
  env.strings[331] = u"skin\\silver.ini";
  env.settings[UiSetting::PrefixName] = u"Orvo";
  env.settings[UiSetting::MainIcon] = u"skin\\MAINFRAME.ico";
  env.settings[UiSetting::LogoBmp] = u"skin\\logo.bmp";
  UiDialogTemplate t;
  t.id = 500;
  t.width = 320;
  t.height = 200;
  t.caption = u"Skinned";
  // Appends to t by reference, so the order of the calls is the order of the controls in the
  // template.
  auto add = [&](int id, const char* cls, int x, int y, int w, int h, const char16_t* text) {
    UiControlTemplate c;
    c.id = id;
    c.cls = cls;
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    c.text = text;
    t.controls.push_back(c);
  };
  add(1, "DEFPUSHBUTTON", 20, 150, 80, 28, u"OK");
  add(1001, "BUTTON", 120, 150, 80, 28, u"Apply");
  add(-1, "STATIC", 20, 20, 200, 20, u"Number:");
  add(1002, "EDIT", 20, 50, 200, 24, u"");
  // The template is copied here, so controls added to t later would not reach the environment. The
  // key repeats t.id.
  env.dialogs[500] = t;
}

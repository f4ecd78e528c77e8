#pragma once
// What the toolkit's windows take from the rest of the program: the language
// pack's strings, dialog templates, bitmaps and icons by id, and the few
// settings they read. The program installs its implementation at start-up;
// tests and the skin gallery install CMemoryUiEnvironment.

#include <string>
#include <vector>

#include "platform/text/WideText.h"

struct UiControlTemplate {
  int id = -1;
  std::string cls;  // STATIC, BUTTON, DEFPUSHBUTTON, EDIT, ...
  int x = 0, y = 0, width = 0, height = 0;
  platform::WString text;
  std::vector<std::string> styles;
  bool HasStyle(const char* word) const;
};

struct UiDialogTemplate {
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  platform::WString caption;
  std::vector<std::string> styles;
  std::vector<UiControlTemplate> controls;
};

enum class UiSetting { PrefixName, LogoBmp, HelpFile, SplashBmp, MainIcon };

class IUiEnvironment {
 public:
  virtual ~IUiEnvironment() = default;
  // Empty text / empty path / nullptr when the pack has no such entry.
  virtual platform::WString String(int id) const = 0;
  virtual std::string BitmapPath(int id) const = 0;
  virtual std::string IconPath(int id) const = 0;
  virtual const UiDialogTemplate* DialogTemplate(int id) const = 0;
  virtual platform::WString SettingText(UiSetting which) const = 0;
  // The dialog base reloads the settings each time a dialog opens.
  virtual void ReloadSettings() = 0;
  // text := prefix + " " + text, as the program's titles are made.
  virtual platform::WString AddTitlePrefix(const platform::WString& text) const = 0;
};

// The environment in force; a built-in empty one until SetUiEnvironment.
IUiEnvironment& UiEnv();
void SetUiEnvironment(IUiEnvironment* env);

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
  // A path of the settings or the pack ('\\' separators, relative to the
  // program's folder) as a file-system path.
  virtual std::string ResolvePath(const platform::WString& path) const;
  // The main window's compact layout is in force.
  virtual bool CompactLayout() const { return false; }
  // The program's message box (OK style); returns the button chosen.
  virtual int MessageBox(const platform::WString& text, long style);
  // The About dialog, modal over `parent`.
  virtual void ShowAbout(void* /*parent*/) {}
  // The program's help (the Help item of a dialog's system menu); the
  // program's one help routine decides what opens.
  virtual void ShowHelp() {}
  // The help file to open: the one the settings name, else the pack's user
  // guide; empty when there is neither.
  virtual std::string HelpFilePath() const;
  // The user clicked while a window titled "View Message" was active: the
  // message module drops its pending new message and closes its pop-up.
  virtual void OnViewMessageClick() {}
};

// The environment in force; a built-in empty one until SetUiEnvironment.
IUiEnvironment& UiEnv();
void SetUiEnvironment(IUiEnvironment* env);

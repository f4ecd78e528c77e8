#pragma once
// An environment held in memory: entries are added by the caller. Used by the
// tests and the skin gallery.

#include <map>

#include "ui/UiEnvironment.h"

class CMemoryUiEnvironment : public IUiEnvironment {
 public:
  std::map<int, platform::WString> strings;
  std::map<int, std::string> bitmaps;
  std::map<int, std::string> icons;
  std::map<int, UiDialogTemplate> dialogs;
  std::map<UiSetting, platform::WString> settings;
  int reloads = 0;

  platform::WString String(int id) const override;
  std::string BitmapPath(int id) const override;
  std::string IconPath(int id) const override;
  const UiDialogTemplate* DialogTemplate(int id) const override;
  platform::WString SettingText(UiSetting which) const override;
  void ReloadSettings() override { ++reloads; }
  platform::WString AddTitlePrefix(const platform::WString& text) const override;
};

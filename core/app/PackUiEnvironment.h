#pragma once
// What the skinned toolkit takes from the rest of the program, from the
// language pack in force and the settings: strings, dialog templates,
// bitmaps and icons by id (written once to a private folder, since the
// toolkit loads pictures from files), and the settings it reads.

#include <map>
#include <mutex>
#include <string>

#include "ui/UiEnvironment.h"

class CPackUiEnvironment : public IUiEnvironment {
 public:
  CPackUiEnvironment();
  ~CPackUiEnvironment() override;

  platform::WString String(int id) const override;
  std::string BitmapPath(int id) const override;
  std::string IconPath(int id) const override;
  const UiDialogTemplate* DialogTemplate(int id) const override;
  // Paths come back with '/' and made absolute on the program's folder.
  platform::WString SettingText(UiSetting which) const override;
  void ReloadSettings() override;
  platform::WString AddTitlePrefix(const platform::WString& text) const override;

 private:
  std::string PicturePath(bool icon, int id) const;

  mutable std::mutex m_;
  mutable std::string folder_;
  mutable std::map<std::pair<bool, int>, std::string> pictures_;
  mutable std::map<int, UiDialogTemplate> dialogs_;
};

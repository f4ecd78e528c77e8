#pragma once
// What the skinned toolkit takes from the rest of the program, from the
// language pack in force and the settings: strings, dialog templates,
// bitmaps and icons by id (written once to a private folder, since the
// toolkit loads pictures from files), and the settings it reads.

#include <map>
#include <string>
#include <vector>

#include "platform/win32/CriticalSection.h"
#include "ui/UiEnvironment.h"

class CPackUiEnvironment : public IUiEnvironment {
 public:
  // The pack's user guide.
  static constexpr int kUserGuide = 153;
  CPackUiEnvironment();
  ~CPackUiEnvironment() override;

  platform::WString String(int id) const override;
  std::string BitmapPath(int id) const override;
  std::string IconPath(int id) const override;
  const UiDialogTemplate* DialogTemplate(int id) const override;
  // Paths come back with '/' and made absolute on the program's folder.
  platform::WString SettingText(UiSetting which) const override;
  // A pack's or a setting's relative path: in the program's folder, else in
  // the installation's data folder (ProgramFilePath).
  std::string ResolvePath(const platform::WString& path) const override;
  void ReloadSettings() override;
  platform::WString AddTitlePrefix(const platform::WString& text) const override;
  // The main window's g_bCompactLayout.
  bool CompactLayout() const override;
  // The program's message box (CDashboardApp::DoMessageBox).
  int MessageBox(const platform::WString& text, long style) override;
  // The application's help command (CDashboardApp::WinHelp).
  void ShowHelp() override;
  // The file `Main_szHelpFile` names, or the pack's user guide (document
  // 153) written to the private folder.
  std::string HelpFilePath() const override;
  // The About box (every skinned dialog's system menu), with the main
  // window's modem texts.
  void ShowAbout(void* parent) override;
  // The new-message pop-up drops its message and closes.
  void OnViewMessageClick() override;

 private:
  enum class Kind { Bitmap, Icon, Document };
  std::string PicturePath(bool icon, int id) const;
  // The pack's bytes of `kind` `id` as a file of the private folder.
  std::string PackFilePath(Kind kind, int id, const std::vector<uint8_t>& bytes, const char* extension) const;

  mutable platform::CriticalSection m_cs;
  mutable std::string m_strFolder;
  mutable std::map<std::pair<Kind, int>, std::string> m_pictures;
  mutable std::map<int, UiDialogTemplate> m_dialogs;
  // The pack the templates and pictures above were made from; another pack
  // in force drops them.
  mutable const void* m_pCachedPack = nullptr;
  void DropCacheOfOtherPack() const;
};

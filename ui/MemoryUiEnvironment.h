/*
 * Answers lookups from public maps that the caller fills, and records requests instead of acting
 * on them. Counters and the list of message texts let a caller check afterwards what was asked
 * for.
 */
#pragma once
// An environment held in memory: entries are added by the caller. Used by the
// tests and the skin gallery.

#include <map>

#include "ui/UiEnvironment.h"

// Unfilled ids read as empty text, or as null for a dialog template; nothing here resets the
// counters between uses.
class CMemoryUiEnvironment : public IUiEnvironment {
 public:
  std::map<int, platform::WString> strings;
  std::map<int, std::string> bitmaps;
  std::map<int, std::string> icons;
  std::map<int, UiDialogTemplate> dialogs;
  std::map<UiSetting, platform::WString> settings;
  int reloads = 0;
  // Relative paths are resolved against this instead of the platform's program folder, which the
  // base class uses.
  std::string programFolder = ".";
  bool compact = false;
  std::vector<platform::WString> messageBoxes;
  int aboutShown = 0;
  int helpShown = 0;
  int viewMessageClicks = 0;

  platform::WString String(int id) const override;
  std::string BitmapPath(int id) const override;
  std::string IconPath(int id) const override;
  const UiDialogTemplate* DialogTemplate(int id) const override;
  platform::WString SettingText(UiSetting which) const override;
  void ReloadSettings() override { ++reloads; }
  platform::WString AddTitlePrefix(const platform::WString& text) const override;
  std::string ResolvePath(const platform::WString& path) const override;
  bool CompactLayout() const override { return compact; }
  // Shows no window and returns at once with 1, so code that asks the user runs on without
  // waiting.
  int MessageBox(const platform::WString& text, long) override {
    messageBoxes.push_back(text);
    return 1;
  }
  void ShowAbout(void*) override { ++aboutShown; }
  void ShowHelp() override { ++helpShown; }
  void OnViewMessageClick() override { ++viewMessageClicks; }
};

// '\\' separators become '/'; a relative path is taken from `folder`.
std::string ResolveProgramPath(const std::string& folder, const platform::WString& path);

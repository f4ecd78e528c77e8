#pragma once
// The data stores' message sink of the program: every message becomes a
// message box through the application object, except the message page's
// plain notice (no caption, an OK button); all are shown on the
// user-interface thread (a store used from an AT thread posts them there and
// goes on).

#include "core/store/StoreNotifier.h"

class CAppStoreNotifier : public IStoreNotifier {
 public:
  void ShowText(const platform::WString& text, StoreBox box) override;
  void ShowLangMessage(int id) override;
  void FileKeptAside(const std::string& path, const std::string& keptAs,
                     const std::string& reason) override;
  void SaveFailed(const std::string& path, const std::string& error) override;

  // The one instance the start-up road hands to the stores.
  static CAppStoreNotifier& Instance();

 private:
  static void Show(platform::WString text);
};

#pragma once
// What the phonebook's logic asks of the windows: language strings, message
// boxes and the file dialogs. The page and its dialogs implement it on wx;
// tests record what would be shown.

#include <string>

#include "platform/text/WideText.h"

class IPbUi {
 public:
  virtual ~IPbUi() = default;
  // A string of the language pack in force.
  virtual platform::WString LangString(int id) = 0;
  // Message `id` in the application's message box, caption 272 with the title prefix.
  virtual void ShowMessage(int id) = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool AskOkCancel(const platform::WString& text) = 0;
};

// The result of a file dialog.
struct PbFileChoice {
  bool chosen = false;
  std::string path;     // UTF-8, full path
  int filterIndex = 0;  // 1-based index of the chosen filter entry
};

// The standard open and save dialogs. `filters` uses the '|' convention
// ("Text (*.csv)|*.csv|..."); the dialog asks no overwrite question and shows
// no read-only box. A dialog may change the process's current folder.
class IPbFileChooser {
 public:
  virtual ~IPbFileChooser() = default;
  virtual PbFileChoice ChooseSaveFile(const platform::WString& filters, const platform::WString& title) = 0;
  virtual PbFileChoice ChooseOpenFile(const platform::WString& filters, const platform::WString& title) = 0;
};

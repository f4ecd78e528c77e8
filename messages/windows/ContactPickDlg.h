#pragma once
// The compose dialog's contact picker until the phonebook's own picker
// takes its place: one row per number of each contact of the phonebook
// store (name and number); OK or a double click hands every selected
// number to the owner, as WM_USER+22 does, and closes.

#include <functional>
#include <vector>

#include <wx/dialog.h>

#include "platform/text/WideText.h"

class wxListCtrl;
class CPbData;

class CContactPickDlg : public wxDialog {
 public:
  // `onPick` gets each chosen number; `mode` 0 recipients, 1 text.
  CContactPickDlg(wxWindow* parent, CPbData* pbData, int mode,
                  std::function<void(const platform::WString& number, int mode)> onPick);

  wxListCtrl* List() const { return m_list; }
  // The rows as shown: name and number.
  std::vector<std::pair<platform::WString, platform::WString>> Rows() const;
  void Pick();

 private:
  int m_nMode;
  std::function<void(const platform::WString&, int)> m_onPick;
  wxListCtrl* m_list = nullptr;
};

// The options window's pages. Not built yet: two empty pages. The options
// window's part replaces this file.

#include "core/windows/PageSteps.h"
#include "core/windows/TabedDialog.h"

CTabedDialog* CreateOptionsPage(wxWindow* container, int index, COptionsDlg** typed) {
  *typed = nullptr;
  return new CPlaceholderPage(144, container, index == 1 ? u"Options" : u"Help");
}
void OptionsPageUpdateCommandStates(COptionsDlg*, int) {}
void OptionsPageCommand(COptionsDlg*, int) {}
void OptionsPageEnablePuk(COptionsDlg*, bool) {}

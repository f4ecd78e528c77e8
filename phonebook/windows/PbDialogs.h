#pragma once
// The phonebook's dialogs as the page and the main window open them.

#include "platform/text/WideText.h"

class wxWindow;

// Gives the page's dialog hooks (CPhoneBookDlg::DialogHooks) the dialogs of
// this folder; hooks a test has set stay.
void InstallPbDialogs();
// The save-number dialog (template 184) run modally on `number`.
void RunPbSaveNumberDlg(wxWindow* parent, const platform::WString& number);

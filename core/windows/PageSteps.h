#pragma once
// The pages and dialogs of the main window that other parts of the dashboard
// build: the connection, call, message, phonebook and options pages, and the
// dialogs and pop-ups the main window and its tab container open. Each group
// is defined in one file under core/app/steps/, which the part that builds
// it replaces (as the start-up road's steps). Until then a page is an empty
// page that says it is not built yet, its typed pointer stays null, every
// operation on it does nothing, and a dialog step answers as the window
// needs. The core's small dialogs (exit choice, hot-key window) are built:
// SmallDialogs.cpp defines their steps. The options pages are built
// (OptionsSteps.cpp); the dialogs they open that belong to later parts are
// steps of OptionDialogSteps.cpp.

#include "platform/text/WideText.h"

class wxWindow;
class CTabedDialog;
class CPinStatus;
class CConnectDlg;
class CCallDlg;
class CSmsDlg;
class CPhoneBookDlg;
class COptionsDlg;

// --- Connection pages (connection part) ---
// Page `index` (1 to 3) of the tab container; `typed` gets the page as the
// connection page (null while it is not built).
CTabedDialog* CreateConnectPage(wxWindow* container, int index, CConnectDlg** typed);
void ConnectPageConnect(CConnectDlg* page);
// Its network-search wait window is open; with `close` it is closed.
bool ConnectPageSearchWaiting(CConnectDlg* page, bool close);
// WM_USER+56: the page lists the dial-up profiles again.
void ConnectPageReloadProfiles(CConnectDlg* page);

// --- Call page (call part) ---
CTabedDialog* CreateCallPage(wxWindow* container, CCallDlg** typed);
bool CallPageInCall(CCallDlg* page);
void CallPageDisableControls(CCallDlg* page);
void CallPageHideCallButtons(CCallDlg* page);
void CallPageSetCallerNumber(CCallDlg* page, const platform::WString& number);
void CallPageShowText(CCallDlg* page, const platform::WString& text);
void CallPageCallEnded(CCallDlg* page);
// The handset's "2": hangs up the call under way (as button 1044) /
// answers the ringing call (WM_USER+48).
void CallPageHangUp(CCallDlg* page);
void CallPageAnswer(CCallDlg* page);
void CallPageRefreshList(CCallDlg* page);
// WM_USER+5 (a number to dial), handed on by the tab container once it
// shows the call page.
void CallPageDial(CCallDlg* page, const platform::WString& number);
// The network's activation result (the call page's activation display and
// an open activation window in its call).
void CallPageProgrammingResult(CCallDlg* page, bool success);
// The activation window (the options page's command 1096), modal.
void RunActivationDialog(wxWindow* mainWindow);
// The call-settings dialog (the options page's command 1089) and the
// number-entry dialog of a voice message (the message page's 1079), modal.
void RunCallSettingsDialog(wxWindow* mainWindow);
void RunDialNumberDialog(wxWindow* mainWindow);

// --- Message page (message part) ---
CTabedDialog* CreateSmsPage(wxWindow* container, CSmsDlg** typed);
void SmsPageUpdateFolderCaptions(CSmsDlg* page);
void SmsPageInitModemStorage(CSmsDlg* page);
// WM_USER+10 (folder, storage view) / WM_USER+12 to the message page.
void SmsPageRefreshFolder(CSmsDlg* page, int folder, int view);
void SmsPageShowNewSmsPopup(CSmsDlg* page);
// The page's voice-mail texts (the state only when `setState`) and caption.
void SmsPageSetVoiceMail(CSmsDlg* page, bool setState, const platform::WString& state,
                         const platform::WString& count);

// --- Phonebook page (phonebook part) ---
CTabedDialog* CreatePhonebookPage(wxWindow* container, CPhoneBookDlg** typed);
void PhonebookPageReadDeviceContacts(CPhoneBookDlg* page);
// The save-number dialog (template 184) run modally on `number`; the user
// makes a new contact of it or adds it to one.
void RunPbSaveNumberDialog(wxWindow* parent, const platform::WString& number);

// --- Options pages (options window) ---
// Page `index` (1 or 2) of the tab container.
CTabedDialog* CreateOptionsPage(wxWindow* container, int index, COptionsDlg** typed);
void OptionsPageUpdateCommandStates(COptionsDlg* page, int state);
// Runs the options page's command `command` (its activation command 1096,
// and the menu's options commands).
void OptionsPageCommand(COptionsDlg* page, int command);
// Enables its unblock button 2090 (the SIM card waits for its PUK).
void OptionsPageEnablePuk(COptionsDlg* page, bool enable);
// A dial-up connection came up: the upgrade check (1282) is enabled again.
void OptionsPageConnectionUp(COptionsDlg* page);
// A dial-up connection ended: a running upgrade download stops.
void OptionsPageStopDownload(COptionsDlg* page);

// --- Dialogs the options page opens ---
// Each runs modally over `parent` (core/app/steps/OptionDialogSteps.cpp).
// The dialogs of parts not built yet say so in a box; those parts replace
// their lines there.
void RunProfileDialog(wxWindow* parent);
void RunSmsSettingDialog(wxWindow* parent);
void RunCallSettingDialog(wxWindow* parent);
void RunNetModeDialog(wxWindow* parent);
void RunCdmaModeDialog(wxWindow* parent);
void RunDiagnosticsDialog(wxWindow* parent);
// The PIN lock dialog (mode 0 on, 1 off) and the PIN change dialog (mode 0
// change, 1 unblock with the PUK) on the card's port; 1 when it ended with
// OK.
int RunPinLockDialog(wxWindow* parent, CPinStatus& pin, int mode);
int RunPinChangeDialog(wxWindow* parent, CPinStatus& pin, int mode);

// --- Dialogs and pop-ups ---
void RunAboutDialog(wxWindow* parent, const platform::WString& firmware, const platform::WString& deviceId);
void RunDeviceInfoDialog(wxWindow* parent);
// 0 stay, 1 exit, 2 exit and run the device-removal tool.
int RunExitDialog(wxWindow* parent);
void RunHotKeyDialog(wxWindow* parent);
void RunPinInputDialog(wxWindow* parent, CPinStatus& pin);
void RunUsageAlertDialog(wxWindow* parent);
// The call pop-up (WM_USER+301 with 0) and the message pop-up (WM_USER+302
// with 1 and the sender's number, empty for the voice-mail notice).
void ShowPopup(wxWindow* mainWindow, int which, const platform::WString& number = {});
// Closes the call pop-up; true when it was open.
bool CloseCallPopup(wxWindow* mainWindow);
// The call pop-up (call part): shown over the main window / its window
// while open (tests, screenshots).
void ShowCallPopupWindow(wxWindow* mainWindow);
wxWindow* CallPopupWindow();
// Timer 4: closes the message notice.
void CloseNewMessagePopup(wxWindow* mainWindow);
// "+CLIP": closes the new-message pop-up (a flash message) and drops its
// pending message.
void CloseFlashMessagePopup(wxWindow* mainWindow);
// The message notice's window while it is open (tests, screenshots).
wxWindow* MessageNoticeWindow();
// The main window's observer of the QMI notices: attached and started /
// disconnected.
void AttachQmiObserver(wxWindow* mainWindow);
void DisconnectQmi();

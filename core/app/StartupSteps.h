#pragma once
// The steps of the start-up road that other parts of the dashboard supply.
// Each group lives in its own file under core/app/startup/ and is joined by the
// part that builds it; until then the step says so and does nothing, and
// the road keeps its order (no modem is ever found, so start-up ends with
// message 379).

#include <memory>

#include "core/app/ISplashWindow.h"

class CDashboardApp;

// --- AT channel (core/app/startup/AtChannelSteps.cpp) ---
// Step 9: the one CModemPort object into app.m_pPort.
void CreateModemPort(CDashboardApp& app);
// Step 11: the dispatcher's events, then its parse thread (on the port) and
// queue thread through CAtDispatcher::StartThreads.
void StartAtDispatcher(CDashboardApp& app);
// Step 12: whether the modem's CD-ROM drive is present (FindModemPort's
// sibling IsStorageModePresent).
bool StorageModePresent();
// One try of WaitForModem's search: FindModemPort into app.m_szPortName.
bool FindModemPortOnce(CDashboardApp& app);
// One try of WaitForModem's opening: CModemPort::Open on app.m_szPortName,
// with the port's threads unless `withoutThreads`.
bool OpenModemPortOnce(CDashboardApp& app, bool withoutThreads);
// StopThreads 1-2: CAtDispatcher::StopThreads releases go and stop and waits
// for both AT threads. Safe to call twice.
void StopAtDispatcher(CDashboardApp& app);
// StopThreads 3: closes and deletes the port. Safe to call twice.
void CloseModemPort(CDashboardApp& app);

// --- Data stores (core/app/startup/StoreSteps.cpp) ---
// Steps 14-17: phonebook, messages and templates, call history (Main_nCall),
// connection log and the two profile stores, with the splash texts.
void LoadDataStores(CDashboardApp& app, ISplashWindow& splash);
// The destructor's part: deletes every store that exists.
void DeleteDataStores(CDashboardApp& app);

// --- Main window (core/app/startup/MainWindowSteps.cpp) ---
// Step 10: the main window object (g_pMainDlg).
void CreateMainWindow(CDashboardApp& app);
// Step 20: system-menu items, main window of the application, run modally.
// False when there is no main window to run.
bool RunMainWindow(CDashboardApp& app);
// The main window object is destroyed (also when it was never shown).
void DeleteMainWindow(CDashboardApp& app);

// --- Splash window (core/app/startup/SplashSteps.cpp) ---
// Step 13: the splash window, shown.
std::unique_ptr<ISplashWindow> CreateSplashWindow();

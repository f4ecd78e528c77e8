#pragma once
// What the main window's GUI tests share: pumping events until a condition
// holds, answering a modal dialog, pressing a button, a scratch program
// folder with the built English pack and the settings loaded, the main
// window opened on the simulated modem, and all of it closed again.
// The helpers that assert are called inside ASSERT_NO_FATAL_FAILURE.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "platform/win32/Clock.h"
#include "tools/modem-sim/AtModem.h"

namespace dashgui {

// Handles events until `done` holds or `ms` milliseconds have gone.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Runs `answer` on the modal dialog of type T once it is up. It looks on a
// timer, so the dialog's own loop runs in between (a dialog ended by an
// earlier answer gets to leave its loop).
template <typename T>
void WhenModal(std::function<void(T*)> answer) {
  auto* timer = new wxTimer();
  timer->Bind(wxEVT_TIMER, [timer, answer](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<T*>(w); d && d->IsModal()) {
        timer->Stop();
        answer(d);
        wxTheApp->CallAfter([timer] { delete timer; });
        return;
      }
  });
  timer->Start(10);
}

// Presses button `id` of `parent`, which must be there and enabled.
inline void Press(wxWindow* parent, int id) {
  wxWindow* button = parent->FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  ASSERT_TRUE(button->IsEnabled()) << id;
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(e);
}

// Makes `root` the program folder, with the English pack the build made
// and the settings read from a configuration folder inside it.
inline void UseProgramFolder(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "lang");
  fs::copy_file(fs::path(DASH_BINARY_DIR) / "bin/lang/en.lang", root / "lang/en.lang");
  setenv("DASHBOARD_APP_DIR", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ASSERT_TRUE(TheTestApp().SetAppDirectory());
  LoadSettings();
  ASSERT_TRUE(TheTestApp().SelectLanguageDll());
}

// Opens `port` on the simulator's AT port and the main window on it, with
// the stores the test put in `ctx`; finding the port and waiting for the
// modem answer with the simulator's port. The window is shown, not yet
// ready.
inline void OpenDashboard(modemsim::AtModem& sim, std::unique_ptr<CModemPort>& port, CDashboardDlg::Context ctx,
                          CDashboardDlg*& dlg) {
  port = std::make_unique<CModemPort>();
  ASSERT_TRUE(port->Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
  CreateAtDispatchEvents();
  ctx.port = port.get();
  ctx.services.findPort = [&sim](char16_t* name, size_t cap) {
    platform::CopyToBuffer(name, cap, platform::Utf8ToWide(sim.AtPortPath()));
    return true;
  };
  ctx.services.waitForModem = [&sim, &port] {
    return port->Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true) ? 1 : 0;
  };
  dlg = new CDashboardDlg(nullptr, ctx);
  g_pMainDlg = dlg;
  g_AtDispatcher.StartThreads(port.get(), &dlg->Logic().m_bIncomingCall);
  ASSERT_TRUE(dlg->CreateFromTemplate());
  dlg->Show();
}

// Stops the AT threads, closes the main window and the port, and unplugs
// the simulated modem.
inline void CloseDashboard(modemsim::AtModem& sim, std::unique_ptr<CModemPort>& port, CDashboardDlg*& dlg) {
  g_AtDispatcher.StopThreads();
  delete dlg;
  g_pMainDlg = nullptr;
  if (port) port->Close();
  port.reset();
  CloseAtDispatchEvents();
  sim.Unplug();
}

// Puts the application back as it was before the test (the real clock, no
// recorded message boxes or answers, no language pack, no program folder)
// and removes `root`.
inline void LeaveProgramFolder(const std::filesystem::path& root) {
  platform::SetClock(nullptr);
  TheTestApp().messages.clear();
  TheTestApp().answer = nullptr;
  SetLanguagePack(nullptr);
  g_strAppDir.clear();
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(root, ec);
}

}  // namespace dashgui

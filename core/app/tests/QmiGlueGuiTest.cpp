// The main window's QMI glue under Xvfb against the simulated modem's QMI
// device: notices cross to the user-interface thread through the window's
// event queue, the connection object connects, comes up, gets the traffic of
// the modem's reports and disconnects; the busy cursor is shown only while
// a device connect waits for its notice; an unplug mid-session gives state 2
// and no message box.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/windows/PageSteps.h"
#include "core/windows/QmiGlueWindow.h"
#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/QmiDeviceManager.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/qmi/QmiSimTraffic.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

namespace {

constexpr const char* kAdapter = "HSDPA Wireless Ethernet Adapter 7002";

bool PumpUntil(const std::function<bool()>& done, int ms = 10000) { return dashgui::PumpUntil(done, ms); }

}  // namespace

TEST(QmiGlueGui, ConnectTrafficDisconnectAndAnUnplug) {
  testsupport::TempDir dir("qmi-glue-gui");
  modemsim::QmiSimulator sim;
  ASSERT_TRUE(sim.ListenSocket((dir.path / "qmi.sock").string()));
  ASSERT_TRUE(sim.RegisterAdapter((dir.path / "sim").string(), "modem", kAdapter));
  SetAdapterSource("", "/dev", (dir.path / "sim").string());
  TheTestApp().messages.clear();

  auto* frame = new wxFrame(nullptr, wxID_ANY, "main window");
  frame->Show();
  AttachQmiObserver(frame);
  CQmiGlueWindow* glue = MainQmiGlue();
  ASSERT_NE(glue, nullptr);
  CQmiConnectionPage& page = glue->Glue().m_qmiConnectionPage;
  ASSERT_TRUE(PumpUntil([&] { return page.GetAdapterName() == kAdapter; }));
  EXPECT_EQ(glue->Glue().IsNdisDeviceReady(), 1);

  // Connect: the device connect shows the busy cursor until its notice.
  page.Connect(CQmiConnectionPage::kConnect, nullptr);
  EXPECT_TRUE(wxIsBusy());
  ASSERT_TRUE(PumpUntil([&] { return page.IsSessionUp() && glue->StandIn().states.size() >= 2; }));
  EXPECT_FALSE(wxIsBusy());
  EXPECT_EQ(glue->StandIn().states, (std::vector<int>{1, 0}));

  // Traffic labels' counts from the modem's periodic reports.
  modemsim::QmiSimTraffic traffic(sim, 7, 11);
  ASSERT_TRUE(PumpUntil([&] { return sim.Modem().StatisticsReporting(); }));
  ASSERT_TRUE(traffic.Step());
  ASSERT_TRUE(traffic.Step());
  ASSERT_TRUE(PumpUntil([&] { return glue->StandIn().downloads.size() >= 2; }));
  EXPECT_EQ(glue->StandIn().uploads, (std::vector<uint32_t>{7, 14}));
  EXPECT_EQ(glue->StandIn().downloads, (std::vector<uint32_t>{11, 22}));

  page.Connect(CQmiConnectionPage::kDisconnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return glue->StandIn().states.size() >= 3; }));
  EXPECT_EQ(glue->StandIn().states.back(), 2);

  // The adapter is connected already: a second connect shows no cursor.
  page.Connect(CQmiConnectionPage::kConnect, nullptr);
  EXPECT_FALSE(wxIsBusy());
  ASSERT_TRUE(PumpUntil([&] { return page.IsSessionUp(); }));

  // An unplug mid-session: state 2, and nothing shown to the user.
  sim.Unplug();
  ASSERT_TRUE(PumpUntil([&] { return !page.IsSessionUp() && !QmiDeviceManager::Instance().IsConnected(); }));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(glue->StandIn().states.back(), 2);
  EXPECT_EQ(glue->Glue().IsNdisDeviceReady(), 0);
  EXPECT_TRUE(TheTestApp().messages.empty());

  DisconnectQmi();
  frame->Destroy();
  PumpUntil([] { return MainQmiGlue() == nullptr; });
  EXPECT_EQ(MainQmiGlue(), nullptr);
}

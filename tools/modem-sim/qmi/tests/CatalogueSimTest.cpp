// The message catalogue against the simulated modem through the whole QMI
// layer: every request the dashboard can build goes out, every answer and
// indication comes back as a catalogue message, and nothing is reported.
// Built when the catalogue is part of the build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/QmiDeviceManager.h"
#include "qmi/framework/tests/ReportCollector.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

using namespace qmitest;

TEST(CatalogueAgainstSimulator, EveryRequestIsAnsweredAndUnpacked) {
  const std::filesystem::path dir = testsupport::MakeTempDir("qmi-catalogue");
  modemsim::QmiSimulator sim;
  ASSERT_TRUE(sim.ListenSocket((dir / "qmi.sock").string()));
  ASSERT_TRUE(sim.RegisterAdapter((dir / "sim").string(), "modem", "Sim Modem"));
  SetAdapterSource("", "/dev", (dir / "sim").string());
  ReportCollector notices;
  MessageManager& manager = MessageManager::Instance();
  ASSERT_TRUE(manager.Start());
  ASSERT_TRUE(notices.WaitUntil([] { return !QmiDeviceManager::Instance().GetAdapterNames().empty(); }));
  manager.Connect("Sim Modem");
  ASSERT_TRUE(QmiDeviceManager::Instance().IsConnected());

  const char* requests[] = {
      "QMI_DMS_GET_DEVICE_CAP_REQ{}", "QMI_DMS_GET_DEVICE_MFR_REQ{}", "QMI_DMS_GET_DEVICE_MODEL_ID_REQ{}",
      "QMI_DMS_GET_DEVICE_REV_ID_REQ{}", "QMI_DMS_GET_MSISDN_REQ{}", "QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ{}",
      "QMI_DMS_GET_POWER_STATE_REQ{}", "QMI_DMS_SET_EVENT_REPORT_REQ{PowerStateReportMode 1}",
      "QMI_NAS_GET_SIGNAL_STRENGTH_REQ{}", "QMI_NAS_GET_SERVING_SYSTEM_REQ{}",
      "QMI_NAS_SET_EVENT_REPORT_REQ{ReportSigStrength 1 RangeLimit -80}", "QMI_WDS_GET_PKT_SRVC_STATUS_REQ{}",
      "QMI_WDS_GET_CURRENT_CHANNEL_RATE_REQ{}", "QMI_WDS_SET_EVENT_REPORT_REQ{ReportChannelRate 1}",
      "QMI_WDS_GET_PROFILE_LIST_REQ{}",
      "QMI_WDS_START_NETWORK_INTERFACE_REQ{TechPref 1 ApnName internet AuthPref 1 Username u Password p}",
      "QMI_WDS_GET_PROFILE_SETTINGS_REQ{ProfileType 0 ProfileIndex 1}",
      "QMI_WDS_GET_DEFAULT_SETTINGS_REQ{ProfileType 0}", "QMI_WDS_RESET_REQ{}", "QMI_WDS_ABORT_REQ{TxId 1}"};
  for (const char* request : requests) manager.Send(request);
  // Each request's echo and answer, and the session's status indication.
  const size_t expected = 2 * std::size(requests) + 1;
  ASSERT_TRUE(notices.WaitUntil([&] { return notices.Messages().size() >= expected; }));
  sim.Inject(sim.Modem().SignalIndication());
  sim.Inject(sim.Modem().PowerIndication());
  sim.Inject(sim.Modem().StatisticsIndication(5, 6));
  sim.Inject(sim.Modem().ChannelRateIndication(384000, 7200000, 4));
  sim.Inject(sim.Modem().ServingSystemIndication());
  ASSERT_TRUE(notices.WaitUntil([&] { return notices.Messages().size() >= expected + 5; }));

  size_t responses = 0, indications = 0;
  for (const auto& m : notices.Messages()) {
    std::ostringstream printed;
    m->Print(printed);
    if (m->GetControlFlags() == 2) {
      ++responses;
      // The abort names no start held by the modem: refused (Invalid Transaction ID).
      const bool abort = m->GetServiceType() == 1 && m->GetMessageId() == 0x0002;
      EXPECT_NE(printed.str().find(abort ? "  ResultCode 1\n  ErrorCode 22\n" : "  ResultCode 0\n  ErrorCode 0\n"),
                std::string::npos)
          << printed.str();
    }
    if (m->GetControlFlags() == 4) ++indications;
  }
  EXPECT_EQ(responses, std::size(requests));
  EXPECT_EQ(indications, 6u);
  EXPECT_EQ(notices.Texts().size(), 0u) << notices.AllText();
  manager.Stop();
  std::filesystem::remove_all(dir);
}

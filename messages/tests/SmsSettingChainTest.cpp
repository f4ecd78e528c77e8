// The message settings chain against the simulated modem: the commands per
// network type, the SMS centre taken on "OK", the end that stores
// Messages_nPreStor, the dialog's rows and codes, and time-outs that free
// the port and slot 26 so that the next command goes through.

#include <gtest/gtest.h>

#include "core/settings/Settings.h"
#include "messages/SmsParsing.h"
#include "messages/SmsSettingChain.h"
#include "messages/tests/PostedStepsRecorder.h"
#include "messages/tests/SmsChannelFixture.h"

using namespace platform;

namespace {

struct RecordingSettingSink : ISmsSettingSink, PostedStepsRecorder {
  ~RecordingSettingSink() override { StopSteps(); }
  void Post(std::function<void()> fn) override { PostStep(std::move(fn)); }
  void ShowMessage(int id) override { Record("message " + std::to_string(id)); }
};

class SmsSettingChainTest : public SmsChannelFixture {
 protected:
  void SetUp() override {
    SmsChannelFixture::SetUp();
    g_strAppDir = dir.Dir();
    Messages_nPreStor = 0;
    CopyToBuffer(g_szSmsCenter, std::size(g_szSmsCenter), u"+100");
    chain = std::make_unique<CSmsSettingChain>(sink, port, dispatcher, *timers);
    OpenChannel();
  }
  void StopLogic() override {
    sink.StopSteps();  // the steps still queued run while the chain exists
    chain.reset();
    g_strAppDir.clear();
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const std::string& c : sim.Commands())
      if (c.rfind("AT+HMSGP", 0) == 0 || c.rfind("AT+CSMP", 0) == 0 || c.rfind("AT+CSCA", 0) == 0 ||
          c.rfind("AT+CNMI", 0) == 0)
        out.push_back(c);
    return out;
  }
  bool Pending() {
    bool p = true;
    sink.RunOnUi([&] { p = chain->CnmiPending(); });
    return p;
  }

  RecordingSettingSink sink;
  std::unique_ptr<CSmsSettingChain> chain;
};

TEST_F(SmsSettingChainTest, CdmaSendsParametersThenValidityAndDeferredDelivery) {
  bool started = false;
  sink.RunOnUi([&] { started = chain->StartCdma(2, 2, 167, 246); });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Soon([&] {
    bool accepted = false;
    sink.RunOnUi([&] { accepted = chain->CsmpAccepted(); });
    return accepted;
  }));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"AT+HMSGP=2,,,2", "AT+CSMP=,1,167,1,246"}));
  EXPECT_TRUE(PortReady());
}

TEST_F(SmsSettingChainTest, WcdmaTakesTheCentreAndStoresTheStorageOnTheEnd) {
  std::vector<bool> busy;
  sink.RunOnUi([&] {
    chain->SetListener([&](bool p) { busy.push_back(p); });
    chain->StartWcdma(u"+4479000001");
  });
  ASSERT_TRUE(Soon([&] { return sink.Has("message 23600"); }));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"AT+CSCA=\"+4479000001\"", "AT+CNMI=1,2"}));
  EXPECT_EQ(FromBuffer(g_szSmsCenter, std::size(g_szSmsCenter)), u"+4479000001");
  EXPECT_EQ(Messages_nPreStor, 2);
  sink.RunOnUi([] {});
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  // Saved in the INI file too.
  Messages_nPreStor = 0;
  LoadSettings();
  EXPECT_EQ(Messages_nPreStor, 2);
}

TEST_F(SmsSettingChainTest, RefusedCentreKeepsTheOldOneAndStillSetsTheIndication) {
  sim.SetFault("AT+CSCA=", modemsim::Fault::Error);
  sink.RunOnUi([&] { chain->StartWcdma(u"+999"); });
  ASSERT_TRUE(Soon([&] { return sink.Has("message 23600"); }));
  EXPECT_EQ(FromBuffer(g_szSmsCenter, std::size(g_szSmsCenter)), u"+100");
  EXPECT_EQ(Sent().back(), "AT+CNMI=1,2");
}

// Each time-out abandons its answer: slot 26 is cleared and the port made
// ready, so the next chain's command is written and answered.
TEST_F(SmsSettingChainTest, TimeOutsAbandonTheirAnswers) {
  struct Case {
    const char* drop;
    bool cdma;
  };
  for (Case c : {Case{"AT+HMSGP=", true}, Case{"AT+CSMP=", true}, Case{"AT+CSCA=", false},
                 Case{"AT+CNMI=", false}}) {
    SCOPED_TRACE(c.drop);
    sim.ClearCommands();
    sim.SetFault(c.drop, modemsim::Fault::Drop);
    sink.RunOnUi([&] {
      if (c.cdma) chain->StartCdma(0, 0, 5, 5);
      else chain->StartWcdma(u"+200");
    });
    ASSERT_TRUE(sim.WaitForCommands(1, 10000));
    ASSERT_TRUE(Soon([&] {
      auto s = Sent();
      return !s.empty() && s.back().rfind(c.drop, 0) == 0;
    }));
    ASSERT_TRUE(AdvanceUntil(5000, [&] { return PortReady() && !Pending(); }));
    EXPECT_GE(clock.Ticks(), 60000u);
    // The next command goes out and its answer is taken.
    sim.ClearCommands();
    sink.RunOnUi([&] { chain->StartCdma(0, 2, 11, 11); });
    ASSERT_TRUE(Soon([&] {
      bool accepted = false;
      sink.RunOnUi([&] { accepted = chain->CsmpAccepted(); });
      return accepted && Sent().size() == 2;
    }));
    ASSERT_TRUE(Soon([&] { return PortReady(); }));
  }
}

TEST(SmsSettingRows, CodesAndRows) {
  // Validity codes and their rows, both ways.
  for (int row = 0; row < 9; ++row) EXPECT_EQ(SmsValidityRow(SmsValidityCode(row, -1)), row);
  EXPECT_EQ(SmsValidityRow(8), -1);
  EXPECT_EQ(SmsValidityCode(-1, 42), 42);  // no row: the key keeps its value
  // Deferred delivery: seven rows; 173 and 246 on the last, 245 on none,
  // the INI default 8 keeps the row chosen before.
  EXPECT_EQ(SmsDeferredRow(167), 5);
  EXPECT_EQ(SmsDeferredRow(246), 6);
  EXPECT_EQ(SmsDeferredRow(173), 6);
  EXPECT_EQ(SmsDeferredRow(245), -1);
  EXPECT_EQ(SmsDeferredRow(8), -2);
  EXPECT_EQ(SmsDeferredCode(6, 0), 246);
  EXPECT_EQ(SmsDeferredCode(-1, 8), 8);
  // Priority and delivery report on CDMA2000.
  EXPECT_EQ(SmsPriorityValue(1), 2);
  EXPECT_EQ(SmsPriorityValue(2), 3);
  EXPECT_EQ(SmsPriorityRow(2), 1);
  EXPECT_EQ(SmsPriorityRow(0), 0);
  EXPECT_EQ(SmsDeliReportValue(1), 2);
  EXPECT_EQ(SmsDeliReportRow(2), 1);
  // The start-up check: any flag other than 0 or 1 fails it.
  Messages_nAlertTone = 1;
  Messages_nAlertWindow = 0;
  EXPECT_TRUE(SmsSettingFlagsValid());
  Messages_nAlertTone = 7;
  EXPECT_FALSE(SmsSettingFlagsValid());
  Messages_nAlertTone = 1;
}

}  // namespace

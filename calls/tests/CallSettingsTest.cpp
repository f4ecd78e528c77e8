// The call settings against the simulated modem: the privacy query and its
// two set commands, and the feature codes dialled through the call page.

#include <gtest/gtest.h>

#include "calls/CallPageLogic.h"
#include "calls/CallSettings.h"
#include "calls/tests/CallTestSupport.h"
#include "core/settings/Settings.h"
#include "tests/support/TempDir.h"

namespace {

using modemsim::Fault;

class CallSettingsTest : public VoiceFixture {
 protected:
  CCallSettings settings{&port, dispatcher};
};

TEST_F(CallSettingsTest, PrivacyQueryAndSet) {
  voice.SetPrivacy(1);
  settings.QueryPrivacy();
  EXPECT_EQ(settings.m_nPrivacy, 1);
  EXPECT_EQ(settings.m_nPrivacyChoice, 1);
  // An answer ending in ERROR leaves the privacy shown as it was read.
  CCallSettings other{&port, dispatcher};
  sim.SetFault("AT$HVPRIV?", Fault::Error);
  other.QueryPrivacy();
  EXPECT_EQ(other.m_nPrivacyChoice, 0);
  EXPECT_TRUE(settings.SetPrivacy(false, 0));
  EXPECT_EQ(voice.Privacy(), 0);
  EXPECT_TRUE(settings.SetPrivacy(true, 1));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT$HVPRIV?", "AT$HVPRIV?", "AT$HVPRIV=0", "AT+CPRIV=1"}));
}

TEST_F(CallSettingsTest, FeatureCodesAreDialledAsCalls) {
  testsupport::TempDir dir{"calls-settings"};
  CHistData hist{dir.path.string()};
  hist.Open();
  RecordingCallHost host;
  RecordingCallView view;
  std::unique_ptr<CCallPageLogic> page;
  Ui([&] { page = std::make_unique<CCallPageLogic>(&port, dispatcher, &hist, host, view, ui, ""); });
  settings.m_nForwardNumberState = 1;
  settings.m_strForwardNumber = u"5550001";
  const platform::WString code = settings.FeatureDial(1268);
  EXPECT_EQ(code, u"*725550001");
  Ui([&] { page->DialNumber(code); });
  ASSERT_TRUE(Eventually([&] { return page->m_blIsInCalling.load() == 1; }));
  // A number with a separator is never dialled.
  settings.m_strForwardNumber = u"555;1";
  EXPECT_EQ(settings.FeatureDial(1268), u"");
  EXPECT_EQ(settings.m_nForwardNumberState, -1);
  // An emptied code does nothing.
  const char16_t saved = Call_szWaittingCodeOn[0];
  Call_szWaittingCodeOn[0] = 0;
  EXPECT_EQ(settings.FeatureDial(1273), u"");
  Call_szWaittingCodeOn[0] = saved;
  Ui([&] { page.reset(); });
  EXPECT_EQ(sim.Commands(), std::vector<std::string>{"AT+CDV*725550001"});
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 0);  // service codes are not recorded
}

}  // namespace

// The call page's pure rules: number checks and gates, command forms, the
// keypad and erase, the display, feature codes and the privacy answer.

#include <gtest/gtest.h>

#include "calls/CallRules.h"
#include "core/settings/Settings.h"

namespace {

using namespace callrules;
using platform::WString;

// "10", "0" and "00," all occur inside the list text but are not entries, so a plain substring
// search would wrongly accept them. The space before 101 checks that blanks around an entry are
// ignored.
TEST(CallRules, EmergencyNumbersMatchWholeEntries) {
  const WString list = u"100, 101,102";
  struct Row {
    const char16_t* number;
    bool emergency;
  } rows[] = {{u"100", true}, {u"101", true}, {u"102", true}, {u"10", false},
              {u"0", false},  {u"1001", false}, {u"", false}, {u"00,", false}};
  for (const Row& r : rows) EXPECT_EQ(IsEmergencyNumber(r.number, list), r.emergency) << platform::WideToUtf8(r.number);
}

// State 2 lets through emergency numbers, numbers beginning with *228 and the empty number. State
// 1 is stricter and refuses *228 as well. In state 0 only the password lock matters: it asks for
// the password unless the number is an emergency one.
TEST(CallRules, DialGates) {
  const WString list = u"100,101,102";
  struct Row {
    const char16_t* number;
    int state;
    bool locked;
    DialGate gate;
  } rows[] = {
      {u"*228", 2, false, DialGate::Go},       {u"*22801", 2, false, DialGate::Go},
      {u"101", 2, false, DialGate::Go},        {u"5551234", 2, false, DialGate::Refused},
      {u"12", 2, false, DialGate::Refused},    {u"1", 2, false, DialGate::Refused},
      {u"", 2, false, DialGate::Go},           {u"101", 1, false, DialGate::Go},
      {u"*228", 1, false, DialGate::Refused},  {u"5551234", 0, true, DialGate::NeedPassword},
      {u"101", 0, true, DialGate::Go},         {u"5551234", 0, false, DialGate::Go},
      {u"10", 1, false, DialGate::Refused},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CheckDialGate(r.number, r.state, r.locked, list), r.gate)
        << platform::WideToUtf8(r.number) << " state " << r.state;
}

// An empty result means the number must not be sent. The prefix matters only for a leading '+'
// with prefixAuto off: "+4930123" and "00" give 004930123. The prefix is checked like the number,
// since it ends up in the same command.
TEST(CallRules, DialCommandForms) {
  const WString list = u"100,101,102";
  struct Row {
    const char16_t* number;
    bool prefixAuto;
    const char16_t* prefix;
    const char* command;
  } rows[] = {
      {u"5551234", true, u"00", "AT+CDV5551234\r"},
      {u"+4930123", true, u"00", "AT+CDV+4930123\r"},
      {u"+4930123", false, u"00", "AT+CDV004930123\r"},
      {u"101", true, u"00", "AT+CDVE=101,9\r"},
      {u"10", true, u"00", "AT+CDV10\r"},  // not an entry of the list
      {u"555;1", true, u"00", ""},         // a list separator never reaches the modem
      {u"555\r\nAT", true, u"00", ""},
      {u"abc", true, u"00", ""},
      {u"+49", false, u"0;1", ""},         // neither does a bad prefix
      {u"", true, u"00", ""},
  };
  for (const Row& r : rows)
    EXPECT_EQ(DialCommand(r.number, r.prefixAuto, r.prefix, list), r.command) << platform::WideToUtf8(r.number);
  EXPECT_EQ(ToneCommand(u'5'), "AT+VTS=\"5\";\r");
  // A quote would close the quoted argument of the tone command.
  EXPECT_EQ(ToneCommand(u'"'), "");
  EXPECT_EQ(VolumeCommand(3), "AT+CLVL=3\r");
}

// A number of more than ten characters is cut to its last ten, so +8613912345678 gives 3912345678.
// The shorter +12345 loses only its '+' in the dialled form, while shown keeps it. Services 1, 2
// and 3 put "*", "*69" and "*66" in front; an unknown service such as 9 leaves the number as it
// is.
TEST(CallRules, ServicePrefix) {
  WString shown;
  EXPECT_EQ(ServicePrefixed(u"+8613912345678", 1, shown), u"*3912345678");
  EXPECT_EQ(shown, u"3912345678");
  EXPECT_EQ(ServicePrefixed(u"+12345", 2, shown), u"*6912345");
  EXPECT_EQ(shown, u"+12345");
  EXPECT_EQ(ServicePrefixed(u"12345", 3, shown), u"*6612345");
  EXPECT_EQ(ServicePrefixed(u"12345", 9, shown), u"12345");
}

TEST(CallRules, KeypadAndErase) {
  NumberField f;
  // The keys run through '1' to '9' and start over, filling the field to its limit of 32.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(AppendKey(f, u'1' + i % 9, false), KeyResult::Appended);
  EXPECT_EQ(AppendKey(f, u'5', false), KeyResult::Refused);
  EXPECT_EQ(f.number.size(), 32u);
  EXPECT_EQ(f.typed, BreakLines(f.number));
  // In a call keys keep going.
  EXPECT_EQ(AppendKey(f, u'5', true), KeyResult::Appended);
  // 32 characters fill two display lines of 16, so the 33rd starts a third line.
  EXPECT_EQ(f.typed.substr(f.typed.size() - 3), u"\r\n5");
  // Erasing back through every line break leaves the typed text in step
  // with the number, past 32 characters too.
  for (int i = 0; i < 40; ++i) AppendKey(f, u'7', true);
  while (!f.number.empty()) {
    Erase(f, false, true);
    ASSERT_EQ(f.typed, BreakLines(f.number)) << f.number.size();
  }
  // A long press clears outside a call, erases one character in a call.
  NumberField g{u"12345", u"12345"};
  Erase(g, true, true);
  EXPECT_EQ(g.number, u"1234");
  Erase(g, true, false);
  EXPECT_EQ(g.number, u"");
  EXPECT_EQ(g.typed, u"");
}

// CleanNumber returns whether it changed the number. It cuts at the first bad character instead of
// filtering, so the 123 behind "abc" is lost too. The limit of 32 applies only outside a call,
// which is why the last 40 digits pass unchanged.
TEST(CallRules, NumberChecksAndServiceCodes) {
  WString n = u"555abc123";
  EXPECT_TRUE(CleanNumber(n, false));
  EXPECT_EQ(n, u"555");
  n = WString(40, u'1');
  EXPECT_TRUE(CleanNumber(n, false));
  EXPECT_EQ(n.size(), 32u);
  n = WString(40, u'1');
  EXPECT_FALSE(CleanNumber(n, true));
  EXPECT_EQ(ServiceCodeMode(u"*#06#"), 0);
  EXPECT_EQ(ServiceCodeMode(u"*2951#"), 1);
  // Without the closing '#' the code is not complete and gives -1.
  EXPECT_EQ(ServiceCodeMode(u"*#06"), -1);
  EXPECT_EQ(BreakLines(u"12345678901234567"), u"1234567890123456\r\n7");
}

// The rows start from an idle display and show which text wins when several conditions hold. An
// activation result, for example, replaces the request to dial *228 even in provisioning state 2,
// and dialling *228 shows "activation" without the moving dots.
TEST(CallRules, DisplayTexts) {
  DisplayInput idle;
  idle.dateTime = u"12/18/26 03:10:00";
  idle.emergencyList = u"100,101,102";
  idle.voiceMailNumber = u"*86";
  idle.dialingPrefix = u"Calling";
  struct Row {
    const char* what;
    std::function<void(DisplayInput&)> set;
    const char16_t* text;
  } rows[] = {
      {"idle clock", [](DisplayInput&) {}, u"12/18/26\r\n03:10:00"},
      {"not activated", [](DisplayInput& d) { d.provisioningState = 2; }, u"Please dial *228 to activate modem\r\n12/18/26\r\n03:10:00"},
      {"locked modem", [](DisplayInput& d) { d.provisioningState = 1; }, u"Modem locked, Please contact service center\r\n"},
      {"password lock", [](DisplayInput& d) { d.appLocked = true; }, u"Emergency calls only!!\r\n12/18/26\r\n03:10:00"},
      {"activation result", [](DisplayInput& d) { d.activationState = 11; }, u"Activation successful\r\n12/18/26\r\n03:10:00"},
      {"activation failed", [](DisplayInput& d) { d.activationState = -11; d.provisioningState = 2; }, u"Activation unsuccessful\r\n12/18/26\r\n03:10:00"},
      {"typed number", [](DisplayInput& d) { d.numberField = u"12345678901234567"; }, u"1234567890123456\r\n7"},
      {"dialling", [](DisplayInput& d) { d.numberField = u"5551234"; d.dialing = true; d.dotStep = 2; }, u"Calling..\r\n5551234"},
      {"dialling activation", [](DisplayInput& d) { d.numberField = u"*228"; d.dialing = true; d.dotStep = 2; }, u"activation\r\n*228"},
      {"dialling emergency", [](DisplayInput& d) { d.numberField = u"101"; d.dialing = true; }, u"Calling\r\nEmergency 101"},
      {"dialling voice mail", [](DisplayInput& d) { d.numberField = u"*86"; d.dialing = true; d.dotStep = 3; }, u"Calling...\r\nVoice mail *86"},
  };
  for (const Row& r : rows) {
    // A fresh copy for each row, so no setting carries over to the next.
    DisplayInput d = idle;
    r.set(d);
    EXPECT_EQ(DisplayText(d), r.text) << r.what;
  }
  // From here one input is changed step by step, so each check also depends on the fields set
  // before it.
  DisplayInput call;
  call.inCall = true;
  call.slotNumber = u"5551234";
  call.clock = u"00:01:05";
  call.numberField = u"12";
  EXPECT_EQ(DisplayText(call), u"5551234\r\n00:01:05\r\n12");
  call.contactName = u"A very long contact name";
  // The contact name replaces the number and is wrapped after 16 characters, in the middle of a
  // word if need be.
  EXPECT_EQ(DisplayText(call), u"A very long cont\r\nact name\r\n00:01:05\r\n12");
  call.slotNumber = u"*89";
  call.contactName.clear();
  EXPECT_EQ(DisplayText(call), u"Voice mail\r\n*89\r\n00:01:05\r\n12");
  // During a call an activation state takes the place of the party's lines; the clock and the
  // typed keys stay below. The values differ from the idle ones: 6 and -1 here, 11 and -11 there.
  call.activationState = 3;
  EXPECT_EQ(DisplayText(call), u"Programming in progress\r\n00:01:05\r\n12");
  call.activationState = 6;
  EXPECT_EQ(DisplayText(call), u"Activation successful\r\n00:01:05\r\n12");
  call.activationState = -1;
  EXPECT_EQ(DisplayText(call), u"Activation unsuccessful\r\n00:01:05\r\n12");
  call.activationState = 0;
  call.multicall = true;
  EXPECT_EQ(DisplayText(call), u"Multicall\r\n00:01:05\r\n12");
  // 3725 s are one hour, two minutes and five seconds.
  EXPECT_EQ(DurationText(3725), u"01:02:05");
}

// Buttons 1268 to 1270 append the number to their code, as in *72 with 5550001. For 1275, 1276 and
// 1278 withNumber only selects the other code, and the number itself is not added. An id without a
// feature, such as 1086, gives an empty code.
TEST(CallRules, FeatureCodes) {
  struct Row {
    int id;
    bool withNumber;
    const char16_t* code;
  } rows[] = {
      {1268, true, u"*725550001"}, {1268, false, u"*55"}, {1270, true, u"*755550001"}, {1270, false, u"*53"},
      {1269, true, u"*745550001"}, {1269, false, u"*51"}, {1275, true, u"*73"},         {1275, false, u"*56"},
      {1276, true, u"*65"},        {1276, false, u"*54"}, {1278, true, u"*67"},         {1278, false, u"*52"},
      {1273, false, u"*118"},      {1274, false, u"*119"}, {1086, false, u""},
  };
  for (const Row& r : rows) EXPECT_EQ(FeatureCode(r.id, r.withNumber, u"5550001"), r.code) << r.id;
  EXPECT_EQ(FeatureButtonMode(1268), 0);
  EXPECT_EQ(FeatureButtonMode(1278), 1);
  EXPECT_EQ(FeatureButtonMode(1273), -1);
}

// A value needs the exact "$HVPRIV:" prefix, a digit and a final "OK". Everything else, an empty
// answer included, gives no value, so a failed query cannot be taken for 0.
TEST(CallRules, PrivacyAnswers) {
  struct Row {
    std::vector<std::string> lines;
    std::optional<int> value;
  } rows[] = {
      {{"$HVPRIV: 1", "OK"}, 1},
      {{"$HVPRIV: 0", "OK"}, 0},
      {{"$HVPRIV: 1", "ERROR"}, std::nullopt},
      {{"ERROR"}, std::nullopt},
      {{"+HVPRIV: 1", "OK"}, std::nullopt},
      {{"$HVPRIV: x", "OK"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(ParsePrivacy(r.lines), r.value);
  EXPECT_EQ(PrivacyCommand(true, 1), "AT+CPRIV=1\r");
  EXPECT_EQ(PrivacyCommand(false, 0), "AT$HVPRIV=0\r");
}

}  // namespace

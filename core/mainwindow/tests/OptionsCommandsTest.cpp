// The options page's rules: command buttons by provisioning state, the
// general dialog's repair of bad stored values (only the bad ones), and the
// PIN commands' queries against the simulated modem's card.

#include <gtest/gtest.h>

#include "calls/PinStatus.h"
#include "core/atchannel/tests/AtChannelFixture.h"
#include "core/mainwindow/OptionsCommands.h"
#include "core/settings/Settings.h"

namespace {

using options::PinDialog;

// The three known states differ in what they allow: 0 enables each command button, 1 enables none,
// and 2 leaves only the activate button usable.
TEST(OptionsCommands, ButtonsByProvisioningState) {
  for (int button : options::kCommandButtons) {
    EXPECT_EQ(options::CommandEnabled(0, button), true) << button;
    EXPECT_EQ(options::CommandEnabled(1, button), false) << button;
    EXPECT_EQ(options::CommandEnabled(2, button), button == options::kActivateButton) << button;
    // A state outside 0 to 2 gives no value at all, which is not the same as false: the caller can
    // tell "no decision" from "disable".
    for (int other : {-1, 3, 99}) EXPECT_EQ(options::CommandEnabled(other, button), std::nullopt) << button;
  }
}

// Two bad values, 5 and -3, sit among good ones, so a repair that reset the whole group would show
// up in the good ones. The first call returns true because it changed something; the second
// returns false because nothing bad is left.
TEST(OptionsCommands, RepairResetsOnlyTheBadValues) {
  LoadSettings();
  Setup_nAutoLaunchApp = 1;
  Setup_nAutoConnect = 1;
  Setup_nStartMini = 5;
  Setup_nAllowSleep = 0;
  Messages_nAlertWindow = -3;
  Messages_nAlertTone = 0;
  Setup_nModemLock = 1;
  Call_nPrefixAuto = 1;
  EXPECT_TRUE(options::RepairGeneralOptionSettings());
  EXPECT_EQ(Setup_nAutoLaunchApp, 1);
  EXPECT_EQ(Setup_nAutoConnect, 1);
  EXPECT_EQ(Setup_nStartMini, 0);      // its default
  EXPECT_EQ(Setup_nAllowSleep, 0);
  EXPECT_EQ(Messages_nAlertWindow, 1);  // its default
  EXPECT_EQ(Messages_nAlertTone, 0);
  EXPECT_EQ(Setup_nModemLock, 1);
  EXPECT_EQ(Call_nPrefixAuto, 1);
  EXPECT_FALSE(options::RepairGeneralOptionSettings());
}

// The values set first differ from what the reset writes (7 becomes 2, both locks go from on to
// off), so a reset that wrote nothing would fail here.
TEST(OptionsCommands, ResetWritesTheTable) {
  LoadSettings();
  Messages_nPreStor = 7;
  Setup_nModemLock = 1;
  g_bAppLocked = true;
  options::ResetMessageAndCallSettings();
  // The password is passed in its stored form and must come out unchanged; the three numbers are
  // the prompt's year, month and day.
  options::ResetSetupAndInternetSettings("$k1$stored", 2026, 12, 18);
  EXPECT_EQ(Messages_nPreStor, 2);
  EXPECT_EQ(platform::FromBuffer(Call_szForwardCodeWoOff, std::size(Call_szForwardCodeWoOff)), u"*65");
  EXPECT_EQ(platform::FromBuffer(Call_szEmergencyNumbers, std::size(Call_szEmergencyNumbers)), u"100,101,102");
  EXPECT_EQ(platform::FromBuffer(Call_szPrefixManual, std::size(Call_szPrefixManual)), u"00");
  EXPECT_EQ(platform::FromBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd)), u"$k1$stored");
  EXPECT_EQ(Setup_nModemLock, 0);
  EXPECT_FALSE(g_bAppLocked);
  EXPECT_EQ(Setup_nAllowSleep, 1);
  // The date is packed into one number so that a single comparison covers three settings: 2026 *
  // 10000 + 12 * 100 + 18 = 20261218.
  EXPECT_EQ(Internet_nPromptYear * 10000 + Internet_nPromptMonth * 100 + Internet_nPromptDay, 20261218);
  EXPECT_EQ(Internet_nPromptDurationVal, 600);
}

class PinRoads : public AtChannelFixture {
 protected:
  void SetUp() override {
    AtChannelFixture::SetUp();
    platform::SetClock(&fast);
    OpenChannel();
  }
  void TearDown() override {
    // The status object was built on the fixture's port and dispatcher, so it goes before the base
    // class takes those down. The clock is restored last, because the installed one is a member of
    // this object and must not stay in use after it.
    pin.reset();
    AtChannelFixture::TearDown();
    platform::SetClock(nullptr);
  }
  // Sets the whole card state in one update, so a table row inherits nothing from the row before
  // it.
  void Card(modemsim::SimPin::State state, int pinTries, int pukTries, int lock) {
    sim.Update([&](modemsim::AtModemState& s) {
      s.pin.state = state;
      s.pin.pinTries = pinTries;
      s.pin.pukTries = pukTries;
      s.simLock = lock;
    });
  }
  platform::ScaledClock fast{50};
  std::unique_ptr<CPinStatus> pin = std::make_unique<CPinStatus>(&port, dispatcher);
};

// In each row the outcome is either a message or a dialog, never both; message 0 means none. The
// buttons end up disabled only in the two rows without PUK tries, and the last row shows that this
// check wins: with the lock off and three PIN tries left, message 287 still replaces the lock
// dialog.
TEST_F(PinRoads, ByCardStateTriesAndLock) {
  using S = modemsim::SimPin;
  struct Case {
    const char* what;
    S::State state;
    int pinTries, pukTries, lock;
    int command;
    int message;
    PinDialog dialog;
    bool enable;
  };
  const Case cases[] = {
      {"lock on, off", S::kReady, 3, 10, 0, options::kPinLockOn, 0, PinDialog::LockOn, true},
      {"lock on, on", S::kReady, 3, 10, 1, options::kPinLockOn, 291, PinDialog::None, true},
      {"lock off, on", S::kReady, 3, 10, 1, options::kPinLockOff, 0, PinDialog::LockOff, true},
      {"lock off, off", S::kReady, 3, 10, 0, options::kPinLockOff, 292, PinDialog::None, true},
      {"change, on", S::kReady, 2, 10, 1, options::kPinChange, 0, PinDialog::Change, true},
      {"change, off", S::kReady, 3, 10, 0, options::kPinChange, 311, PinDialog::None, true},
      {"change, blocked", S::kWaitPuk, 0, 10, 1, options::kPinChange, 285, PinDialog::None, true},
      // The PIN tries used up: unblocking is what is needed now.
      {"unblock, no PIN tries", S::kWaitPuk, 0, 7, 1, options::kPinUnblock, 0, PinDialog::Unblock, true},
      {"unblock, no PUK tries", S::kWaitPuk, 0, 0, 1, options::kPinUnblock, 287, PinDialog::None, false},
      {"lock on, no PUK tries", S::kReady, 3, 0, 0, options::kPinLockOn, 287, PinDialog::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Card(c.state, c.pinTries, c.pukTries, c.lock);
    const options::PinRoad road = options::RunPinQueries(*pin, c.command);
    EXPECT_EQ(road.message, c.message);
    EXPECT_EQ(road.dialog, c.dialog);
    EXPECT_EQ(road.enableButtons, c.enable);
  }
}

// A failed query gives neither message nor dialog, only disabled buttons. That sets it apart from
// a card without PUK tries, which disables them too but reports 287.
TEST_F(PinRoads, FailedQueriesEndWithTheButtonsDisabled) {
  for (const char* failing : {"AT$CPINS?", "AT+CPIN?", "AT+CLCK="}) {
    SCOPED_TRACE(failing);
    sim.SetFault(failing, modemsim::Fault::Error);
    const options::PinRoad road = options::RunPinQueries(*pin, options::kPinLockOn);
    EXPECT_EQ(road.message, 0);
    EXPECT_EQ(road.dialog, PinDialog::None);
    EXPECT_FALSE(road.enableButtons);
    // Clearing the fault keeps each pass to a single failing query; otherwise the first one would
    // hide the later ones.
    sim.ClearFaults();
  }
}

}  // namespace

// Detection over a small fake sysfs tree and a folder of simulated devices.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/atchannel/ModemDetection.h"
#include "core/settings/Settings.h"
#include "platform/text/WideText.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"

namespace fs = std::filesystem;
using platform::W;

namespace {

// Creates missing parent folders first, since opening an ofstream does not. The text gets a final
// newline, so readers of these files have to strip it.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text << "\n";
}

// Builds a private device tree for each test and puts the two global settings back afterwards, so
// that tests in the same process do not see each other's values.
class ModemDetection : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("atchannel-detect");
    sim = root / "sim";
    fs::create_directories(sim);
    fs::create_directories(root / "sys/bus/usb/devices");
    std::copy(std::begin(Main_szPID), std::end(Main_szPID), savedPid);
    std::copy(std::begin(Main_szUsbDiskFriendlyName), std::end(Main_szUsbDiskFriendlyName), savedDisk);
    SetPid("0800");
  }
  void TearDown() override {
    std::copy(std::begin(savedPid), std::end(savedPid), Main_szPID);
    std::copy(std::begin(savedDisk), std::end(savedDisk), Main_szUsbDiskFriendlyName);
    fs::remove_all(root);
  }
  static void SetPid(const char* pid) { platform::CopyToBuffer(Main_szPID, std::size(Main_szPID), W(pid)); }
  // A USB serial interface in the fake sysfs.
  void AddSysfsPort(const std::string& name, const std::string& pid, const std::string& description,
                    const std::string& tty) {
    // For "1-1" this gives sys/devices/usb1/1-1 with the ids, and 1-1:1.2 below it with the
    // description and the tty folder. The bus folder links just the interface, so the ids have to
    // be looked up in the interface's parent.
    const fs::path dev = root / "sys/devices/usb1" / name;
    Write(dev / "idVendor", "1614");
    Write(dev / "idProduct", pid);
    const fs::path intf = dev / (name + ":1.2");
    Write(intf / "bInterfaceNumber", "02");
    Write(intf / "interface", description);
    fs::create_directories(intf / tty);
    fs::create_directory_symlink(intf, root / "sys/bus/usb/devices" / (name + ":1.2"));
  }
  // The tty text is registered as given, with no check that such a device exists; an empty one
  // makes a port that matches but has no path.
  void AddSimPort(const std::string& name, const std::string& hwid, const std::string& description,
                  const std::string& tty, const std::string& friendly = "") {
    platform::RegisterSimulatedDevice(sim.string(), name,
                                      {{"kind", "usb-interface"},
                                       {"hardware_id", hwid},
                                       {"description", description},
                                       {"friendly_name", friendly},
                                       {"tty", tty}});
  }
  void AddCdrom(const std::string& name, const std::string& model) {
    Write(root / "sys/class/block" / name / "device/model", model);
  }
  // The "/dev" given here is what turns a sysfs tty name such as ttyUSB2 into /dev/ttyUSB2;
  // simulated ports carry their full path already.
  platform::DeviceEnumerator Devices() { return platform::DeviceEnumerator((root / "sys").string(), "/dev", sim.string()); }
  std::string Found() {
    char16_t buf[50];
    if (!FindModemPort(buf, std::size(buf), Devices())) return "<none>";
    return platform::WideToUtf8(platform::FromBuffer(buf, 50));
  }

  fs::path root, sim;
  // Both buffers need the exact sizes of the settings they save: SetUp copies the whole setting
  // in, and TearDown copies the whole buffer back.
  char16_t savedPid[20];
  char16_t savedDisk[256];
};

TEST_F(ModemDetection, FindsTheSimulatedModem) {
  modemsim::AtModem modem;
  ASSERT_TRUE(modem.Start());
  ASSERT_TRUE(modem.Register(sim.string(), "modem-sim", "PCUI Device Interface", "0800"));
  EXPECT_EQ(Found(), modem.AtPortPath());
  EXPECT_TRUE(FindModemDevice(Devices()));
  EXPECT_EQ(platform::FromBuffer(g_szModemFriendlyName, 128), W("Orvo USB Modem"));
  modem.Unplug();
  EXPECT_EQ(Found(), "<none>");
  EXPECT_FALSE(FindModemDevice(Devices()));
  // A failed search has to empty the name, or the unplugged modem's name would stay on.
  EXPECT_EQ(g_szModemFriendlyName[0], 0);
}

TEST_F(ModemDetection, PortMatchingRules) {
  struct Row {
    // The comparison lowers one side only: hardware id 0A0B becomes 0a0b and equals the setting
    // "0a0b", while the setting "0A0B" is compared as it stands and differs.
    const char* settingPid;
    const char* hwid;
    const char* description;
    bool found;
  } rows[] = {
      {"0800", "USB\\VID_1614&PID_0800&MI_02", "PCUI Device Interface", true},
      {"0800", "USB\\VID_1614&PID_0800&MI_02", "PCUI Device Interface   ", true},  // trailing blanks
      {"0800", "USB\\VID_1614&PID_0800&MI_02", "pcui device interface", false},   // case counts
      {"0800", "USB\\VID_1614&PID_0801&MI_02", "PCUI Device Interface", false},
      {"0800", "USB\\VID_1614&PID_1001&MI_02", "PCUI Device Interface", true},    // "1001" always
      {"0a0b", "USB\\VID_1614&PID_0A0B&MI_02", "PCUI Device Interface", true},    // the id is lowered
      {"0A0B", "USB\\VID_1614&PID_0A0B&MI_02", "PCUI Device Interface", false},   // the setting is not
  };
  for (const Row& r : rows) {
    // Starts each row with an empty folder, so a port from an earlier row cannot make this one
    // succeed.
    fs::remove_all(sim);
    fs::create_directories(sim);
    SetPid(r.settingPid);
    AddSimPort("p", r.hwid, r.description, "/dev/pts/7");
    EXPECT_EQ(Found(), r.found ? "/dev/pts/7" : "<none>") << r.hwid << " / " << r.description;
  }
}

TEST_F(ModemDetection, SysfsPortAndTheFirstOfTwoMatches) {
  AddSysfsPort("1-1", "0800", "PCUI Device Interface", "ttyUSB2");
  AddSimPort("a", "USB\\VID_1614&PID_0800&MI_02", "PCUI Device Interface", "/dev/pts/3");
  EXPECT_EQ(Found(), "/dev/ttyUSB2");
  // With the sysfs port gone, the choice is between the two simulated ones, and "a" wins over "b".
  // Before that, the sysfs port came ahead of "a".
  fs::remove_all(root / "sys");
  fs::create_directories(root / "sys/bus/usb/devices");
  AddSimPort("b", "USB\\VID_1614&PID_0800&MI_02", "PCUI Device Interface", "/dev/pts/4");
  EXPECT_EQ(Found(), "/dev/pts/3");
}

TEST_F(ModemDetection, PortWithoutAUsablePathIsNotFound) {
  AddSimPort("a", "USB\\VID_1614&PID_0800&MI_02", "PCUI Device Interface", "");
  EXPECT_EQ(Found(), "<none>");
  fs::remove_all(sim);
  fs::create_directories(sim);
  // The path has 65 characters and the buffer room for 50. The search must fail rather than return
  // a shortened path, which would name another device.
  AddSimPort("a", "USB\\VID_1614&PID_0800&MI_02", "PCUI Device Interface", "/dev/" + std::string(60, 'x'));
  char16_t buf[50];
  EXPECT_FALSE(FindModemPort(buf, std::size(buf), Devices()));
  // Nothing set buf beforehand, so the terminator at its start has to come from FindModemPort
  // itself, even on failure.
  EXPECT_EQ(buf[0], 0);
}

TEST_F(ModemDetection, StorageMode) {
  platform::CopyToBuffer(Main_szUsbDiskFriendlyName, 256, W("Orvo Modem Disk"));
  EXPECT_FALSE(IsStorageModePresent(Devices()));
  AddCdrom("sr0", "Other Drive");
  // "O" is a mere beginning of the setting; a comparison limited to the shorter text would wrongly
  // accept it.
  AddCdrom("sr1", "O");
  EXPECT_FALSE(IsStorageModePresent(Devices()));
  // Drive names are compared without regard to case and trailing blanks, unlike port descriptions,
  // where case counts.
  AddCdrom("sr2", "ORVO modem DISK  ");
  EXPECT_TRUE(IsStorageModePresent(Devices()));
  // The simulated folder's drives count too; an empty setting matches an empty name.
  fs::remove_all(root / "sys/class");
  platform::RegisterSimulatedDevice(sim.string(), "disk", {{"kind", "cdrom"}, {"friendly_name", ""}});
  EXPECT_FALSE(IsStorageModePresent(Devices()));
  Main_szUsbDiskFriendlyName[0] = 0;
  EXPECT_TRUE(IsStorageModePresent(Devices()));
}

}  // namespace

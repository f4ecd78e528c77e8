/*
 * Runs DeviceEnumerator against folders built by the tests, so the results do not depend on the
 * hardware present. One test reads a made-up sysfs tree, one registers and removes simulated
 * devices, and one names folders that do not exist. They look at the snapshot that Enumerate
 * returns, with its lists of interfaces and CD-ROM drives.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/devices/DeviceList.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
// Makes the parent folders as needed. The added line end imitates sysfs attributes, so the
// comparisons below also show that it is stripped.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text << "\n";
}

// A fake sysfs: one modem with a serial interface (usb-serial), a cdc-acm
// interface, a network interface with its cdc-wdm child, and a CD-ROM drive.
struct FakeSysfs {
  fs::path root;
  FakeSysfs() {
    root = testsupport::MakeTempDir("fake-sysfs");
    const fs::path dev = root / "devices/pci0000:00/usb1/1-1";
    Write(dev / "idVendor", "1614");
    Write(dev / "idProduct", "0a0b");
    Write(dev / "1-1:1.2/bInterfaceNumber", "02");
    Write(dev / "1-1:1.2/interface", "PCUI Device Interface");
    // The tty sits directly in the interface folder here, but one level down under tty/ for
    // ttyACM0, so both layouts are covered.
    fs::create_directories(dev / "1-1:1.2/ttyUSB2");
    Write(dev / "1-1:1.3/bInterfaceNumber", "03");
    fs::create_directories(dev / "1-1:1.3/tty/ttyACM0");
    Write(dev / "1-1:1.4/bInterfaceNumber", "04");
    Write(dev / "1-1:1.4/interface", "Network Adapter");
    fs::create_directories(dev / "1-1:1.4/net/wwan0");
    fs::create_directories(dev / "1-1:1.4/usbmisc/cdc-wdm0");
    fs::create_directories(root / "bus/usb/devices");
    // The flat list holds links, as in the real sysfs: "1-1" leads to the device folder itself,
    // "1-1:1.2" to the folder of that name inside it.
    for (const char* n : {"1-1", "1-1:1.2", "1-1:1.3", "1-1:1.4"})
      fs::create_directory_symlink(dev.string() + (std::string(n) == "1-1" ? "" : std::string("/") + n),
                                   root / "bus/usb/devices" / n);
    // The trailing blanks must be gone from friendlyName.
    Write(root / "class/block/sr0/device/model", "USB Modem Disk  ");
    // A hard disk beside the CD-ROM drive; it must not show up in cdroms.
    fs::create_directories(root / "class/block/sda");
  }
  ~FakeSysfs() { fs::remove_all(root); }
};
}  // namespace

TEST(DeviceList, ReadsInterfacesAndCdromsFromSysfs) {
  FakeSysfs sys;
  DeviceEnumerator e(sys.root.string(), "/dev", "");
  auto snap = e.Enumerate();
  // Four links but three interfaces, since "1-1" is the device itself. ASSERT stops the test
  // before the indexing below could run past the end.
  ASSERT_EQ(snap.interfaces.size(), 3u);
  // Put together from idVendor, idProduct in upper case ("0a0b" becomes 0A0B) and
  // bInterfaceNumber.
  EXPECT_EQ(snap.interfaces[0].hardwareId, "USB\\VID_1614&PID_0A0B&MI_02");
  EXPECT_EQ(snap.interfaces[0].description, "PCUI Device Interface");
  EXPECT_EQ(snap.interfaces[0].ttyPath, "/dev/ttyUSB2");
  EXPECT_EQ(snap.interfaces[1].ttyPath, "/dev/ttyACM0");
  EXPECT_EQ(snap.interfaces[2].netInterface, "wwan0");
  // The control node comes from the usbmisc folder of the same interface that holds wwan0.
  EXPECT_EQ(snap.interfaces[2].qmiPath, "/dev/cdc-wdm0");
  ASSERT_EQ(snap.cdroms.size(), 1u);
  EXPECT_EQ(snap.cdroms[0].friendlyName, "USB Modem Disk");
  EXPECT_EQ(snap.cdroms[0].devNode, "/dev/sr0");
}

TEST(DeviceList, SimulatedDevicesAppearAndDisappear) {
  const std::string folder = testsupport::MakeTempDir("sim-devices");
  // The returned path identifies the registration and is what removes it later.
  const auto path = RegisterSimulatedDevice(folder, "modem",
                                            {{"kind", "usb-interface"},
                                             {"hardware_id", "USB\\VID_1614&PID_0800&MI_02"},
                                             {"description", "PCUI Device Interface"},
                                             {"tty", "/dev/pts/9"}});
  ASSERT_FALSE(path.empty());
  RegisterSimulatedDevice(folder, "disk", {{"kind", "cdrom"}, {"friendly_name", "Disk"}});
  DeviceEnumerator e("", "/dev", folder);
  auto snap = e.Enumerate();
  ASSERT_EQ(snap.interfaces.size(), 1u);
  EXPECT_TRUE(snap.interfaces[0].simulated);
  EXPECT_EQ(snap.interfaces[0].ttyPath, "/dev/pts/9");
  ASSERT_EQ(snap.cdroms.size(), 1u);
  UnregisterSimulatedDevice(path);
  // The same enumerator is asked again, so Enumerate has to read the folder anew on each call.
  EXPECT_TRUE(e.Enumerate().interfaces.empty());
  fs::remove_all(folder);
}

// Missing folders count as no devices; Enumerate must neither throw nor fail.
TEST(DeviceList, MissingRootsGiveEmptyLists) {
  DeviceEnumerator e("/nonexistent-sysfs", "/dev", "/nonexistent-folder");
  auto snap = e.Enumerate();
  EXPECT_TRUE(snap.interfaces.empty());
  EXPECT_TRUE(snap.cdroms.empty());
}

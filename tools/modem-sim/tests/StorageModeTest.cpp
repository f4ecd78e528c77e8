// The simulated modem's storage mode, driven by the real ejector through its
// socket target.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/devices/DeviceList.h"
#include "platform/devices/StorageEjector.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/StorageMode.h"

namespace fs = std::filesystem;

namespace {
struct TempDir {
  fs::path path;
  TempDir() {
    path = testsupport::MakeTempDir("storage-sim");
  }
  ~TempDir() { fs::remove_all(path); }
};
using Bytes = std::vector<uint8_t>;
const Bytes kAllow{0x1E, 0, 0, 0, 0, 0};
const Bytes kEject{0x1B, 0, 0, 0, 0x02, 0};
}  // namespace

TEST(StorageMode, ShowsTheDiskAndLeavesOnEject) {
  TempDir dir;
  modemsim::StorageMode disk(dir.path.string(), "m", "USB Modem Disk");
  ASSERT_TRUE(disk.Start());
  platform::DeviceEnumerator devices("", "/dev", dir.path.string());
  auto snap = devices.Enumerate();
  ASSERT_EQ(snap.interfaces.size(), 1u);
  EXPECT_EQ(snap.interfaces[0].hardwareId, "USB\\VID_1614&PID_0800&MI_03");
  ASSERT_EQ(snap.interfaces[0].scsiDevices.size(), 1u);
  EXPECT_EQ(snap.interfaces[0].scsiDevices[0].node, disk.Target());
  ASSERT_EQ(snap.cdroms.size(), 1u);
  EXPECT_EQ(snap.cdroms[0].friendlyName, "USB Modem Disk");

  platform::ScsiEjector ejector({}, 2000);
  // Refused twice (CHECK CONDITION), then the eject goes through.
  disk.RefuseNext(2);
  EXPECT_FALSE(ejector.Eject(snap.interfaces[0]));
  EXPECT_FALSE(ejector.Eject(snap.interfaces[0]));
  EXPECT_FALSE(disk.Ejected());
  // Unknown commands get CHECK CONDITION; TEST UNIT READY is good.
  EXPECT_EQ(ejector.Send(disk.Target(), {0x12, 0, 0, 0, 36, 0}), platform::ScsiOutcome::Refused);
  EXPECT_EQ(ejector.Send(disk.Target(), {0x00, 0, 0, 0, 0, 0}), platform::ScsiOutcome::Good);
  // START STOP UNIT without LoEj does not eject.
  EXPECT_EQ(ejector.Send(disk.Target(), {0x1B, 0, 0, 0, 0x01, 0}), platform::ScsiOutcome::Good);
  EXPECT_FALSE(disk.Ejected());
  EXPECT_TRUE(ejector.Eject(snap.interfaces[0]));
  EXPECT_TRUE(disk.WaitForEject(2000));
  EXPECT_EQ(disk.Commands(), (std::vector<Bytes>{kAllow, kAllow, {0x12, 0, 0, 0, 36, 0}, {0, 0, 0, 0, 0, 0},
                                                 {0x1B, 0, 0, 0, 0x01, 0}, kAllow, kEject}));
  snap = devices.Enumerate();
  EXPECT_TRUE(snap.interfaces.empty());
  EXPECT_TRUE(snap.cdroms.empty());
  // The target is gone: a further request is refused.
  EXPECT_EQ(ejector.Send(disk.Target(), platform::kAllowMediumRemoval), platform::ScsiOutcome::Refused);
  EXPECT_EQ(modemsim::CdbText(kEject), "1B 00 00 00 02 00");
}

// The storage interface's eject on Linux. This machine has no USB bus and no
// SCSI device, so the real path runs up to the SG_IO ioctl: a recorder takes
// the ioctl's place, and the real ioctl is tried on nodes that are not SCSI
// devices.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/devices/DeviceList.h"
#include "platform/devices/StorageEjector.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
// Deletes the whole tree when the test body ends, which covers a failed ASSERT as well, since that
// returns from the body.
struct TempDir {
  fs::path path;
  TempDir() {
    path = testsupport::MakeTempDir("ejector-test");
  }
  ~TempDir() { fs::remove_all(path); }
};

// The command bytes are copied out because the header holds only a pointer to the caller's memory,
// which nothing here keeps alive after the call. The tests therefore do no more with the pointers
// in the copied header than compare them with null.
struct Sent {
  std::vector<uint8_t> cdb;
  sg_io_hdr_t header;
};

// Records each SG_IO call and answers from a script of (rc, errno, status).
struct Recorder {
  struct Answer {
    int rc, err;
    uint8_t status;
  };
  std::vector<Answer> script;
  std::vector<Sent> sent;
  // The returned function keeps a pointer to this recorder, so the recorder must outlive the
  // ejector that holds the function; the tests declare it first.
  ScsiEjector::SgIoCall Call() {
    return [this](int, sg_io_hdr_t* h) {
      sent.push_back({std::vector<uint8_t>(h->cmdp, h->cmdp + h->cmd_len), *h});
      // The call was recorded just above, so call number n takes entry n-1. Calls past the end of
      // the script answer rc 0 with status 0, which is how a test with no script sees every
      // command succeed.
      const Answer a = sent.size() <= script.size() ? script[sent.size() - 1] : Answer{0, 0, 0};
      h->status = a.status;
      // The masked form drops the lowest bit of the status byte, so 0x02 becomes 1; both fields
      // are filled to agree with each other.
      h->masked_status = a.status >> 1;
      // Set after push_back, whose allocation could change errno.
      errno = a.err;
      return a.rc;
    };
  }
};

// Lists a single SCSI device, so a full eject is one pair of commands. The removal test fills in
// sysPath itself.
UsbInterface StorageOn(const std::string& node) {
  UsbInterface u;
  u.hardwareId = "USB\\VID_1614&PID_0800&MI_03";
  u.scsiDevices.push_back({node, node, ""});
  return u;
}
}  // namespace

// With no script both commands succeed, so this looks at what leaves Eject: the order, the bytes
// and the headers. In START STOP UNIT, byte 4 is 0x02: the load/eject bit is set and the start bit
// clear, which asks for the medium to be ejected.
TEST(StorageEjector, EjectSendsAllowRemovalThenStartStopUnit) {
  TempDir dir;
  const std::string node = (dir.path / "sg1").string();
  // The recorder ignores the descriptor it is given, so an empty regular file can serve as the
  // node.
  std::ofstream(node) << "";
  Recorder rec;
  ScsiEjector ejector(rec.Call(), 7000);
  EXPECT_TRUE(ejector.Eject(StorageOn(node)));
  // This must stop the test on a mismatch, because the next lines index both entries.
  ASSERT_EQ(rec.sent.size(), 2u);
  EXPECT_EQ(rec.sent[0].cdb, (std::vector<uint8_t>{0x1E, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(rec.sent[1].cdb, (std::vector<uint8_t>{0x1B, 0x00, 0x00, 0x00, 0x02, 0x00}));
  for (const auto& s : rec.sent) {
    EXPECT_EQ(s.header.interface_id, 'S');
    EXPECT_EQ(s.header.dxfer_direction, SG_DXFER_NONE);
    EXPECT_EQ(s.header.cmd_len, 6);
    EXPECT_EQ(s.header.dxfer_len, 0u);
    EXPECT_EQ(s.header.dxferp, nullptr);
    EXPECT_EQ(s.header.timeout, 7000u);
    EXPECT_GT(s.header.mx_sb_len, 0);
    EXPECT_NE(s.header.sbp, nullptr);
  }
}

// Each row gives the answers, the result of Eject and the number of ioctls made. The counts show
// where it stops: ENXIO on the first command is success after one ioctl, EBUSY there is failure
// after one. ENODEV and ENOENT differ although both suggest a missing device: only the first means
// that it left while switching.
TEST(StorageEjector, OutcomesOfTheTwoCommands) {
  TempDir dir;
  const std::string node = (dir.path / "sg1").string();
  std::ofstream(node) << "";
  using A = Recorder::Answer;
  struct Case {
    const char* what;
    std::vector<A> script;
    bool ejected;
    size_t commands;
  } cases[] = {
      {"both good", {{0, 0, kScsiGood}, {0, 0, kScsiGood}}, true, 2},
      {"gone as it switches (ENODEV)", {{0, 0, kScsiGood}, {-1, ENODEV, 0}}, true, 2},
      {"gone as it switches (ENXIO)", {{-1, ENXIO, 0}}, true, 1},
      {"allow removal refused: no eject", {{0, 0, kScsiCheckCondition}}, false, 1},
      {"eject refused", {{0, 0, kScsiGood}, {0, 0, kScsiCheckCondition}}, false, 2},
      {"busy", {{-1, EBUSY, 0}}, false, 1},
      {"no rights", {{-1, EACCES, 0}}, false, 1},
      {"missing", {{0, 0, kScsiGood}, {-1, ENOENT, 0}}, false, 2},
  };
  for (const auto& c : cases) {
    // A new recorder for each row starts the count and the script position at zero.
    Recorder rec;
    rec.script = c.script;
    ScsiEjector ejector(rec.Call());
    EXPECT_EQ(ejector.Eject(StorageOn(node)), c.ejected) << c.what;
    EXPECT_EQ(rec.sent.size(), c.commands) << c.what;
  }
  // A host status saying the device is no longer connected is the switch too.
  sg_io_hdr_t h{};
  h.host_status = 0x01;
  EXPECT_EQ(ClassifySgIo(0, 0, h), ScsiOutcome::Gone);
  // A nonzero host status is not enough to count as gone: this one is a refusal, even with rc 0
  // and errno 0.
  h.host_status = 0x07;
  EXPECT_EQ(ClassifySgIo(0, 0, h), ScsiOutcome::Refused);
}

// Covers a character device and a regular file that do not know SG_IO, a path that does not exist,
// and a socket address where nothing listens. Each has to end as a refusal, not as a device that
// has gone, because Gone would make Eject report success.
TEST(StorageEjector, NodesThatAreNotScsiDevicesRefuse) {
  TempDir dir;
  const std::string file = (dir.path / "plain").string();
  std::ofstream(file) << "x";
  ScsiEjector ejector;  // the real ioctl
  EXPECT_EQ(ejector.Send("/dev/null", kAllowMediumRemoval), ScsiOutcome::Refused);
  EXPECT_EQ(ejector.Send(file, kAllowMediumRemoval), ScsiOutcome::Refused);
  EXPECT_EQ(ejector.Send((dir.path / "none").string(), kAllowMediumRemoval), ScsiOutcome::Refused);
  EXPECT_EQ(ejector.Send("unix:" + (dir.path / "no.sock").string(), kEjectMedium), ScsiOutcome::Refused);
  EXPECT_FALSE(ejector.Eject(StorageOn("/dev/null")));
  // An interface without SCSI devices has nothing to eject, and that is a failure, not an empty
  // success.
  UsbInterface none;
  EXPECT_FALSE(ejector.Eject(none));
  // A link at the node is not followed.
  fs::create_symlink("/dev/null", dir.path / "sg9");
  EXPECT_EQ(ejector.Send((dir.path / "sg9").string(), kAllowMediumRemoval), ScsiOutcome::Refused);
}

// In sysfs, writing "1" to a SCSI device's delete file makes the kernel drop the device. An
// ordinary folder takes its place here, so the written text can be read back.
TEST(StorageEjector, QueryAndRemoveWritesTheKernelsDelete) {
  TempDir dir;
  const fs::path unit = dir.path / "3:0:0:0";
  fs::create_directories(unit);
  std::ofstream(unit / "delete") << "";
  UsbInterface u = StorageOn("/dev/sg1");
  u.scsiDevices[0].sysPath = unit.string();
  ScsiEjector ejector;
  EXPECT_TRUE(ejector.QueryAndRemove(u));
  std::ifstream in(unit / "delete");
  std::string written;
  in >> written;
  EXPECT_EQ(written, "1");
  // No "delete" to write (not the kernel's folder, or gone): refused.
  u.scsiDevices[0].sysPath = (dir.path / "gone").string();
  EXPECT_FALSE(ejector.QueryAndRemove(u));
  // A simulated target has no kernel device: refused.
  EXPECT_FALSE(ejector.QueryAndRemove(StorageOn("unix:/nowhere")));
}

// Builds a small sysfs tree: device 1-1, its interface 1-1:1.3, then SCSI host, target and units.
// The hardware id is joined from two levels: vendor 1614 and product 0800 come from the device
// folder, and 03 from the interface folder below it.
TEST(StorageEjector, SysfsStorageInterfaceListsItsScsiUnits) {
  TempDir dir;
  const fs::path dev = dir.path / "devices/usb1/1-1";
  auto write = [](const fs::path& p, const std::string& t) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << t << "\n";
  };
  write(dev / "idVendor", "1614");
  write(dev / "idProduct", "0800");
  const fs::path intf = dev / "1-1:1.3";
  write(intf / "bInterfaceNumber", "03");
  const fs::path target = intf / "host3/target3:0:0";
  fs::create_directories(target / "3:0:0:0/scsi_generic/sg1");
  fs::create_directories(target / "3:0:0:0/block/sr0");
  fs::create_directories(target / "3:0:0:1/scsi_generic/sg2");
  // A folder beside the units that is not one itself; the count of two below shows that it is left
  // out.
  fs::create_directories(target / "power");
  fs::create_directories(dir.path / "bus/usb/devices");
  // The bus folder holds links into the device tree, as in real sysfs, so the interface is reached
  // through a link. That is why sysPath is compared with the canonical path.
  fs::create_directory_symlink(intf, dir.path / "bus/usb/devices/1-1:1.3");
  auto snap = DeviceEnumerator(dir.path.string(), "/dev", "").Enumerate();
  ASSERT_EQ(snap.interfaces.size(), 1u);
  const auto& u = snap.interfaces[0];
  EXPECT_EQ(u.hardwareId, "USB\\VID_1614&PID_0800&MI_03");
  ASSERT_EQ(u.scsiDevices.size(), 2u);
  EXPECT_EQ(u.scsiDevices[0].node, "/dev/sg1");
  EXPECT_EQ(u.scsiDevices[0].blockNode, "/dev/sr0");
  EXPECT_EQ(fs::path(u.scsiDevices[0].sysPath), fs::canonical(target / "3:0:0:0"));
  EXPECT_EQ(u.scsiDevices[1].node, "/dev/sg2");
  // Unit 3:0:0:1 has a scsi_generic entry but no block entry, so its block node stays empty.
  EXPECT_EQ(u.scsiDevices[1].blockNode, "");
}

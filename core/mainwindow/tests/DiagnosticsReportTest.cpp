// "DeviceTest.txt" for fake machines, compared with reports written out by
// hand: every device present, none, only the diagnostics port missing (a
// simulated device folder and a fake sysfs root), a 32-bit build on a
// 64-bit kernel, and dynamic and static profiles (the password never shown).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/mainwindow/DiagnosticsReport.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The expected report: the byte-order mark, then each character of the
// hand-written text as one little-endian unit ("\n" in the text is CR LF).
std::vector<uint8_t> Expected(const std::string& text) {
  // For example, "A\n" becomes FF FE 41 00 0D 00 0A 00. The high byte is always written as 0, so
  // the expected texts must be plain ASCII.
  std::vector<uint8_t> out = {0xFF, 0xFE};
  for (char c : text) {
    if (c == '\n') {
      out.insert(out.end(), {'\r', 0, '\n', 0});
    } else {
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(0);
    }
  }
  return out;
}

std::string AsText(const std::vector<uint8_t>& bytes) {
  std::string s;
  // Starts at 2 to skip the byte-order mark. A unit with a non-zero high byte becomes '?' and an
  // odd last byte is dropped, so equal texts do not prove equal bytes.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) s += bytes[i + 1] ? '?' : static_cast<char>(bytes[i]);
  return s;
}

// The start of each fully compared report, whatever devices the test registers. It ends without a
// line break because the next section brings its own "\n\n".
const std::string kRegistry =
    "Check Registry...\n"
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\n"
    "TCPWindowSize:65535\n"
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\n"
    "DefaultTTL:64\nSackOpts:1\nTcpMaxDupAcks:2";

// Gives each test its own temporary tree with separate folders for simulated devices, sysfs and
// device nodes, so the machine running the tests does not decide which devices are found. Devices
// and the driver folder must be set up before Read, which takes the picture of the machine that
// BuildReport then prints.
class DiagnosticsReport : public ::testing::Test {
 protected:
  // Registers the simulated interfaces with these ids (lower case on
  // purpose: the search ignores case).
  void Devices(std::initializer_list<const char*> ids) {
    int n = 0;
    for (const char* id : ids)
      platform::RegisterSimulatedDevice((dir.path / "sim").string(), "dev" + std::to_string(n++),
                                        {{"kind", "usb-interface"}, {"hardware_id", id}});
  }
  diagnostics::Machine Read() {
    // Needed for tests that register nothing; a folder that already exists is no error.
    fs::create_directories(dir.path / "sim");
    platform::DeviceEnumerator devices((dir.path / "sys").string(), (dir.path / "dev").string(),
                                       (dir.path / "sim").string());
    diagnostics::Machine m = diagnostics::ReadMachine(devices, (dir.path / "sys").string());
    // Fixed so that the reports do not depend on the build running the tests. The 64-bit test
    // overwrites it after Read.
    m.platform = "32bit";
    return m;
  }
  // The existence of this folder stands for the driver: tests that create it expect ": True" after
  // its path, and NothingPresent, which does not, expects ": False".
  std::string Driver() const { return (dir.path / "sys/bus/usb-serial/drivers/option1").string(); }
  testsupport::TempDir dir{"diagnostics"};
};

TEST_F(DiagnosticsReport, EverythingPresentWithProfiles) {
  fs::create_directories(dir.path / "sim");
  Devices({"usb\\vid_201e&pid_1001&mi_00", "USB\\VID_201E&PID_1001&MI_01", "USB\\VID_201E&PID_1001&MI_02"});
  fs::create_directories(Driver());
  diagnostics::Machine m = Read();
  ASSERT_TRUE(m.driverPresent);
  // The two records cover both forms of a profile. The first keeps its default address mode and
  // has no password; the second is the default profile, with a password and fixed addresses.
  ConnProfileRecord dynamicProfile, staticProfile;
  platform::CopyToBuffer(dynamicProfile.m_szName, std::size(dynamicProfile.m_szName), u"Home");
  platform::CopyToBuffer(dynamicProfile.m_szNumber, std::size(dynamicProfile.m_szNumber), u"#777");
  platform::CopyToBuffer(staticProfile.m_szName, std::size(staticProfile.m_szName), u"Office");
  platform::CopyToBuffer(staticProfile.m_szNumber, std::size(staticProfile.m_szNumber), u"*99#");
  // Six letters here, but eight stars in the expected report, so neither the password nor its
  // length shows. The empty password of the other profile gives no stars, yet also "...True".
  platform::CopyToBuffer(staticProfile.m_szPassword, std::size(staticProfile.m_szPassword), u"secret");
  staticProfile.m_nDefault = 1;
  staticProfile.m_nAddrMode = 1;
  const uint8_t ip[4] = {10, 0, 0, 5}, dns[4] = {10, 0, 0, 1}, alt[4] = {8, 8, 4, 4};
  std::copy(ip, ip + 4, staticProfile.m_IpAddr);
  std::copy(dns, dns + 4, staticProfile.m_DnsAddr);
  // The WINS addresses are left unset on purpose: the static profile must still print them, as
  // 0.0.0.0.
  std::copy(alt, alt + 4, staticProfile.m_DnsAltAddr);
  m.profiles = {dynamicProfile, staticProfile};
  diagnostics::Status status;
  const auto bytes = diagnostics::BuildReport(m, status);
  const std::string expected = kRegistry +
                               "\n\nCheck Modem...\nUSB Wireless Modem:True"
                               "\n\nCheck Port...\nUSB Wireless Application:True"
                               "\n\nCheck Diagnostics...\nUSB Wireless Diagnostics:True"
                               "\n\nCheck Driver...\n" + Driver() + ": True"
                               "\n\nCheck Profile..."
                               "\nHome\nNumber: #777\nPassword: ...True\nSetIPType: Dynamic\n"
                               "\nDefault Profile: Office\nNumber: *99#\nPassword: ********...True\n"
                               "SetIPType: Static\nIP: 10.0.0.5\nDNS: 10.0.0.1\nDNSAlt: 8.8.4.4\n"
                               "WINS: 0.0.0.0\nWINSAlt: 0.0.0.0\n";
  // The text comparison comes first because its failure message is readable. The byte comparison
  // below it also covers the byte-order mark and the high bytes.
  EXPECT_EQ(AsText(bytes), AsText(Expected(expected)));
  EXPECT_EQ(bytes, Expected(expected));
  for (const auto* s : {&status.registry, &status.modem, &status.port, &status.driver, &status.profiles})
    EXPECT_EQ(*s, diagnostics::kOk);
}

TEST_F(DiagnosticsReport, NothingPresent) {
  diagnostics::Status status;
  const auto bytes = diagnostics::BuildReport(Read(), status);
  // Missing modem, port and driver are reported as False, but a missing diagnostics port has no
  // section at all. The registry part is still printed in full.
  const std::string expected = kRegistry +
                               "\n\nCheck Modem...\nUSB Wireless Modem:False"
                               "\n\nCheck Port...\nUSB Wireless Application:False"
                               "\n\nCheck Driver...\n" + Driver() + ": False"
                               "\n\nCheck Profile...\nFalse";
  EXPECT_EQ(AsText(bytes), AsText(Expected(expected)));
  EXPECT_EQ(bytes, Expected(expected));
  EXPECT_EQ(status.modem, diagnostics::kFail);
  EXPECT_EQ(status.port, diagnostics::kFail);
  EXPECT_EQ(status.driver, diagnostics::kFail);
  // An empty profile list counts as a failure, matching the "False" under "Check Profile...".
  EXPECT_EQ(status.profiles, diagnostics::kFail);
}

TEST_F(DiagnosticsReport, OnlyTheDiagnosticsPortMissing) {
  fs::create_directories(dir.path / "sim");
  // The same three interface numbers as in the first test, but with product id 1008, so only the
  // id can make the diagnostics section disappear.
  Devices({"USB\\VID_201E&PID_1008&MI_00", "USB\\VID_201E&PID_1008&MI_01", "USB\\VID_201E&PID_1008&MI_02"});
  fs::create_directories(Driver());
  diagnostics::Status status;
  const auto bytes = diagnostics::BuildReport(Read(), status);
  // The 1008 modem has no diagnostics port of the searched id: no section.
  const std::string expected = kRegistry +
                               "\n\nCheck Modem...\nUSB Wireless Modem:True"
                               "\n\nCheck Port...\nUSB Wireless Application:True"
                               "\n\nCheck Driver...\n" + Driver() + ": True"
                               "\n\nCheck Profile...\nFalse";
  EXPECT_EQ(bytes, Expected(expected));
  // The missing diagnostics port does not turn the port status into a failure.
  EXPECT_EQ(status.port, diagnostics::kOk);
}

TEST_F(DiagnosticsReport, ThirtyTwoBitBuildOnASixtyFourBitKernel) {
  diagnostics::Machine m = Read();
  // The only difference from the machine in NothingPresent. With no device registered and no
  // driver folder, "64bit" alone turns the modem, application and driver lines to True.
  m.platform = "64bit";
  diagnostics::Status status;
  const std::string text = AsText(diagnostics::BuildReport(m, status));
  EXPECT_NE(text.find("USB Wireless Modem:True"), std::string::npos);
  EXPECT_NE(text.find("USB Wireless Application:True"), std::string::npos);
  EXPECT_EQ(text.find("Check Diagnostics"), std::string::npos);  // still searched
  // The blank matters: the modem and application lines read ":True" without one, so only the
  // driver line can match.
  EXPECT_NE(text.find(": True"), std::string::npos);
}

}  // namespace

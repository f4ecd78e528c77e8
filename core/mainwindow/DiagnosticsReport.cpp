/*
 * Facts about the machine are collected into a plain record, and a record is turned into report
 * bytes with a short outcome for each check. ReadMachine does the system access, while BuildReport
 * uses nothing but the record it is given. The profiles are the caller's to add between the two
 * calls, since an empty list makes that check fail. The record's platform text decides whether the
 * modem, port and driver checks search or simply pass.
 */
#include "core/mainwindow/DiagnosticsReport.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>

namespace diagnostics {

namespace {

class ReportWriter {
 public:
  ReportWriter() { bytes_ = {0xFF, 0xFE}; }
  ReportWriter& operator<<(platform::WStringView text) {
    for (char16_t u : text) {
      // The low byte goes first: u'A' (0x0041) becomes 41 00. Surrogate pairs need no special
      // care, as their two units are written in turn.
      bytes_.push_back(static_cast<uint8_t>(u & 0xFF));
      bytes_.push_back(static_cast<uint8_t>(u >> 8));
    }
    return *this;
  }
  ReportWriter& operator<<(const std::string& utf8) { return *this << platform::Utf8ToWide(utf8); }
  // Moves the buffer out, so this must be the last call on the writer.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr const char16_t* kCrlf = u"\r\n";

bool SameText(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for negative char values other than EOF.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One match between the machine's ids and the given alternatives is enough.
bool Present(const Machine& m, std::initializer_list<const char*> ids) {
  for (const std::string& have : m.hardwareIds)
    for (const char* id : ids)
      if (SameText(have, id)) return true;
  return false;
}

platform::WString Address(const uint8_t (&a)[4]) {
  return platform::WFormat("%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
}

platform::WString Text(const char16_t* buffer, size_t units) { return platform::FromBuffer(buffer, units); }

}  // namespace

std::vector<uint8_t> BuildReport(const Machine& m, Status& status) {
  ReportWriter out;
  const bool wow64 = m.platform == "64bit";

  // These values are literals and nothing is looked up, so this check has no failing outcome.
  out << u"Check Registry..." << kCrlf
      << u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces" << kCrlf
      << u"TCPWindowSize:" << u"65535" << kCrlf
      << u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters" << kCrlf
      << u"DefaultTTL:" << u"64" << kCrlf << u"SackOpts:" << u"1" << kCrlf << u"TcpMaxDupAcks:" << u"2";
  status.registry = kOk;

  // On "64bit" the search is skipped and the check passes; otherwise either of the two product ids
  // will do.
  const bool modem = wow64 || Present(m, {"USB\\VID_201E&PID_1008&MI_00", "USB\\VID_201E&PID_1001&MI_00"});
  out << kCrlf << kCrlf << u"Check Modem..." << kCrlf << u"USB Wireless Modem:" << (modem ? u"True" : u"False");
  status.modem = modem ? kOk : kFail;

  const bool port = wow64 || Present(m, {"USB\\VID_201E&PID_1008&MI_01", "USB\\VID_201E&PID_1001&MI_01"});
  out << kCrlf << kCrlf << u"Check Port..." << kCrlf << u"USB Wireless Application:" << (port ? u"True" : u"False");
  status.port = port ? kOk : kFail;

  // Searched whatever the platform; nothing at all is written when absent.
  if (Present(m, {"USB\\VID_201E&PID_1001&MI_02"})) {
    out << kCrlf << kCrlf << u"Check Diagnostics..." << kCrlf << u"USB Wireless Diagnostics:" << u"True";
    status.port = kOk;
  }

  out << kCrlf << kCrlf << u"Check Driver..." << kCrlf << m.driverPath;
  // The path is written whether or not the driver exists; only the True or False after it depends
  // on the test.
  const bool driver = wow64 || m.driverPresent;
  out << u": " << (driver ? u"True" : u"False");
  status.driver = driver ? kOk : kFail;

  out << kCrlf << kCrlf << u"Check Profile...";
  // Without profiles the report ends right after "False", with no closing line end.
  if (m.profiles.empty()) {
    out << kCrlf << u"False";
    status.profiles = kFail;
    return out.Take();
  }
  for (const ConnProfileRecord& p : m.profiles) {
    out << kCrlf;
    if (p.m_nDefault) out << u"Default Profile: ";
    out << Text(p.m_szName, std::size(p.m_szName));
    out << kCrlf << u"Number: " << Text(p.m_szNumber, std::size(p.m_szNumber));
    // The password itself never reaches the report.
    out << kCrlf << u"Password: " << (p.m_szPassword[0] ? u"********" : u"") << u"...True";
    out << kCrlf;
    // A mode other than 0 or 1 writes no address lines for that profile.
    if (p.m_nAddrMode == 0) {
      out << u"SetIPType: " << u"Dynamic" << kCrlf;
    } else if (p.m_nAddrMode == 1) {
      out << u"SetIPType: " << u"Static" << kCrlf << u"IP: " << Address(p.m_IpAddr) << kCrlf << u"DNS: "
          << Address(p.m_DnsAddr) << kCrlf << u"DNSAlt: " << Address(p.m_DnsAltAddr) << kCrlf << u"WINS: "
          << Address(p.m_WinsAddr) << kCrlf << u"WINSAlt: " << Address(p.m_WinsAltAddr) << kCrlf;
    }
  }
  status.profiles = kOk;
  return out.Take();
}

Machine ReadMachine(const platform::DeviceEnumerator& devices, const std::string& sysfsRoot) {
  Machine m;
  for (const platform::UsbInterface& i : devices.Enumerate().interfaces) m.hardwareIds.push_back(i.hardwareId);
  m.platform = ProbePlatform();
  m.driverPath = UsbSerialDriverPath(sysfsRoot);
  struct stat st {};
  // Any stat failure, not just a missing path, counts as the driver being absent.
  m.driverPresent = stat(m.driverPath.c_str(), &st) == 0;
  return m;
}

std::string ProbePlatform() {
  // Pointer size tells the build's width: with 8-byte pointers the answer is "32bit" whatever the
  // kernel, which makes BuildReport search for the devices instead of passing them.
  if (sizeof(void*) == 8) return "32bit";  // a native build searches
  utsname u{};
  if (uname(&u) != 0) return "32bit";
  const std::string machine = u.machine;
  // A 32-bit build on an x86_64 kernel gets "64bit"; a machine name outside these two falls back
  // to "32bit" and a real search.
  return machine == "x86_64" || machine == "aarch64" ? "64bit" : "32bit";
}

std::string UsbSerialDriverPath(const std::string& sysfsRoot) {
  // Only builds the name: a root of "/sys" gives "/sys/bus/usb-serial/drivers/option1". Whether it
  // exists is tested by ReadMachine.
  return sysfsRoot + "/bus/usb-serial/drivers/option1";
}

}  // namespace diagnostics

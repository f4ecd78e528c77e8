/*
 * Builds a snapshot of USB interfaces and CD-ROM drives from sysfs and from a folder of text files
 * describing simulated devices. Enumerate runs the two readers one after the other into the same
 * snapshot, so simulated entries follow real ones. Folder listings are sorted, which keeps the
 * result order stable between runs. RegisterSimulatedDevice writes the key=value files that
 * ReadSimFolder parses, so their format must change together.
 */
#include "platform/devices/DeviceList.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Returns the first line without trailing blanks; a file that cannot be opened gives "", which
// callers treat as a missing attribute.
std::string ReadAttr(const fs::path& p) {
  std::ifstream in(p);
  std::string s;
  if (!in) return s;
  std::getline(in, s);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The first child folder of `dir`/`sub` (sorted), or "".
std::string FirstChild(const fs::path& dir, const std::string& sub) {
  std::error_code ec;
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir / sub, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : names.front();
}

// A folder that cannot be opened gives an empty list. The order is textual, so "1-1:1.10" comes
// before "1-1:1.2".
std::vector<fs::path> SortedEntries(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The SCSI devices of a storage interface: <interface>/hostN/targetN:C:T/
// N:C:T:L, each with its generic node (scsi_generic/sgN) and block node
// (block/srN).
std::vector<ScsiDevice> ReadScsiDevices(const fs::path& interfaceDir, const fs::path& dev) {
  std::vector<ScsiDevice> out;
  for (const auto& host : SortedEntries(interfaceDir)) {
    if (host.filename().string().rfind("host", 0) != 0) continue;
    for (const auto& target : SortedEntries(host)) {
      if (target.filename().string().rfind("target", 0) != 0) continue;
      for (const auto& unit : SortedEntries(target)) {
        const std::string n = unit.filename().string();
        // A unit name such as "2:0:0:0" starts with a digit and has three colons; other entries of
        // the target folder, such as "power", are passed over.
        if (n.empty() || n[0] < '0' || n[0] > '9' || std::count(n.begin(), n.end(), ':') != 3) continue;
        ScsiDevice d;
        d.sysPath = unit.string();
        const std::string sg = FirstChild(unit, "scsi_generic");
        const std::string block = FirstChild(unit, "block");
        if (!block.empty()) d.blockNode = (dev / block).string();
        // The generic node is preferred and the block node is the fallback. A unit with neither
        // cannot be opened through a device file and is left out.
        d.node = !sg.empty() ? (dev / sg).string() : d.blockNode;
        if (!d.node.empty()) out.push_back(std::move(d));
      }
    }
  }
  return out;
}

}  // namespace

// "1a2b", "3c4d" and "00" give USB\VID_1A2B&PID_3C4D&MI_00.
std::string BuildUsbHardwareId(const std::string& vid, const std::string& pid,
                               const std::string& interfaceNumber) {
  return "USB\\VID_" + Upper(vid) + "&PID_" + Upper(pid) + "&MI_" + Upper(interfaceNumber);
}

DeviceEnumerator::DeviceEnumerator(std::string sysfsRoot, std::string devRoot, std::string simFolder)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)), simFolder_(std::move(simFolder)) {}

// An unset variable gives "", and with an empty simFolder_ Enumerate skips the simulated devices.
std::string DeviceEnumerator::DefaultSimFolder() {
  const char* env = std::getenv(kSimDevicesEnv);
  return env ? env : "";
}

DeviceSnapshot DeviceEnumerator::Enumerate() const {
  DeviceSnapshot snap;
  if (!sysfsRoot_.empty()) ReadSysfs(snap);
  if (!simFolder_.empty()) ReadSimFolder(snap);
  return snap;
}

void DeviceEnumerator::ReadSysfs(DeviceSnapshot& snap) const {
  const fs::path root(sysfsRoot_);
  const fs::path dev(devRoot_);
  std::error_code ec;
  // USB interfaces are the entries of bus/usb/devices whose name holds ':'
  // ("1-1:1.2"); their device (idVendor, idProduct) is the parent folder.
  for (const auto& link : SortedEntries(root / "bus/usb/devices")) {
    const std::string name = link.filename().string();
    if (name.find(':') == std::string::npos) continue;
    // The entries are symbolic links, so the link must be resolved first: the parent of the link
    // itself would be bus/usb/devices, not the USB device. A link that no longer resolves is
    // skipped.
    fs::path dir = fs::canonical(link, ec);
    if (ec) {
      ec.clear();
      continue;
    }
    const fs::path parent = dir.parent_path();
    const std::string vid = ReadAttr(parent / "idVendor");
    const std::string pid = ReadAttr(parent / "idProduct");
    const std::string num = ReadAttr(dir / "bInterfaceNumber");
    // All three values are needed for the hardware id; the description read below may be empty.
    if (vid.empty() || pid.empty() || num.empty()) continue;
    UsbInterface u;
    u.hardwareId = BuildUsbHardwareId(vid, pid, num);
    u.description = ReadAttr(dir / "interface");
    u.sysPath = dir.string();
    // Serial: usb-serial puts "ttyUSBn" directly under the interface,
    // cdc-acm puts "tty/ttyACMn".
    std::string tty = FirstChild(dir, "tty");
    if (tty.empty()) {
      // The class folder was absent, so the interface's own entries are searched and the first
      // match in sorted order is taken.
      for (const auto& e : SortedEntries(dir)) {
        const std::string n = e.filename().string();
        if (n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0) {
          tty = n;
          break;
        }
      }
    }
    if (!tty.empty()) u.ttyPath = (dev / tty).string();
    u.netInterface = FirstChild(dir, "net");
    // The control node's class folder is looked for as "usbmisc" and then as "usb"; with neither,
    // qmiPath is left unset.
    std::string wdm = FirstChild(dir, "usbmisc");
    if (wdm.empty()) wdm = FirstChild(dir, "usb");
    if (!wdm.empty()) u.qmiPath = (dev / wdm).string();
    u.scsiDevices = ReadScsiDevices(dir, dev);
    snap.interfaces.push_back(std::move(u));
  }
  // CD-ROM drives: block devices "sr*"; the model is the friendly name.
  for (const auto& e : SortedEntries(root / "class/block")) {
    const std::string name = e.filename().string();
    if (name.rfind("sr", 0) != 0) continue;
    CdromDrive d;
    d.friendlyName = ReadAttr(e / "device/model");
    d.devNode = (dev / name).string();
    // This is the unresolved class/block path, whereas the paths under an interface are canonical;
    // resolve it before comparing the two.
    d.sysPath = e.string();
    snap.cdroms.push_back(std::move(d));
  }
}

void DeviceEnumerator::ReadSimFolder(DeviceSnapshot& snap) const {
  for (const auto& e : SortedEntries(simFolder_)) {
    // Only names ending in ".dev" count, the ending RegisterSimulatedDevice adds.
    if (e.extension() != ".dev") continue;
    std::ifstream in(e);
    std::map<std::string, std::string> kv;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      // The split is at the first '=', so a value may itself contain '='. Nothing is trimmed, and
      // a repeated key keeps its last value.
      kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // Looking up a missing key with [] yields "", so absent fields simply become empty. A file
    // whose kind is neither of the two adds nothing.
    if (kv["kind"] == "cdrom") {
      CdromDrive d;
      d.friendlyName = kv["friendly_name"];
      d.devNode = kv["devnode"];
      d.sysPath = e.string();
      d.simulated = true;
      snap.cdroms.push_back(std::move(d));
    } else if (kv["kind"] == "usb-interface") {
      UsbInterface u;
      u.hardwareId = kv["hardware_id"];
      u.description = kv["description"];
      u.friendlyName = kv["friendly_name"];
      u.ttyPath = kv["tty"];
      u.netInterface = kv["net"];
      u.qmiPath = kv["qmi"];
      // At most one SCSI device can be described per file, and only its first member is filled.
      if (!kv["scsi"].empty()) u.scsiDevices.push_back(ScsiDevice{kv["scsi"], {}, {}});
      u.sysPath = e.string();
      u.simulated = true;
      snap.interfaces.push_back(std::move(u));
    }
  }
}

// Returns the path that UnregisterSimulatedDevice takes, or "" when the file could not be written.
// An existing registration with the same name is replaced.
std::string RegisterSimulatedDevice(const std::string& folder, const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& fields) {
  std::error_code ec;
  // The error code is not examined because a folder that could not be made causes the write below
  // to fail.
  fs::create_directories(folder, ec);
  std::string text;
  for (const auto& [k, v] : fields) text += k + "=" + v + "\n";
  const std::string path = JoinPath(folder, name + ".dev");
  return ReplaceFileAtomically(path, text) ? path : std::string();
}

// Errors are dropped, so removing a path that is already gone does no harm.
void UnregisterSimulatedDevice(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace platform

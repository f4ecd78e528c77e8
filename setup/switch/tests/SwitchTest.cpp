// The switcher's logic on a fake device folder, a scripted ejector and a
// clock that records its sleeps.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/devices/DeviceList.h"
#include "setup/switch/EjectStorageInterface.h"
#include "setup/switch/SwitchApp.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/switch-test-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(path);
  }
};

// Time moves only by the switcher's own sleeps, which it records.
class RecordingClock : public platform::IClock {
 public:
  uint64_t Ticks() override { return ticks; }
  std::chrono::system_clock::time_point Now() override { return {}; }
  void WaitSlice(std::condition_variable&, std::unique_lock<std::mutex>&, uint64_t deadline) override {
    ticks = std::max(ticks, deadline);
  }
  void Sleep(uint32_t ms) override {
    sleeps.push_back(ms);
    ticks += ms;
  }
  uint64_t ticks = 0;
  std::vector<uint32_t> sleeps;
};

// Records the requests (kind and hardware id) and grants the n-th of each
// kind when asked to.
class FakeEjector : public platform::IStorageEjector {
 public:
  bool Eject(const platform::UsbInterface& d) override {
    calls.push_back("eject " + d.hardwareId);
    return ++ejects == ejectGrantedAt;
  }
  bool QueryAndRemove(const platform::UsbInterface& d) override {
    calls.push_back("remove " + d.hardwareId);
    return ++removes == removeGrantedAt;
  }
  int ejectGrantedAt = 0, removeGrantedAt = 0;  // 0: never
  int ejects = 0, removes = 0;
  std::vector<std::string> calls;
};

// Devices in a simulated-device folder; file names set the enumeration order.
struct Devices {
  TempDir dir;
  void Add(const std::string& file, const std::string& hardwareId) {
    platform::RegisterSimulatedDevice(dir.path.string(), file,
                                      {{"kind", "usb-interface"}, {"hardware_id", hardwareId}});
  }
  platform::DeviceEnumerator Enumerator() const { return platform::DeviceEnumerator("", "/dev", dir.path.string()); }
};

struct KeyFake {
  std::map<std::string, std::string> values;
  int reads = 0;
  setup::CSwitchApp::KeyReader Reader() {
    return [this](std::string_view name, std::string& value) {
      ++reads;
      auto it = values.find(std::string(name));
      if (it == values.end()) return false;
      value = it->second;
      return true;
    };
  }
};

}  // namespace

TEST(Switch, EjectsTheFirstInterfaceWithBothTexts) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> devices;
    std::vector<std::string> calls;  // with the first eject granted
  } cases[] = {
      {"the storage interface", {{"a", "USB\\VID_1614&PID_0800&MI_03"}}, {"eject USB\\VID_1614&PID_0800&MI_03"}},
      {"another interface of the modem first: the search goes on",
       {{"a", "USB\\VID_1614&PID_0800&MI_02"}, {"b", "USB\\VID_1614&PID_0800&MI_03"}},
       {"eject USB\\VID_1614&PID_0800&MI_03"}},
      {"any letter case", {{"a", "usb\\Vid_1614&pId_0800&mI_03"}}, {"eject usb\\Vid_1614&pId_0800&mI_03"}},
      {"two matches: the first only",
       {{"a", "USB\\VID_1614&PID_0800&MI_03&X"}, {"b", "USB\\VID_1614&PID_0800&MI_03"}},
       {"eject USB\\VID_1614&PID_0800&MI_03&X"}},
      {"another modem", {{"a", "USB\\VID_1614&PID_0801&MI_03"}, {"b", "USB\\VID_201E&PID_0800&MI_03"}}, {}},
      {"an id too long for the property buffer reads as empty",
       {{"a", "USB\\VID_1614&PID_0800&MI_03" + std::string(250, 'x')}}, {}},
      {"no devices", {}, {}},
  };
  for (const auto& c : cases) {
    Devices devices;
    for (const auto& [file, id] : c.devices) devices.Add(file, id);
    FakeEjector ejector;
    ejector.ejectGrantedAt = 1;
    RecordingClock clock;
    EXPECT_EQ(setup::EjectStorageInterface(devices.Enumerator(), ejector, clock, setup::kStorageIdText),
              !c.calls.empty())
        << c.what;
    EXPECT_EQ(ejector.calls, c.calls) << c.what;
    EXPECT_TRUE(clock.sleeps.empty()) << c.what;
  }
}

TEST(Switch, TriesTenTimesWithHalfSecondWaits) {
  Devices devices;
  devices.Add("a", "USB\\VID_1614&PID_0800&MI_03");
  devices.Add("b", "USB\\VID_1614&PID_0800&MI_03&SECOND");
  {
    // Both refused every time: ten pairs, ten waits (the last one too), about
    // five seconds, and the second match is never tried.
    FakeEjector ejector;
    RecordingClock clock;
    EXPECT_FALSE(setup::EjectStorageInterface(devices.Enumerator(), ejector, clock, setup::kStorageIdText));
    ASSERT_EQ(ejector.calls.size(), 20u);
    for (size_t i = 0; i < 20; i += 2) {
      EXPECT_EQ(ejector.calls[i], "eject USB\\VID_1614&PID_0800&MI_03");
      EXPECT_EQ(ejector.calls[i + 1], "remove USB\\VID_1614&PID_0800&MI_03");
    }
    EXPECT_EQ(clock.sleeps, std::vector<uint32_t>(10, 500));
    EXPECT_EQ(clock.ticks, 5000u);
  }
  {
    // Eject always refused, removal granted at the third try.
    FakeEjector ejector;
    ejector.removeGrantedAt = 3;
    RecordingClock clock;
    EXPECT_TRUE(setup::EjectStorageInterface(devices.Enumerator(), ejector, clock, setup::kStorageIdText));
    EXPECT_EQ(ejector.ejects, 3);
    EXPECT_EQ(ejector.removes, 3);
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{500, 500}));
  }
  {
    // Eject granted at the fourth try: no removal asked that time.
    FakeEjector ejector;
    ejector.ejectGrantedAt = 4;
    RecordingClock clock;
    EXPECT_TRUE(setup::EjectStorageInterface(devices.Enumerator(), ejector, clock, setup::kStorageIdText));
    EXPECT_EQ(ejector.ejects, 4);
    EXPECT_EQ(ejector.removes, 3);
    EXPECT_EQ(clock.sleeps.size(), 3u);
  }
}

TEST(Switch, ProgramRoad) {
  Devices devices;
  devices.Add("a", "USB\\VID_1614&PID_0800&MI_03");
  TempDir runtime, install;
  const auto enumerator = devices.Enumerator();
  {
    // Installed: "Path" becomes the current folder, then the eject.
    FakeEjector ejector;
    ejector.ejectGrantedAt = 1;
    RecordingClock clock;
    KeyFake key;
    key.values["Path"] = install.path.string();
    setup::CSwitchApp app(enumerator, ejector, clock, key.Reader(), runtime.path.string());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(ejector.ejects, 1);
    EXPECT_EQ(fs::current_path(), install.path);
    fs::current_path("/");

    // A second copy while this one runs ends at once and reads no key.
    FakeEjector ejector2;
    KeyFake key2;
    key2.values["Path"] = install.path.string();
    setup::CSwitchApp second(enumerator, ejector2, clock, key2.Reader(), runtime.path.string());
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(key2.reads, 0);
    EXPECT_TRUE(ejector2.calls.empty());
    EXPECT_EQ(fs::current_path(), fs::path("/"));
  }
  {
    // No key, or a key without "Path": no request at all.
    FakeEjector ejector;
    RecordingClock clock;
    KeyFake key;
    key.values["Default"] = "/opt/orvo/orvo-talvex-nimb";
    setup::CSwitchApp app(enumerator, ejector, clock, key.Reader(), runtime.path.string());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(key.reads, 1);
    EXPECT_TRUE(ejector.calls.empty());
  }
  {
    // A "Path" that is no folder: the switcher still ejects from where it is.
    FakeEjector ejector;
    ejector.ejectGrantedAt = 1;
    RecordingClock clock;
    KeyFake key;
    key.values["Path"] = "/no/such/folder";
    setup::CSwitchApp app(enumerator, ejector, clock, key.Reader(), runtime.path.string());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(ejector.ejects, 1);
  }
}

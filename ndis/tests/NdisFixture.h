#pragma once
// The NDIS objects and the QMI client glue against the real message manager
// and the simulated modem over its socket. The test thread plays the
// user-interface thread: Pump takes the queued notices one by one, as the
// main window's WM_USER+1 handler does.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ndis/QmiClientGlue.h"
#include "ndis/QmiGlueHost.h"
#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/QmiDeviceManager.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

namespace ndistest {

constexpr const char* kAdapter = "HSDPA Wireless Ethernet Adapter 7002";

struct FakeWindow : IQmiGlueHost {
  std::atomic<int> posts{0};
  std::vector<int> states;
  std::vector<std::string> boxes;
  std::vector<uint32_t> uploads, downloads;
  int cursorBegun = 0, cursorEnded = 0;
  bool PostQmiNotice() override {
    ++posts;
    return true;
  }
  void BeginWaitCursor() override { ++cursorBegun; }
  void EndWaitCursor() override { ++cursorEnded; }
  void ShowMessageBox(const std::string& text) override { boxes.push_back(text); }
  void PostNdisState(int state) override { states.push_back(state); }
  void ShowUploadVolume(uint32_t n) override { uploads.push_back(n); }
  void ShowDownloadVolume(uint32_t n) override { downloads.push_back(n); }
  void RunOnUiThread(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(tasksMutex);
    tasks.push_back(std::move(task));
  }
  // Runs the tasks posted so far (on the test thread, the user-interface thread here).
  void RunTasks() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard<std::mutex> lock(tasksMutex);
      now.swap(tasks);
    }
    for (auto& t : now) t();
  }
  std::mutex tasksMutex;
  std::vector<std::function<void()>> tasks;
};

struct LogEntry {
  std::string text;
  int flag;
};

class NdisFixture : public ::testing::Test {
 protected:
  // The network interface the simulated adapter names (none by default).
  virtual std::string AdapterInterface() { return {}; }
  void SetUp() override {
    ASSERT_TRUE(sim.ListenSocket((dir.path / "qmi.sock").string()));
    ASSERT_TRUE(sim.RegisterAdapter((dir.path / "sim").string(), "modem", kAdapter,
                                    "Mobile Broadband Network Adapter", AdapterInterface()));
    SetAdapterSource("", "/dev", (dir.path / "sim").string());
    glue.m_qmiDeviceInfoPage.SetLogHook([this](const std::string& text, int flag) {
      std::lock_guard<std::mutex> lock(logMutex);
      log.push_back({text, flag});
    });
    glue.SetTimeSource([] { return CQmiClientGlue::LocalTime{9, 5, 7, 42}; });
    glue.Init();
    g_bFirstNdisConnect = true;
    ASSERT_TRUE(MessageManager::Instance().Start());
    ASSERT_TRUE(PumpUntil([this] { return glue.m_qmiConnectionPage.GetAdapterName() == kAdapter; }));
  }
  void TearDown() override {
    // The adapter leaves the device manager's list before the manager stops,
    // so the next test sees it arrive again.
    sim.Unplug();
    PumpUntil([] { return QmiDeviceManager::Instance().GetAdapterNames().empty(); });
    MessageManager::Instance().Stop();
  }

  // Handles queued notices until `done` holds (bounded at 10 s for a hung test).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      while (glue.PendingNotices() > 0) glue.OnQmiNotice();
      window.RunTasks();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Handles what is queued and what arrives in the next moments.
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    while (std::chrono::steady_clock::now() < end) {
      while (glue.PendingNotices() > 0) glue.OnQmiNotice();
      window.RunTasks();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void ConnectDevice() {
    glue.ConnectQmiDevice(kAdapter);
    ASSERT_TRUE(PumpUntil([this] { return QmiDeviceManager::Instance().IsConnected() && glue.PendingNotices() == 0; }));
    Settle();
  }
  std::string AllLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string all;
    for (const auto& e : log) all += e.text;
    return all;
  }
  std::vector<LogEntry> Log() {
    std::lock_guard<std::mutex> lock(logMutex);
    return log;
  }
  std::filesystem::path LogFile() { return dir.path / CQmiClientGlue::kLogFileName; }
  void CreateLogFile() { std::ofstream(LogFile()).flush(); }
  std::string LogFileText() {
    std::ifstream in(LogFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testsupport::TempDir dir{"ndis"};
  modemsim::QmiSimulator sim;
  FakeWindow window;
  CQmiClientGlue glue{window, dir.path.string()};
  std::mutex logMutex;
  std::vector<LogEntry> log;
};

}  // namespace ndistest

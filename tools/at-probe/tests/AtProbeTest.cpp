// at-probe against the simulated modem: the state it prints.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/modem-sim/AtModem.h"

namespace {

// Collects all that the shell command writes to stdout. The exit status is not kept, so tests
// judge a run by its text alone; a failed popen gives an empty string.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The simulated modem as the probe's tests see it.
void StartProbeModem(modemsim::AtModem& sim) {
  ASSERT_TRUE(sim.Start());
  // Fields not set here keep the simulator's defaults, among them the MDN, MEID and firmware that
  // the first test expects. The network type matters beyond its own line: for CDMA2000 the
  // simulator answers AT+MEID with its MEID, not with the serial and a check digit.
  sim.Update([](modemsim::AtModemState& s) {
    s.netType = "CDMA2000";
    s.serial = "0x8050A4F2";
    s.hmin = 2;
    s.hminCount = 1;
    s.rssi = 31;
    s.operatorName = "Probe Net";
  });
}

// Runs the probe with workDir as its working folder, which the tests then look into. args stays
// outside the quotes so it can carry several arguments, and stderr is merged in because the log
// folder is named there.
std::string Probe(const std::string& workDir, const std::string& args) {
  return RunCommand("cd '" + workDir + "' && timeout 60 '" DASH_BINARY_DIR "/tools/at-probe/at-probe' " + args +
                    " 2>&1");
}

TEST(AtProbe, PrintsTheStateOfTheSimulatedModemAndLogsIntoTheGivenFolder) {
  const std::string dir = std::filesystem::temp_directory_path() / ("at-probe-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir + "/log");
  modemsim::AtModem sim;
  StartProbeModem(sim);
  const std::string out = Probe(dir, "--net-type CDMA2000 --log-dir '" + dir + "/log' '" + sim.AtPortPath() + "'");
  // The first string spans three transcript lines, so it also proves that the command and its
  // answer are printed together and in order. The signal level 5 comes from the rssi of 31.
  for (const char* expected :
       {"> AT$HMIN?\n< $HMIN: 2,1\n< OK\n", "provisioning: 2 (count 1)\n", "operator: Probe Net\n", "signal: 5\n",
        "network type: CDMA2000\n", "device id: A1000009ABCDEF\n", "mdn: 5551230001\n",
        "software version: V1.0.2\n", "voice mail: 2\n", "initialisation: succeeded\n"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n--- output:\n" << out;
  EXPECT_TRUE(std::filesystem::exists(dir + "/log/OTASP_0717.log"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/OTASP_0717.log"));
  std::filesystem::remove_all(dir);
}

// Without --log-dir the log goes into a temporary folder named on stderr and
// the working folder stays as it was.
TEST(AtProbe, WithoutALogFolderLeavesNothingInTheWorkingFolder) {
  const std::string dir = std::filesystem::temp_directory_path() / ("at-probe-cwd-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  modemsim::AtModem sim;
  StartProbeModem(sim);
  // --quiet silences the transcript only; the line naming the log folder still comes.
  const std::string out = Probe(dir, "--quiet --net-type CDMA2000 '" + sim.AtPortPath() + "'");
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << out;
  const std::string marker = "at-probe: activation log folder ";
  const size_t at = out.find(marker);
  // The position is used in the arithmetic below, so the test stops here when the marker is
  // missing.
  ASSERT_NE(at, std::string::npos) << out;
  const size_t from = at + marker.size();
  const std::string logDir = out.substr(from, out.find('\n', from) - from);
  EXPECT_TRUE(std::filesystem::exists(logDir + "/OTASP_0717.log")) << out;
  // The probe leaves its temporary folder behind, so the test deletes it.
  std::filesystem::remove_all(logDir);
  std::filesystem::remove_all(dir);
}

TEST(AtProbe, RefusesALogFolderThatDoesNotExist) {
  // No modem is needed: the folder is checked before the port is opened, so /dev/null is never
  // tried.
  const std::string out = Probe("/", "--log-dir /nonexistent/at-probe /dev/null");
  EXPECT_NE(out.find("is not a folder"), std::string::npos) << out;
}

}  // namespace

// at-probe against the simulated modem: the state it prints.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/modem-sim/AtModem.h"

namespace {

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

TEST(AtProbe, PrintsTheStateOfTheSimulatedModem) {
  const std::string dir = std::filesystem::temp_directory_path() / ("at-probe-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  modemsim::AtModem sim;
  ASSERT_TRUE(sim.Start());
  sim.Update([](modemsim::AtModemState& s) {
    s.netType = "CDMA2000";
    s.serial = "0x8050A4F2";
    s.hmin = 2;
    s.hminCount = 1;
    s.rssi = 31;
    s.operatorName = "Probe Net";
  });
  const std::string out = RunCommand("cd '" + dir + "' && timeout 60 '" DASH_BINARY_DIR "/tools/at-probe/at-probe' --net-type CDMA2000 '" +
                              sim.AtPortPath() + "'");
  for (const char* expected :
       {"> AT$HMIN?\n< $HMIN: 2,1\n< OK\n", "provisioning: 2 (count 1)\n", "operator: Probe Net\n", "signal: 5\n",
        "network type: CDMA2000\n", "device id: A1000009ABCDEF\n", "mdn: 5551230001\n",
        "software version: V1.0.2\n", "voice mail: 2\n", "initialisation: succeeded\n"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n--- output:\n" << out;
  EXPECT_TRUE(std::filesystem::exists(dir + "/OTASP_0717.log"));
  std::filesystem::remove_all(dir);
}

}  // namespace

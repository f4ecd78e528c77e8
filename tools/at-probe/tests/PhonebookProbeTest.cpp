// at-probe --phonebook against the simulated modem's phonebooks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/text/WideText.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/PhonebookSim.h"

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

TEST(AtProbe, PrintsAPhonebookStorage) {
  const std::string dir = std::filesystem::temp_directory_path() / ("at-probe-pb-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  modemsim::AtModem sim;
  modemsim::PhonebookSim phonebook;
  // Attached and filled before Start, so the phonebook is in place when the first command arrives.
  phonebook.Attach(sim);
  // Four places with only 2 and 4 filled: the expected text shows that empty places give no line,
  // that entries keep their own index, and that the last place is read too.
  phonebook.SetCapacity("SM", 4);
  phonebook.Load("SM", 2, {"+4930123456", 145, platform::W("Jürgen")});
  phonebook.Load("SM", 4, {"5550004", 129, platform::W("张伟")});
  ASSERT_TRUE(sim.Start());
  const std::string out = RunCommand("timeout 60 '" DASH_BINARY_DIR "/tools/at-probe/at-probe' --quiet --log-dir '" +
                                     dir + "' --phonebook SM '" + sim.AtPortPath() + "' 2>&1");
  // One string for both rows, so their order and the lack of anything between them are checked, as
  // are names beyond ASCII.
  EXPECT_NE(out.find("phonebook SM: read\n2\t+4930123456\tJürgen\n4\t5550004\t张伟\n"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

}  // namespace

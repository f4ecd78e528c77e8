// The session's address configuration through the glue: when the session
// comes up the adapter's interface (here one end of a veth pair in a
// network namespace the test makes, where no DHCP server answers) is configured on
// the worker thread; the failure reaches the trace and the log file, and the
// session state stays as the modem reports it.
#include <unistd.h>

#include "ndis/tests/NdisFixture.h"
#include "platform/shell/Spawn.h"

using namespace ndistest;

namespace {

std::string Ip() {
  const std::string ip = platform::FindProgram("ip");
  return ip.empty() ? "/usr/sbin/ip" : ip;
}

bool Ok(const std::vector<std::string>& command) {
  int status = -1;
  return platform::SpawnAndWait(command[0], std::vector<std::string>(command.begin() + 1, command.end()), &status) &&
         status == 0;
}

class AddressConfig : public NdisFixture {
 protected:
  std::string AdapterInterface() override { return ifname; }
  void SetUp() override {
    if (!platform::NetConfig::Available() || ::access(Ip().c_str(), X_OK) != 0)
      GTEST_SKIP() << "busybox udhcpc or ip is not installed";
    if (!Ok({Ip(), "netns", "add", ns}))
      GTEST_SKIP() << "network namespaces cannot be made here (needs CAP_SYS_ADMIN and CAP_NET_ADMIN)";
    made = true;
    // A veth pair inside the namespace: nothing answers at the far end.
    ASSERT_TRUE(Ok({Ip(), "netns", "exec", ns, Ip(), "link", "add", ifname, "type", "veth", "peer", "name",
                    ifname + "p"}));
    ASSERT_TRUE(Ok({Ip(), "netns", "exec", ns, Ip(), "link", "set", ifname + "p", "up"}));
    glue.SetAddressConfigPrefix({Ip(), "netns", "exec", ns}, 10000);
    NdisFixture::SetUp();
  }
  void TearDown() override {
    if (made) {
      NdisFixture::TearDown();
      Ok({Ip(), "netns", "del", ns});
    }
  }
  std::string ns = "dashn" + std::to_string(::getpid() % 100000);
  std::string ifname = "dnd" + std::to_string(::getpid() % 100000);
  bool made = false;
};

}  // namespace

TEST_F(AddressConfig, ASilentNetworkIsLoggedAndTheSessionStaysUp) {
  CreateLogFile();
  ConnectDevice();
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return glue.m_qmiConnectionPage.IsSessionUp(); }));
  ASSERT_TRUE(PumpUntil([&] { return LogFileText().find("Address configuration") != std::string::npos; }));
  EXPECT_NE(LogFileText().find("Error: Address configuration of " + ifname + " failed:"), std::string::npos)
      << LogFileText();
  EXPECT_NE(AllLog().find("Error: Address configuration of " + ifname), std::string::npos);
  EXPECT_TRUE(glue.m_qmiConnectionPage.IsSessionUp());
  EXPECT_EQ(window.states, (std::vector<int>{1, 0}));
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kDisconnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !glue.m_qmiConnectionPage.IsSessionUp(); }));
  glue.AddressConfig().WaitIdle();
}

// Address configuration in two network namespaces this test makes itself: a
// veth pair with busybox's udhcpd as the modem's DHCP server at the far end,
// loopback-range (127.0.0.0/8) addresses only, route_localnet set inside
// both, and the configuration running in the client's namespace. Skipped,
// with the reason, where namespaces cannot be made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "platform/netconfig/NetConfig.h"
#include "platform/shell/Spawn.h"
#include "tests/support/TempDir.h"

namespace {

// Makes both namespaces anew for each test and removes them afterwards. The server is not started
// here, so a test can also run without one.
class Namespaces : public ::testing::Test {
 protected:
  void SetUp() override {
    ip = platform::FindProgram("ip");
    if (ip.empty()) ip = "/usr/sbin/ip";
    udhcpd = platform::FindProgram("udhcpd");
    // A user's PATH may lack /usr/sbin, so that folder is tried as well.
    if (udhcpd.empty() && ::access("/usr/sbin/udhcpd", X_OK) == 0) udhcpd = "/usr/sbin/udhcpd";
    sysctl = ::access("/usr/sbin/sysctl", X_OK) == 0 ? "/usr/sbin/sysctl" : platform::FindProgram("sysctl");
    timeout = platform::FindProgram("timeout");
    // ip has a path by now even if it was not found, so it is checked on disk; the others are
    // empty when missing.
    if (::access(ip.c_str(), X_OK) != 0 || udhcpd.empty() || sysctl.empty() || timeout.empty() ||
        !platform::NetConfig::Available())
      GTEST_SKIP() << "ip, udhcpd, sysctl, timeout or busybox udhcpc is not installed";
    // At most five digits keep the interface names to 8 characters, under the kernel's limit of
    // 15, and the process id keeps parallel runs apart.
    const std::string tag = std::to_string(::getpid() % 100000);
    client = "dashc" + tag;
    server = "dashs" + tag;
    clientIf = "dvc" + tag;
    serverIf = "dvs" + tag;
    // This first step shows whether namespaces are allowed: failing here skips the test, while a
    // failure in a later step counts as a real one.
    if (!Ok({ip, "netns", "add", client}))
      GTEST_SKIP() << "network namespaces cannot be made here (needs CAP_SYS_ADMIN and CAP_NET_ADMIN)";
    // Set before the next step, so TearDown removes the client's namespace even if the rest fails.
    made = true;
    ASSERT_TRUE(Ok({ip, "netns", "add", server}));
    ASSERT_TRUE(Ok({ip, "link", "add", clientIf, "type", "veth", "peer", "name", serverIf}));
    ASSERT_TRUE(Ok({ip, "link", "set", clientIf, "netns", client}));
    ASSERT_TRUE(Ok({ip, "link", "set", serverIf, "netns", server}));
    // An interface's own setting exists only in the namespace that holds it, so this must follow
    // the moves.
    for (const auto& [ns, ifname] : {std::pair{client, clientIf}, std::pair{server, serverIf}}) {
      ASSERT_TRUE(In(ns, {sysctl, "-q", "-w", "net.ipv4.conf.all.route_localnet=1"}));
      ASSERT_TRUE(In(ns, {sysctl, "-q", "-w", "net.ipv4.conf." + ifname + ".route_localnet=1"}));
      ASSERT_TRUE(In(ns, {ip, "link", "set", "lo", "up"}));
    }
    // Only the server's end gets an address; NetConfig has to obtain the client's.
    ASSERT_TRUE(In(server, {ip, "addr", "add", "127.77.0.1/24", "dev", serverIf}));
    ASSERT_TRUE(In(server, {ip, "link", "set", serverIf, "up"}));
  }
  // gtest calls this after a skipped or failed SetUp too, hence the check of made. Deleting a
  // namespace that was never created just fails, and the result is ignored.
  void TearDown() override {
    StopServer();
    if (made) {
      Ok({ip, "netns", "del", client});
      Ok({ip, "netns", "del", server});
    }
  }

  // The first word is the program, so command must not be empty. Failing to start and a status
  // other than 0 both give false.
  bool Ok(const std::vector<std::string>& command) {
    int status = -1;
    std::vector<std::string> args(command.begin() + 1, command.end());
    return platform::SpawnAndWait(command[0], args, &status) && status == 0;
  }
  // Takes a copy because it puts the prefix in front: {ip, "link"} becomes ip netns exec, the
  // namespace, then ip link.
  bool In(const std::string& ns, std::vector<std::string> command) {
    command.insert(command.begin(), {ip, "netns", "exec", ns});
    return Ok(command);
  }
  // SpawnAndWait hands back only a status, so the shell sends the output to a file that is read
  // afterwards.
  std::string Addresses() {
    const std::string out = (dir.path / "addr.txt").string();
    std::vector<std::string> args = {"-c", ip + " netns exec " + client + " " + ip + " -4 -o addr show dev " +
                                               clientIf + " > " + out};
    int status;
    platform::SpawnAndWait("/bin/sh", args, &status);
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void StartServer() {
    const std::string conf = (dir.path / "udhcpd.conf").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the fork.
    std::ofstream(conf) << "start 127.77.0.100\nend 127.77.0.110\ninterface " << serverIf << "\nlease_file "
                        << (dir.path / "leases").string() << "\npidfile " << (dir.path / "udhcpd.pid").string()
                        << "\noption subnet 255.255.255.0\noption router 127.77.0.1\noption lease 120\n";
    serverPid = ::fork();
    if (serverPid == 0) {
      // With -f the server stays in the foreground under timeout, which passes on the SIGTERM from
      // StopServer and ends the server after 60 seconds if the test dies first.
      const std::vector<std::string> a = {timeout, "60", ip, "netns", "exec", server, udhcpd, "-f", conf};
      std::vector<char*> argv;
      for (auto& s : a) argv.push_back(const_cast<char*>(s.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  void StopServer() {
    // The guard matters: kill with -1 would signal every process this user may signal.
    if (serverPid > 0) {
      ::kill(serverPid, SIGTERM);
      ::waitpid(serverPid, nullptr, 0);
      // Makes a second call harmless, as TearDown calls this whether or not a server was started.
      serverPid = -1;
    }
  }

  testsupport::TempDir dir{"netconfig"};
  std::string ip, udhcpd, sysctl, timeout, client, server, clientIf, serverIf;
  bool made = false;
  pid_t serverPid = -1;
};

}  // namespace

TEST_F(Namespaces, SessionUpTakesTheLeaseAndSessionDownRemovesIt) {
  // This returns right after the fork, so Up may start asking before the server listens.
  StartServer();
  platform::NetConfig config({ip, "netns", "exec", client});
  const platform::NetConfigResult up = config.Up(clientIf, 20000);
  ASSERT_TRUE(up.ok) << up.message;
  // The addresses .100 to .110 all start with this text, and rfind from position 0 checks just the
  // start.
  EXPECT_EQ(up.address.rfind("127.77.0.1", 0), 0u) << up.address;
  EXPECT_NE(Addresses().find("inet " + up.address + "/24"), std::string::npos) << Addresses();
  EXPECT_TRUE(config.Running());
  EXPECT_TRUE(config.Down().ok);
  EXPECT_EQ(Addresses().find("inet "), std::string::npos) << Addresses();
  EXPECT_FALSE(config.Running());
}

TEST_F(Namespaces, ASilentServerFailsInBoundedTime) {
  // No server is started, so no lease can come and Up must give up by itself.
  platform::NetConfig config({ip, "netns", "exec", client});
  const auto start = std::chrono::steady_clock::now();
  const platform::NetConfigResult up = config.Up(clientIf, 20000);
  EXPECT_FALSE(up.ok);
  EXPECT_FALSE(up.message.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_FALSE(config.Running());
  EXPECT_EQ(Addresses().find("inet "), std::string::npos);
}

TEST(NetConfig, RefusesAnInterfaceNameThatIsNotOne) {
  platform::NetConfig config;
  // The names are empty, hold a slash, or have 19 characters where 15 are allowed. No namespace is
  // needed, so this runs even where the tests above are skipped.
  for (const char* name : {"", "../etc", "a-name-far-too-long"}) EXPECT_FALSE(config.Up(name, 100).ok) << name;
}

/*
 * Checks the argument vector built for pppd from a set of dial options. One filled-in set is the
 * base, and the cases change a little of it at a time. Accepted options are compared either as a
 * whole vector, put together from a fixed head and tail around the part that varies, or by single
 * arguments. Options that must not reach pppd give no vector at all, which the table of refusals
 * checks with one fault per row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ras/PppdArgs.h"

using platform::ras::BuildPppdArgs;
using platform::ras::PppdOptions;

namespace {

// Leaves both authentication flags and the address mode at their defaults, so a test sets just
// what it is about.
PppdOptions Entry() {
  PppdOptions o;
  o.tty = "/dev/ttyUSB0";
  o.logFd = 5;
  o.linkName = "dash-1";
  o.user = "user name";
  o.passwordFd = 7;
  o.chatScript = "/home/u/.config/dash/chat-1";
  return o;
}

using V = std::vector<std::string>;
const V kHead{"/usr/sbin/pppd", "/dev/ttyUSB0", "nodetach", "logfd", "5", "linkname", "dash-1",
              "user", "user name", "plugin", "passwordfd.so", "passwordfd", "7"};
// The value of connect is a single argument, but pppd hands it to a shell. That is why both paths
// in it are in single quotes, unlike the other arguments.
const V kTail{"connect", "'/usr/sbin/chat' -f '/home/u/.config/dash/chat-1'"};

// Whole vectors are compared, so the order counts: the options that vary stand between the
// password pipe and the connect script.
V Join(V middle) {
  V all = kHead;
  all.insert(all.end(), middle.begin(), middle.end());
  all.insert(all.end(), kTail.begin(), kTail.end());
  return all;
}

}  // namespace

TEST(PppdArgs, AuthenticationAndAddresses) {
  auto chap = Entry();
  chap.requireChap = true;
  auto pap = Entry();
  pap.requirePap = true;
  auto specific = Entry();
  specific.specificAddresses = true;
  specific.ipAddr = {10, 64, 0, 201};
  auto specificNoIp = Entry();
  specificNoIp.specificAddresses = true;
  auto autoWithIp = Entry();
  autoWithIp.ipAddr = {10, 0, 0, 1};  // kept in the entry but not used in automatic mode
  const struct {
    const char* name;
    PppdOptions o;
    V argv;
  } cases[] = {
      {"CHAP", chap, Join({"refuse-pap", "noipdefault", "usepeerdns", "defaultroute"})},
      {"PAP", pap, Join({"refuse-chap", "noipdefault", "usepeerdns", "defaultroute"})},
      {"neither flag", Entry(), Join({"noipdefault", "usepeerdns", "defaultroute"})},
      {"automatic with an address stored", autoWithIp, Join({"noipdefault", "usepeerdns", "defaultroute"})},
      {"specific address", specific, Join({"10.64.0.201:", "defaultroute"})},
      {"specific mode, no address", specificNoIp, Join({"noipdefault", "defaultroute"})},
  };
  for (const auto& c : cases) {
    const auto argv = BuildPppdArgs(c.o);
    ASSERT_TRUE(argv) << c.name;
    EXPECT_EQ(*argv, c.argv) << c.name;
  }
}

TEST(PppdArgs, NothingUnsafeReachesTheCommandLine) {
  auto o = Entry();
  o.user = "-x; touch x";  // one argument, never a shell word
  auto argv = BuildPppdArgs(o);
  ASSERT_TRUE(argv);
  // Index 8 is the value after "user", counted from the program path at 0 as in kHead.
  EXPECT_EQ((*argv)[8], "-x; touch x");
  // The connect string quotes our own paths, quotes inside included.
  o.chatScript = "/tmp/it's $(touch x)";
  argv = BuildPppdArgs(o);
  ASSERT_TRUE(argv);
  // A quote inside the path closes the quoted text, adds an escaped quote and opens it again. The
  // $(touch x) stays within single quotes, so the shell does not run it.
  EXPECT_EQ(argv->back(), "'/usr/sbin/chat' -f '/tmp/it'\\''s $(touch x)'");

  // Each row spoils a fresh Entry(), so a refusal comes from that row's fault alone. Asking for
  // both CHAP and PAP is refused because each one is expressed by refusing the other, which would
  // leave neither.
  const struct {
    const char* name;
    void (*spoil)(PppdOptions&);
  } refused[] = {
      {"tty outside /dev", [](PppdOptions& x) { x.tty = "/tmp/ttyUSB0"; }},
      {"tty climbing out", [](PppdOptions& x) { x.tty = "/dev/../etc/passwd"; }},
      {"link name with a slash", [](PppdOptions& x) { x.linkName = "../x"; }},
      {"link name as an option", [](PppdOptions& x) { x.linkName = "-x"; }},
      {"no password pipe", [](PppdOptions& x) { x.passwordFd = -1; }},
      {"no log pipe", [](PppdOptions& x) { x.logFd = -1; }},
      {"both CHAP and PAP", [](PppdOptions& x) { x.requireChap = x.requirePap = true; }},
      {"relative chat script", [](PppdOptions& x) { x.chatScript = "chat-1"; }},
      {"line break in the script path", [](PppdOptions& x) { x.chatScript = "/tmp/a\nb"; }},
      {"line break in the user", [](PppdOptions& x) { x.user = "a\nnoauth"; }},
  };
  for (const auto& r : refused) {
    auto x = Entry();
    r.spoil(x);
    EXPECT_FALSE(BuildPppdArgs(x)) << r.name;
  }
}

TEST(PppdArgs, ThePasswordIsNeverAnArgument) {
  // The options have no password field at all; the pipe's number is all
  // pppd sees, and an empty user name leaves out "user".
  auto o = Entry();
  o.user.clear();
  const auto argv = BuildPppdArgs(o);
  ASSERT_TRUE(argv);
  for (const auto& a : *argv) EXPECT_NE(a, "user");
  // Shows that the password pipe is still passed when the user name is left out.
  EXPECT_EQ(std::count(argv->begin(), argv->end(), "passwordfd"), 1);
}

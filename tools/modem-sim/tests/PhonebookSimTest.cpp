// The simulated modem's phonebooks: answers to the phonebook commands and the
// control verb, straight through the answerer (the pty path is covered by
// the phonebook tests).

#include <gtest/gtest.h>

#include "platform/text/WideText.h"
#include "tools/modem-sim/ControlServer.h"
#include "tools/modem-sim/PhonebookSim.h"

namespace {

using modemsim::PhonebookSim;
using Lines = std::vector<std::string>;

// The expectation covers only whether the command was taken as a phonebook command. A refusal such
// as +CME ERROR also counts as taken and comes back in the lines.
Lines Ask(PhonebookSim& pb, const std::string& command) {
  Lines lines;
  EXPECT_TRUE(pb.Answer(command, lines)) << command;
  return lines;
}

TEST(PhonebookSim, CommandsAndRefusals) {
  PhonebookSim pb;
  std::string reply;
  ASSERT_TRUE(pb.Control("pb capacity SM 3", reply));
  EXPECT_EQ(reply, "ok");
  // The rows share one phonebook and depend on their order. With a capacity of 3, entry 2 is
  // written first, and the write without an index takes the free entry 1, so two are used. Once
  // entry 3 is filled, another write without an index gets error 20, until a write with only the
  // index clears entry 3. The refused writes in between have a number of 21 digits (26), a text of
  // 17 characters (24) and three hex digits that make no whole UCS2 character (25).
  struct Case {
    std::string command;
    Lines answer;
  } cases[] = {
      {"AT+CSCS=\"UCS2\"", {"OK"}},
      {"AT+CSCS?", {"+CSCS: \"UCS2\"", "OK"}},
      {"AT+CPBS=\"SM\"", {"OK"}},
      {"AT+CPBS?", {"+CPBS: \"SM\",0,3", "OK"}},
      {"AT+CPBR=1", {"OK"}},
      {"AT+CPBR=4", {"+CME ERROR: 21"}},
      {"AT+CPBW=2,\"+4912\",145,\"00410042\"", {"OK"}},
      {"AT+CPBR=2", {"+CPBR: 2,\"+4912\",145,\"00410042\"", "OK"}},
      {"AT+CPBR=1,3", {"+CPBR: 2,\"+4912\",145,\"00410042\"", "OK"}},
      {"AT+CPBW=,\"5\",129,\"0043\"", {"OK"}},
      {"AT+CPBS?", {"+CPBS: \"SM\",2,3", "OK"}},
      {"AT+CPBW=3,\"123456789012345678901\",129,\"\"", {"+CME ERROR: 26"}},
      {"AT+CPBW=3,\"1\",129,\"00410042004300440045004600470048004900410042004300440045004600470048\"",
       {"+CME ERROR: 24"}},
      {"AT+CPBW=3,\"1\",129,\"004\"", {"+CME ERROR: 25"}},
      {"AT+CPBW=3,\"1\",129,\"0041\"", {"OK"}},
      {"AT+CPBW=,\"1\",129,\"0041\"", {"+CME ERROR: 20"}},
      {"AT+CPBW=3", {"OK"}},
      {"AT+CPBW=9", {"+CME ERROR: 21"}},
      {"AT+CPBW=1,\"1", {"ERROR"}},
      {"AT+CPBS=\"XX\"", {"+CME ERROR: 21"}},
      {"AT+CSCS=\"IRA\"", {"OK"}},
      {"AT+CPBR=2", {"+CPBR: 2,\"+4912\",145,\"AB\"", "OK"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Ask(pb, c.command), c.answer) << c.command;
  Lines other;
  EXPECT_FALSE(pb.Answer("AT+CSQ", other));

  // SM is still selected here, since the refused choice of XX left it in place.
  pb.SetSimPresent(false);
  EXPECT_EQ(Ask(pb, "AT+CPBR=1"), Lines{"+CME ERROR: 10"});
  EXPECT_EQ(Ask(pb, "AT+CPBS=\"SM\""), Lines{"+CME ERROR: 10"});
  EXPECT_EQ(Ask(pb, "AT+CPBS=\"ME\""), Lines{"OK"});
}

TEST(PhonebookSim, ControlVerbs) {
  PhonebookSim pb;
  std::string reply;
  // The limits come after the loads, and the longer entries loaded before them stay readable. The
  // type is taken from the number: a leading + gives 145, otherwise 129.
  for (const char* line : {"pb load ME 2 +4930123 Jürgen Groß", "pb load ME 5 555", "pb hex lower",
                           "pb empty cme22", "pb refuse AT+CPBR= 2 error", "pb limits ME 3 2"}) {
    ASSERT_TRUE(pb.Control(line, reply)) << line;
    EXPECT_EQ(reply, "ok") << line;
  }
  ASSERT_TRUE(pb.Control("pb show ME", reply));
  EXPECT_EQ(reply, "ok 2,+4930123,145,Jürgen Groß | 5,555,129,");
  // The return value tells whether the line was a pb verb at all, and the reply tells how it went.
  // An unknown pb verb therefore returns true with an error text.
  EXPECT_FALSE(pb.Control("fault AT drop", reply));
  ASSERT_TRUE(pb.Control("pb nonsense", reply));
  EXPECT_EQ(reply, "error unknown pb command");

  pb.SetCharset("UCS2");
  EXPECT_EQ(Ask(pb, "AT+CPBR=2"), (Lines{"+CPBR: 2,\"+4930123\",145,\"004a00fc007200670065006e002000470072006f00df\"",
                                         "OK"}));
  EXPECT_EQ(Ask(pb, "AT+CPBR=3"), Lines{"ERROR"});  // the second matching command is refused
  // The refusal applied once. This third read gets the answer chosen for empty entries.
  EXPECT_EQ(Ask(pb, "AT+CPBR=3"), Lines{"+CME ERROR: 22"});
  // Four digits exceed the limit of 3; below, three digits pass but three characters exceed the
  // limit of 2.
  EXPECT_EQ(Ask(pb, "AT+CPBW=1,\"1234\",129,\"\""), Lines{"+CME ERROR: 26"});
  EXPECT_EQ(Ask(pb, "AT+CPBW=1,\"123\",129,\"004100420043\""), Lines{"+CME ERROR: 24"});
}

}  // namespace

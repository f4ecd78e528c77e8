/*
 * Checks how L::Decide turns the lines of a finished command into a result, for registrations and
 * for searches, with no modem or window involved. The same final line means different things for
 * each kind: a lone OK is a success for a registration and an empty operator list for a search.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/RegistrationModeLogic.h"

namespace {

using Lines = std::vector<std::string>;
using L = CRegistrationModeLogic;

}  // namespace

TEST(RegistrationModeLogic, AnswersDecideTheOutcome) {
  const std::string list = R"(+COPS: (2,"Long A","SA","12345",2),(1,"Long B","SB","67890",0),,(0,1,3,4),(0,1,2))";
  const struct {
    const char* name;
    int kind;
    Lines lines;
    // `ok` is true just for an accepted registration; even a good search leaves it false. `listed`
    // separates a search that found nothing, whose empty list replaces the shown one, from a
    // failed search, which keeps it.
    bool ok, listed;
    std::vector<std::string> ids;
  } cases[] = {
      {"registration OK", L::kRegistration, {"OK"}, true, false, {}},
      {"registration refused", L::kRegistration, {"+CME ERROR: 30"}, false, false, {}},
      {"registration plain ERROR", L::kRegistration, {"ERROR"}, false, false, {}},
      {"registration OK after a leftover line", L::kRegistration, {"\x01garbled", "OK"}, true, false, {}},
      {"search list", L::kSearch, {list, "OK"}, false, true, {"12345", "67890"}},
      {"search list after a leftover line", L::kSearch, {"\x01garbled", list, "OK"}, false, true, {"12345", "67890"}},
      {"search error keeps the list", L::kSearch, {"+cme error: 30"}, false, false, {}},
      {"search ERROR keeps the list", L::kSearch, {"ERROR"}, false, false, {}},
      {"search without ',,': an empty list", L::kSearch, {R"(+COPS: (2,"A","SA","1",2))", "OK"}, false, true, {}},
      {"search with an OK only: an empty list", L::kSearch, {"OK"}, false, true, {}},
  };
  for (const auto& c : cases) {
    const L::Result r = L::Decide(c.kind, c.lines);
    // A refusal counts as an answer too, so this holds for every case.
    EXPECT_TRUE(r.answered) << c.name;
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.listed, c.listed) << c.name;
    std::vector<std::string> ids;
    // The numeric ids are enough to show which entries were parsed, and in what order.
    for (const auto& e : r.rows) ids.push_back(e.numericId);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

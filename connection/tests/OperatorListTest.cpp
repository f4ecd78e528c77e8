/*
 * Raw answer lines go through OperatorListText, ParseOperatorList and OperatorRowCells in that
 * order, and the joined cells are compared with expected rows. Texts are stood for by their ids,
 * so a row shows which text was picked. The cutting step is also checked alone, since the parser
 * sees nothing but what it leaves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/OperatorList.h"

namespace {

std::string TextOf(int id) { return "s" + std::to_string(id); }

// Each row's cells joined with "|".
std::vector<std::string> Rows(std::string_view firstLine, int company = 1) {
  std::vector<std::string> out;
  for (const auto& e : ParseOperatorList(OperatorListText(firstLine))) {
    const auto cells = OperatorRowCells(e, company, TextOf);
    std::string row;
    // The separator goes before each cell but the first, so empty cells stay visible: "", "SA",
    // "1", "" becomes "|SA|1|".
    for (size_t i = 0; i < cells.size(); ++i) row += (i ? "|" : "") + cells[i];
    out.push_back(row);
  }
  return out;
}

using R = std::vector<std::string>;

}  // namespace

TEST(OperatorList, SearchAnswersToRows) {
  // Status 2 gives s374 and technology 2 gives s371; 1 and 0 give s373 and s369. The two groups
  // after ",," must not turn into rows.
  const std::string two = R"(+COPS: (2,"Long A","SA","12345",2),(1,"Long B","SB","67890",0),,(0,1,3,4),(0,1,2))";
  const struct {
    const char* name;
    std::string line;
    int company;
    R rows;
  } cases[] = {
      {"two operators", two, 1, R{"s374|SA|12345|s371", "s373|SB|67890|s369"}},
      {"company 2 leaves out the id", two, 2, R{"s374|SA|s371", "s373|SB|s369"}},
      {"no ',,': empty", R"(+COPS: (2,"Long A","SA","12345",2))", 1, R{}},
      {"no '(': empty", "+COPS: ,,(0,1)", 1, R{}},
      {"error line", "+CME ERROR: 30", 1, R{}},
      {"cut in the second entry", R"(+COPS: (2,"Long A","SA","12345",2),(1,"Long B","S,,)", 1,
       R{"s374|SA|12345|s371"}},
      {"entry without ')' stops the list", R"(+COPS: (2,"A","SA","1",2),(1,"B","SB","2",0,,)", 1, R{"s374|SA|1|s371"}},
      {"malformed entries give no row", R"(+COPS: (2,"A","SA"),(1,"B","SB","6x7",0),(1,"C","SC","",0),(1,"D","SD","1234567",0),(3,"E","SE","00101",1),,)",
       1, R{"s375|SE|00101|s370"}},
      {"long short name cut to 16", R"(+COPS: (1,"A very long long name","ABCDEFGHIJKLMNOPQRS","262",2),,)", 1,
       R{"s373|ABCDEFGHIJKLMNOP|262|s371"}},
      {"odd status and technology: empty cells", R"(+COPS: (7,"A","SA","1",9),(x,"B","SB","2"),,)", 1,
       R{"|SA|1|", "|SB|2|"}},
      {"doubled '(' and names with commas", R"(+COPS: ((1,"Op, Inc","O,I","310410",2)),,)", 1,
       R{"s373|O,I|310410|s371"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Rows(c.line, c.company), c.rows) << c.name;
}

TEST(OperatorList, ListTextRunsFromTheFirstParenthesisToTheFirstDoubleComma) {
  EXPECT_EQ(OperatorListText(R"(+COPS: (1,"A","B","1",0),,(0,1))"), R"((1,"A","B","1",0))");
  // The double comma stands before any parenthesis, so nothing lies between the two marks,
  // although a group follows.
  EXPECT_EQ(OperatorListText(",,(1)"), "");
  EXPECT_EQ(OperatorListText(""), "");
}

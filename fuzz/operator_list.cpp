// A network search's first answer line through the operator-list parser, as
// the search handler receives it: the whole input is the line.
// Invariants: the operators' part lies inside the line; every row has a
// short name of at most 16 characters, an id of 1 to 6 digits, and status
// and access technology each -1 or a digit; the row cells are 4 (3 for
// company 2); there are no more rows than "(" characters.

#include <algorithm>
#include <string>
#include <string_view>

#include "connection/OperatorList.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string_view text = OperatorListText(line);
  fuzz::Check(text.empty() || (text.data() >= line.data() && text.data() + text.size() <= line.data() + line.size()),
              "list text outside the line");
  fuzz::Check(text.empty() || text.front() == '(', "list text not starting at '('");
  const auto rows = ParseOperatorList(text);
  fuzz::Check(rows.size() <= static_cast<size_t>(std::count(text.begin(), text.end(), '(')), "more rows than '('");
  for (const auto& r : rows) {
    fuzz::Check(r.shortName.size() <= kOperatorNameMax, "short name longer than 16");
    fuzz::Check(!r.numericId.empty() && r.numericId.size() <= kOperatorIdMax, "id length");
    fuzz::Check(std::all_of(r.numericId.begin(), r.numericId.end(), [](char c) { return c >= '0' && c <= '9'; }),
                "id not digits");
    fuzz::Check(r.status >= -1 && r.status <= 9 && r.accessTech >= -1 && r.accessTech <= 9, "digit out of range");
    auto idText = [](int id) { return std::to_string(id); };
    fuzz::Check(OperatorRowCells(r, 1, idText).size() == 4 && OperatorRowCells(r, 2, idText).size() == 3, "cell count");
  }
  // Directly too: the parser also meets text that did not come from a line.
  for (const auto& r : ParseOperatorList(line)) fuzz::Check(r.shortName.size() <= kOperatorNameMax, "short name");
  return 0;
}

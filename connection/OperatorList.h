#pragma once
// The operator list of a network search ("AT+COPS=?"): the first answer line
// holds one "(status,"long name","short name","numeric id",access technology)"
// per operator, then ",," and the ranges of modes and formats.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct OperatorEntry {
  int status = -1;         // 0 unknown, 1 available, 2 current, 3 forbidden; -1 none given
  std::string shortName;   // at most 16 characters
  std::string numericId;   // digits only, as the modem sent them (leading zeros kept)
  int accessTech = -1;     // 0, 1 or 2; -1 none given
};

constexpr size_t kOperatorNameMax = 16;
constexpr size_t kOperatorIdMax = 6;

// The operators' part of a search answer's first line: from its first "(" up
// to, not including, the first ",," after it; empty when either is missing.
std::string_view OperatorListText(std::string_view firstLine);

// The operators in `text` (as OperatorListText gives it), in order. Parsing
// stops at an entry without its ")"; an entry without its three quoted
// fields, or whose id is not 1 to 6 digits, gives no row (its id could not be
// registered with).
std::vector<OperatorEntry> ParseOperatorList(std::string_view text);

// Language string of a status (372-375) or an access technology (369-371); 0
// for a value outside these (an empty cell).
int OperatorStatusStringId(int status);
int AccessTechStringId(int accessTech);

// The cells of an operator's row: status, short name, then the numeric id
// and the access technology, or (company 2) the access technology alone.
// `text` gives a language string's text.
template <typename TextOf>
std::vector<std::string> OperatorRowCells(const OperatorEntry& e, int company, TextOf&& text) {
  auto cell = [&](int id) { return id == 0 ? std::string() : std::string(text(id)); };
  std::vector<std::string> cells{cell(OperatorStatusStringId(e.status)), e.shortName};
  if (company != 2) cells.push_back(e.numericId);
  cells.push_back(cell(AccessTechStringId(e.accessTech)));
  return cells;
}

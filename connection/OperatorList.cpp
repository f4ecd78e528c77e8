/*
 * Turns the text answer of an operator search into rows. One function cuts the operators' part out
 * of the line, a second walks its parenthesized entries and keeps those that parse, and two small
 * ones map the codes to language string ids. Parsing works on views into the caller's text; the
 * rows own copies of their strings.
 */
#include "connection/OperatorList.h"

#include <optional>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The quoted field starting at the first '"' at or after `pos`; `pos` moves
// past its closing quote. Nothing when no closed field follows.
std::optional<std::string_view> NextQuoted(std::string_view entry, size_t& pos) {
  const size_t open = entry.find('"', pos);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = entry.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  pos = close + 1;
  return entry.substr(open + 1, close - open - 1);
}

// For `2,"Long","Shrt","00101",2` the status is 2 and the id "00101"; `pos` then stands on the
// comma after the id, and the digit behind it gives technology 2. A missing status or technology
// stays -1 and does not reject the entry.
std::optional<OperatorEntry> ParseEntry(std::string_view entry) {
  OperatorEntry e;
  if (!entry.empty() && IsDigit(entry[0])) e.status = entry[0] - '0';
  size_t pos = 0;
  const auto longName = NextQuoted(entry, pos);
  // Each field is sought only if the one before it was found, so testing the id covers all three.
  const auto shortName = longName ? NextQuoted(entry, pos) : std::nullopt;
  const auto id = shortName ? NextQuoted(entry, pos) : std::nullopt;
  if (!id || id->empty() || id->size() > kOperatorIdMax) return std::nullopt;
  for (char c : *id) {
    if (!IsDigit(c)) return std::nullopt;
  }
  e.shortName = std::string(shortName->substr(0, kOperatorNameMax));
  e.numericId = std::string(*id);
  if (pos < entry.size() && entry[pos] == ',') ++pos;
  if (pos < entry.size() && IsDigit(entry[pos])) e.accessTech = entry[pos] - '0';
  return e;
}

}  // namespace

std::string_view OperatorListText(std::string_view firstLine) {
  const size_t open = firstLine.find('(');
  if (open == std::string_view::npos) return {};
  const size_t end = firstLine.find(",,", open);
  if (end == std::string_view::npos) return {};
  return firstLine.substr(open, end - open);
}

std::vector<OperatorEntry> ParseOperatorList(std::string_view text) {
  std::vector<OperatorEntry> rows;
  size_t pos = 0;
  while (true) {
    const size_t open = text.find('(', pos);
    if (open == std::string_view::npos) break;
    const size_t close = text.find(')', open);
    if (close == std::string_view::npos) break;
    // Extra opening parentheses are skipped so that the entry begins with its status digit.
    size_t start = open;
    while (start < close && text[start] == '(') ++start;
    if (auto e = ParseEntry(text.substr(start, close - start))) rows.push_back(std::move(*e));
    pos = close + 1;
  }
  return rows;
}

int OperatorStatusStringId(int status) { return status >= 0 && status <= 3 ? 372 + status : 0; }

int AccessTechStringId(int accessTech) { return accessTech >= 0 && accessTech <= 2 ? 369 + accessTech : 0; }

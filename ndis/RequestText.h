#pragma once
// The text form in which the NDIS objects write their requests: the message
// name on the first line, then "{}" or a block of "  <attribute> <value>"
// lines between "{" and "}"; every line but the last ends with a line feed.

#include <string>
#include <utility>
#include <vector>

using NdisAttributes = std::vector<std::pair<std::string, std::string>>;

inline std::string NdisRequestText(const std::string& name, const NdisAttributes& attributes = {}) {
  if (attributes.empty()) return name + "\n{}";
  std::string text = name + "\n{\n";
  for (const auto& [attribute, value] : attributes) text += "  " + attribute + " " + value + "\n";
  return text + "}";
}

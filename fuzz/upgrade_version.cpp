// The operator's version file as the upgrade check receives it: at most
// 1023 bytes of the body, searched for the model marker. Invariants: the
// version is -1 exactly when the marker is not in the text (which ends at
// its first zero byte), otherwise the number of the digits that follow it,
// 0 to 99.

#include <cstring>
#include <string_view>

#include "core/mainwindow/Upgrade.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  body = body.substr(0, upgrade::kVersionReadLimit);
  const int version = upgrade::VersionNumber(body);
  const std::string_view text = body.substr(0, body.find('\0'));
  const size_t at = text.find(upgrade::kVersionMarker);
  if (at == std::string_view::npos) {
    fuzz::Check(version == -1, "a version without the marker");
    return 0;
  }
  fuzz::Check(version >= 0 && version <= 99, "a version outside 0 to 99");
  int expected = 0;
  for (const char c : text.substr(at + std::strlen(upgrade::kVersionMarker), 2)) {
    if (c < '0' || c > '9') break;
    expected = expected * 10 + (c - '0');
  }
  fuzz::Check(version == expected, "a version other than the digits after the marker");
  return 0;
}

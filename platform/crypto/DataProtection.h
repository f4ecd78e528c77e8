#pragma once
// Per-user protection of secrets kept in settings files (the stand-in for the
// operating system's per-user data protection). Text is sealed with
// AES-256-GCM under a random key that lives in a file only the user can read:
// "$XDG_CONFIG_HOME/orvo-talvex-nimb/protection.key" (or ~/.config/...),
// made on first use. The stored form is "dp1:" and Base64 of nonce, cipher
// text and tag.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The stored form of `plain`; empty for empty input, and empty (with a
// message on stderr) when the key cannot be had.
std::string ProtectText(std::string_view plain);
// The plain text of a stored form; nullopt when it is not a protected form,
// was made under another key or has been changed.
std::optional<std::string> UnprotectText(std::string_view stored);
// Whether `stored` has the shape of a protected form.
bool IsProtectedText(std::string_view stored);

// The path of the key file (for tests and diagnostics).
std::string ProtectionKeyPath();

}  // namespace platform

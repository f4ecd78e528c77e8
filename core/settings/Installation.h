#pragma once
// The installation's own settings: a small read-only file "Installation.ini"
// in the program's folder, written by the installer and never by the
// program. It holds what the operator chooses for the installation: the
// default application password (in its stored, hashed form), the upgrade
// server and the public key that upgrade programs are signed with.
//
//   [Installation]
//   DefaultPassword=$k1$...      the stored form of the default password
//   UpgradeServer=host[:port]    the operator's web server
//   UpgradeKey=upgrade-key.pem   the upgrade signing key (PEM), a path in
//                                the program's folder unless absolute

#include <cstdint>
#include <string>

struct InstallationSettings {
  // The stored form of the default application password.
  std::string defaultPassword;
  // The upgrade server's host and port (80 unless the file gives one).
  std::string upgradeHost;
  uint16_t upgradePort = 80;
  // The full path of the upgrade signing key; empty when none is named.
  std::string upgradeKeyPath;
};

// The file's name in the program's folder.
constexpr const char* kInstallationFile = "Installation.ini";
// The default application password of the default installation.
constexpr const char* kDefaultAppPassword = "7403";

// Reads the installation file of the program's folder (g_strAppDir). A
// missing file or key gives the default installation's value: the password
// 7403, no upgrade server, no key. A password that is not in a stored form
// is taken as the default too, so the file can never hold it readable.
InstallationSettings ReadInstallation();
// The same from the file at `path`, with paths resolved in `folder`.
InstallationSettings ReadInstallationFile(const std::string& path, const std::string& folder);

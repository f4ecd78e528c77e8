/*
 * Turns the installation's ini file into a settings struct, replacing or clearing entries that
 * fail their checks. ReadInstallation finds the file and its folder and hands both to
 * ReadInstallationFile, which does the parsing for whatever path it is given. A password that is
 * not a hash gives way to the hashed default, and a bad server entry leaves the host empty.
 */
#include "core/settings/Installation.h"

#include <charconv>

#include "core/settings/ProgramFolders.h"
#include "core/settings/Settings.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/files/FileIo.h"
#include "platform/profile/IniFile.h"

InstallationSettings ReadInstallation() {
  // The operator's file: in the program's folder, else the installation's.
  const std::string path = ProgramFilePath(kInstallationFile);
  const size_t slash = path.rfind('/');
  return ReadInstallationFile(path, slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

InstallationSettings ReadInstallationFile(const std::string& path, const std::string& folder) {
  platform::IniFile ini;
  ini.Load(path);
  auto value = [&](const char16_t* key) {
    return platform::WideToUtf8(ini.GetString(u"Installation", key, u""));
  };
  InstallationSettings s;
  s.defaultPassword = value(u"DefaultPassword");
  if (!platform::IsPasswordHash(s.defaultPassword)) s.defaultPassword = ScramblePassword(kDefaultAppPassword);

  // "host" or "host:port"; a port that is not a number from 1 to 65535
  // leaves no server at all rather than another one.
  const std::string server = value(u"UpgradeServer");
  const size_t colon = server.rfind(':');
  // Without a colon the position is npos, so the whole text becomes the host.
  s.upgradeHost = server.substr(0, colon);
  if (colon != std::string::npos) {
    unsigned port = 0;
    const char* first = server.data() + colon + 1;
    const char* last = server.data() + server.size();
    auto [end, ec] = std::from_chars(first, last, port);
    // Parsing stops at the first non-digit, so "80x" fails on end != last. The wider unsigned type
    // lets 70000 parse and then fail the range check instead of being cut to 16 bits.
    if (ec != std::errc() || end != last || first == last || port == 0 || port > 65535) s.upgradeHost.clear();
    else s.upgradePort = static_cast<uint16_t>(port);
  }
  if (s.upgradeHost.find_first_of("/?#@ \t") != std::string::npos) s.upgradeHost.clear();

  const std::string key = value(u"UpgradeKey");
  if (!key.empty()) s.upgradeKeyPath = key[0] == '/' ? key : platform::JoinPath(folder, key);
  return s;
}

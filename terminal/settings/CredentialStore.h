#pragma once
// Where the passwords of the dialing entries are kept, apart from the
// settings file. The Linux store is a file in the user's configuration
// folder that only the user can read or write (mode 0600 in a 0700 folder).

#include <map>
#include <optional>
#include <string>

namespace terminal {

class ICredentialStore {
 public:
  virtual ~ICredentialStore() = default;
  virtual std::optional<std::string> Get(const std::string& key) = 0;
  virtual bool Set(const std::string& key, const std::string& secret) = 0;
  virtual bool Remove(const std::string& key) = 0;
};

class FileCredentialStore : public ICredentialStore {
 public:
  // `path`: the store file; its folder is created (0700) when missing.
  explicit FileCredentialStore(std::string path);
  // "$XDG_CONFIG_HOME/serivue/credentials" (or ~/.config/...).
  static std::string DefaultPath();

  std::optional<std::string> Get(const std::string& key) override;
  bool Set(const std::string& key, const std::string& secret) override;
  bool Remove(const std::string& key) override;

 private:
  bool Read(std::map<std::string, std::string>& out) const;
  bool Write(const std::map<std::string, std::string>& entries) const;
  std::string path_;
};

// A store in memory (tests).
class MemoryCredentialStore : public ICredentialStore {
 public:
  std::optional<std::string> Get(const std::string& key) override {
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  }
  bool Set(const std::string& key, const std::string& secret) override {
    entries[key] = secret;
    return true;
  }
  bool Remove(const std::string& key) override { return entries.erase(key) > 0; }
  std::map<std::string, std::string> entries;
};

}  // namespace terminal

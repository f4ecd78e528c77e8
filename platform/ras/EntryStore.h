#pragma once
// The dial-up phone book: the entries and their dial parameters, kept in a
// file of our own in the user's config folder, readable by its owner only.
// Names and texts round-trip whatever they hold (each value is stored
// percent-encoded); the password is stored sealed (DataProtection), never in
// clear. A file that cannot be read whole is kept aside ("<file>.bad") with
// the entries that could be read whole kept (an entry with a value that
// cannot be read is left out), and LastError says why.

#include <map>
#include <string>
#include <vector>

#include "platform/ras/Ras.h"

namespace platform::ras {

class EntryStore {
 public:
  // `path`: the store's file.
  explicit EntryStore(std::string path);

  // The default path: $XDG_CONFIG_HOME/orvo-talvex-nimb/dialup-entries (or
  // ~/.config/...).
  static std::string DefaultPath();

  std::vector<WString> Names();
  bool Get(const WString& name, Entry& entry);
  bool Set(const Entry& entry);
  bool GetDialParams(const WString& name, DialParams& params);
  bool SetDialParams(const DialParams& params);
  const std::string& LastError() const { return error_; }
  const std::string& Path() const { return path_; }

  // The file's form of the records (tests).
  struct Record {
    Entry entry;
    DialParams params;
    bool hasParams = false;
  };

 private:
  void Load();
  bool Save();
  static std::string Encode(const std::string& utf8);
  static bool Decode(std::string_view text, std::string& out);

  std::string path_;
  std::string error_;
  bool loaded_ = false;
  std::map<WString, Record> records_;
  std::vector<WString> order_;
};

}  // namespace platform::ras

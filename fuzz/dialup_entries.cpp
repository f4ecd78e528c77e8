// The dial-up entry store's file as the dial-up service finds it in the
// user's config folder, read as the service reads it (a damaged file is
// kept aside with the entries that could be read). Invariants: the names are
// unique and each reads back; after one more entry is written, a new reader
// of the file finds the same entries with the same values and the new one.

#include <stdlib.h>

#include <algorithm>
#include <map>

#include "fuzz/FuzzSupport.h"
#include "platform/ras/EntryStore.h"

namespace {

using platform::ras::DialParams;
using platform::ras::Entry;
using platform::ras::EntryStore;

bool Same(const Entry& a, const Entry& b) {
  return a.name == b.name && a.localPhoneNumber == b.localPhoneNumber && a.deviceName == b.deviceName &&
         a.deviceType == b.deviceType && a.framingProtocol == b.framingProtocol && a.options == b.options &&
         a.countryId == b.countryId && a.countryCode == b.countryCode && a.netProtocols == b.netProtocols &&
         a.ipAddr == b.ipAddr && a.dnsAddr == b.dnsAddr && a.dnsAltAddr == b.dnsAltAddr && a.winsAddr == b.winsAddr &&
         a.winsAltAddr == b.winsAltAddr && a.type == b.type && a.subEntries == b.subEntries &&
         a.encryptionType == b.encryptionType;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The sealing key lives in a config folder of its own, kept across runs.
  static const fuzz::ScratchFolder config;
  static const bool keyed = setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1) == 0;
  fuzz::Check(keyed, "cannot set the config folder");
  static const fuzz::ScratchFolder folder;
  folder.Reset("dialup-entries", data, size);
  const std::string path = folder.File("dialup-entries");

  std::map<platform::WString, Entry> before;
  {
    EntryStore store(path);
    const std::vector<platform::WString> names = store.Names();
    for (const platform::WString& n : names) {
      Entry e;
      fuzz::Check(store.Get(n, e), "a listed entry does not read");
      fuzz::Check(e.name == n, "an entry under another name");
      fuzz::Check(before.emplace(n, e).second, "a name listed twice");
    }
    Entry added;
    added.name = u"fuzz added \u00e9\"=%\n";
    added.localPhoneNumber = u"*99#";
    added.dnsAddr = {8, 8, 4, 4};
    DialParams params;
    params.entryName = added.name;
    params.password = u"pass word";
    if (!store.Set(added) || !store.SetDialParams(params)) return 0;  // refused to write: nothing to compare
    before[added.name] = added;
  }
  EntryStore again(path);
  const std::vector<platform::WString> names = again.Names();
  fuzz::Check(names.size() == before.size(), "the entries changed in number");
  for (const auto& [n, e] : before) {
    Entry read;
    fuzz::Check(again.Get(n, read), "an entry was lost");
    fuzz::Check(Same(read, e), "an entry reads back other values");
  }
  DialParams p;
  fuzz::Check(again.GetDialParams(u"fuzz added \u00e9\"=%\n", p) && p.password == u"pass word",
              "the dial parameters read back otherwise");
  return 0;
}

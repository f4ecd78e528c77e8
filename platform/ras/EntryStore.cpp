/*
 * Keeps the entries in memory, filled from a text file of key=value lines on first use, and
 * rewrites that whole file after each change. The public calls that touch entries run Load first,
 * which does its work once per object. records_ holds the data and order_ the names in file order;
 * the two must hold the same names, because Save walks order_ and looks each name up with at().
 * Nothing here locks, so callers on several threads must take turns.
 */
#include "platform/ras/EntryStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/crypto/DataProtection.h"
#include "platform/files/FileIo.h"

namespace platform::ras {

namespace {

std::string AddressText(const Address& a) {
  return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
         std::to_string(a[3]);
}

bool ParseAddress(std::string_view s, Address& a) {
  int part = 0;
  unsigned value = 0;
  bool digit = false;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      if (!digit || value > 255 || part > 3) return false;
      a[part++] = static_cast<uint8_t>(value);
      value = 0;
      digit = false;
    } else if (s[i] >= '0' && s[i] <= '9' && value < 1000) {
      value = value * 10 + (s[i] - '0');
      digit = true;
    } else {
      return false;
    }
  }
  return part == 4;
}

bool ParseNumber(std::string_view s, uint32_t& v) {
  // Ten digits are enough for 4294967295 and can't overflow the 64-bit sum, so 4294967296 is
  // caught by the range check below instead of wrapping to 0.
  if (s.empty() || s.size() > 10) return false;
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > 0xFFFFFFFFu) return false;
  v = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

EntryStore::EntryStore(std::string path) : path_(std::move(path)) {}

std::string EntryStore::DefaultPath() {
  std::string base;
  // A variable that is set but empty counts as unset.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.config";
  } else {
    base = "/tmp";
  }
  return base + "/orvo-talvex-nimb/dialup-entries";
}

// Whatever is not in the plain set becomes % and two hex digits, byte by byte. That covers the
// newline that ends a line and the % sign itself, so "50%" is stored as "50%25". The loop variable
// is unsigned so that bytes above 0x7F index the hex table correctly.
std::string EntryStore::Encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                       c == '-' || c == '_' || c == ' ' || c == '#' || c == '*' || c == '+' || c == ':';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool EntryStore::Decode(std::string_view s, std::string& out) {
  out.clear();
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" passes with i + 2 = 2 below the size 3, while
    // "%4" fails.
    if (i + 2 >= s.size()) return false;
    const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

void EntryStore::Load() {
  if (loaded_) return;
  // Set before reading, so a failed read is not tried again by this object; error_ keeps the
  // reason.
  loaded_ = true;
  std::vector<uint8_t> bytes;
  std::string why;
  const ReadStatus status = ReadFileBytes(path_, bytes, &why);
  if (status == ReadStatus::Missing) return;
  if (status != ReadStatus::Ok) {
    error_ = "The dial-up entries cannot be read: " + why;
    return;
  }
  ::chmod(path_.c_str(), 0600);
  const std::string text(bytes.begin(), bytes.end());
  bool damaged = false;
  // Points into a std::map, whose nodes stay put when others are added. Entries are erased only
  // after the loop, because current may still point at one of them.
  Record* current = nullptr;
  // Entries with a value that could not be read: not used (a field read as
  // zero would pass for the entry's own value).
  std::vector<WString> partial;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline is still read; pos then passes the end and the loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    std::string value;
    if (eq == std::string_view::npos || !Decode(line.substr(eq + 1), value)) {
      damaged = true;
      continue;
    }
    const std::string_view key = line.substr(0, eq);
    if (key == "entry") {
      const WString name = Utf8ToWide(value);
      // The first entry of a name wins. Clearing current makes the keys that follow the duplicate
      // count as damage instead of overwriting the first one's values.
      if (records_.count(name)) {
        damaged = true;
        current = nullptr;
        continue;
      }
      order_.push_back(name);
      current = &records_[name];
      current->entry.name = name;
      continue;
    }
    if (!current) {
      damaged = true;
      continue;
    }
    Entry& e = current->entry;
    DialParams& p = current->params;
    bool ok = true;
    if (key == "number") e.localPhoneNumber = Utf8ToWide(value);
    else if (key == "device") e.deviceName = Utf8ToWide(value);
    else if (key == "device-type") e.deviceType = Utf8ToWide(value);
    else if (key == "framing") ok = ParseNumber(value, e.framingProtocol);
    else if (key == "options") ok = ParseNumber(value, e.options);
    else if (key == "country-id") ok = ParseNumber(value, e.countryId);
    else if (key == "country-code") ok = ParseNumber(value, e.countryCode);
    else if (key == "protocols") ok = ParseNumber(value, e.netProtocols);
    else if (key == "ip") ok = ParseAddress(value, e.ipAddr);
    else if (key == "dns") ok = ParseAddress(value, e.dnsAddr);
    else if (key == "dns-alt") ok = ParseAddress(value, e.dnsAltAddr);
    else if (key == "wins") ok = ParseAddress(value, e.winsAddr);
    else if (key == "wins-alt") ok = ParseAddress(value, e.winsAltAddr);
    else if (key == "type") ok = ParseNumber(value, e.type);
    else if (key == "sub-entries") ok = ParseNumber(value, e.subEntries);
    else if (key == "encryption") ok = ParseNumber(value, e.encryptionType);
    else if (key == "dial-number") { p.phoneNumber = Utf8ToWide(value); current->hasParams = true; }
    else if (key == "dial-user") { p.userName = Utf8ToWide(value); current->hasParams = true; }
    else if (key == "dial-sub-entry") { ok = ParseNumber(value, p.subEntry); current->hasParams = true; }
    else if (key == "dial-password") {
      current->hasParams = true;
      // An empty value means that no password is stored, so there is nothing to unseal.
      if (value.empty()) {
        p.password.clear();
      } else if (auto plain = UnprotectText(value)) {
        p.password = Utf8ToWide(*plain);
      } else {
        ok = false;
      }
    } else {
      // An unknown key drops the entry as well. A key added to Save therefore needs its branch
      // here, or the next Load will throw away every entry that carries it.
      ok = false;
    }
    if (!ok) {
      damaged = true;
      partial.push_back(current->entry.name);
    }
  }
  // A name with two bad values is listed twice; the second erase finds nothing and does no harm.
  for (const WString& name : partial) {
    records_.erase(name);
    order_.erase(std::remove(order_.begin(), order_.end(), name), order_.end());
  }
  // The file has no key for this field, so it is filled from the map key.
  for (auto& [name, r] : records_) r.params.entryName = name;
  if (damaged) {
    const std::string aside = KeepAside(path_);
    error_ = "The dial-up entries file is damaged; it was kept as " + (aside.empty() ? path_ : aside) +
             " and the entries that could be read are used.";
    std::fprintf(stderr, "%s\n", error_.c_str());
    // The file is rewritten only when the damaged one was put aside; otherwise it stays as it is,
    // since it is the sole copy of what could not be read.
    if (!aside.empty()) Save();
  }
}

// Writes the entries in order_ order, so the file keeps the order in which they were added. Load
// calls this too, so Save must not call Load.
bool EntryStore::Save() {
  std::string text = "# Dial-up entries (private).\n";
  for (const WString& name : order_) {
    const Record& r = records_.at(name);
    const Entry& e = r.entry;
    auto line = [&text](const char* key, const std::string& v) { text += std::string(key) + "=" + Encode(v) + "\n"; };
    line("entry", WideToUtf8(name));
    line("number", WideToUtf8(e.localPhoneNumber));
    line("device", WideToUtf8(e.deviceName));
    line("device-type", WideToUtf8(e.deviceType));
    line("framing", std::to_string(e.framingProtocol));
    line("options", std::to_string(e.options));
    line("country-id", std::to_string(e.countryId));
    line("country-code", std::to_string(e.countryCode));
    line("protocols", std::to_string(e.netProtocols));
    line("ip", AddressText(e.ipAddr));
    line("dns", AddressText(e.dnsAddr));
    line("dns-alt", AddressText(e.dnsAltAddr));
    line("wins", AddressText(e.winsAddr));
    line("wins-alt", AddressText(e.winsAltAddr));
    line("type", std::to_string(e.type));
    line("sub-entries", std::to_string(e.subEntries));
    line("encryption", std::to_string(e.encryptionType));
    if (r.hasParams) {
      line("dial-number", WideToUtf8(r.params.phoneNumber));
      line("dial-user", WideToUtf8(r.params.userName));
      const std::string plain = WideToUtf8(r.params.password);
      const std::string sealed = plain.empty() ? std::string() : ProtectText(plain);
      // When sealing fails, an empty value goes into the file in place of the password, never the
      // plain text, and error_ tells why.
      if (!plain.empty() && sealed.empty()) {
        error_ = "The dial-up password cannot be sealed; it was not stored.";
      }
      line("dial-password", sealed);
      line("dial-sub-entry", std::to_string(r.params.subEntry));
    }
  }
  std::error_code ec;
  // The error code is not looked at; success is decided by the replace below.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  std::string why;
  if (!ReplaceFileAtomically(path_,
                             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                             &why, 0600)) {
    error_ = "The dial-up entries cannot be saved: " + why;
    return false;
  }
  return true;
}

std::vector<WString> EntryStore::Names() {
  Load();
  return order_;
}

bool EntryStore::Get(const WString& name, Entry& entry) {
  Load();
  auto it = records_.find(name);
  if (it == records_.end()) return false;
  entry = it->second.entry;
  return true;
}

// Adds or replaces by name. An existing record keeps its dial parameters, as only its entry part
// is overwritten. The change stays in memory even when saving fails.
bool EntryStore::Set(const Entry& entry) {
  Load();
  auto it = records_.find(entry.name);
  if (it == records_.end()) {
    order_.push_back(entry.name);
    it = records_.emplace(entry.name, Record{}).first;
    it->second.params.entryName = entry.name;
  }
  it->second.entry = entry;
  return Save();
}

bool EntryStore::GetDialParams(const WString& name, DialParams& params) {
  Load();
  auto it = records_.find(name);
  if (it == records_.end()) return false;
  // PppdRas passes params.entryName itself as name, so this assignment also writes to name. That
  // works because the stored entryName equals the map key on each path that fills a record.
  params = it->second.params;
  params.entryName = name;
  return true;
}

bool EntryStore::SetDialParams(const DialParams& params) {
  Load();
  auto it = records_.find(params.entryName);
  if (it == records_.end()) return false;
  it->second.params = params;
  // From now on Save writes the dial- lines for this entry.
  it->second.hasParams = true;
  return Save();
}

}  // namespace platform::ras

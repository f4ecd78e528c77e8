/*
 * Turns what the user typed into profile records, and records into dial-up entries and dial
 * parameters, with functions that keep no state of their own. The checks return a message id, or 0
 * to go on, and AddressConflict returns a text or nullptr. The record builders call none of them,
 * so a caller has to run the checks before it builds a record. Defaults and the configured parts
 * of an entry are read from the Internet_ globals at the moment of the call.
 */
#include "connection/ProfileRules.h"

#include "core/settings/Settings.h"

namespace profile_rules {

namespace {

using platform::WString;
namespace ras = platform::ras;

bool Zero(const ras::Address& a) { return a == ras::Address{}; }

// `cap` counts characters, not bytes: callers pass std::size of the array.
WString Field(const char16_t* s, size_t cap) { return platform::FromBuffer(s, cap); }

// N is deduced from the destination array, so the capacity cannot disagree with the field; a bare
// pointer does not compile here.
template <size_t N>
void Put(char16_t (&dst)[N], const WString& text) {
  platform::CopyToBuffer(dst, N, text);
}

}  // namespace

const char16_t* AddressConflict(const ProfileAddresses& a) {
  // Two unset addresses are equal as well, so zeros are let through. When both pairs clash only
  // the DNS text is returned; a[0], the IP address, belongs to no pair.
  if (a[1] == a[2] && !Zero(a[1]) && !Zero(a[2])) return kTextDnsAlt;
  if (a[3] == a[4] && !Zero(a[3]) && !Zero(a[4])) return kTextWinsAlt;
  return nullptr;
}

int SaveCheck(bool dialUp, const WString& number, const WString& userName, const WString& password) {
  if (dialUp && number.empty()) return kMsgEmpty;
  // A text exactly at its limit passes: a number of 128 characters is accepted, one of 129 gives
  // message 302. For NDIS the number is not looked at, whatever its length.
  if ((dialUp && number.size() > kMaxNumber) || userName.size() > kMaxUserName || password.size() > kMaxPassword)
    return kMsgTooLongSave;
  return 0;
}

int NewProfileCheck(int mode, const NewProfile& p, bool nameTaken) {
  const bool dialUp = mode == 1;
  // The order decides which message wins: an empty name is reported before an overlong password,
  // and a taken name before any length.
  if (p.name.empty() || (dialUp && p.number.empty())) return kMsgEmpty;
  if (nameTaken) return kMsgNameTaken;
  if (p.name.size() > kMaxName || (dialUp && p.number.size() > kMaxNumber) || p.userName.size() > kMaxUserName ||
      p.password.size() > kMaxPassword)
    return kMsgTooLongNew;
  return 0;
}

ConnProfileRecord NewProfileRecord(int selector, const NewProfile& p) {
  ConnProfileRecord r;
  r.m_nDefault = p.isDefault ? 1 : 0;
  r.m_nAuthType = p.authType;
  Put(r.m_szName, p.name);
  Put(r.m_szUserName, p.userName);
  Put(r.m_szPassword, p.password);
  // No control edits the APN: the profile takes the configured one, without
  // which a dial under WCDMA is refused and the NDIS road starts without.
  Put(r.m_szApn, Field(Internet_szAPN, std::size(Internet_szAPN)));
  r.m_nConnType = selector;
  if (selector == PROFILE_CONN_DIALUP) {
    Put(r.m_szNumber, p.number);
    r.m_nAddrMode = p.addrMode;
    // Addresses typed before switching back to automatic are dropped here, so they do not reach
    // the record.
    if (p.addrMode == kAddrSpecific) SetRecordAddresses(r, p.addrs);
  }
  return r;
}

ConnProfileRecord DefaultProfileRecord(int selector, const WString& defaultName, const WString& suffix) {
  ConnProfileRecord r;
  r.m_nDefault = 1;
  r.m_nAuthType = Internet_nAuthType;
  Put(r.m_szName, defaultName + u" " + suffix);
  Put(r.m_szUserName, Field(Internet_szUserName, std::size(Internet_szUserName)));
  Put(r.m_szPassword, Field(Internet_szPassword, std::size(Internet_szPassword)));
  r.m_nConnType = selector;
  r.m_nAddrMode = kAddrAutomatic;
  Put(r.m_szApn, Field(Internet_szAPN, std::size(Internet_szAPN)));
  if (selector == PROFILE_CONN_DIALUP)
    Put(r.m_szNumber, Field(Internet_szLocalPhoneNumber, std::size(Internet_szLocalPhoneNumber)));
  return r;
}

ProfileAddresses RecordAddresses(const ConnProfileRecord& r) {
  // The parameter is a reference to an array of exactly four bytes, so a field of another size
  // fails to compile.
  auto a = [](const uint8_t (&b)[4]) { return ras::Address{b[0], b[1], b[2], b[3]}; };
  return {a(r.m_IpAddr), a(r.m_DnsAddr), a(r.m_DnsAltAddr), a(r.m_WinsAddr), a(r.m_WinsAltAddr)};
}

void SetRecordAddresses(ConnProfileRecord& r, const ProfileAddresses& a) {
  // The order must match RecordAddresses, or a record written here would read back with its
  // addresses swapped.
  uint8_t* fields[5] = {r.m_IpAddr, r.m_DnsAddr, r.m_DnsAltAddr, r.m_WinsAddr, r.m_WinsAltAddr};
  for (size_t i = 0; i < 5; ++i)
    for (size_t j = 0; j < 4; ++j) fields[i][j] = a[i][j];
}

ProfileAddresses EntryAddresses(const ras::Entry& e) {
  return {e.ipAddr, e.dnsAddr, e.dnsAltAddr, e.winsAddr, e.winsAltAddr};
}

// `e` is a copy of the caller's entry: members not assigned below keep the values it came with,
// while those assigned are replaced whole.
ras::Entry ProfileEntry(const ConnProfileRecord& profile, ras::Entry e, const WString& modemName) {
  e.name = Field(profile.m_szName, std::size(profile.m_szName));
  e.localPhoneNumber = Field(profile.m_szNumber, std::size(profile.m_szNumber));
  e.deviceName = modemName;
  e.deviceType = Field(Internet_szDeviceType, std::size(Internet_szDeviceType));
  e.framingProtocol = static_cast<uint32_t>(Internet_dwFramingProtocol);
  // The entry's earlier options are overwritten, not merged, so a flag survives only if it is
  // configured or added here. RAS takes the entry's own addresses only with the two
  // specific-address flags set. An authentication type other than CHAP or PAP adds no requirement.
  e.options = static_cast<uint32_t>(Internet_dwfOptions) | ras::kOptSpecificIpAddr | ras::kOptSpecificNameServers;
  if (profile.m_nAuthType == PROFILE_AUTH_CHAP) e.options |= ras::kOptRequireChap;
  if (profile.m_nAuthType == PROFILE_AUTH_PAP) e.options |= ras::kOptRequirePap;
  e.countryId = static_cast<uint32_t>(Internet_dwCountryID);
  e.countryCode = static_cast<uint32_t>(Internet_dwCountryCode);
  e.netProtocols = static_cast<uint32_t>(Internet_dwfNetProtocols);
  const ProfileAddresses a = RecordAddresses(profile);
  e.ipAddr = a[0];
  e.dnsAddr = a[1];
  e.dnsAltAddr = a[2];
  e.winsAddr = a[3];
  e.winsAltAddr = a[4];
  e.type = static_cast<uint32_t>(Internet_dwType);
  e.subEntries = static_cast<uint32_t>(Internet_dwSubEntries);
  e.encryptionType = static_cast<uint32_t>(Internet_dwEncryptionType);
  return e;
}

ras::DialParams ProfileDialParams(const ConnProfileRecord& profile) {
  ras::DialParams p;
  // The same text as the name in ProfileEntry, so that the login belongs to the entry written for
  // this profile.
  p.entryName = Field(profile.m_szName, std::size(profile.m_szName));
  p.phoneNumber = Field(profile.m_szNumber, std::size(profile.m_szNumber));
  p.userName = Field(profile.m_szUserName, std::size(profile.m_szUserName));
  p.password = Field(profile.m_szPassword, std::size(profile.m_szPassword));
  p.subEntry = static_cast<uint32_t>(Internet_dwSubEntry);
  return p;
}

WString AddressText(const ras::Address& a) { return platform::WFormat("%u.%u.%u.%u", a[0], a[1], a[2], a[3]); }

}  // namespace profile_rules

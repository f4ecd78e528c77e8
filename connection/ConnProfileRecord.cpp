/*
 * Converts one profile record to and from its fixed-size file form. Write and Read go through the
 * fields in the same order without tags, so a change to one needs the same change in the other and
 * in kSize.
 */
#include "connection/ConnProfileRecord.h"

#include <cstring>

namespace {

template <size_t N>
void ReadBytes(platform::LeReader& r, uint8_t (&field)[N]) {
  const auto s = r.Bytes(N);
  std::memcpy(field, s.data(), s.size());
}

}  // namespace

// The caller supplies the encoded password; m_szPassword holds the plain one and is not written.
void ConnProfileRecord::Write(platform::LeWriter& w, const char16_t* storedPassword) const {
  w.I32(m_nDefault);
  w.I32(m_nAuthType);
  w.Units(m_szName);
  w.Units(m_szNumber);
  w.Units(m_szUserName);
  for (size_t i = 0; i < kPasswordUnits; ++i) w.U16(storedPassword[i]);
  w.Units(m_szApn);
  w.I32(m_nConnType);
  w.I32(m_nAddrMode);
  for (const auto* addr : {m_IpAddr, m_DnsAddr, m_DnsAltAddr, m_WinsAddr, m_WinsAltAddr})
    w.Bytes(std::span<const uint8_t>(addr, 4));
}

bool ConnProfileRecord::Read(platform::LeReader& r) {
  // Checked up front so that a cut-off record leaves the fields untouched.
  if (r.Remaining() < kSize) return false;
  m_nDefault = r.I32();
  m_nAuthType = r.I32();
  r.Units(m_szName);
  r.Units(m_szNumber);
  r.Units(m_szUserName);
  r.Units(m_szPassword);
  r.Units(m_szApn);
  m_nConnType = r.I32();
  m_nAddrMode = r.I32();
  ReadBytes(r, m_IpAddr);
  ReadBytes(r, m_DnsAddr);
  ReadBytes(r, m_DnsAltAddr);
  ReadBytes(r, m_WinsAddr);
  ReadBytes(r, m_WinsAltAddr);
  return !r.Failed();
}

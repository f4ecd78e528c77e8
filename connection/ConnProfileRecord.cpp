#include "connection/ConnProfileRecord.h"

#include <cstring>

namespace {

template <size_t N>
void WriteUnits(platform::LeWriter& w, const char16_t (&field)[N]) {
  for (char16_t c : field) w.U16(c);
}

template <size_t N>
void ReadUnits(platform::LeReader& r, char16_t (&field)[N]) {
  for (char16_t& c : field) c = r.U16();
}

template <size_t N>
void ReadBytes(platform::LeReader& r, uint8_t (&field)[N]) {
  const auto s = r.Bytes(N);
  std::memcpy(field, s.data(), s.size());
}

}  // namespace

void ConnProfileRecord::Write(platform::LeWriter& w, const char16_t* storedPassword) const {
  w.I32(m_nDefault);
  w.I32(m_nAuthType);
  WriteUnits(w, m_szName);
  WriteUnits(w, m_szNumber);
  WriteUnits(w, m_szUserName);
  for (size_t i = 0; i < kPasswordUnits; ++i) w.U16(storedPassword[i]);
  WriteUnits(w, m_szApn);
  w.I32(m_nConnType);
  w.I32(m_nAddrMode);
  for (const auto* addr : {m_IpAddr, m_DnsAddr, m_DnsAltAddr, m_WinsAddr, m_WinsAltAddr})
    w.Bytes(std::span<const uint8_t>(addr, 4));
}

bool ConnProfileRecord::Read(platform::LeReader& r) {
  if (r.Remaining() < kSize) return false;
  m_nDefault = r.I32();
  m_nAuthType = r.I32();
  ReadUnits(r, m_szName);
  ReadUnits(r, m_szNumber);
  ReadUnits(r, m_szUserName);
  ReadUnits(r, m_szPassword);
  ReadUnits(r, m_szApn);
  m_nConnType = r.I32();
  m_nAddrMode = r.I32();
  ReadBytes(r, m_IpAddr);
  ReadBytes(r, m_DnsAddr);
  ReadBytes(r, m_DnsAltAddr);
  ReadBytes(r, m_WinsAddr);
  ReadBytes(r, m_WinsAltAddr);
  return !r.Failed();
}

#pragma once
// One connection profile: 2040 bytes, the same in memory and in
// "ConnProfile.dat" / "NdisConnProfile.dat" (little-endian). In memory the
// password is plain; the file holds its encoded form (see CConnProfile).

#include <cstddef>
#include <cstdint>

#include "platform/files/LeRecord.h"

constexpr int32_t PROFILE_AUTH_CHAP = 0;
constexpr int32_t PROFILE_AUTH_PAP = 1;
constexpr int32_t PROFILE_CONN_NDIS = 0;
constexpr int32_t PROFILE_CONN_DIALUP = 1;

struct ConnProfileRecord {
  static constexpr size_t kSize = 2040;
  static constexpr size_t kNameUnits = 257;
  static constexpr size_t kNumberUnits = 129;
  static constexpr size_t kUserUnits = 257;
  static constexpr size_t kPasswordUnits = 257;
  static constexpr size_t kApnUnits = 102;

  int32_t m_nDefault = 0;   // 1: the store's default profile
  int32_t m_nAuthType = 0;  // 0 CHAP, 1 PAP
  char16_t m_szName[kNameUnits] = {};  // also the name of its dial-up entry
  char16_t m_szNumber[kNumberUnits] = {};
  char16_t m_szUserName[kUserUnits] = {};
  char16_t m_szPassword[kPasswordUnits] = {};
  char16_t m_szApn[kApnUnits] = {};
  int32_t m_nConnType = 0;  // 0 NDIS, 1 dial-up
  int32_t m_nAddrMode = 0;  // 1: the five addresses below are used
  // Addresses with the first dotted octet in the first byte; 0.0.0.0: none.
  uint8_t m_IpAddr[4] = {};
  uint8_t m_DnsAddr[4] = {};
  uint8_t m_DnsAltAddr[4] = {};
  uint8_t m_WinsAddr[4] = {};
  uint8_t m_WinsAltAddr[4] = {};

  // Writes the record with `storedPassword` (257 units) in place of the
  // password field.
  void Write(platform::LeWriter& w, const char16_t* storedPassword) const;
  // Reads kSize bytes as they are (the password field still encoded).
  bool Read(platform::LeReader& r);
};

static_assert(sizeof(ConnProfileRecord) == ConnProfileRecord::kSize);
static_assert(offsetof(ConnProfileRecord, m_nAuthType) == 4);
static_assert(offsetof(ConnProfileRecord, m_szName) == 8);
static_assert(offsetof(ConnProfileRecord, m_szNumber) == 522);
static_assert(offsetof(ConnProfileRecord, m_szUserName) == 780);
static_assert(offsetof(ConnProfileRecord, m_szPassword) == 1294);
static_assert(offsetof(ConnProfileRecord, m_szApn) == 1808);
static_assert(offsetof(ConnProfileRecord, m_nConnType) == 2012);
static_assert(offsetof(ConnProfileRecord, m_nAddrMode) == 2016);
static_assert(offsetof(ConnProfileRecord, m_IpAddr) == 2020);
static_assert(offsetof(ConnProfileRecord, m_DnsAddr) == 2024);
static_assert(offsetof(ConnProfileRecord, m_DnsAltAddr) == 2028);
static_assert(offsetof(ConnProfileRecord, m_WinsAddr) == 2032);
static_assert(offsetof(ConnProfileRecord, m_WinsAltAddr) == 2036);

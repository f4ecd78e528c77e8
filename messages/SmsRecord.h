#pragma once
// One text message as the PC keeps it: 1660 bytes, the same in memory and in
// "SmsData.dat" / "SmsTemplateData.dat" (little-endian).

#include <cstddef>
#include <cstdint>

#include "platform/files/LeRecord.h"
#include "platform/files/OleDateTime.h"
#include "platform/text/WideText.h"

// Bits of SmsRecord::m_byFlags.
constexpr uint8_t SMS_FLAG_NEWEST = 1;      // the most recently received message
constexpr uint8_t SMS_FLAG_PART = 2;        // one part of a multipart message
constexpr uint8_t SMS_FLAG_JOINED = 4;      // joined from all parts
constexpr uint8_t SMS_FLAG_MODEM_COPY = 8;  // read from the modem while its lists were not loaded

// Values of SmsRecord::m_nStatus (the indexes of "REC UNREAD" ... "STO SENT").
constexpr int32_t SMS_STATUS_REC_UNREAD = 0;
constexpr int32_t SMS_STATUS_REC_READ = 1;
constexpr int32_t SMS_STATUS_STO_UNSENT = 2;
constexpr int32_t SMS_STATUS_STO_SENT = 3;

#pragma pack(push, 4)
struct SmsRecord {
  static constexpr size_t kSize = 1660;
  static constexpr size_t kNumberBytes = 34;
  static constexpr size_t kTextBytes = 1552;
  static constexpr size_t kCenterBytes = 32;

  uint8_t m_byFlags = 0;
  uint8_t m_byPad1[3] = {};
  int32_t m_nStatus = 0;
  // ANSI, or UTF-16 when the second byte is 0 (records read with "+CMGR: ").
  char m_szNumber[kNumberBytes] = {};
  uint8_t m_byPad2[2] = {};
  OleDateTime m_dtTime;
  uint16_t m_wConcatRef = 0;
  uint8_t m_byConcatSeq = 0;
  uint8_t m_byConcatTotal = 0;
  char m_szText[kTextBytes] = {};  // ANSI
  char m_szCenter[kCenterBytes] = {};  // ANSI or UTF-16 like the number
  int32_t m_nKeep = 0;
  int32_t m_nPriority = 0;
  int32_t m_nVoiceMail = 0;
  int32_t m_nFlash = 0;

  void CopyFrom(const SmsRecord& other) { *this = other; }

  // The number and service centre as wide text, whichever form they hold.
  platform::WString GetNumber() const;
  platform::WString GetCenter() const;
  platform::WString GetText() const;
  // Stores ANSI forms (at most 32 bytes of number, 31 of centre, 1551 of
  // text; each always terminated and zero-filled).
  void SetNumber(platform::WStringView number);
  void SetCenter(platform::WStringView center);
  void SetText(platform::WStringView text);

  void Write(platform::LeWriter& w) const;
  // Reads kSize bytes; false when the reader ran out.
  bool Read(platform::LeReader& r);
};
#pragma pack(pop)

static_assert(sizeof(SmsRecord) == SmsRecord::kSize);
static_assert(offsetof(SmsRecord, m_nStatus) == 4);
static_assert(offsetof(SmsRecord, m_szNumber) == 8);
static_assert(offsetof(SmsRecord, m_dtTime) == 44);
static_assert(offsetof(SmsRecord, m_wConcatRef) == 56);
static_assert(offsetof(SmsRecord, m_byConcatSeq) == 58);
static_assert(offsetof(SmsRecord, m_byConcatTotal) == 59);
static_assert(offsetof(SmsRecord, m_szText) == 60);
static_assert(offsetof(SmsRecord, m_szCenter) == 1612);
static_assert(offsetof(SmsRecord, m_nKeep) == 1644);
static_assert(offsetof(SmsRecord, m_nPriority) == 1648);
static_assert(offsetof(SmsRecord, m_nVoiceMail) == 1652);
static_assert(offsetof(SmsRecord, m_nFlash) == 1656);

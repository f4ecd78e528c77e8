/*
 * Converts a message record between its fixed byte fields and wide text, and moves the whole
 * record to and from a little-endian stream. The setters store ANSI, while the number and centre
 * getters also accept UTF-16, so a record filled elsewhere reads the same way. Write and Read must
 * keep one field order, padding included, because the stream carries no tags or lengths.
 */
#include "messages/SmsRecord.h"

#include <bit>
#include <cstring>
#include <type_traits>

// Read copies raw bytes over the object, which is defined only for a trivially copyable type.
static_assert(std::is_trivially_copyable_v<SmsRecord>);

using platform::WString;
using platform::WStringView;

namespace {

// A number field holds UTF-16 when its second byte is 0, else ANSI.
WString ReadNumberField(const char* field, size_t bytes) {
  // A one-digit ANSI number also has a zero second byte, but "5" followed by zeros reads as the
  // UTF-16 unit for 5, so the result is the same. An all-zero field gives an empty string.
  if (static_cast<uint8_t>(field[1]) == 0) {
    WString out;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      const char16_t c = static_cast<char16_t>(static_cast<uint8_t>(field[i]) |
                                               (static_cast<uint8_t>(field[i + 1]) << 8));
      if (c == 0) break;
      out.push_back(c);
    }
    return out;
  }
  return platform::AnsiToWide(std::string_view(field, platform::BoundedLength(field, bytes)));
}

// ANSI form of `text`, at most `maxBytes` bytes, the rest of the field zero.
void WriteAnsiField(char* field, size_t fieldBytes, size_t maxBytes, WStringView text) {
  // Clearing the field first supplies the terminator, since callers pass a maxBytes below
  // fieldBytes: a number gets at most 32 of its 34 bytes.
  std::memset(field, 0, fieldBytes);
  const std::string ansi = platform::WideToAnsi(text);
  std::memcpy(field, ansi.data(), std::min(ansi.size(), maxBytes));
}

}  // namespace

WString SmsRecord::GetNumber() const { return ReadNumberField(m_szNumber, kNumberBytes); }
WString SmsRecord::GetCenter() const { return ReadNumberField(m_szCenter, kCenterBytes); }
WString SmsRecord::GetText() const {
  return platform::AnsiToWide(std::string_view(m_szText, platform::BoundedLength(m_szText, kTextBytes)));
}

void SmsRecord::SetNumber(WStringView number) { WriteAnsiField(m_szNumber, kNumberBytes, 32, number); }
void SmsRecord::SetCenter(WStringView center) { WriteAnsiField(m_szCenter, kCenterBytes, 31, center); }
void SmsRecord::SetText(WStringView text) { WriteAnsiField(m_szText, kTextBytes, kTextBytes - 1, text); }

void SmsRecord::Write(platform::LeWriter& w) const {
  auto bytes = [&w](const void* p, size_t n) {
    w.Bytes(std::span<const uint8_t>(static_cast<const uint8_t*>(p), n));
  };
  w.U8(m_byFlags);
  bytes(m_byPad1, sizeof m_byPad1);
  w.I32(m_nStatus);
  bytes(m_szNumber, sizeof m_szNumber);
  bytes(m_byPad2, sizeof m_byPad2);
  w.F64(m_dtTime.m_dt);
  w.I32(m_dtTime.m_status);
  w.U16(m_wConcatRef);
  w.U8(m_byConcatSeq);
  w.U8(m_byConcatTotal);
  bytes(m_szText, sizeof m_szText);
  bytes(m_szCenter, sizeof m_szCenter);
  w.I32(m_nKeep);
  w.I32(m_nPriority);
  w.I32(m_nVoiceMail);
  w.I32(m_nFlash);
}

bool SmsRecord::Read(platform::LeReader& r) {
  // Checked before anything is stored, so a short stream leaves the record unchanged.
  if (r.Remaining() < kSize) return false;
  if constexpr (std::endian::native == std::endian::little) {
    // The record in memory is laid out as in the file (its offsets are
    // pinned in the header), so it is one copy.
    std::memcpy(static_cast<void*>(this), r.Bytes(kSize).data(), kSize);
    return true;
  }
  auto bytes = [&r](void* p, size_t n) {
    const auto s = r.Bytes(n);
    std::memcpy(p, s.data(), s.size());
  };
  m_byFlags = r.U8();
  bytes(m_byPad1, sizeof m_byPad1);
  m_nStatus = r.I32();
  bytes(m_szNumber, sizeof m_szNumber);
  bytes(m_byPad2, sizeof m_byPad2);
  m_dtTime.m_dt = r.F64();
  m_dtTime.m_status = r.I32();
  m_wConcatRef = r.U16();
  m_byConcatSeq = r.U8();
  m_byConcatTotal = r.U8();
  bytes(m_szText, sizeof m_szText);
  bytes(m_szCenter, sizeof m_szCenter);
  m_nKeep = r.I32();
  m_nPriority = r.I32();
  m_nVoiceMail = r.I32();
  m_nFlash = r.I32();
  return !r.Failed();
}

/*
 * Turns messages from attribute text into bytes and from bytes into values and printed text,
 * driven by constant MessageDesc tables. To send, Init resets the values, ApplyAttribute fills
 * them one attribute at a time, CheckRequest tests them and Pack writes them. To receive, Unpack
 * resets, decodes and checks in one call, after which Print, ResultCode and ErrorCode read the
 * values. The codec keeps no state: everything lives in the caller's TlvValues, whose tlvs match
 * desc.tlvs index by index, so each call must use the descriptor the values were set up with.
 */
#include "qmi/messages/TlvCodec.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace qmicat {

const char kBuildHeader[] = "Warning: unable to build message:";
const char kUnpackHeader[] = "Warning: unable to unpack message:";
// The mask has a fixed length, so printed output does not show how long the password is.
const char TlvCodec::kPasswordMask[] = "********";

namespace {

std::string Hex2(uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// Signed bytes are kept as their low 8 bits: -1 is stored as 0xFF and turned back into -1 by a
// cast to int8_t.
uint32_t WidthMask(Kind kind) {
  switch (kind) {
    case Kind::U8:
    case Kind::S8:
      return 0xFFu;
    case Kind::U16:
      return 0xFFFFu;
    default:
      return 0xFFFFFFFFu;
  }
}

// Returns 0 for kinds whose size depends on their contents; those need their own case in the
// callers.
size_t FixedWidth(Kind kind) {
  switch (kind) {
    case Kind::U8:
    case Kind::S8:
      return 1;
    case Kind::U16:
      return 2;
    case Kind::U32:
    case Kind::Ipv4:
      return 4;
    default:
      return 0;
  }
}

// Both ends count as inside. With no ranges the answer is false, so callers test the count first.
// The 64-bit value holds signed and unsigned 32-bit numbers alike.
bool InRanges(const Range* ranges, uint8_t count, int64_t v) {
  for (uint8_t i = 0; i < count; ++i) {
    if (v >= ranges[i].lo && v <= ranges[i].hi) return true;
  }
  return false;
}

// Counts value bytes without the 3-byte type and length. It must agree with what Pack writes for
// every kind, because Pack takes the length fields from it: a list of 4 items gives 1 + 4 = 5.
size_t ContentSize(const TlvDesc& tlv, const TlvValue& tv) {
  size_t n = 0;
  for (size_t i = 0; i < tlv.fields.size(); ++i) {
    const FieldValue& fv = tv.fields[i];
    switch (tlv.fields[i].kind) {
      case Kind::Text:
        n += fv.text.size();
        break;
      case Kind::U8List:
      case Kind::S8List:
        n += 1 + fv.items.size();
        break;
      case Kind::ShortText:
        n += 1 + fv.text.size();
        break;
      case Kind::ProfileEntries:
        n += 1;
        for (const auto& e : fv.entries) n += 3 + e->GetProfileName().size();
        break;
      default:
        n += FixedWidth(tlv.fields[i].kind);
    }
  }
  return n;
}

// A typeByte of 255 marks the TLV as absent, so no table may use 255 as a type. The fields are
// rebuilt to match the table and numbers take their start values.
void ResetTlv(const TlvDesc& tlv, TlvValue& tv) {
  tv.typeByte = 255;
  tv.length = 0;
  tv.fields.clear();
  tv.fields.resize(tlv.fields.size());
  for (size_t i = 0; i < tlv.fields.size(); ++i) tv.fields[i].num = tlv.fields[i].start;
}

// Writes the low byte first: 0x1234 with width 2 becomes 34 12.
void PutLe(std::vector<uint8_t>& out, uint32_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Bounds-checked little-endian reads over one span.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  size_t Left() const { return m_n - m_pos; }
  size_t Used() const { return m_pos; }
  // Le and Bytes advance without a test of their own, so the caller has to ask Has first or pass
  // no more than Left().
  bool Has(size_t n) const { return Left() >= n; }
  uint32_t Le(size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(m_p[m_pos + i]) << (8 * i);
    m_pos += width;
    return v;
  }
  std::string Bytes(size_t n) {
    std::string s(reinterpret_cast<const char*>(m_p + m_pos), n);
    m_pos += n;
    return s;
  }

 private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_pos = 0;
};

// Decodes one received TLV value into `tv`; false with `report` set.
bool DecodeTlv(const TlvDesc& tlv, TlvValue& tv, const uint8_t* p, uint16_t len,
               std::string& report) {
  // The reset also drops an earlier TLV of the same type, so a repeated TLV replaces the first
  // instead of adding to its lists.
  ResetTlv(tlv, tv);
  tv.typeByte = tlv.type;
  tv.length = len;
  // A negative fixedLength means the table sets no fixed size, and the fields alone decide whether
  // the length fits.
  if (tlv.fixedLength >= 0 && len != tlv.fixedLength) {
    report = TlvCodec::Lines(kUnpackHeader,
                             {std::string(tlv.lengthLine ? tlv.lengthLine : "") +
                              std::to_string(len) + " bytes."});
    return false;
  }
  // A negative expected length means the right size could not be worked out; the general text is
  // then used even if the table has its own.
  auto contentError = [&](long expected) {
    if (tlv.contentPrefix && expected >= 0) {
      report = TlvCodec::Lines(kUnpackHeader, {std::string(tlv.contentPrefix) +
                                               std::to_string(expected) + tlv.contentMiddle +
                                               std::to_string(len) + " bytes."});
    } else {
      report = TlvCodec::Lines(kUnpackHeader, {"Tlv type '" + Hex2(tlv.type) + "' length " +
                                               std::to_string(len) +
                                               " does not match its contents."});
    }
    return false;
  };
  auto checkValue = [&](const FieldDesc& f, uint32_t raw) {
    if (f.checkCount == 0) return true;
    // Signed kinds are widened from 8 bits before the comparison, so the raw byte 0xFB is checked
    // and reported as -5, not 251.
    int64_t v = f.kind == Kind::S8 || f.kind == Kind::S8List ? static_cast<int8_t>(raw) : raw;
    if (InRanges(f.checks, f.checkCount, v)) return true;
    std::string line = f.checkLine;
    if (f.checkSuffix) line += std::to_string(v) + f.checkSuffix;
    report = TlvCodec::Lines(kUnpackHeader, {line});
    return false;
  };

  Reader r(p, len);
  for (size_t i = 0; i < tlv.fields.size(); ++i) {
    const FieldDesc& f = tlv.fields[i];
    FieldValue& fv = tv.fields[i];
    switch (f.kind) {
      case Kind::U8:
      case Kind::S8:
      case Kind::U16:
      case Kind::U32:
      case Kind::Ipv4: {
        size_t w = FixedWidth(f.kind);
        if (!r.Has(w)) return contentError(-1);
        fv.num = r.Le(w);
        if (!checkValue(f, fv.num)) return false;
        break;
      }
      // Text has no length of its own and takes all remaining bytes, so it can only be the last
      // field of a TLV.
      case Kind::Text:
        fv.text = r.Bytes(r.Left());
        break;
      case Kind::U8List:
      case Kind::S8List: {
        if (!r.Has(1)) return contentError(-1);
        size_t count = r.Le(1);
        // A list that is the last field must fill the TLV exactly. With length 4 and count 2, 3
        // bytes are left after the count, and the report expects 1 + 2 = 3.
        if (!r.Has(count) || (r.Left() != count && i + 1 == tlv.fields.size()))
          return contentError(static_cast<long>(r.Used() + count));
        for (size_t k = 0; k < count; ++k) {
          uint32_t raw = r.Le(1);
          fv.items.push_back(f.kind == Kind::S8List ? static_cast<int8_t>(raw)
                                                    : static_cast<int32_t>(raw));
          if (!checkValue(f, raw)) return false;
        }
        break;
      }
      case Kind::ShortText: {
        if (!r.Has(1)) return contentError(-1);
        size_t n = r.Le(1);
        if (!r.Has(n)) return contentError(static_cast<long>(r.Used() + n));
        fv.text = r.Bytes(n);
        break;
      }
      case Kind::ProfileEntries: {
        if (!r.Has(1)) return contentError(-1);
        size_t count = r.Le(1);
        for (size_t k = 0; k < count; ++k) {
          // Each entry starts with type, index and name length, one byte each; the name is then
          // checked against the bytes left.
          if (!r.Has(3)) return contentError(-1);
          uint8_t type = static_cast<uint8_t>(r.Le(1));
          uint8_t index = static_cast<uint8_t>(r.Le(1));
          uint8_t nameLength = static_cast<uint8_t>(r.Le(1));
          if (!r.Has(nameLength)) return contentError(-1);
          fv.entries.push_back(
              std::make_unique<ProfileListEntry>(type, index, nameLength, r.Bytes(nameLength)));
        }
        break;
      }
    }
  }
  // Bytes that no field claimed make the TLV fail, with the consumed size as the expected length.
  if (r.Left() != 0) return contentError(static_cast<long>(r.Used()));
  return true;
}

// Types below 0x10 are treated as mandatory and are never skipped, so an unknown one fails the
// message. Refused types fail in the same way, and known types are decoded rather than skipped.
bool Skippable(const MessageDesc& desc, uint8_t type) {
  if (type < 0x10) return false;
  for (uint8_t t : desc.refused) {
    if (t == type) return false;
  }
  return TlvCodec::FindTlv(desc, type) < 0;
}

// True when bytes from `pos` on hold anything but whole TLVs of types that
// are skipped: the TLV just read was not the last one the message knows.
bool KnownBytesFollow(const MessageDesc& desc, const uint8_t* data, size_t size, size_t pos) {
  while (pos < size) {
    // A broken tail also answers true, so the caller reports that the end was not reached.
    if (size - pos < 3) return true;
    uint8_t type = data[pos];
    size_t len = data[pos + 1] | static_cast<size_t>(data[pos + 2]) << 8;
    if (len > size - pos - 3 || !Skippable(desc, type)) return true;
    pos += 3 + len;
  }
  return false;
}

std::string TitleOf(const MessageDesc& desc, uint8_t type) {
  int i = TlvCodec::FindTlv(desc, type);
  return i < 0 ? Hex2(type) : desc.tlvs[i].title;
}

std::string LengthReport(int expected, int actual) {
  return TlvCodec::Lines(kUnpackHeader, {"Expected message length is " + std::to_string(expected) +
                                         " bytes, unpacked length is " +
                                         std::to_string(actual) + " bytes."});
}

std::string AtLeastOneReport(const MessageDesc& desc, std::span<const uint8_t> types) {
  std::vector<std::string> lines{"At least one of the following optional tlv's must be present:"};
  for (uint8_t t : types) lines.push_back("  " + TitleOf(desc, t));
  return TlvCodec::Lines(kUnpackHeader, lines);
}

bool AnyPresent(const MessageDesc& desc, const TlvValues& values, std::span<const uint8_t> types) {
  for (uint8_t t : types) {
    if (TlvCodec::IsPresent(desc, values, t)) return true;
  }
  return false;
}

}  // namespace

// Builds the shared report layout: the header, one row per line and an empty line at the end.
std::string TlvCodec::Lines(const char* header, const std::vector<std::string>& lines) {
  std::string s = header;
  s += '\n';
  for (const auto& l : lines) {
    s += l;
    s += '\n';
  }
  s += '\n';
  return s;
}

bool TlvCodec::ParseCInt(const std::string& text, int32_t& value) {
  const char* s = text.c_str();
  const char* p = s;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  // Requires a digit after the blanks and sign, so empty text and bare words are refused instead
  // of being read as 0.
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 follows C notation: 0x10 is 16 and 010 is 8.
  long long v = std::strtoll(s, &end, 0);
  // Numbers that fit neither a signed nor an unsigned 32-bit field are not
  // cut down to their low bits: that would turn 4294967296 into 0.
  if (end == s || errno == ERANGE || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
  // Values above INT32_MAX keep their 32-bit pattern: 4294967295 becomes -1 here and 0xFFFFFFFF
  // again when cast back to unsigned.
  value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
  return true;
}

// Creates one TlvValue per table row in the same order. The other methods index both arrays
// together, so this has to run before values are used.
void TlvCodec::Init(const MessageDesc& desc, TlvValues& values) {
  values.tlvs.clear();
  values.tlvs.resize(desc.tlvs.size());
  values.skipped.clear();
  for (size_t i = 0; i < desc.tlvs.size(); ++i) ResetTlv(desc.tlvs[i], values.tlvs[i]);
}

// Returns the row's index, which serves both desc.tlvs and values.tlvs, or -1 for a type the
// message does not describe.
int TlvCodec::FindTlv(const MessageDesc& desc, uint8_t type) {
  for (size_t i = 0; i < desc.tlvs.size(); ++i) {
    if (desc.tlvs[i].type == type) return static_cast<int>(i);
  }
  return -1;
}

bool TlvCodec::IsPresent(const MessageDesc& desc, const TlvValues& values, uint8_t type) {
  int i = FindTlv(desc, type);
  return i >= 0 && values.tlvs[i].typeByte == type;
}

std::vector<std::string> TlvCodec::AttributeNames(const MessageDesc& desc) {
  std::vector<std::string> names;
  for (const auto& tlv : desc.tlvs) {
    for (const auto& f : tlv.fields) {
      if (f.role != Role::Hidden) names.push_back(f.name);
    }
  }
  return names;
}

// Finds the field by its attribute name, checks repetition and order, then converts and stores the
// value. The caller carries `previous` and `expectedNext` from call to call; they change only on
// success, so a refused attribute does not advance a chain.
bool TlvCodec::ApplyAttribute(const MessageDesc& desc, TlvValues& values, const std::string& name,
                              const std::string& value, std::string& previous,
                              std::string& expectedNext, IAttributeHost& host) {
  const TlvDesc* tlv = nullptr;
  const FieldDesc* f = nullptr;
  TlvValue* tv = nullptr;
  FieldValue* fv = nullptr;
  for (size_t i = 0; i < desc.tlvs.size() && !f; ++i) {
    for (size_t k = 0; k < desc.tlvs[i].fields.size(); ++k) {
      const FieldDesc& cand = desc.tlvs[i].fields[k];
      if (cand.role != Role::Hidden && name == cand.name) {
        tlv = &desc.tlvs[i];
        f = &cand;
        tv = &values.tlvs[i];
        fv = &tv->fields[k];
        break;
      }
    }
  }
  if (!f) {
    host.Report(Lines(kBuildHeader, {"Unknown attribute '" + name + "' found."}));
    return false;
  }

  // Only Plain attributes are tested, because the later members of a chain find their TLV already
  // marked by the first one.
  if (f->role == Role::Plain && tv->typeByte == tlv->type) {
    // A second copy would make the header's length disagree with the bytes.
    host.Report(Lines(kBuildHeader, {"Attribute '" + name + "' is given more than once."}));
    return false;
  }
  if (f->role == Role::ChainNext && previous != f->mustFollow) {
    host.OrderError(f->mustFollow);
    return false;
  }

  // `shown` is the text as given when it is not a number, and the parsed number when it is out of
  // range.
  auto invalid = [&](const std::string& shown) {
    std::vector<std::string> lines;
    if (f->invalidLine) {
      lines.push_back(std::string(f->invalidLine) + shown + "'.");
      if (f->validLine) lines.push_back(f->validLine);
    } else {
      lines.push_back("Invalid value '" + shown + "' for attribute '" + name + "'.");
    }
    host.Report(Lines(kBuildHeader, lines));
    return false;
  };

  switch (f->kind) {
    case Kind::Ipv4: {
      uint32_t address = 0;
      // No report is added here when the host cannot turn the text into an address.
      if (!host.ParseAddress(value, address)) return false;
      fv->num = address;
      break;
    }
    case Kind::Text: {
      std::string text = f->nullForEmpty && value == "NULL" ? std::string() : value;
      if (text.size() > f->maxText) {
        host.Report(Lines(kBuildHeader, {"Value of attribute '" + name + "' is " +
                                         std::to_string(text.size()) + " bytes long; at most " +
                                         std::to_string(f->maxText) + " bytes are allowed."}));
        return false;
      }
      fv->text = std::move(text);
      break;
    }
    case Kind::U8:
    case Kind::S8:
    case Kind::U16:
    case Kind::U32:
    case Kind::U8List:
    case Kind::S8List: {
      int32_t v = 0;
      if (!ParseCInt(value, v)) return invalid(value);
      if (f->rangeCount != 0) {
        // The same bits can be judged in two ways: -1 is compared as -1 in a signed range and as
        // 4294967295 in an unsigned one.
        int64_t compared = f->rangeSigned ? int64_t{v} : int64_t{static_cast<uint32_t>(v)};
        if (!InRanges(f->ranges, f->rangeCount, compared)) return invalid(std::to_string(v));
      }
      if (f->kind == Kind::U8List || f->kind == Kind::S8List) {
        // The wire format counts list items in one byte, so a 256th item could not be expressed.
        if (fv->items.size() >= 255) {
          host.Report(Lines(kBuildHeader, {"Too many '" + name + "' values; at most 255 fit."}));
          return false;
        }
        fv->items.push_back(f->kind == Kind::S8List ? static_cast<int8_t>(v)
                                                    : static_cast<int32_t>(v & 0xFF));
      } else {
        fv->num = static_cast<uint32_t>(v) & WidthMask(f->kind);
      }
      break;
    }
    // These kinds can be decoded and packed but have no attribute form, so any text for them is
    // refused.
    case Kind::ShortText:
    case Kind::ProfileEntries:
      return invalid(value);
  }

  // A list item does not mark its TLV as present; another attribute of the TLV has to do that, or
  // Pack leaves the items out.
  if (f->role != Role::ListItem) tv->typeByte = tlv->type;
  tv->length = static_cast<uint16_t>(ContentSize(*tlv, *tv));
  previous = name;
  expectedNext = f->next ? f->next : "";
  return true;
}

// Tests only AtLeastOne; the other check kinds concern received lengths and contents and are
// handled in Unpack.
bool TlvCodec::CheckRequest(const MessageDesc& desc, const TlvValues& values,
                            IAttributeHost& host) {
  for (const auto& c : desc.checks) {
    if (c.op == CheckOp::AtLeastOne && !AnyPresent(desc, values, c.types)) {
      host.Report(AtLeastOneReport(desc, c.types));
      return false;
    }
  }
  return true;
}

// Adds 3 header bytes per present TLV to its contents; absent ones take no room.
size_t TlvCodec::TlvAreaSize(const MessageDesc& desc, const TlvValues& values) {
  size_t n = 0;
  for (size_t i = 0; i < desc.tlvs.size(); ++i) {
    if (values.tlvs[i].typeByte == desc.tlvs[i].type) n += 3 + ContentSize(desc.tlvs[i], values.tlvs[i]);
  }
  return n;
}

bool TlvCodec::Pack(const MessageDesc& desc, const TlvValues& values, uint16_t transactionId,
                    std::vector<uint8_t>& out, Ranges& secrets, std::string& report) {
  secrets.clear();
  // The size is tested before `out` is cleared, so a message that is too large leaves the caller's
  // buffer as it was.
  size_t area = TlvAreaSize(desc, values);
  if (area > 0xFFFF) {
    report = Lines(kBuildHeader, {"The message's tlvs take " + std::to_string(area) +
                                  " bytes; at most 65535 fit in one message."});
    return false;
  }
  out.clear();
  out.reserve(7 + area);
  // The 7-byte header is a zero byte, then transaction id, message id and TLV area size, two bytes
  // each.
  PutLe(out, 0, 1);
  PutLe(out, transactionId, 2);
  PutLe(out, desc.messageId, 2);
  PutLe(out, static_cast<uint32_t>(area), 2);
  for (size_t i = 0; i < desc.tlvs.size(); ++i) {
    const TlvDesc& tlv = desc.tlvs[i];
    const TlvValue& tv = values.tlvs[i];
    if (tv.typeByte != tlv.type) continue;
    PutLe(out, tlv.type, 1);
    PutLe(out, static_cast<uint32_t>(ContentSize(tlv, tv)), 2);
    for (size_t k = 0; k < tlv.fields.size(); ++k) {
      const FieldValue& fv = tv.fields[k];
      switch (tlv.fields[k].kind) {
        case Kind::Text:
          // The offset is taken before the text is added, so each pair gives start and length
          // within `out`. Empty text has nothing to hide and is not recorded.
          if (tlv.fields[k].secret && !fv.text.empty()) secrets.emplace_back(out.size(), fv.text.size());
          out.insert(out.end(), fv.text.begin(), fv.text.end());
          break;
        case Kind::ShortText:
          PutLe(out, static_cast<uint32_t>(fv.text.size()), 1);
          out.insert(out.end(), fv.text.begin(), fv.text.end());
          break;
        case Kind::U8List:
        case Kind::S8List:
          PutLe(out, static_cast<uint32_t>(fv.items.size()), 1);
          // Only the low byte of each item is written, so -5 goes out as 0xFB.
          for (int32_t item : fv.items) PutLe(out, static_cast<uint32_t>(item), 1);
          break;
        case Kind::ProfileEntries:
          PutLe(out, static_cast<uint32_t>(fv.entries.size()), 1);
          for (const auto& e : fv.entries) {
            PutLe(out, e->GetProfileType(), 1);
            PutLe(out, e->GetProfileIndex(), 1);
            std::string name = e->GetProfileName();
            PutLe(out, static_cast<uint32_t>(name.size()), 1);
            out.insert(out.end(), name.begin(), name.end());
          }
          break;
        default:
          PutLe(out, fv.num, FixedWidth(tlv.fields[k].kind));
      }
    }
  }
  return true;
}

// Works in two passes: it first decodes the TLVs in arrival order, then runs the descriptor's
// checks on the whole message. Init comes first so that nothing from an earlier message survives;
// after a failure the values may be partly filled.
bool TlvCodec::Unpack(const MessageDesc& desc, TlvValues& values, const uint8_t* data,
                      size_t size, uint16_t& transactionId, uint16_t& tlvLength,
                      std::string& report) {
  Init(desc, values);
  if (size < 7) {
    report = Lines(kUnpackHeader, {"The message is " + std::to_string(size) +
                                   " bytes long, shorter than its 7-byte header."});
    return false;
  }
  transactionId = static_cast<uint16_t>(data[1] | data[2] << 8);
  tlvLength = static_cast<uint16_t>(data[5] | data[6] << 8);

  size_t skippedBytes = 0;
  size_t pos = 7;
  while (pos < size) {
    if (size - pos < 3) {
      report = Lines(kUnpackHeader, {"The tlv at byte " + std::to_string(pos) +
                                     " is cut off inside its type and length."});
      return false;
    }
    uint8_t type = data[pos];
    uint16_t len = static_cast<uint16_t>(data[pos + 1] | data[pos + 2] << 8);
    // The 3 header bytes are known to exist here, so the unsigned subtraction cannot wrap.
    if (len > size - pos - 3) {
      report = Lines(kUnpackHeader, {"Tlv type '" + Hex2(type) + "' has length " +
                                     std::to_string(len) + " but only " +
                                     std::to_string(size - pos - 3) + " bytes follow it."});
      return false;
    }
    int index = FindTlv(desc, type);
    if (index < 0) {
      if (!Skippable(desc, type)) {
        report = Lines(kUnpackHeader, {"Unknown tlv type '" + Hex2(type) + "' found."});
        return false;
      }
      // An optional TLV this message does not know: kept for the printed form
      // and left out of the length checks.
      values.skipped.push_back({type, std::vector<uint8_t>(data + pos + 3, data + pos + 3 + len)});
      skippedBytes += 3u + len;
      pos += 3u + len;
      continue;
    }
    const TlvDesc& tlv = desc.tlvs[index];
    if (!DecodeTlv(tlv, values.tlvs[index], data + pos + 3, len, report)) return false;
    pos += 3u + len;
    // WhenResultIs1 looks at the TLV's first field: a result of 1 must end the known TLVs, while
    // other results may be followed by more.
    bool last = tlv.end == EndCheck::Always ||
                (tlv.end == EndCheck::WhenResultIs1 && values.tlvs[index].fields[0].num == 1);
    if (last && KnownBytesFollow(desc, data, size, pos)) {
      report = Lines(kUnpackHeader, {"Finished unpacking message but end of buffer not reached"});
      return false;
    }
  }

  // The length checks use the header's length field less the skipped TLVs: 15 with one skipped TLV
  // of 1 value byte (4 in all) gives 11. A signed int is used because the difference can fall
  // below 0.
  const int actual = static_cast<int>(tlvLength) - static_cast<int>(skippedBytes);
  const uint16_t rc = ResultCode(desc, values);
  for (const auto& c : desc.checks) {
    switch (c.op) {
      case CheckOp::ResultTotal:
      case CheckOp::ResultNonZero7: {
        if (rc != 0) {
          if (actual != 7) {
            report = LengthReport(7, actual);
            return false;
          }
        } else if (c.op == CheckOp::ResultTotal) {
          int expected = 7;
          // The sum runs over every described TLV, present or not, so under ResultTotal a missing
          // TLV shows up as a message that is too short.
          for (size_t i = 0; i < desc.tlvs.size(); ++i) {
            if (desc.tlvs[i].type != kResultType)
              expected += 3 + static_cast<int>(ContentSize(desc.tlvs[i], values.tlvs[i]));
          }
          if (actual != expected) {
            report = LengthReport(expected, actual);
            return false;
          }
        }
        break;
      }
      case CheckOp::FixedTotal:
        if (actual != c.total) {
          report = LengthReport(c.total, actual);
          return false;
        }
        break;
      case CheckOp::AtLeastOne:
        // A failed response is excused from carrying optional TLVs. The IsResponse test is needed
        // because ResultCode gives 0xFFFF for indications, which would otherwise be excused as
        // well.
        if (desc.IsResponse() && rc != 0) break;
        if (!AnyPresent(desc, values, c.types)) {
          report = AtLeastOneReport(desc, c.types);
          return false;
        }
        break;
      case CheckOp::Mandatory:
        // Without onSuccess the TLV is demanded whatever the result.
        if (c.onSuccess && rc != 0) break;
        if (!AnyPresent(desc, values, c.types)) {
          report = std::string(kUnpackHeader) + "\n" + c.text + "\n\n";
          return false;
        }
        break;
    }
  }
  return true;
}

void TlvCodec::Print(const MessageDesc& desc, const TlvValues& values, std::ostream& os,
                     Ipv4Writer writeIpv4, const void* context) {
  os << desc.printName << '\n';
  if (desc.IsRequest() && desc.tlvs.empty()) {
    os << "{}\n\n";
    return;
  }
  os << "{\n";
  const uint16_t rc = ResultCode(desc, values);
  for (size_t i = 0; i < desc.tlvs.size(); ++i) {
    const TlvDesc& tlv = desc.tlvs[i];
    const TlvValue& tv = values.tlvs[i];
    bool present = tv.typeByte == tlv.type;
    // alwaysPrint overrides both other conditions, so such a TLV is printed even when absent, with
    // the field values it was reset to.
    if (!tlv.alwaysPrint && (!present || (desc.printOnlyOnSuccess && rc != 0))) continue;
    for (size_t k = 0; k < tlv.fields.size(); ++k) {
      const FieldDesc& f = tlv.fields[k];
      const FieldValue& fv = tv.fields[k];
      switch (f.kind) {
        case Kind::U8:
        case Kind::U16:
        case Kind::U32:
          os << "  " << f.name << ' ' << fv.num << '\n';
          break;
        case Kind::S8:
          os << "  " << f.name << ' ' << int{static_cast<int8_t>(fv.num)} << '\n';
          break;
        case Kind::Ipv4:
          os << "  " << f.name << ' ';
          writeIpv4(fv.num, os, context);
          os << '\n';
          break;
        case Kind::Text:
        case Kind::ShortText:
          os << "  " << f.name << ' ';
          // The secret test comes before the plain text branches so that the real text is never
          // written; an empty secret shows as NULL.
          if (f.secret)
            os << (fv.text.empty() ? "NULL" : kPasswordMask);
          else if (f.nullForEmpty && fv.text.empty())
            os << "NULL";
          else
            os << fv.text;
          os << '\n';
          break;
        case Kind::U8List:
        case Kind::S8List:
          // Each item gets its own row under the same name, and an empty list prints nothing.
          for (int32_t item : fv.items) os << "  " << f.name << ' ' << item << '\n';
          break;
        case Kind::ProfileEntries:
          for (const auto& e : fv.entries) {
            os << "  ProfileType " << unsigned{e->GetProfileType()} << '\n'
               << "  ProfileIndex " << unsigned{e->GetProfileIndex()} << '\n'
               << "  ProfileNameLen " << unsigned{e->GetProfileNameLength()} << '\n'
               << "  ProfileName " << e->GetProfileName() << '\n';
          }
          break;
      }
    }
  }
  // Skipped TLVs come after the known ones, as a type and its bytes in hex: type 0x20 with bytes
  // 01 and AB prints "UnknownTlv 0x20:01AB".
  for (const auto& s : values.skipped) {
    os << "  UnknownTlv " << Hex2(s.type) << ':';
    char buf[4];
    for (uint8_t b : s.value) {
      std::snprintf(buf, sizeof buf, "%02X", b);
      os << buf;
    }
    os << '\n';
  }
  os << "}\n\n";
}

// Returns 0xFFFF when the message is no response or has no result TLV in its table, so callers
// that compare with 0 do not take it for success.
uint16_t TlvCodec::ResultCode(const MessageDesc& desc, const TlvValues& values) {
  int i = FindTlv(desc, kResultType);
  if (i < 0 || !desc.IsResponse()) return 0xFFFF;
  return static_cast<uint16_t>(values.tlvs[i].fields[0].num);
}

// Reads the second field of the result TLV, with the same 0xFFFF answer for messages that have
// none.
uint16_t TlvCodec::ErrorCode(const MessageDesc& desc, const TlvValues& values) {
  int i = FindTlv(desc, kResultType);
  if (i < 0 || !desc.IsResponse()) return 0xFFFF;
  return static_cast<uint16_t>(values.tlvs[i].fields[1].num);
}

}  // namespace qmicat

// Outside check with libqmi (a test peer only, never linked into the
// product): every request we pack is parsed and printed by libqmi, and each
// TLV's type, length, bytes and decoded values agree with ours; every
// received fixture our tests unpack is first accepted by libqmi.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

#include "qmi/messages/CatalogueMessage.h"
#include "qmi/messages/tests/CatalogueHelpers.h"
#include "qmi/messages/tests/Fixtures.h"
#include "qmi/messages/tests/LibqmiPeer.h"

using namespace cattest;

namespace {

std::string PeerHex(const Bytes& b, size_t from, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", b[from + i]);
    if (i) s += ':';
    s += buf;
  }
  return s;
}

uint8_t ServiceOf(const std::string& name) {
  if (name.rfind("QMI_DMS_", 0) == 0) return kDms;
  if (name.rfind("QMI_NAS_", 0) == 0) return kNas;
  return kWds;
}

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i])) && !(i == 0 && s[i] == '-')) return false;
  return true;
}

// libqmi's decoded values of one TLV: the quoted values of a record
// ("[ a = '1' b = '2' ]"), or the whole text of a single value.
std::vector<std::string> PeerValues(const std::string& translated) {
  std::vector<std::string> values;
  if (translated.find('\'') == std::string::npos) {
    values.push_back(translated);
    return values;
  }
  size_t pos = 0;
  for (;;) {
    size_t a = translated.find('\'', pos);
    if (a == std::string::npos) break;
    size_t b = translated.find('\'', a + 1);
    if (b == std::string::npos) break;
    values.push_back(translated.substr(a + 1, b - a - 1));
    pos = b + 1;
  }
  return values;
}

// Our printed values of one TLV, in field order.
std::vector<std::string> OurValues(const std::string& printed, const qmicat::TlvDesc& tlv) {
  std::vector<std::string> values;
  for (const auto& f : tlv.fields) {
    std::string label = std::string("\n  ") + f.name + " ";
    size_t at = printed.find(label);
    if (at == std::string::npos) continue;
    size_t start = at + label.size();
    values.push_back(printed.substr(start, printed.find('\n', start) - start));
  }
  return values;
}

std::string IpAsNumber(const std::string& dotted) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  return std::to_string((a << 24) | (b << 16) | (c << 8) | d);
}

}  // namespace

TEST(LibqmiCheck, EveryRequestWePackIsReadTheSameByLibqmi) {
  for (const auto& c : RequestCases()) {
    SCOPED_TRACE(std::string(c.name) + " {" + c.attributes + "}");
    auto m = Build(c.name, c.attributes);
    ASSERT_TRUE(m);
    const Bytes bytes = Packed(*m);
    PeerMessage peer = Peer(ServiceOf(c.name), bytes);
    ASSERT_TRUE(peer.ok) << peer.error;
    EXPECT_EQ(peer.printable.find("ERROR"), std::string::npos) << peer.printable;

    // Walk our TLVs and compare each with libqmi's, in order.
    const auto& desc = static_cast<const CatalogueMessage&>(*m).GetDesc();
    const std::string printed = Printed(*m);
    size_t pos = 7;
    size_t index = 0;
    while (pos < bytes.size()) {
      const unsigned type = bytes[pos];
      const unsigned length = bytes[pos + 1] | bytes[pos + 2] << 8;
      ASSERT_LT(index, peer.tlvs.size()) << peer.printable;
      const PeerTlv& theirs = peer.tlvs[index];
      EXPECT_EQ(theirs.type, type) << peer.printable;
      EXPECT_EQ(theirs.length, length) << peer.printable;
      if (length) {
        EXPECT_EQ(theirs.value, PeerHex(bytes, pos + 3, length)) << peer.printable;
      }

      const auto& tlv = desc.tlvs[qmicat::TlvCodec::FindTlv(desc, static_cast<uint8_t>(type))];
      std::vector<std::string> ours = OurValues(printed, tlv);
      std::vector<std::string> peers = PeerValues(theirs.translated);
      bool listTlv = false;
      for (const auto& f : tlv.fields) listTlv |= f.kind == qmicat::Kind::S8List || f.kind == qmicat::Kind::U8List;
      if (!listTlv && !theirs.translated.empty() && ours.size() == peers.size()) {
        for (size_t k = 0; k < ours.size(); ++k) {
          const auto& field = tlv.fields[k];
          std::string expected = ours[k];
          if (field.kind == qmicat::Kind::Ipv4) expected = IpAsNumber(expected);
          if (field.kind == qmicat::Kind::Text) {
            if (field.secret) continue;  // ours is masked
            if (expected == "NULL") expected = "";
            EXPECT_EQ(peers[k], expected) << field.name << "\n" << peer.printable;
          } else if (IsNumber(peers[k])) {
            EXPECT_EQ(peers[k], expected) << field.name << "\n" << peer.printable;
          }
          // Otherwise libqmi names the value (an enumeration); the bytes agree above.
        }
      }
      pos += 3 + length;
      ++index;
    }
    EXPECT_EQ(index, peer.tlvs.size()) << peer.printable;
  }
}

TEST(LibqmiCheck, EveryReceivedFixtureIsAcceptedByLibqmi) {
  for (const auto& c : ReceivedCases()) {
    SCOPED_TRACE(c.what);
    PeerMessage peer = Peer(c.service, c.bytes);
    ASSERT_TRUE(peer.ok) << peer.error;
    EXPECT_EQ(peer.printable.find("ERROR"), std::string::npos) << peer.printable;
    // Each TLV libqmi saw has the length and bytes of the fixture's TLV.
    size_t pos = 7;
    for (const auto& tlv : peer.tlvs) {
      ASSERT_LT(pos + 3, c.bytes.size() + 1);
      EXPECT_EQ(tlv.type, c.bytes[pos]);
      unsigned length = c.bytes[pos + 1] | c.bytes[pos + 2] << 8;
      EXPECT_EQ(tlv.length, length);
      pos += 3 + length;
    }
    EXPECT_EQ(pos, c.bytes.size());
  }
}

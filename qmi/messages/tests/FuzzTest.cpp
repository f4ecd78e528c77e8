// Fuzz target for unpacking: random and mutated buffers through every
// class's unpack (and random texts through every request's build). Asks
// only "a message or a refusal, never a crash or a read past the end"; run
// under AddressSanitizer and UndefinedBehaviorSanitizer.
#include <gtest/gtest.h>

#include <random>

#include "qmi/messages/tests/CatalogueHelpers.h"
#include "qmi/messages/tests/Fixtures.h"

using namespace cattest;

namespace {

const uint16_t kMessageIds[] = {0x00, 0x01, 0x02, 0x20, 0x21, 0x22, 0x23, 0x24,
                                0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C};
const uint8_t kFlags[] = {0, 2, 4};
const uint8_t kTypes[] = {0x01, 0x02, 0x05, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16,
                          0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x30, 0xFF};

// Unpacks and, when it succeeds, prints; a refusal is fine.
void Feed(uint8_t service, const Bytes& bytes) {
  auto m = Receive(service, bytes);
  if (m) {
    std::ostringstream os;
    m->Print(os);
    m->PrintMsgBuf(os);
  }
}

// A header of a registered message and a run of TLVs whose lengths are
// mostly right, sometimes off, with random values.
Bytes StructuredBuffer(std::mt19937& rng) {
  Bytes b;
  b.push_back(kFlags[rng() % 3]);
  b.push_back(static_cast<uint8_t>(rng()));
  b.push_back(static_cast<uint8_t>(rng()));
  uint16_t id = kMessageIds[rng() % std::size(kMessageIds)];
  b.push_back(static_cast<uint8_t>(id));
  b.push_back(0);
  b.push_back(0);
  b.push_back(0);
  int tlvs = static_cast<int>(rng() % 5);
  for (int t = 0; t < tlvs; ++t) {
    b.push_back(kTypes[rng() % std::size(kTypes)]);
    size_t len = rng() % 40;
    if (rng() % 8 == 0) len = rng() % 0x10000;
    b.push_back(static_cast<uint8_t>(len));
    b.push_back(static_cast<uint8_t>(len >> 8));
    size_t actual = rng() % 6 == 0 ? rng() % 40 : std::min<size_t>(len, 300);
    for (size_t i = 0; i < actual; ++i) {
      // Small numbers make counts and ranges bite.
      b.push_back(static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 8 : rng()));
    }
  }
  size_t area = b.size() - 7;
  if (rng() % 4 == 0) area = rng() % 0x10000;
  b[5] = static_cast<uint8_t>(area);
  b[6] = static_cast<uint8_t>(area >> 8);
  return b;
}

Bytes Mutate(const Bytes& original, std::mt19937& rng) {
  Bytes b = original;
  int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    switch (rng() % 5) {
      case 0:  // flip a bit
        if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // set a byte to a boundary value
        if (!b.empty()) {
          const uint8_t edges[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
          b[rng() % b.size()] = edges[rng() % std::size(edges)];
        }
        break;
      case 2:  // cut the tail
        if (!b.empty()) b.resize(rng() % b.size());
        break;
      case 3:  // append junk
        for (int i = 0, n = static_cast<int>(rng() % 8); i < n; ++i) b.push_back(static_cast<uint8_t>(rng()));
        break;
      case 4:  // duplicate a slice
        if (b.size() > 8) {
          size_t from = 7 + rng() % (b.size() - 7);
          size_t n = rng() % (b.size() - from + 1);
          b.insert(b.end(), b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
        }
        break;
    }
  }
  return b;
}

}  // namespace

TEST(CatalogueFuzz, RandomBuffersNeverCrash) {
  std::mt19937 rng(20261217);
  for (int i = 0; i < 20000; ++i) {
    uint8_t service = static_cast<uint8_t>(1 + rng() % 3);
    if (i % 2 == 0) {
      Bytes b(rng() % 48);
      for (auto& v : b) v = static_cast<uint8_t>(rng());
      if (b.size() >= 5) {
        b[0] = kFlags[rng() % 3];
        b[3] = static_cast<uint8_t>(kMessageIds[rng() % std::size(kMessageIds)]);
        b[4] = 0;
      }
      Feed(service, b);
    } else {
      Feed(service, StructuredBuffer(rng));
    }
  }
}

TEST(CatalogueFuzz, MutatedFixturesNeverCrash) {
  std::mt19937 rng(7);
  for (const auto& c : ReceivedCases()) {
    for (int i = 0; i < 1500; ++i) Feed(c.service, Mutate(c.bytes, rng));
  }
}

TEST(CatalogueFuzz, RandomTextsNeverCrash) {
  std::mt19937 rng(11);
  const char* words[] = {"ProfileType", "ProfileIndex", "TxId", "PktDataHandle", "ReqTrafficClass",
                         "ReqPrecedenceClass", "StatsPeriod", "StatsMask", "RangeLimit", "ReportSigStrength",
                         "ApnName", "Password", "PrimaryDnsPref", "0", "1", "-1", "0x1f", "255", "NULL",
                         "1.2.3.4", "999999999999", "x", "BatteryLvlLowerLimit", "BatteryLvlUpperLimit"};
  for (int i = 0; i < 4000; ++i) {
    const auto& c = RequestCases()[rng() % RequestCases().size()];
    std::string text;
    for (int w = 0, n = static_cast<int>(rng() % 10); w < n; ++w) {
      text += words[rng() % std::size(words)];
      text += ' ';
    }
    auto m = Build(c.name, text);
    if (m) {
      // Whatever builds packs exactly the length its header states.
      Bytes b = Packed(*m);
      ASSERT_GE(b.size(), 7u);
      EXPECT_EQ(b.size() - 7, size_t(b[5] | b[6] << 8)) << c.name << " {" << text << "}";
    }
  }
}

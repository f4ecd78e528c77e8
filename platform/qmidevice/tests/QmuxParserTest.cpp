/*
 * Exercises the QMUX frame parser and the CTL message builder and reader against fixed byte arrays
 * and seeded random input. The parser tests share one sample frame and a collector that records
 * what the parser reports through its two callbacks. Most of them vary how the same stream is cut
 * into reads, because the result must not depend on where a read ends. The CTL test works on whole
 * messages and needs no parser.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/qmidevice/QmuxParser.h"

using namespace platform;

namespace {

struct Collected {
  // The callbacks capture this, so a Collected must stay where it was built. The vectors come
  // before the parser and so exist before it and outlive it.
  std::vector<QmuxFrame> frames;
  std::vector<std::string> errors;
  QmuxParser parser{[this](QmuxFrame&& f) { frames.push_back(std::move(f)); },
                    [this](const std::string& e) { errors.push_back(e); }};
};

// A DMS response to client 3, as the device sends it.
const std::vector<uint8_t> kFrame = {
    0x01,              // interface type
    0x12, 0x00,        // length 18: the bytes after the interface type
    0x80,              // from the device
    0x02,              // DMS
    0x03,              // client id 3
    0x02, 0x07, 0x00,  // response, transaction id 7
    0x21, 0x00,        // message id 0x0021
    0x06, 0x00,        // TLV length 6
    0x01, 0x03, 0x00, 'A', 'B', 'C',
};

}  // namespace

TEST(QmuxParser, BuildsAndSplitsFrames) {
  // The first 6 bytes are the interface type and the 5 header bytes that the length also counts,
  // so 18 - 5 leaves an SDU of 13 bytes.
  const std::vector<uint8_t> sdu(kFrame.begin() + 6, kFrame.end());
  EXPECT_EQ(BuildQmuxFrame(kQmuxFromDevice, 2, 3, sdu.data(), sdu.size()), kFrame);
  Collected c;
  c.parser.Feed(kFrame.data(), kFrame.size());
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(c.frames[0].flags, 0x80);
  EXPECT_EQ(c.frames[0].service, 2);
  EXPECT_EQ(c.frames[0].clientId, 3);
  EXPECT_EQ(c.frames[0].sdu, sdu);
}

TEST(QmuxParser, SameBytesSplitAtEveryPointAndTwoInOneRead) {
  std::vector<uint8_t> two = kFrame;
  two.insert(two.end(), kFrame.begin(), kFrame.end());
  // Two frames make 38 bytes. Cuts 0 and 38 feed one empty read, and cut 19 falls exactly between
  // the frames.
  for (size_t cut = 0; cut <= two.size(); ++cut) {
    Collected c;
    c.parser.Feed(two.data(), cut);
    c.parser.Feed(two.data() + cut, two.size() - cut);
    ASSERT_EQ(c.frames.size(), 2u) << "cut at " << cut;
    EXPECT_TRUE(c.errors.empty());
    EXPECT_EQ(c.parser.Pending(), 0u);
  }
  // One byte at a time.
  Collected c;
  for (uint8_t b : two) c.parser.Feed(&b, 1);
  EXPECT_EQ(c.frames.size(), 2u);
}

TEST(QmuxParser, MalformedInputIsSkippedAndTheStreamRecovers) {
  struct Case {
    const char* what;
    std::vector<uint8_t> junk;
  } cases[] = {
      {"wrong marker", {0x7E, 0x55, 0x00}},
      {"length below the header", {0x01, 0x02, 0x00, 0x80, 0x02, 0x03}},
      {"huge length", {0x01, 0xFF, 0xFF, 0x80, 0x02, 0x03}},
      {"random bytes", {0x13, 0x37, 0xC0, 0xDE, 0x00, 0xFF, 0x42}},
  };
  // Each junk prefix must cost at least one error, yet the good frame right behind it must still
  // come out whole.
  for (const auto& k : cases) {
    Collected c;
    std::vector<uint8_t> bytes = k.junk;
    bytes.insert(bytes.end(), kFrame.begin(), kFrame.end());
    c.parser.Feed(bytes.data(), bytes.size());
    ASSERT_EQ(c.frames.size(), 1u) << k.what;
    EXPECT_EQ(c.frames[0].sdu.size(), 13u) << k.what;
    EXPECT_FALSE(c.errors.empty()) << k.what;
  }
}

TEST(CtlMessage, RoundTripAndRejects) {
  CtlMessage m;
  m.flags = 0x00;
  m.transactionId = 9;
  m.messageId = kCtlAllocateClientId;
  m.tlvs.push_back({0x01, {0x02}});
  const auto sdu = BuildCtlSdu(m);
  const std::vector<uint8_t> expected = {0x00, 0x09, 0x22, 0x00, 0x04, 0x00, 0x01, 0x01, 0x00, 0x02};
  EXPECT_EQ(sdu, expected);
  CtlMessage back;
  ASSERT_TRUE(ParseCtlSdu(sdu, back));
  EXPECT_EQ(back.transactionId, 9);
  ASSERT_NE(back.Find(0x01), nullptr);
  std::vector<uint8_t> cut(sdu.begin(), sdu.end() - 1);
  EXPECT_FALSE(ParseCtlSdu(cut, back));
  std::vector<uint8_t> lying = sdu;
  // Byte 7 is the low length byte of the TLV: it now claims 9 value bytes where one follows.
  lying[7] = 0x09;  // TLV longer than the message
  EXPECT_FALSE(ParseCtlSdu(lying, back));
}

TEST(QmuxParser, RandomBytesGiveFramesOrErrorsNeverMore) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes(rng() % 400);
    // About a quarter of the bytes are forced to the frame marker, so that false starts are
    // common.
    for (auto& b : bytes) b = static_cast<uint8_t>(rng() % 4 == 0 ? 0x01 : rng());
    Collected c;
    size_t pos = 0;
    while (pos < bytes.size()) {
      const size_t n = std::min(bytes.size() - pos, static_cast<size_t>(1 + rng() % 64));
      c.parser.Feed(bytes.data() + pos, n);
      pos += n;
    }
    size_t framed = 0;
    for (const auto& f : c.frames) framed += kQmuxHeaderSize + f.sdu.size();
    // Frames plus waiting bytes can't exceed the input, so no byte may be counted twice.
    EXPECT_LE(framed + c.parser.Pending(), bytes.size());
    // Whatever is left waiting could still be the start of one valid frame.
    EXPECT_LE(c.parser.Pending(), kQmuxMaxLength + 1);
  }
}

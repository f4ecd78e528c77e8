/*
 * Checks the byte buffer that QMI messages are packed into and read from, and the lookups that
 * turn codes into names. A buffer is either made with a size and filled by Put calls, or made from
 * bytes and consumed by Get calls. Both kinds of call move one shared position, and an access that
 * doesn't fit fails as a whole and is remembered until Rewind(). Expected dumps are compared as
 * exact strings, so a change in spacing or offset format fails here.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "qmi/framework/MsgBuf.h"
#include "qmi/framework/QmiNames.h"

namespace {

std::string Dump(const MsgBuf& buf) {
  std::ostringstream out;
  buf.Print(out);
  return out.str();
}

// The response to a get-packet-service-status request with transaction id 5.
const uint8_t kPktStatusRsp[] = {
    0x02,        // control flags: response
    0x05, 0x00,  // transaction id 5
    0x22, 0x00,  // message id 0x0022
    0x0B, 0x00,  // TLV length 11
    0x02,        // result TLV
    0x04, 0x00,  //   length 4
    0x00, 0x00,  //   result 0
    0x00, 0x00,  //   error 0
    0x01,        // TLV 0x01
    0x01, 0x00,  //   length 1
    0x02,        //   value 2
};

}  // namespace

TEST(MsgBuf, PacksTheWorkedExampleRequest) {
  MsgBuf buf(7);
  EXPECT_TRUE(buf.PutUInt8(0x00));
  EXPECT_TRUE(buf.PutUInt16(5));
  EXPECT_TRUE(buf.PutUInt16(0x0022));
  EXPECT_TRUE(buf.PutUInt16(0));
  EXPECT_TRUE(buf.AtEnd());
  const uint8_t expected[] = {0x00, 0x05, 0x00, 0x22, 0x00, 0x00, 0x00};
  // This must stop the test on failure, since the memcmp below reads 7 bytes from the buffer.
  ASSERT_EQ(buf.GetSize(), 7);
  EXPECT_EQ(0, memcmp(buf.GetData(), expected, 7));
}

TEST(MsgBuf, ReadsTheWorkedExampleResponseAndDumpsIt) {
  MsgBuf buf(kPktStatusRsp, sizeof kPktStatusRsp);
  // 255 is what a buffer made from plain bytes reports until SetServiceType() is called.
  EXPECT_EQ(buf.GetServiceType(), 255);
  EXPECT_EQ(buf.GetUInt8(), 0x02);
  EXPECT_EQ(buf.GetUInt16(), 5);
  EXPECT_EQ(buf.GetUInt16(), 0x0022);
  // The length leaves out the 7-byte header: 3 + 4 for the result TLV and 3 + 1 for TLV 0x01 make
  // 11, and 7 + 11 gives the 18 bytes dumped below.
  EXPECT_EQ(buf.GetUInt16(), 11);
  EXPECT_EQ(buf.GetUInt8(), 0x02);
  EXPECT_EQ(buf.GetUInt16(), 4);
  // Result and error are read as one 32-bit value, which is 0 just when both are 0.
  EXPECT_EQ(buf.GetUInt32(), 0u);
  uint8_t tail[4];
  EXPECT_TRUE(buf.GetBytes(tail, 4));
  EXPECT_EQ(tail[3], 0x02);
  EXPECT_TRUE(buf.AtEnd());
  EXPECT_FALSE(buf.Overrun());
  // The dump covers the whole buffer although the read position is at its end. Line offsets are
  // decimal, so the second line starts at 0016.
  EXPECT_EQ(Dump(buf),
            "Buffer (18 bytes): \n"
            "0000: 02 05 00 22 00 0B 00 02    04 00 00 00 00 00 01 01 \n"
            "0016: 00 02 \n\n");
}

// Lines hold 16 bytes. Exactly 16 must not start an empty second line, and the 17th must open one.
TEST(MsgBuf, DumpLineBreaks) {
  EXPECT_EQ(Dump(MsgBuf(0)), "Buffer (0 bytes): \n\n");
  std::vector<uint8_t> bytes(17);
  // Each step adds 0x11, giving 00, 11, 22 up to FF; for i = 16 the sum is 272 and the cast keeps
  // 0x10.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 16 + i);
  EXPECT_EQ(Dump(MsgBuf(bytes.data(), 16)),
            "Buffer (16 bytes): \n0000: 00 11 22 33 44 55 66 77    88 99 AA BB CC DD EE FF \n\n");
  EXPECT_EQ(Dump(MsgBuf(bytes.data(), 17)),
            "Buffer (17 bytes): \n0000: 00 11 22 33 44 55 66 77    88 99 AA BB CC DD EE FF \n0016: 10 \n\n");
}

TEST(MsgBuf, LittleEndianValuesAndAddresses) {
  MsgBuf buf(6);
  buf.PutUInt16(0x1234);
  buf.PutUInt32((10u << 24) | (11u << 16) | (12u << 8) | 13u);  // 10.11.12.13
  const uint8_t expected[] = {0x34, 0x12, 0x0D, 0x0C, 0x0B, 0x0A};
  EXPECT_EQ(0, memcmp(buf.GetData(), expected, 6));
}

TEST(MsgBuf, CopyStartsAtZeroAndKeepsServiceType) {
  MsgBuf buf(kPktStatusRsp, sizeof kPktStatusRsp);
  buf.SetServiceType(1);
  // Moves the source to position 4, so that a copied position would show up as 4 instead of 0.
  buf.GetUInt32();
  MsgBuf copy(buf);
  EXPECT_EQ(copy.GetPosition(), 0);
  EXPECT_EQ(copy.GetServiceType(), 1);
  EXPECT_NE(copy.GetData(), buf.GetData());
  EXPECT_EQ(0, memcmp(copy.GetData(), kPktStatusRsp, sizeof kPktStatusRsp));
}

TEST(MsgBuf, EveryAccessStaysInsideTheBuffer) {
  MsgBuf empty(0);
  EXPECT_TRUE(empty.AtEnd());
  uint8_t b = 7;
  EXPECT_FALSE(empty.GetUInt8(b));
  // A failed read leaves the caller's variable as it was.
  EXPECT_EQ(b, 7);
  EXPECT_TRUE(empty.Overrun());
  empty.Rewind();
  EXPECT_FALSE(empty.Overrun());

  const uint8_t three[] = {1, 2, 3};
  MsgBuf buf(three, 3);
  uint32_t v = 0;
  EXPECT_FALSE(buf.GetUInt32(v));  // 4 bytes from 3: nothing read, position unchanged
  EXPECT_EQ(buf.GetPosition(), 0);
  EXPECT_TRUE(buf.Overrun());
  buf.Rewind();
  EXPECT_EQ(buf.GetUInt16(), 0x0201);
  // A read by value returns 0 when it doesn't fit, so only Overrun() tells this from a real 0.
  EXPECT_EQ(buf.GetUInt16(), 0);  // one byte left
  EXPECT_TRUE(buf.Overrun());
  uint8_t out[8] = {};
  EXPECT_FALSE(buf.GetBytes(out, 2));
  EXPECT_FALSE(buf.GetBytes(out, -1));
  EXPECT_TRUE(buf.GetBytes(out, 0));  // a count of 0 touches nothing
  EXPECT_EQ(buf.GetPosition(), 2);

  MsgBuf small(2);
  EXPECT_FALSE(small.PutUInt32(1));
  // The refused 4-byte write left the position at 0, so two bytes still fit. They are stored as EF
  // BE.
  EXPECT_TRUE(small.PutUInt16(0xBEEF));
  EXPECT_FALSE(small.PutUInt8(1));
  EXPECT_FALSE(small.PutBytes(three, 1));
  EXPECT_EQ(small.GetData()[1], 0xBE);
}

TEST(MsgBuf, SecretBytesAreMaskedInDumpsAndCopies) {
  MsgBuf buf(6);
  buf.PutUInt8(0x18);
  buf.PutUInt16(3);
  buf.PutSecretBytes("pw!", 3);
  // Dumping a copy shows that the masked range is copied along with the bytes.
  const std::string dump = Dump(MsgBuf(buf));
  EXPECT_EQ(dump, "Buffer (6 bytes): \n0000: 18 03 00 ** ** ** \n\n");
  EXPECT_EQ(buf.GetData()[3], 'p');  // the bytes themselves are written
}

TEST(QmiNames, TablesAndLookups) {
  EXPECT_STREQ(QmiErrorName(0), "None");
  EXPECT_STREQ(QmiErrorName(19), "Arguement Too Long");
  EXPECT_STREQ(QmiErrorName(2), "No Memmory");
  EXPECT_STREQ(QmiErrorName(34), "Authentication Failed");
  // Codes in these gaps have a text of their own, distinct from the "unknown" returned for 35 and
  // above.
  for (int code : {11, 12, 13, 18, 20, 21}) EXPECT_STREQ(QmiErrorName(code), "UNSUPPORTED ERROR CODE");
  for (uint32_t bad : {35u, 0xFFFFu, 0xFFFFFFFFu}) EXPECT_STREQ(QmiErrorName(bad), "unknown");
  EXPECT_STREQ(DataBearerTechName(0), "INVALID DATA BEARER TECHNOLOGY");
  EXPECT_STREQ(DataBearerTechName(5), "IEEE 802.11 (WiFi)");
  EXPECT_STREQ(DataBearerTechName(6), "unknown");
  EXPECT_STREQ(RadioIfName(5), "UMTS");
  EXPECT_STREQ(RadioIfName(200), "unknown");
  EXPECT_STREQ(ServiceTypeName(3), "NAS");
  EXPECT_STREQ(ServiceTypeName(255), "unknown");
}

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>

#include "messages/SmsText.h"

using namespace platform;

namespace {

// UTF-16 units as big-endian bytes through iconv, then as upper-case hex.
std::string IconvHex(const WString& text) {
  iconv_t cd = iconv_open("UTF-16BE", "UTF-16LE");
  EXPECT_NE(cd, (iconv_t)-1);
  std::string in;
  for (char16_t u : text) {
    in.push_back(static_cast<char>(u & 0xFF));
    in.push_back(static_cast<char>(u >> 8));
  }
  std::string out(in.size() + 8, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), (size_t)-1);
  iconv_close(cd);
  out.resize(out.size() - ol);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : out) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 0xF]);
  }
  return hex;
}

}  // namespace

TEST(SmsText, HexTable) {
  SetCodePages("CP1252", "CP437");
  struct Case {
    const char* hex;
    WString text;
  } cases[] = {
      {"0041", u"A"},
      {"", u""},
      {"00480069002000E9", u"Hi \u00e9"},
      {"20AC", u"\u20ac"},  // CP1252 holds the euro sign
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeUcs2Hex(c.text), c.hex) << c.hex;
    EXPECT_EQ(DecodeUcs2Hex(c.hex), c.text) << c.hex;
  }
  // A trailing short group is ignored, digits in either case are read.
  EXPECT_EQ(DecodeUcs2Hex("00410"), u"A");
  EXPECT_EQ(DecodeUcs2Hex("00e9"), u"\u00e9");
  // A character outside the ANSI code page comes back as its default character.
  EXPECT_EQ(DecodeUcs2Hex("04140041"), u"?A");
  // A group that is not a hexadecimal number decodes to the same default.
  EXPECT_EQ(DecodeUcs2Hex("00G1004 0041"), u"??A");
  // A lone surrogate is one default character; the unit after it stays.
  EXPECT_EQ(DecodeUcs2Hex("0041D8000042"), u"A?B");
  EXPECT_EQ(DecodeUcs2Hex("DC000042"), u"?B");
  EXPECT_EQ(DecodeUcs2Hex("D83DDE000042"), u"?B");  // a whole pair outside the code page
  EXPECT_EQ(AnsiToUcs2Hex("A\xe9"), "004100E9");
  EXPECT_EQ(EncodeUcs2ByteHex(u"abc"), 6u);
}

TEST(SmsText, HexAgreesWithIconv) {
  std::mt19937 rng(7);
  WString text;
  for (int i = 0; i < 2000; ++i) {
    char16_t u = static_cast<char16_t>(rng() % 0xD800);  // no surrogates: iconv refuses lone ones
    text.push_back(u ? u : u'x');
  }
  EXPECT_EQ(EncodeUcs2Hex(text), IconvHex(text));
}

TEST(SmsText, Ucs2Bytes) {
  uint8_t bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(WideToUcs2Bytes(u"A", bytes, sizeof bytes), 2u);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x41);
  EXPECT_EQ(bytes[2], 9);  // no terminator
  EXPECT_EQ(WideToUcs2Bytes(nullptr, bytes, sizeof bytes), 0u);
  EXPECT_EQ(bytes[0], 0);
  // A text longer than the buffer is cut at a whole unit.
  EXPECT_EQ(WideToUcs2Bytes(u"abcde", bytes, 7), 6u);

  const uint8_t in[] = {0x20, 0xAC, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42};
  char16_t wide[8];
  EXPECT_EQ(Ucs2BytesToWide(in, sizeof in, wide, 8), 2u);
  EXPECT_EQ(WString(wide), u"\u20acA");
  EXPECT_EQ(Ucs2BytesToWide(in, 3, wide, 8), 1u);  // odd byte left over
  EXPECT_EQ(Ucs2BytesToWide(in, sizeof in, wide, 2), 1u);  // always terminated
  EXPECT_EQ(wide[1], 0);
}

TEST(SmsText, ByteString) {
  char buf[8] = {};
  EXPECT_EQ(WideToByteString(u"AT\u00e9\u20ac!", buf, sizeof buf), 5u);
  EXPECT_EQ(std::string(buf, 5), std::string("AT\xe9\0!", 5));
  char small[3] = {};
  EXPECT_EQ(WideToByteString(u"AT+CMGR", small, sizeof small), 3u);  // never past the buffer
  char filled[6] = {'a', 'b', 0, 'c', 0, 0};
  EXPECT_EQ(WideToByteString(nullptr, filled, sizeof filled), 0u);
  EXPECT_EQ(filled[0], 0);
  EXPECT_EQ(filled[1], 0);
  EXPECT_EQ(filled[3], 'c');  // only up to the first zero byte
  EXPECT_EQ(WideToByteString(u"AT+CPBR=1\r"), "AT+CPBR=1\r");
}

// Our hexadecimal texts and 7-bit alphabet read back by an outside decoder.
#include <gtest/gtest.h>

#include <map>

#include "messages/SmsLimits.h"
#include "messages/SmsText.h"
#include "messages/tests/GammuPeer.h"
#include "platform/text/WideText.h"

using namespace platform;

namespace {

// An SMS-SUBMIT to "1234" whose user data are `septets`, packed seven bits
// each from the lowest bit up.
std::vector<uint8_t> SubmitWithSeptets(const std::vector<uint8_t>& septets) {
  std::vector<uint8_t> pdu = {0x00, 0x01, 0x00, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00,
                              static_cast<uint8_t>(septets.size())};
  uint32_t bits = 0;
  int held = 0;
  for (uint8_t s : septets) {
    bits |= static_cast<uint32_t>(s & 0x7F) << held;
    held += 7;
    while (held >= 8) {
      pdu.push_back(static_cast<uint8_t>(bits & 0xFF));
      bits >>= 8;
      held -= 8;
    }
  }
  if (held > 0) pdu.push_back(static_cast<uint8_t>(bits & 0xFF));
  return pdu;
}

}  // namespace

TEST(SmsOutsideCheck, HexTextsAgreeWithTheOutsideCodec) {
  SetCodePages("CP1252", "CP437");
  const std::u16string texts[] = {
      u"", u"A", u"Hello, world!", u"Hi \u00e9\u00e8", u"\u20ac 5",
      u"\u041f\u0440\u0438\u0432\u0435\u0442", u"\u4f60\u597d", u"\U0001F600 ok",
      u"line\r\nnext", std::u16string(u"a\0b", 3)};
  for (const auto& t : texts) {
    const std::string ours = EncodeUcs2Hex(WString(t.begin(), t.end()));
    EXPECT_EQ(ours, gammupeer::EncodeHex(t)) << ours;
    if (t.find(u'\0') == std::u16string::npos) {
      EXPECT_EQ(gammupeer::DecodeHex(ours), t) << ours;
    }
  }
  // Decoding: texts the code page holds come back whole; lower-case digits too.
  const char* hexes[] = {"0041", "00480069002000E9", "20AC0020", "00e900c0", ""};
  for (const char* hex : hexes) {
    const WString ours = DecodeUcs2Hex(hex);
    EXPECT_EQ(std::u16string(ours.begin(), ours.end()), gammupeer::DecodeHex(hex)) << hex;
  }
}

TEST(SmsOutsideCheck, SevenBitTableAgreesWithTheOutsideDecoder) {
  const char16_t* table = GsmAlphabetTable();
  // Where we knowingly differ: the escape position holds a space in our
  // table (the outside decoder starts an extension there), and the
  // extension table's form feed is not one of ours (that row keeps the line
  // feed of the default alphabet).
  std::map<int, char16_t> differences;
  for (int code = 0; code < 128; ++code) {
    if (code == 27) continue;
    const auto single = gammupeer::DecodeSubmit(SubmitWithSeptets({static_cast<uint8_t>(code)}));
    ASSERT_TRUE(single.ok) << code;
    ASSERT_EQ(single.text.size(), 1u) << code;
    EXPECT_EQ(single.text[0], table[code]) << "septet " << code;

    const auto pair =
        gammupeer::DecodeSubmit(SubmitWithSeptets({27, static_cast<uint8_t>(code)}));
    ASSERT_TRUE(pair.ok) << code;
    ASSERT_FALSE(pair.text.empty()) << code;
    // An escape before a code with no extension character reads as that
    // code's default character for both decoders.
    const char16_t outside = pair.text.back();
    if (outside != table[128 + code]) differences[code] = outside;
  }
  EXPECT_EQ(differences, (std::map<int, char16_t>{{10, u'\f'}}));
}

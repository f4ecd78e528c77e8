// The JIS to Shift-JIS conversion, against iconv over all of JIS X 0208.

#include <gtest/gtest.h>
#include <iconv.h>

#include "terminal/tests/EmulatorTestSupport.h"

namespace terminal::test {
namespace {

// iconv's Shift-JIS form of one JIS X 0208 character sent as ISO-2022-JP;
// false when iconv does not know the character.
bool IconvShiftJis(uint8_t j1, uint8_t j2, std::string& out) {
  iconv_t cd = iconv_open("SHIFT_JIS", "ISO-2022-JP");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = std::string("\x1b$B") + static_cast<char>(j1) + static_cast<char>(j2) + "\x1b(B";
  char buf[16];
  char* inp = in.data();
  size_t inLeft = in.size();
  char* outp = buf;
  size_t outLeft = sizeof buf;
  const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return false;
  out.assign(buf, outp);
  return true;
}

TEST(Jis, MatchesIconvOverJisX0208) {
  RecordingHost host;
  TermConfig config;
  config.twoByte = true;
  Terminal t(host, config);
  t.Resize(2, 160);
  int compared = 0;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      std::string expect;
      if (!IconvShiftJis(static_cast<uint8_t>(j1), static_cast<uint8_t>(j2), expect)) continue;
      ASSERT_EQ(expect.size(), 2u) << j1 << "," << j2;
      uint8_t s1, s2;
      JisToShiftJis(static_cast<uint8_t>(j1), static_cast<uint8_t>(j2), s1, s2);
      ASSERT_EQ(static_cast<uint8_t>(expect[0]), s1) << std::hex << j1 << " " << j2;
      ASSERT_EQ(static_cast<uint8_t>(expect[1]), s2) << std::hex << j1 << " " << j2;
      // The same pair through the emulator's JIS mode.
      t.termWrite(std::string("\x1b[1;1H\x1b$B") + static_cast<char>(j1) + static_cast<char>(j2));
      ASSERT_EQ(t.termLineText(0).substr(0, 2), expect);
      ++compared;
    }
  }
  EXPECT_GT(compared, 6800);  // JIS X 0208 holds 6879 characters
}

}  // namespace
}  // namespace terminal::test

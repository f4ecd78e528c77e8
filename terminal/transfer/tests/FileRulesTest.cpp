// Tables of the transfer's pure rules: MacBinary headers, the text test and
// conversion, type guesses, names, offers, block-0 text, the log line and
// the Finder companion.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/AppleDouble.h"
#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/files/MacBinary.h"
#include "terminal/transfer/files/TextRules.h"
#include "terminal/transfer/files/TransferFiles.h"
#include "terminal/transfer/xymodem/XyModemSender.h"

namespace terminal {
namespace {

// The tests give fixed bytes and strings to functions that need no engine, line or folder, and
// compare the results with tables. A failing row is identified by the text streamed after its
// check. Formats that the program both writes and reads are also tested in a round trip, where the
// builder's output goes through the parser and the fields must come back equal. The tests share no
// state, only small helpers that build their input.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A valid header with both forks filled. Each row of the table damages a fresh copy, so its result
// can be traced to that one change.
std::array<uint8_t, 128> GoodHeader() {
  MacBinaryHeader h;
  h.name = "Report";
  h.type = FourCC("TEXT");
  h.creator = FourCC("ttxt");
  h.dataLen = 300;
  h.rsrcLen = 20;
  return BuildMacBinary(h);
}

TEST(MacBinaryTest, HeaderTable) {
  struct Case {
    const char* what;
    // Changing a byte also makes the stored CRC stale. Rows that want kNot rather than kBadCrc
    // therefore show that the field checks decide before the CRC does. The 16 MB row sets the top
    // byte of the data length, turning 300 (0x12C) into 0x0100012C.
    std::function<void(std::array<uint8_t, 128>&)> change;
    MacBinaryTest want;
  } cases[] = {
      {"II with its CRC", [](auto&) {}, MacBinaryTest::kMacBinaryII},
      {"I: no version bytes", [](auto& h) { h[122] = h[123] = 0; }, MacBinaryTest::kMacBinary},
      {"II with a bad CRC", [](auto& h) { h[124] ^= 1; }, MacBinaryTest::kBadCrc},
      {"byte 0 not zero", [](auto& h) { h[0] = 1; }, MacBinaryTest::kNot},
      {"byte 74 two", [](auto& h) { h[74] = 2; }, MacBinaryTest::kNot},
      {"byte 82 set", [](auto& h) { h[82] = 1; }, MacBinaryTest::kNot},
      {"empty name", [](auto& h) { h[1] = 0; }, MacBinaryTest::kNot},
      {"name of 64", [](auto& h) { h[1] = 64; }, MacBinaryTest::kNot},
      {"control in name", [](auto& h) { h[3] = 10; }, MacBinaryTest::kNot},
      {"data fork 16 MB", [](auto& h) { h[83] = 1; }, MacBinaryTest::kNot},
      {"both forks empty",
       [](auto& h) {
         // Bytes 83 to 90 hold the two fork lengths. The version bytes are cleared as well, so the
         // refusal comes from the empty forks and not from a stale CRC.
         for (int i = 83; i < 91; ++i) h[i] = 0;
         h[122] = h[123] = 0;
       },
       MacBinaryTest::kNot},
  };
  for (const auto& c : cases) {
    auto h = GoodHeader();
    c.change(h);
    EXPECT_EQ(TestMacBinary(h), c.want) << c.what;
  }
  // One byte short of a header is refused, however good the rest. The temporary array lives until
  // the end of the statement, so the span stays valid during the call.
  EXPECT_EQ(TestMacBinary(std::span<const uint8_t>(GoodHeader().data(), 127)), MacBinaryTest::kNot);
}

TEST(MacBinaryTest, ParseGivesWhatBuildWrote) {
  MacBinaryHeader h;
  h.name = "A file";
  h.type = FourCC("APPL");
  h.creator = FourCC("ABCD");
  // Bits are set in both halves of the flags, because MacBinary II stores the two bytes in
  // separate places.
  h.finderFlags = 0x2104;
  h.locked = true;
  h.dataLen = 0x123456;
  h.rsrcLen = 77;
  // Both dates are above 2147483647, so reading them as signed numbers would show.
  h.createDate = 3000000000u;
  h.modDate = 3100000000u;
  const auto b = BuildMacBinary(h);
  const MacBinaryHeader p = ParseMacBinary(b);
  EXPECT_EQ(p.name, h.name);
  EXPECT_EQ(p.type, h.type);
  EXPECT_EQ(p.creator, h.creator);
  EXPECT_EQ(p.finderFlags, h.finderFlags);
  EXPECT_TRUE(p.locked);
  EXPECT_EQ(p.dataLen, h.dataLen);
  EXPECT_EQ(p.rsrcLen, h.rsrcLen);
  EXPECT_EQ(p.createDate, h.createDate);
  EXPECT_EQ(p.modDate, h.modDate);
  // A CRC of this kind taken over the data and its own stored value gives 0, so 126 bytes are
  // covered: 124 of header and 2 of CRC.
  EXPECT_EQ(Crc16Xmodem(b.data(), 126), 0);
}

TEST(TextRulesTest, ConversionToLinuxLines) {
  struct Case {
    std::vector<std::string> blocks;
    std::string want;
  } cases[] = {
      {{"a\r\nb\r\n"}, "a\nb\n"},
      {{"\r\n\r\n"}, "\n\n"},
      {{"\n\n"}, "\n\n"},
      {{"a\rb\r"}, "a\nb\n"},
      {{"a\r", "\nb"}, "a\nb"},  // CR LF split between blocks
      {{std::string("a\0b", 3)}, "ab"},
      {{"ab\x1A" "cd", "ef"}, "abef"},  // ^Z drops the rest of its block only
      {{"\xE9t\xE9"}, "\xE9t\xE9"},
      {{"\r\n\n"}, "\n\n"},
  };
  for (const auto& c : cases) {
    // The last byte seen is carried from block to block and must start at 0 for each new text. In
    // the split case the first block gives "a" and LF and leaves CR here, so the LF that opens the
    // second block is dropped.
    uint8_t last = 0;
    std::vector<uint8_t> out;
    for (const auto& b : c.blocks) ConvertReceivedText(Bytes(b), last, out);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.want) << c.blocks[0];
  }
}

// ESC, tab, backspace, form feed and ^Z count as text. A NUL rules a block out in mode S but not
// in mode T. Even in mode T, ten control bytes are too many, while nine still pass.
TEST(TextRulesTest, TextTest) {
  EXPECT_TRUE(IsTextBlock(Bytes("Hello\r\n\tWorld\x1B[m\x04\x08\x0C\x1A"), 'S'));
  EXPECT_FALSE(IsTextBlock(Bytes(std::string("ab\0c", 4)), 'S'));
  EXPECT_TRUE(IsTextBlock(Bytes(std::string("ab\0c", 4)), 'T'));
  EXPECT_FALSE(IsTextBlock(Bytes(std::string(10, '\x01')), 'T'));
  EXPECT_TRUE(IsTextBlock(Bytes(std::string(9, '\x01')), 'T'));
}

TEST(TextRulesTest, TypeGuesses) {
  // An item is a kind digit, four characters of creator, four of type, and a pattern. Kind 0
  // compares the pattern with the start of the data, kind 1 with the end of the name, ignoring
  // case. "short" is too short to be an item and is passed over, but the empty item ends the walk,
  // so the last rule is never reached.
  const std::vector<std::string> rules = {"short", "0CREATYPEGIF8", "1zipcZIP .zip", "", "0AAAABBBBxyz"};
  struct Case {
    std::string data, name;
    std::optional<std::pair<uint32_t, uint32_t>> want;
  } cases[] = {
      {"GIF89a...", "x", std::make_pair(FourCC("CREA"), FourCC("TYPE"))},
      {"GIF", "x", std::nullopt},  // data shorter than the pattern
      {"data", "ARCHIVE.ZIP", std::make_pair(FourCC("zipc"), FourCC("ZIP "))},
      {"data", "zip", std::nullopt},
      {"xyz", "x", std::nullopt},  // the walk ends at the empty item
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GuessFileType(rules, Bytes(c.data), c.name), c.want) << c.data << " " << c.name;
  }
}

// The path is cut first and the rest judged afterwards, which is why "dir/.." is refused like a
// plain "..". A colon becomes a semicolon, and a NUL is dropped rather than ending the name.
TEST(FileNamesTest, FolderSafeNames) {
  struct Case {
    std::string offered;
    std::optional<std::string> want;
  } cases[] = {
      {"../../.profile", ".profile"}, {"/etc/x", "x"},        {"a/b", "b"},
      {"", std::nullopt},             {".", std::nullopt},   {"..", std::nullopt},
      {"dir/..", std::nullopt},       {"a:b", "a;b"},         {std::string("x\0y", 3), "xy"},
      {"plain name.txt", "plain name.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderSafeName(c.offered), c.want) << c.offered;
}

// Form 0 drops the characters it does not allow, form 1 puts an underscore for each, and form 3
// leaves the name alone. Form 2 keeps the last extension and cuts the rest to eight: "Report.txt"
// loses its dot to become "Reporttxt", then "Reporttx".
TEST(FileNamesTest, NamesForSending) {
  struct Case {
    std::string name;
    int form;
    std::string want;
  } cases[] = {
      {"Report.txt.bak", 2, "Reporttx.bak"}, {"My file?", 1, "My_file_"}, {"My file?", 0, "Myfile"},
      {"My file?", 3, "My file?"},          {"a<b>c*d/e\\f", 0, "abcdef"}, {"caf\xC3\xA9", 0, "caf"},
      {"longername", 2, "longerna"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameForSending(c.name, c.form), c.want) << c.name << " " << c.form;
}

TEST(FileNamesTest, DatedAndNumberedNames) {
  const std::time_t now = 1700000000;
  const std::string base = "QRcv " + ShortDate(now);
  // The date becomes part of a file name, so a slash in it would act as a path separator.
  EXPECT_EQ(base.find('/'), std::string::npos);
  std::set<std::string> taken;
  // The set is captured by reference, so each name inserted below changes the next answer.
  auto exists = [&](const std::string& n) { return taken.count(n) > 0; };
  EXPECT_EQ(MakeDatedName("QRcv ", now, exists), base);
  taken.insert(base);
  EXPECT_EQ(MakeDatedName("QRcv ", now, exists), base + " A");
  taken.insert(base + " A");
  EXPECT_EQ(MakeDatedName("QRcv ", now, exists), base + " B");

  taken = {"file", "file #1"};
  EXPECT_EQ(MakeNumberedName("file", exists), "file #2");
  const std::string name28(28, 'n');
  // At 28 characters the number is added without " #", which keeps the result at 29 characters
  // instead of 31.
  EXPECT_EQ(MakeNumberedName(name28, exists), name28 + "1");
  // Characters, not bytes: 27 two-byte letters still get " #".
  std::string wide;
  for (int i = 0; i < 27; ++i) wide += "\xC3\xA9";
  EXPECT_EQ(MakeNumberedName(wide, exists), wide + " #1");
  EXPECT_EQ(CutChars(wide, 3), "\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(NameFromWire("caf\x8E"), "caf\xC3\xA9");  // Mac Roman when not UTF-8
}

// The trailing NULs stand for the padding of a real block, which the reader must not take for more
// text.
std::string Offer(const std::string& name, const std::string& text) {
  return name + '\0' + text + '\0' + std::string(20, '\0');
}

// The size is decimal and the time octal: 13727410000 is 1600000000. A field that is malformed,
// negative or too large counts as not given, so "12x" yields -1 and not 12. Bytes copies exactly
// the characters listed, so the rows without a NUL test that reading stops at the end.
TEST(FileOfferTest, ReadWithinItsBytes) {
  struct Case {
    std::string bytes;
    std::string name;
    int64_t size, mtime;
    bool hasMode;
  } cases[] = {
      {Offer("a.bin", "1000 13727410000 100644 3 4000"), "a.bin", 1000, 1600000000, true},
      {Offer("a.bin", "0"), "a.bin", -1, 0, false},  // size 0 is unknown
      {Offer("a.bin", "3000000000"), "a.bin", 3000000000LL, 0, false},
      {Offer("a.bin", "12x 99"), "a.bin", -1, 0, false},  // 9 is not octal
      {Offer("a.bin", "-5"), "a.bin", -1, 0, false},
      {Offer("a.bin", "9999999999999999999999"), "a.bin", -1, 0, false},
      {std::string(128, 'N'), std::string(128, 'N'), -1, 0, false},  // no NUL at all
      {std::string("n") + '\0' + "77", "n", 77, 0, false},              // text without its NUL
  };
  for (const auto& c : cases) {
    const FileOffer o = ParseFileOffer(Bytes(c.bytes));
    EXPECT_EQ(o.name, c.name);
    EXPECT_EQ(o.size, c.size) << c.bytes;
    EXPECT_EQ(o.mtime, c.mtime) << c.bytes;
    EXPECT_EQ(o.hasMode, c.hasMode) << c.bytes;
  }
}

TEST(Block0Test, TextAndOctal) {
  EXPECT_EQ(FormatOctal(8), "010");
  EXPECT_EQ(FormatOctal(0), "00");
  // The argument is an octal literal, so the same digits must come back with a single leading 0.
  EXPECT_EQ(FormatOctal(01234567), "01234567");
  EXPECT_EQ(Block0Text(300, 1600000000, 3, 5000), "300 013727410000 0 0 3 5000");
  // What our text says, the offer reader reads back.
  std::string block = "name";
  block.push_back('\0');
  // The size does not fit 32 bits, and no NUL follows the text, so the end of the bytes must end
  // it.
  block += Block0Text(5000000000LL, 1600000000, 1, 0);
  const FileOffer o = ParseFileOffer(Bytes(block));
  EXPECT_EQ(o.size, 5000000000LL);
  EXPECT_EQ(o.mtime, 1600000000);
}

TEST(TransferLogTest, LineAndStatus) {
  LogLine l;
  l.when = 1700000000;
  l.direction = 'R';
  l.protocol = "yg";
  l.speed = 115200;
  l.bytes = 100000000;  // bytes x 60 passes 32 bits
  l.ticks = 600;
  l.entry = "Local";
  l.file = "f.bin";
  const std::string line = FormatLogLine(l);
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  // No tab follows the last field, so the loop leaves it over. The count is asserted before fields
  // are read by index.
  fields.push_back(line.substr(start));
  ASSERT_EQ(fields.size(), 10u) << line;
  EXPECT_EQ(fields[2], "Ryg");
  EXPECT_EQ(fields[3], "115200");
  EXPECT_EQ(fields[4], "100000000");
  EXPECT_EQ(fields[5], "10");
  EXPECT_EQ(fields[6], "10000000");
  // 600 ticks at 60 a second are 10 seconds, so the rate is 10000000 cps. At ten bits a character,
  // 115200 allows 11520 cps, and 1000000000 / 11520 is cut to 86805.
  EXPECT_EQ(fields[7], "86805%");
  EXPECT_EQ(fields[9], "f.bin");
  EXPECT_EQ(FormatLogStatus(l), "100000000 bytes, 0:10 elapsed, 10000000 cps, 86805%");

  l.resumed = true;
  l.complete = false;
  EXPECT_NE(FormatLogLine(l).find("\tResume, Incomplete"), std::string::npos);
  l.resumed = false;
  // The remarks come after the file name as a field of their own, which a complete, unresumed
  // transfer does not have.
  EXPECT_NE(FormatLogLine(l).find("f.bin\tIncomplete"), std::string::npos);
  // No time and no speed: no division by zero.
  l.ticks = 0;
  l.speed = 50;
  EXPECT_EQ(FormatLogStatus(l), "100000000 bytes, 0:00 elapsed, 0 cps, 0% Incomplete");
  EXPECT_EQ(FormatDuration(3725), "1:02:05");
  EXPECT_EQ(FormatDuration(65), "1:05");
}

TEST(AppleDoubleTest, RoundTripAndRefusals) {
  FinderData d;
  d.type = FourCC("APPL");
  d.creator = FourCC("XYZW");
  d.flags = 0x2000;
  d.iconV = 5;
  // A negative position shows that the icon coordinates are read back as signed.
  d.iconH = -3;
  d.hasCreateDate = true;
  d.createUnix = 1500000000;
  d.rsrc = {1, 2, 3, 4, 5};
  const auto bytes = BuildAppleDouble(d);
  const auto back = ParseAppleDouble(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type, d.type);
  EXPECT_EQ(back->creator, d.creator);
  EXPECT_EQ(back->flags, d.flags);
  EXPECT_EQ(back->iconV, 5);
  EXPECT_EQ(back->iconH, -3);
  EXPECT_EQ(back->createUnix, 1500000000);
  EXPECT_EQ(back->rsrc, d.rsrc);
  auto cut = bytes;
  cut.resize(cut.size() - 1);  // the resource entry runs past the end
  EXPECT_FALSE(ParseAppleDouble(cut));
  auto wrong = bytes;
  // This is the last byte of the magic number, so the data is no longer AppleDouble.
  wrong[3] = 0;
  EXPECT_FALSE(ParseAppleDouble(wrong));
}

}  // namespace
}  // namespace terminal

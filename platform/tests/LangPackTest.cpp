/*
 * Checks language packs from both ends: Serialize and Parse must carry a LangPackData through
 * bytes and back and refuse damaged ones, and PackSourceCompiler must build the same data from a
 * folder of text and media files. RichPack supplies the binary tests with a pack in memory, and
 * TempDir gives a scratch folder where files are needed. One test joins the two halves by
 * comparing the compiled English sources with the pack under the binary folder, so the build must
 * have made that pack first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/langpack/LangPack.h"
#include "platform/langpack/PackSourceCompiler.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gathers the awkward values a round trip could lose: a negative language and coordinate, the ids
// 0 and 65535, an empty string, text outside ASCII, a line break, quotes, and controls with and
// without styles.
LangPackData RichPack() {
  LangPackData d;
  d.company = 7;
  d.language = -3;
  d.name = u"Test \u00e9";
  d.strings[0] = u"";
  d.strings[272] = u"Title";
  d.strings[65535] = u"line\nbreak \u4e2d";
  DialogTemplate t;
  t.id = 301;
  t.caption = u"Password";
  t.rect = {1, -2, 300, 120};
  t.styles = {"MODAL", "CENTER"};
  t.controls.push_back({1008, "EDIT", u"", {10, 10, 100, 20}, {"PASSWORD"}});
  t.controls.push_back({1271, "STATIC", u"Say \"hi\"", {10, 40, 200, 20}, {"HIDDEN"}});
  t.controls.push_back({1, "DEFPUSHBUTTON", u"OK", {10, 80, 60, 24}, {}});
  d.dialogs[301] = t;
  // These bytes are too few to be real images; the format is stated beside them, and both must
  // survive the round trip.
  d.bitmaps[180] = {ImageFormat::Bmp, {'B', 'M', 1, 2, 3}};
  d.icons[128] = {ImageFormat::Png, {0x89, 'P', 'N', 'G'}};
  d.documents[153] = {'<', 'p', '>', 0xC3, 0xA9};
  return d;
}

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("langpack-test") {}
  // Makes the parent folders first, so a name like "help/153.html" works. Binary mode keeps bytes
  // and line ends as given, and a file already there is replaced.
  void Write(const std::string& name, const std::string& text) const {
    fs::create_directories((path / name).parent_path());
    std::ofstream(path / name, std::ios::binary) << text;
  }
};

}  // namespace

TEST(LangPack, SerializeAndParseRoundTrip) {
  const LangPackData d = RichPack();
  const auto bytes = LangPack::Serialize(d);
  std::string error;
  auto pack = LangPack::Parse(bytes, &error);
  ASSERT_TRUE(pack) << error;
  EXPECT_EQ(pack->Data(), d);
  EXPECT_EQ(pack->Company(), 7);
  EXPECT_EQ(pack->Text(272), u"Title");
  // String tells that an id is absent, while Text gives an empty string for it.
  EXPECT_FALSE(pack->String(273));
  EXPECT_EQ(pack->Text(273), u"");
  ASSERT_TRUE(pack->Dialog(301));
  // The style was stored as "CENTER", so the lookup must ignore case.
  EXPECT_TRUE(pack->Dialog(301)->HasStyle("center"));
  ASSERT_TRUE(pack->Dialog(301)->Control(1271));
  EXPECT_EQ(pack->Dialog(301)->Control(1271)->text, u"Say \"hi\"");
  EXPECT_EQ(pack->Bitmap(180)->format, ImageFormat::Bmp);
  EXPECT_EQ(pack->Icon(128)->format, ImageFormat::Png);
  // 180 is the id of a bitmap; icons have ids of their own.
  EXPECT_FALSE(pack->Icon(180));

  LangPackData noNumbers;  // a pack lacking its numbers still reads, without them
  auto bare = LangPack::Parse(LangPack::Serialize(noNumbers));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->Company());
  EXPECT_FALSE(bare->Language());
}

TEST(LangPack, TruncatedOrDamagedPacksGiveAnErrorNeverACrash) {
  const auto good = LangPack::Serialize(RichPack());
  std::string error;
  // Every cut, from no bytes to one byte short, must be refused.
  for (size_t n = 0; n < good.size(); ++n) {
    auto pack = LangPack::Parse(std::span(good.data(), n), &error);
    EXPECT_FALSE(pack) << "cut at " << n;
    EXPECT_FALSE(error.empty());
  }
  // The fixed seed repeats the same damage in each run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    auto bytes = good;
    const int flips = 1 + static_cast<int>(rng() % 8);
    // A byte may be hit twice or get the value it had, so a round can still hold a valid pack;
    // that is why either outcome is accepted below.
    for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
    // Every third round is also cut to a random length, at least one byte short.
    if (round % 3 == 0) bytes.resize(rng() % bytes.size());
    auto pack = LangPack::Parse(bytes, &error);  // a pack or an error
    if (pack) {
      // A damaged pack that still parses must keep to the limit of 4096 controls in a dialog.
      for (const auto& [id, d] : pack->Data().dialogs) EXPECT_LE(d.controls.size(), 4096u);
    }
  }
  for (int round = 0; round < 500; ++round) {
    std::vector<uint8_t> junk(rng() % 400);
    for (auto& b : junk) b = static_cast<uint8_t>(rng());
    // Even rounds with room for it start with the pack's mark, so the fields behind it are tried
    // with random values too.
    if (round % 2 == 0 && junk.size() >= 8) std::copy_n("DASHLANG", 8, junk.begin());
    LangPack::Parse(junk, &error);
  }
  TempDir dir;
  EXPECT_FALSE(LangPack::Open((dir.path / "none.lang").string(), &error));
  EXPECT_NE(error.find("none.lang"), std::string::npos);
  // 40 bytes hold the 32-byte header and only 8 bytes of the first 20-byte table entry.
  dir.Write("cut.lang", std::string(good.begin(), good.begin() + 40));
  EXPECT_FALSE(LangPack::Open((dir.path / "cut.lang").string(), &error));
  EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

// Entries whose data overlap: every entry is copied out, so a small pack of
// entries all naming one large range would ask for entries x range bytes.
TEST(LangPack, EntriesSharingTheirDataRefused) {
  // The table ends at 32 + 20 x 200 = 4032 and the whole pack has 8128 bytes, yet copying the
  // shared range for each entry would take 200 x 4096 = 819200 bytes.
  const uint32_t entries = 200;
  const uint32_t tableEnd = 32 + 20 * entries, dataSize = 4096;
  std::vector<uint8_t> bytes(tableEnd + dataSize, 0x41);
  // Stores a number low byte first, as the pack has it, whatever the byte order of the machine.
  auto put = [&bytes](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::copy_n("DASHLANG", 8, bytes.begin());
  put(8, 1);
  put(12, 3);
  put(16, 7);
  put(20, 9);
  // This count must match the number of table entries written below.
  put(24, entries);
  put(28, 0);
  for (uint32_t i = 0; i < entries; ++i) {
    // An entry is five 4-byte numbers; after the kind and the id, the last two are the offset of
    // its data from the start of the pack and the length in bytes.
    const size_t e = 32 + 20 * i;
    put(e, 1);          // string
    put(e + 4, 1000 + i);
    put(e + 8, 0);
    put(e + 12, tableEnd);
    put(e + 16, dataSize);
  }
  std::string error;
  EXPECT_FALSE(LangPack::Parse(bytes, &error));
  EXPECT_NE(error.find("overlap"), std::string::npos) << error;
  // Laid apart, the same entries are read.
  for (uint32_t i = 0; i < entries; ++i) {
    // Each entry now has 20 bytes to itself: 200 x 20 = 4000 fit in the 4096, and the last range
    // ends at 8032.
    put(32 + 20 * i + 12, tableEnd + i * 20);
    put(32 + 20 * i + 16, 20);
  }
  auto pack = LangPack::Parse(bytes, &error);
  ASSERT_TRUE(pack) << error;
  EXPECT_EQ(pack->Data().strings.size(), entries);
  // A string is stored in 2-byte units, so 20 bytes give 10.
  EXPECT_EQ(pack->Text(1000).size(), 10u);
}

TEST(LangPack, EnglishPackSourcesAndBuiltPack) {
  PackSourceCompiler compiler;
  LangPackData d;
  std::string error;
  ASSERT_TRUE(compiler.Compile(std::string(DASH_SOURCE_DIR) + "/lang/en", d, error)) << error;
  EXPECT_EQ(d.company, 1);
  EXPECT_EQ(d.language, 9);
  // Indexing adds an empty text for a missing id, so such an id fails here and also changes d for
  // the comparison with the built pack.
  for (uint32_t id : {103u, 154u, 167u, 272u, 360u, 379u}) EXPECT_FALSE(d.strings[id].empty()) << id;
  EXPECT_TRUE(d.dialogs.count(179));
  EXPECT_TRUE(d.bitmaps.count(180));
  ASSERT_TRUE(d.documents.count(153));  // the user guide
  EXPECT_NE(std::string(d.documents[153].begin(), d.documents[153].end()).find("<title>"), std::string::npos);

  auto built = LangPack::Open(std::string(DASH_BINARY_DIR) + "/bin/lang/en.lang", &error);
  ASSERT_TRUE(built) << error;
  EXPECT_EQ(built->Data(), d);  // the build step made it from the same sources
}

TEST(PackSourceCompiler, SourcesAndTheirErrors) {
  TempDir dir;
  dir.Write("pack.ini", "# comment\ncompany = 3\nlanguage=9\nname=Test\n");
  // Backslashes are doubled for C++; the file holds a real tab after each id and two-character
  // escapes inside the text. Id 11 has nothing after its tab and must be kept as an empty text.
  dir.Write("strings-a.txt", "# c\n\n10\tTab\\there\\nand \\\\ back\\r\\n\n11\t\n12\tskin\\default.ini\\\n");
  dir.Write("dialogs-a.dlg",
            "DIALOG 5 0 0 200 100 \"Cap \\\"q\\\"\" MODAL\n"
            "  CONTROL 1001 EDIT 1 2 3 4 \"\" PASSWORD NUMBER\n"
            "END\n");
  // The number in each file name becomes the id. The icon's bytes are plain text, so its format
  // has to come from the ".ico" ending.
  dir.Write("bitmaps/180.bmp", "BMxx");
  dir.Write("icons/128.ico", "icon");
  dir.Write("help/153.html", "<p>guide</p>");
  PackSourceCompiler c;
  LangPackData d;
  std::string error;
  ASSERT_TRUE(c.Compile(dir.path.string(), d, error)) << error;
  EXPECT_EQ(d.company, 3);
  EXPECT_EQ(d.strings[10], u"Tab\there\nand \\ back\r\n");
  EXPECT_EQ(d.strings[11], u"");
  EXPECT_EQ(d.strings[12], u"skin\\default.ini\\");  // other backslashes stand for themselves
  EXPECT_EQ(d.dialogs[5].caption, u"Cap \"q\"");
  EXPECT_EQ(d.dialogs[5].controls.at(0).styles, (std::vector<std::string>{"PASSWORD", "NUMBER"}));
  EXPECT_EQ(d.icons[128].format, ImageFormat::Ico);
  EXPECT_EQ(std::string(d.documents[153].begin(), d.documents[153].end()), "<p>guide</p>");

  struct Case {
    const char* file;
    const char* text;
    const char* where;  // "<file>:<line>:" expected at the start of the error
  } cases[] = {
      {"pack.ini", "company=x\n", "pack.ini:1:"},
      {"pack.ini", "company=1\nlanguage 9\n", "pack.ini:2:"},
      {"pack.ini", "colour=1\n", "pack.ini:1:"},
      {"strings-b.txt", "# c\n12 no tab\n", "strings-b.txt:2:"},
      {"strings-b.txt", "10\tagain\n", "strings-b.txt:1:"},  // 10 is in strings-a.txt
      {"dialogs-b.dlg", "DIALOG 6 0 0 1 1 \"x\"\nCONTROL 1 SLIDER 0 0 1 1 \"\"\nEND\n", "dialogs-b.dlg:2:"},
      {"dialogs-b.dlg", "DIALOG 7 0 0 1 1 \"x\"\n\nCONTROL 1 EDIT 0 0 1 \"\"\n", "dialogs-b.dlg:3:"},
      {"dialogs-b.dlg", "DIALOG 8 0 0 1 1 \"unclosed\nEND\n", "dialogs-b.dlg:1:"},
      {"dialogs-b.dlg", "DIALOG 9 0 0 1 1 \"x\"\n", "dialogs-b.dlg:1:"},  // no END
      {"dialogs-b.dlg", "CONTROL 1 EDIT 0 0 1 1 \"\"\n", "dialogs-b.dlg:1:"},
      {"dialogs-b.dlg", "DIALOG 5 0 0 1 1 \"dup\"\nEND\n", "dialogs-b.dlg:1:"},
      {"dialogs-b.dlg", "DIALOG 10 0 0 1 1 \"x\"\nEND extra\n", "dialogs-b.dlg:2:"},
      {"bitmaps/181.tiff", "x", "bitmaps/181.tiff:0:"},
      {"icons/12.bmp", "x", "icons/12.bmp:0:"},
      {"help/guide.html", "x", "help/guide.html:0:"},
      {"help/154.txt", "x", "help/154.txt:0:"},
      {"strings-c.txt", "14\t\xff\xfe\n", "strings-c.txt:0:"},  // not UTF-8
  };
  for (const auto& k : cases) {
    TempDir bad;
    // The iterator gives a folder before its contents, so the target folder exists by the time a
    // file is copied into it.
    for (const auto& e : fs::recursive_directory_iterator(dir.path)) {
      if (e.is_regular_file()) fs::copy_file(e.path(), bad.path / fs::relative(e.path(), dir.path));
      else fs::create_directories(bad.path / fs::relative(e.path(), dir.path));
    }
    bad.Write(k.file, k.text);
    LangPackData out;
    std::string err;
    PackSourceCompiler fresh;
    EXPECT_FALSE(fresh.Compile(bad.path.string(), out, err)) << k.file << " " << k.text;
    // Joining the folder and k.where gives the full path with line number and colon, which the
    // error must start with.
    const std::string where = (bad.path / k.where).string();
    EXPECT_EQ(err.substr(0, where.size()), where) << err;
  }
}

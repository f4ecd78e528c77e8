// The resource file reader and writer, and string lists.

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"
#include "terminal/mac/BeRecord.h"
#include "terminal/resources/ResourceFile.h"
#include "terminal/resources/StringList.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

constexpr ResType kStr = MakeResType("STR#");
constexpr ResType kDial = MakeResType("Dial");

// A file written by hand from the format: one 'TEXT' resource id 128 named
// "Hi" holding "abc", one 'Dial' id -5 without a name holding 2 bytes.
std::vector<uint8_t> HandMadeFile() {
  std::vector<uint8_t> f;
  BeWriter w(f);
  // header: data offset, map offset, data length, map length
  w.U32(256); w.U32(256 + 13); w.U32(13); w.U32(28 + 2 + 16 + 24 + 3);
  f.resize(256, 0);  // reserved header area
  // data area
  w.U32(3); w.U8('a'); w.U8('b'); w.U8('c');  // offset 0
  w.U32(2); w.U8(0x12); w.U8(0x34);           // offset 7
  // map: header copy (16), next map (4), file ref (2), attributes (2)
  for (int i = 0; i < 16; ++i) w.U8(f[i]);
  w.U32(0); w.U16(0); w.U16(0x0080);
  w.U16(28);            // type list offset
  w.U16(28 + 2 + 16 + 24);  // name list offset
  // type list: count - 1, then type, count - 1, reference list offset
  w.U16(1);
  w.U32(MakeResType("TEXT")); w.U16(0); w.U16(2 + 16);
  w.U32(kDial); w.U16(0); w.U16(2 + 16 + 12);
  // reference lists: id, name offset, attributes, 24-bit data offset, handle
  w.U16(128); w.U16(0); w.U8(0x20); w.U24(0); w.U32(0);
  w.U16(static_cast<uint16_t>(-5)); w.U16(0xFFFF); w.U8(0); w.U24(7); w.U32(0);
  // name list
  w.U8(2); w.U8('H'); w.U8('i');
  return f;
}

TEST(ResourceFile, ReadsHandMadeFile) {
  ResourceFile f;
  std::string why;
  ASSERT_EQ(ResourceFile::Parse(HandMadeFile(), f, &why), kNoErr) << why;
  ASSERT_EQ(f.resources().size(), 2u);
  const Resource* text = f.GetNamed(MakeResType("TEXT"), "Hi");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->id, 128);
  EXPECT_EQ(text->attributes, 0x20);
  EXPECT_EQ(text->data, (std::vector<uint8_t>{'a', 'b', 'c'}));
  const Resource* dial = f.Get(kDial, -5);
  ASSERT_NE(dial, nullptr);
  EXPECT_FALSE(dial->hasName);
  EXPECT_EQ(dial->data, (std::vector<uint8_t>{0x12, 0x34}));
  // Our writer lays the same content out the same way.
  EXPECT_EQ(f.Serialize(), HandMadeFile());
}

TEST(ResourceFile, WriteReadIdentity) {
  ResourceFile f;
  f.Add(kStr, 256, std::nullopt, BuildStringList({"a", "", "ccc"}));
  f.Add(kDial, 3000, "Local", std::vector<uint8_t>(136, 7), 0x20);
  f.Add(kStr, 0, "Default", BuildStringList({"x"}));
  f.Add(MakeResType("qPrf"), 1, std::nullopt, {});
  const auto bytes = f.Serialize();
  ResourceFile g;
  ASSERT_EQ(ResourceFile::Parse(bytes, g), kNoErr);
  EXPECT_EQ(g.Serialize(), bytes);
  ASSERT_NE(g.GetNamed(kDial, "Local"), nullptr);
  EXPECT_EQ(g.GetNamed(kDial, "Local")->attributes, 0x20);
  EXPECT_TRUE(g.Get(MakeResType("qPrf"), 1)->data.empty());
  ResourceFile empty;
  ResourceFile e2;
  ASSERT_EQ(ResourceFile::Parse(empty.Serialize(), e2), kNoErr);
  EXPECT_TRUE(e2.resources().empty());
}

TEST(ResourceFile, EveryTruncationRefused) {
  const auto good = HandMadeFile();
  for (size_t n = 0; n < good.size(); ++n) {
    ResourceFile f;
    EXPECT_EQ(ResourceFile::Parse(std::span(good).first(n), f), kMapReadErr) << n;
  }
}

TEST(ResourceFile, BadCountsAndOffsetsRefused) {
  struct Patch {
    const char* what;
    size_t offset;
    uint32_t value;
    int width;
  };
  const size_t map = 256 + 13;
  const Patch patches[] = {
      {"data offset past end", 0, 0x7FFFFFFF, 4},
      {"map offset past end", 4, 0xFFFFFFF0, 4},
      {"data length past end", 8, 1000, 4},
      {"map length past end", 12, 0xFFFF, 4},
      {"type list offset", map + 24, 0xFFF0, 2},
      {"name list offset", map + 26, 0xFFF0, 2},
      {"type count", map + 28, 0x7FFF, 2},
      {"reference count", map + 30 + 4, 0x0100, 2},
      {"reference list offset", map + 30 + 6, 0xFFF0, 2},
      {"data offset of a resource", map + 46 + 6, 0xFFFF, 2},
      {"data length of a resource", 256, 0xFFFFFFFF, 4},
      {"name offset", map + 46 + 2, 0x0100, 2},
      {"duplicate id", map + 46 + 12, 128, 2},
  };
  for (const auto& p : patches) {
    auto bytes = HandMadeFile();
    if (p.width == 4) PutBe32(bytes, p.offset, p.value);
    else PutBe16(bytes, p.offset, static_cast<uint16_t>(p.value));
    if (std::string(p.what) == "duplicate id") {
      // make the second reference the same type's id: move it under 'TEXT'
      PutBe32(bytes, map + 30 + 8, MakeResType("TEXT"));
    }
    ResourceFile f;
    EXPECT_EQ(ResourceFile::Parse(bytes, f), kMapReadErr) << p.what;
  }
}

// A map may list up to 65536 resources of a type; reading them must not take
// time that grows with the square of their number.
TEST(ResourceFile, HugeReferenceListReadQuickly) {
  std::vector<uint8_t> f;
  BeWriter w(f);
  const uint32_t count = 65536;
  const uint32_t mapLen = 28 + 2 + 8 + 12 * count;
  w.U32(256); w.U32(256 + 4); w.U32(4); w.U32(mapLen);
  f.resize(256, 0);
  w.U32(0);  // one empty resource's data, shared by every reference
  for (int i = 0; i < 16; ++i) w.U8(f[i]);
  w.U32(0); w.U16(0); w.U16(0);
  w.U16(28); w.U16(static_cast<uint16_t>(mapLen > 0xFFFF ? 0xFFFF : mapLen));
  w.U16(0);                               // one type
  w.U32(kDial); w.U16(0xFFFF); w.U16(10);  // 65536 references
  for (uint32_t i = 0; i < count; ++i) {
    w.U16(static_cast<uint16_t>(i)); w.U16(0xFFFF); w.U8(0); w.U24(0); w.U32(0);
  }
  ResourceFile g;
  ASSERT_EQ(ResourceFile::Parse(f, g), kNoErr);
  EXPECT_EQ(g.resources().size(), count);
}

// References that all point at one block of data: each resource would get
// its own copy, so a small file could ask for gigabytes. Such a map is refused.
TEST(ResourceFile, ReferencesSharingOneLargeBlockRefused) {
  std::vector<uint8_t> f;
  BeWriter w(f);
  const uint32_t count = 4096, blockLen = 1 << 20;
  const uint32_t dataLen = 4 + blockLen;
  const uint32_t mapLen = 28 + 2 + 8 + 12 * count;
  w.U32(256); w.U32(256 + dataLen); w.U32(dataLen); w.U32(mapLen);
  f.resize(256, 0);
  w.U32(blockLen);
  f.resize(f.size() + blockLen, 0x55);
  for (int i = 0; i < 16; ++i) w.U8(f[i]);
  w.U32(0); w.U16(0); w.U16(0);
  w.U16(28); w.U16(static_cast<uint16_t>(mapLen > 0xFFFF ? 0xFFFF : mapLen));
  w.U16(0);                                                     // one type
  w.U32(kDial); w.U16(static_cast<uint16_t>(count - 1)); w.U16(10);
  for (uint32_t i = 0; i < count; ++i) {
    w.U16(static_cast<uint16_t>(i)); w.U16(0xFFFF); w.U8(0); w.U24(0); w.U32(0);
  }
  ResourceFile g;
  EXPECT_EQ(ResourceFile::Parse(f, g), kMapReadErr);
  EXPECT_TRUE(g.resources().empty());
  // The same file listing only the first reference is read.
  PutBe16(f, 256 + dataLen + 30 + 4, 0);  // one reference only
  ASSERT_EQ(ResourceFile::Parse(f, g), kNoErr);
  EXPECT_EQ(g.Get(kDial, 0)->data.size(), blockLen);
}

// Many types pointing at one reference list of empty resources: a file of a
// few kilobytes would name types x references resources. Refused, and the
// file and the resources already held are left as they are.
TEST(ResourceFile, TypesSharingOneReferenceListRefused) {
  const uint32_t types = 300, refs = 300;
  std::vector<uint8_t> f;
  BeWriter w(f);
  const uint32_t typeList = 2 + 8 * types;
  const uint32_t mapLen = 28 + typeList + 12 * refs;
  w.U32(256); w.U32(256 + 4); w.U32(4); w.U32(mapLen);
  f.resize(256, 0);
  w.U32(0);  // one empty resource's data
  for (int i = 0; i < 16; ++i) w.U8(f[i]);
  w.U32(0); w.U16(0); w.U16(0);
  w.U16(28); w.U16(static_cast<uint16_t>(mapLen));
  w.U16(static_cast<uint16_t>(types - 1));
  for (uint32_t t = 0; t < types; ++t) {
    w.U32(0x41410000 + t); w.U16(static_cast<uint16_t>(refs - 1)); w.U16(static_cast<uint16_t>(typeList));
  }
  for (uint32_t i = 0; i < refs; ++i) {
    w.U16(static_cast<uint16_t>(i)); w.U16(0xFFFF); w.U8(0); w.U24(0); w.U32(0);
  }
  TempDir dir;
  const std::string path = dir / "file";
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, f));
  ResourceFile g;
  g.Add(kStr, 1, std::nullopt, {1, 2});
  EXPECT_EQ(g.Load(path), kMapReadErr);
  EXPECT_EQ(g.resources().size(), 1u);
  std::vector<uint8_t> after;
  platform::ReadFileBytes(path, after);
  EXPECT_EQ(after, f);
  // The same map with the types' lists laid apart is an ordinary file.
  PutBe16(f, 256 + 4 + 28, 0);  // one type
  ASSERT_EQ(ResourceFile::Parse(f, g), kNoErr);
  EXPECT_EQ(g.resources().size(), refs);
}

TEST(ResourceFile, UniqueIdGivesUpAfter500) {
  ResourceFile f;
  EXPECT_EQ(f.UniqueId(kDial, 3000), 3000);
  for (int id = 3000; id < 3500; ++id) f.Add(kDial, static_cast<int16_t>(id), std::nullopt, {});
  EXPECT_EQ(f.UniqueId(kDial, 3000), -1);
  EXPECT_EQ(f.UniqueId(kDial, 3001), 3500);
  f.Remove(kDial, 3200);
  EXPECT_EQ(f.UniqueId(kDial, 3000), 3200);
}

TEST(ResourceFile, SaveReplacesAndLoadKeepsMalformedFile) {
  TempDir dir;
  const std::string path = dir / "file";
  ResourceFile f;
  f.setPath(path);
  f.Add(kStr, 1, "one", BuildStringList({"a"}));
  ASSERT_EQ(f.Save(), kNoErr);
  ResourceFile g;
  ASSERT_EQ(g.Load(path), kNoErr);
  EXPECT_NE(g.GetNamed(kStr, "one"), nullptr);
  std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, junk));
  EXPECT_EQ(g.Load(path), kMapReadErr);
  std::vector<uint8_t> after;
  platform::ReadFileBytes(path, after);
  EXPECT_EQ(after, junk);
  EXPECT_EQ(g.Load(dir / "missing"), kFnfErr);
}

TEST(StringList, ParseChecksCountsAgainstSize) {
  EXPECT_EQ(ParseStringList(BuildStringList({"ab", "", "c"})), (StringList{"ab", "", "c"}));
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {0},
      {0, 2, 1, 'a'},          // two items announced, one present
      {0, 1, 5, 'a', 'b'},     // length past the end
      {0xFF, 0xFF},            // 65535 items, none present
  };
  for (const auto& b : bad) EXPECT_FALSE(ParseStringList(b).has_value());
  EXPECT_EQ(ParseStringList(std::vector<uint8_t>{0, 0}), StringList{});
}

TEST(StringList, SetItemRules) {
  StringList l{"a"};
  EXPECT_TRUE(SetItem(l, 3, "c"));
  EXPECT_EQ(l, (StringList{"a", "", "c"}));
  EXPECT_FALSE(SetItem(l, 11, "x"));  // 8 past the end: ignored
  EXPECT_TRUE(SetItem(l, 10, "x"));   // 7 past the end
  EXPECT_EQ(l.size(), 10u);
  EXPECT_EQ(GetItem(l, 99), "");
  EXPECT_EQ(GetItem(l, 0), "");
}

}  // namespace
}  // namespace terminal::test

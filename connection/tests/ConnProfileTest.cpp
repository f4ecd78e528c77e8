/*
 * Checks CConnProfile against files in a temporary folder, looking both through its methods and at
 * the raw bytes. The file is a two-byte little-endian count followed by records of 2040 bytes.
 * Changes made through the store are read back from disk without an explicit save, so each
 * successful change must have reached the file. The helpers build records and pick the encoded
 * password out of a file, because the store itself hands back the decoded one.
 */
#include <gtest/gtest.h>

#include <random>

#include "connection/ConnProfile.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;
using platform::W;
using platform::WString;

namespace {

const char* const kFixture = "connection/tests/fixtures/ConnProfile.dat";
// Counted in bytes from the start of a record, so the file's two-byte count has to be added
// separately.
constexpr size_t kPasswordOffset = 1294;

ConnProfileRecord Profile(const char* name, int32_t isDefault = 0, const WString& password = u"") {
  ConnProfileRecord r;
  r.m_nDefault = isDefault;
  platform::CopyToBuffer(r.m_szName, ConnProfileRecord::kNameUnits, W(name));
  platform::CopyToBuffer(r.m_szPassword, ConnProfileRecord::kPasswordUnits, password);
  return r;
}

WString NameOf(const ConnProfileRecord& r) { return platform::FromBuffer(r.m_szName, 257); }
WString PasswordOf(const ConnProfileRecord& r) { return platform::FromBuffer(r.m_szPassword, 257); }

// The stored password field of record `index` in a file's bytes.
std::vector<char16_t> StoredPassword(const std::vector<uint8_t>& file, size_t index) {
  std::vector<char16_t> units(257);
  // Record 1 has its password at 2 + 2040 + 1294 = byte 3336. Each unit is then joined from two
  // bytes, low byte first.
  const size_t at = 2 + index * 2040 + kPasswordOffset;
  for (size_t i = 0; i < 257; ++i)
    units[i] = static_cast<char16_t>(file[at + 2 * i] | (file[at + 2 * i + 1] << 8));
  return units;
}

}  // namespace

TEST(ConnProfile, HandMadeFixtureLoadsAndSavesToTheSameBytes) {
  TempDir dir;
  const auto fixture = Fixture(kFixture);
  ASSERT_EQ(fixture.size(), 2u + 2 * 2040);
  WriteAll(dir.File("ConnProfile.dat"), fixture);
  CConnProfile store(dir.Dir());
  ASSERT_TRUE(store.Open());
  ASSERT_EQ(store.GetCount(), 2);
  ConnProfileRecord r;
  store.GetProfile(&r, 0);
  EXPECT_EQ(r.m_nDefault, 1);
  EXPECT_EQ(r.m_nAuthType, PROFILE_AUTH_PAP);
  EXPECT_EQ(NameOf(r), u"Postpaid");
  EXPECT_EQ(platform::FromBuffer(r.m_szNumber, 129), u"#777");
  EXPECT_EQ(platform::FromBuffer(r.m_szUserName, 257), u"pravulen");
  EXPECT_EQ(PasswordOf(r), u"pravulen");
  EXPECT_EQ(r.m_nConnType, PROFILE_CONN_DIALUP);
  store.GetProfile(&r, 1);
  EXPECT_EQ(NameOf(r), u"Office VPN");
  EXPECT_EQ(PasswordOf(r), W("p\u5a3cw!"));  // holds the key value itself
  EXPECT_EQ(platform::FromBuffer(r.m_szApn, 102), u"internet.example");
  EXPECT_EQ(r.m_nAddrMode, 1);
  EXPECT_EQ(std::vector<uint8_t>(r.m_IpAddr, r.m_IpAddr + 4), (std::vector<uint8_t>{10, 0, 0, 2}));
  EXPECT_EQ(std::vector<uint8_t>(r.m_DnsAltAddr, r.m_DnsAltAddr + 4), (std::vector<uint8_t>{8, 8, 4, 4}));
  EXPECT_EQ(store.GetDefaultIndex(), 0);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadAll(dir.File("ConnProfile.dat")), fixture);
}

TEST(ConnProfile, NoFileLeavesATwoByteEmptyStore) {
  TempDir dir;
  CConnProfile dial(dir.Dir());
  CConnProfile ndis(dir.Dir(), ProfileStoreKind::Ndis);
  EXPECT_FALSE(dial.Open());
  EXPECT_FALSE(ndis.Open());
  // Opening without a file returns false but still creates one holding a zero count. The two kinds
  // of store share the folder and differ in file name.
  EXPECT_EQ(ReadAll(dir.File("ConnProfile.dat")), std::vector<uint8_t>(2, 0));
  EXPECT_EQ(ReadAll(dir.File("NdisConnProfile.dat")), std::vector<uint8_t>(2, 0));
  EXPECT_TRUE(dial.IsEmpty());
  EXPECT_EQ(dial.GetDefaultIndex(), 0);
}

TEST(ConnProfile, DefaultFlagNamesAndDeletion) {
  TempDir dir;
  CConnProfile store(dir.Dir());
  store.Open();
  ASSERT_TRUE(store.AddProfile(Profile("Home", 1)));
  ASSERT_TRUE(store.AddProfile(Profile("Work")));
  EXPECT_EQ(store.GetDefaultIndex(), 0);  // a record without the flag leaves it
  ASSERT_TRUE(store.AddProfile(Profile("Travel", 1)));
  EXPECT_EQ(store.GetDefaultIndex(), 2);  // only the new one is marked
  ConnProfileRecord r;
  // Adding a flagged profile has to clear the flag of the earlier default, so that at most one
  // record carries it.
  EXPECT_EQ(store.GetProfile(&r, 0)->m_nDefault, 0);
  ASSERT_TRUE(store.SetProfile(1, Profile("Work", 1)));
  EXPECT_EQ(store.GetDefaultIndex(), 1);
  EXPECT_EQ(store.GetProfile(&r, 2)->m_nDefault, 0);

  EXPECT_TRUE(store.HasName(u"Home"));
  EXPECT_FALSE(store.HasName(u"home"));

  // Later records move down by one and keep their flags. Work lands at index 0 still marked as the
  // default, which is why the second deletion of index 0 removes the default.
  ASSERT_TRUE(store.DeleteProfile(0));
  EXPECT_EQ(store.GetCount(), 2);
  EXPECT_EQ(NameOf(*store.GetProfile(&r, 0)), u"Work");
  EXPECT_EQ(NameOf(*store.GetProfile(&r, 1)), u"Travel");
  // Index 2 is now past the end. Reading it gives a blank record, not the Travel entry that the
  // line before left in r.
  EXPECT_EQ(NameOf(*store.GetProfile(&r, 2)), u"");
  EXPECT_EQ(ReadAll(dir.File("ConnProfile.dat")).size(), 2u + 2 * 2040);
  ASSERT_TRUE(store.DeleteProfile(0));  // the default goes: none left
  // With no record marked, the default index equals the count. This is also why an empty store
  // reports 0.
  EXPECT_EQ(store.GetDefaultIndex(), store.GetCount());
  EXPECT_FALSE(store.DeleteProfile(5));
  ASSERT_TRUE(store.RemoveAll());
  EXPECT_EQ(ReadAll(dir.File("ConnProfile.dat")), std::vector<uint8_t>(2, 0));
}

TEST(ConnProfile, The257thProfileIsRefused) {
  TempDir dir;
  {
    // A file of 255 profiles, then the store adds the 256th.
    std::vector<uint8_t> file;
    platform::LeWriter w(file);
    w.U16(255);
    char16_t stored[257];
    for (int i = 0; i < 255; ++i) {
      const ConnProfileRecord r = Profile(("p" + std::to_string(i)).c_str());
      // Write takes the encoded password as a separate argument, so the encoding has to be done
      // for each record before it is written.
      CConnProfile::EncodePassword(r.m_szPassword, stored);
      r.Write(w, stored);
    }
    WriteAll(dir.File("ConnProfile.dat"), file);
  }
  CConnProfile store(dir.Dir());
  ASSERT_TRUE(store.Open());
  EXPECT_FALSE(store.IsFull());
  ASSERT_TRUE(store.AddProfile(Profile("p255")));
  EXPECT_TRUE(store.IsFull());
  const auto before = ReadAll(dir.File("ConnProfile.dat"));
  // 2 + 256 * 2040 = 522242 bytes, the largest file the store writes.
  EXPECT_EQ(before.size(), 522242u);
  // The refused profile asks to be the default. The unchanged bytes show that a refusal alters
  // neither the records nor their flags.
  EXPECT_FALSE(store.AddProfile(Profile("one more", 1)));
  EXPECT_EQ(store.GetCount(), 256);
  EXPECT_EQ(ReadAll(dir.File("ConnProfile.dat")), before);
}

TEST(ConnProfile, EveryPasswordRoundTripsAndTheFileNeverHoldsItPlain) {
  const char16_t K = CConnProfile::kPasswordKey;
  // Encoding is an XOR with the key, so a unit equal to the key is stored as 0 and the terminating
  // 0 is stored as the key. A decoder that took a stored 0 for the end would cut such passwords
  // short. The list puts the key alone, first, in the middle, last and in all 256 places.
  const std::vector<WString> passwords = {
      u"",
      u"a",
      u"pravulen",
      WString(256, u'x'),
      WString(1, K),
      WString(u"ab") + K,
      K + WString(u"ab"),
      WString(u"a") + K + u"b",
      WString(256, K),
      WString(255, u'y') + K,
      W("p\u00e4ssw\u00f6rd \U0001F511"),
  };
  TempDir dir;
  CConnProfile store(dir.Dir());
  store.Open();
  for (const auto& p : passwords) ASSERT_TRUE(store.AddProfile(Profile("x", 0, p)));
  const auto file = ReadAll(dir.File("ConnProfile.dat"));
  // A second store reads the file afresh, so the passwords compared below have been through both
  // encoding and decoding.
  CConnProfile again(dir.Dir());
  ASSERT_TRUE(again.Open());
  for (size_t i = 0; i < passwords.size(); ++i) {
    SCOPED_TRACE(i);
    ConnProfileRecord r;
    EXPECT_EQ(PasswordOf(*again.GetProfile(&r, static_cast<uint16_t>(i))), passwords[i]);
    const auto stored = StoredPassword(file, i);
    const size_t n = passwords[i].size();
    for (size_t u = 0; u < n; ++u) ASSERT_EQ(stored[u], passwords[i][u] ^ K);
    if (n < 257) {
      EXPECT_EQ(stored[n], K);  // the encoded terminator
    }
    for (size_t u = n + 1; u < 257; ++u) ASSERT_EQ(stored[u], 0);
  }
  // An empty password is one unit equal to the key, then zeros.
  EXPECT_EQ(StoredPassword(file, 0)[0], K);

  // A shorter password leaves nothing of the longer one behind its terminator.
  ASSERT_TRUE(again.SetProfile(3, Profile("x", 0, u"short")));
  const auto stored = StoredPassword(ReadAll(dir.File("ConnProfile.dat")), 3);
  // "short" takes units 0 to 4 and its encoded terminator unit 5. Units from 6 on held the encoded
  // 256-unit password before and must now be zero.
  for (size_t u = 6; u < 257; ++u) ASSERT_EQ(stored[u], 0);
}

TEST(ConnProfile, DamagedFiles) {
  const auto fixture = Fixture(kFixture);
  auto cut = fixture;
  // One whole record and 700 bytes of the second remain. Only the whole one is expected to load.
  cut.resize(2 + 2040 + 700);
  auto longer = fixture;
  longer.insert(longer.end(), 9, 9);
  auto over = fixture;
  // The count is little-endian: 0x012C is 300.
  over[0] = 0x2C;  // 300 profiles claimed, two held
  over[1] = 0x01;
  // The fixed seed makes the garbage the same in each run, so a failure can be repeated.
  std::mt19937 rng(5);
  std::vector<uint8_t> garbage(7000);
  for (auto& b : garbage) b = static_cast<uint8_t>(rng());
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int count;  // -1: any count up to 256
  } cases[] = {
      {"zero-length", {}, 0},     {"one byte", {1}, 0},      {"truncated", cut, 1},
      {"longer", longer, 2},      {"count above 256", over, 2}, {"garbage", garbage, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteAll(dir.File("ConnProfile.dat"), c.bytes);
    RecordingNotifier notes;
    CConnProfile store(dir.Dir(), ProfileStoreKind::DialUp, &notes);
    store.Open();
    ASSERT_EQ(notes.keptAside.size(), 1u);
    // The damaged file must survive byte for byte under another name, whatever could be loaded
    // from it.
    EXPECT_EQ(ReadAll(notes.keptAside[0]), c.bytes);
    if (c.count >= 0) {
      EXPECT_EQ(store.GetCount(), c.count);
    }
    EXPECT_LE(store.GetCount(), 256);
    // Nothing is set aside on the second opening, so the first one must have replaced the damaged
    // file with a well-formed one holding the same records.
    RecordingNotifier again;
    CConnProfile reopened(dir.Dir(), ProfileStoreKind::DialUp, &again);
    reopened.Open();
    EXPECT_TRUE(again.keptAside.empty());
    EXPECT_EQ(reopened.Serialize(), store.Serialize());
  }
}

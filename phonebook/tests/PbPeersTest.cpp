// Outside peers: python3's csv module and python3-vobject read our export
// files, and files written by them import as the rules say.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "phonebook/ExportFile.h"
#include "phonebook/ImportFile.h"
#include "phonebook/PbImporter.h"
#include "phonebook/tests/PbTestSupport.h"
#include "tests/support/StoreTestSupport.h"

using namespace pbtest;

namespace {

const std::string kPeer = std::string(DASH_SOURCE_DIR) + "/phonebook/tests/peers/pbpeer.py";
// Debian's interpreter, where python3-vobject installs; another python3 on
// the PATH may not see it.
const std::string kPython = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";

// Runs the peer script; its output, or nullopt when it failed.
std::optional<std::string> Peer(const std::string& args) {
  // The command goes through a shell, so callers put paths in single quotes. Error output is
  // merged into the result so that a Python traceback shows up in the failure message, and the
  // time limit keeps a hanging script from blocking the test run.
  const std::string cmd = "timeout 30 " + kPython + " '" + kPeer + "' " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The pipe is read to its end before this call, since closing it early could make the script
  // fail while writing. The status is nonzero for an error exit and for a script that was ended by
  // the time limit.
  const int rc = ::pclose(p);
  if (rc != 0) {
    // This marks the test as failed but does not leave it, which is why callers still assert on
    // the returned optional.
    ADD_FAILURE() << args << ":\n" << out;
    return std::nullopt;
  }
  return out;
}

// Uses the same interpreter as Peer, so the answer holds for the scripts that are run afterwards.
// False leads to a skipped test, not a failed one.
bool HasVobject() {
  return std::system(("timeout 30 " + kPython + " -c 'import vobject' >/dev/null 2>&1").c_str()) == 0;
}

// Export writes the contacts through the real export class with a scripted file choice, and Import
// feeds a file through the real reader and importer into the store. The peer script stands at the
// other end of both.
struct Peers : ::testing::Test {
  storetest::TempDir dir;
  RecordingUi ui;
  ScriptedChooser chooser;
  storetest::RecordingNotifier notifier;
  // The store is built from dir and notifier, so it must be declared after them.
  CPbData store{dir.Dir(), &notifier};
  // The values are chosen to strain CSV quoting: commas, quotes, a percent sign, a letter outside
  // ASCII and many empty fields.
  std::vector<PbContactRecord> contacts = {
      Contact({"Lee, \"Ann\"", "+8613800138000", "0201", "Friends", "0301", "ann@example.org", "Call at 10:30; 100%"}),
      Contact({"Bo", "*31#", "", "", "", "", ""}),
      Contact({"Zoë", "", "", "", "+44123", "z@example.org", "two, three"}),
  };
  void SetUp() override { ASSERT_TRUE(store.LoadContacts()); }

  std::string Export(int format, const std::string& name) {
    CExportFile file(ui, chooser);
    // The chooser's filter index counts from 1 and the format from 0, so CSV (0) becomes 1 and
    // vCard (1) becomes 2.
    chooser.next = {true, dir.File(name), format + 1};
    EXPECT_TRUE(file.ChooseFile(CExportFile::kPhonebook));
    for (const auto& c : contacts) ExportContact(file, c);
    EXPECT_TRUE(file.Save());
    return file.GetPath();
  }

  int Import(const std::string& path, int format) {
    CImportFile file(ui, chooser);
    file.SetPath(path, format);
    const uint32_t length = file.OpenFile();
    // ReadAll is given no size, so the buffer must hold the whole length reported by OpenFile. The
    // two extra bytes stay zero behind the text.
    std::vector<char> buffer(length + 2, 0);
    const uint32_t got = file.ReadAll(buffer.data());
    CPbImporter importer(store, ui);
    // The view ends at the bytes really read, so the zeros behind them are not parsed. It points
    // into buffer, which must live until the import returns.
    const std::string_view text(buffer.data(), got);
    return format == 0 ? importer.ImportCsv(text, file) : importer.ImportVCardEntries(text, file);
  }
};

TEST_F(Peers, PythonCsvReadsOurExport) {
  const auto out = Peer("read-csv '" + Export(0, "book.csv") + "'");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            "Name\tMobile\tHome\tGroup\tOffice\tE-mail\tNote\n"
            "Lee, \"Ann\"\t+8613800138000\t0201\tFriends\t0301\tann@example.org\tCall at 10:30; 100%\n"
            "Bo\t*31#\t\t\t\t\t\n"
            "Zoë\t\t\t\t+44123\tz@example.org\ttwo, three\n");
}

TEST_F(Peers, VobjectReadsEveryCardOfOurExport) {
  if (!HasVobject()) GTEST_SKIP() << "python3-vobject is not installed (scripts/packages/phonebook.txt)";
  // The cards carry values as stored, without vCard escapes (the layout the
  // import reads back), so these values hold no comma, semicolon or backslash.
  contacts = {
      Contact({"Ann \"the\" Lee", "+8613800138000", "0201", "Friends", "0301", "ann@example.org", "Call at 10:30 (100%)"}),
      Contact({"Bo", "*31#", "", "", "", "", ""}),
      Contact({"Zoë", "", "", "", "+44123", "z@example.org", "a:b"}),
  };
  const auto out = Peer("read-vcard '" + Export(1, "book.vcf") + "'");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            "Ann \"the\" Lee\t+8613800138000|0201|0301\tann@example.org\tCall at 10:30 (100%)\n"
            "Bo\t*31#||\t\t\n"
            "Zoë\t||+44123\tz@example.org\ta:b\n");
}

TEST_F(Peers, PythonCsvWriterFilesImport) {
  for (const char* eol : {"lf", "crlf"}) {
    // Without clearing, the second round would find the first round's contacts in slots 0 and 1
    // and would not test its own file.
    ASSERT_TRUE(store.ClearAllContacts());
    const std::string path = dir.File(std::string("py-") + eol + ".csv");
    ASSERT_TRUE(Peer("write-csv '" + path + "' " + eol));
    ui.messages.clear();
    EXPECT_EQ(Import(path, 0), 2) << eol;
    EXPECT_TRUE(ui.messages.empty()) << eol;
    EXPECT_EQ(U8(store.m_Contacts[0].Name), "Lee, Ann") << eol;
    EXPECT_EQ(U8(store.m_Contacts[0].Note), "She said \"hi\"") << eol;
    EXPECT_EQ(U8(store.m_Contacts[1].Name), "Bob \"B\"") << eol;
    EXPECT_EQ(U8(store.m_Contacts[1].Home), "789") << eol;
    EXPECT_EQ(U8(store.m_Contacts[1].Group), "Work") << eol;
    EXPECT_EQ(U8(store.m_Contacts[1].Note), "a,b") << eol;
  }
}

TEST_F(Peers, VobjectCardsOfAnotherLayoutAddNothing) {
  if (!HasVobject()) GTEST_SKIP() << "python3-vobject is not installed (scripts/packages/phonebook.txt)";
  const std::string path = dir.File("other.vcf");
  ASSERT_TRUE(Peer("write-vcard '" + path + "'"));
  EXPECT_EQ(Import(path, 1), 0);
  // A file that yields nothing is reported once, not once per card. The loop below makes sure that
  // no half-filled contact was left in a slot.
  EXPECT_EQ(ui.messages, std::vector<int>{275});
  for (const auto& c : store.m_Contacts) EXPECT_TRUE(c.IsEmpty());
}

}  // namespace

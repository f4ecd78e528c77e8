// The export writer, the file reader and the import into the store.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "phonebook/ExportFile.h"
#include "phonebook/ImportFile.h"
#include "phonebook/PbImporter.h"
#include "phonebook/tests/PbTestSupport.h"
#include "tests/support/StoreTestSupport.h"

using namespace pbtest;
using platform::W;
using platform::WString;
using storetest::TempDir;

namespace {

// Binary mode keeps CR and LF as they are in the file, which the byte comparisons need. A file
// that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The stream is closed on return, so the code under test can open
// the file at once and see all of it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

struct Files : ::testing::Test {
  TempDir dir;
  RecordingUi ui;
  ScriptedChooser chooser;
  storetest::RecordingNotifier notifier;
  // Declared after dir and notifier because it is built from both. Members are destroyed in
  // reverse order, so the store goes before its folder does.
  CPbData store{dir.Dir(), &notifier};

  void SetUp() override { ASSERT_TRUE(store.LoadContacts()); }

  // An export of `contacts` in format 0 (CSV) or 1 (vCard); the file's bytes.
  std::string Export(int format, const std::vector<PbContactRecord>& contacts, const std::string& name) {
    CExportFile file(ui, chooser);
    // The chooser counts its filters from 1 and the format counts from 0: CSV is filter 1 and
    // format 0, vCard is filter 2 and format 1.
    chooser.next = {true, dir.File(name), format + 1};
    EXPECT_TRUE(file.ChooseFile(CExportFile::kPhonebook));
    for (const auto& c : contacts) ExportContact(file, c);
    EXPECT_TRUE(file.Save());
    file.RestoreDirectory();
    // Reads the path the export settled on rather than the chosen name, since ChooseFile may add
    // an extension.
    return ReadText(file.GetPath());
  }

  // Reads `path` as the page does and imports it; the number added.
  int Import(const std::string& path, int format) {
    CImportFile file(ui, chooser);
    file.SetPath(path, format);
    const uint32_t length = file.OpenFile();
    // OpenFile returns 0 for a missing file and for an empty one. The -1 keeps both apart from an
    // import that ran and added nothing.
    if (length == 0) return -1;
    // The length is the raw file size. ReadAll can only shrink the text, and the two extra bytes
    // leave room for the terminator it writes.
    std::vector<char> buffer(length + 2, 0);
    const uint32_t got = file.ReadAll(buffer.data());
    CPbImporter importer(store, ui);
    // Uses the count from ReadAll, not the file size: each CR LF becomes one byte, so the tail of
    // the buffer is not text. A view with a length also keeps zero bytes inside the data.
    const std::string_view text(buffer.data(), got);
    return format == 0 ? importer.ImportCsv(text, file) : importer.ImportVCardEntries(text, file);
  }

  // Copies of the used slots in slot order. The tests rely on an import into an empty store
  // filling the slots in the order of the file.
  std::vector<PbContactRecord> Stored() {
    std::vector<PbContactRecord> out;
    for (const auto& c : store.m_Contacts)
      if (!c.IsEmpty()) out.push_back(c);
    return out;
  }
};

// A comma, a quote, a CR or an LF makes the field quoted; a percent sign does not. Each field is
// followed by its comma, so an empty value still writes one and keeps the columns aligned.
TEST(ExportFile, AddFieldQuotesOnlyWhatNeedsIt) {
  RecordingUi ui;
  ScriptedChooser chooser;
  TempDir dir;
  struct Case {
    const char16_t* value;
    const char16_t* written;
    // AddField takes the value by reference and doubles the quotes in place: say "hi" comes back
    // as say ""hi"". The outer quotes go into the text alone. A caller that needs the original
    // value must keep a copy.
    const char16_t* valueAfter;
  } cases[] = {
      {u"a,b", u"\"a,b\",", u"a,b"},
      {u"say \"hi\"", u"\"say \"\"hi\"\"\",", u"say \"\"hi\"\""},
      {u"two\nlines", u"\"two\nlines\",", u"two\nlines"},
      {u"cr\r", u"\"cr\r\",", u"cr\r"},
      {u"plain 100%", u"plain 100%,", u"plain 100%"},
      {u"", u",", u""},
  };
  for (const auto& c : cases) {
    CExportFile file(ui, chooser);
    chooser.next = {true, dir.File("x.csv"), 1};
    // ChooseFile has to come first: it sets the format that AddField depends on and may already
    // put a header line into the text.
    ASSERT_TRUE(file.ChooseFile(CExportFile::kMessages));
    // Remembers what ChooseFile wrote, so the comparison below sees the added field alone.
    const WString header = file.GetText();
    WString value = c.value;
    file.AddField(value);
    EXPECT_EQ(file.GetText().substr(header.size()), c.written) << U8(c.value);
    EXPECT_EQ(value, c.valueAfter);
  }
  // vCard format: no fields at all.
  CExportFile vcard(ui, chooser);
  chooser.next = {true, dir.File("x.vcf"), 2};
  // In vCard format AddField adds nothing, not even the comma, and there is no header either.
  ASSERT_TRUE(vcard.ChooseFile(CExportFile::kPhonebook));
  WString v = u"a,b";
  vcard.AddField(v);
  EXPECT_EQ(vcard.GetText(), u"");
}

TEST(ExportFile, RecordsEndWithCrLfAndAnEmptyRecordEatsOneCharacter) {
  RecordingUi ui;
  ScriptedChooser chooser;
  TempDir dir;
  CExportFile file(ui, chooser);
  chooser.next = {true, dir.File("m.csv"), 1};
  ASSERT_TRUE(file.ChooseFile(3));  // kind 3: no header line
  for (WString v : {WString(u"1"), WString(u"2"), WString(u"3")}) file.AddField(v);
  // EndRecord replaces the last character, normally the comma after the last field, with CR LF:
  // "1,2,3," becomes "1,2,3" and a line end.
  file.EndRecord();
  EXPECT_EQ(file.GetText(), u"1,2,3\r\n");
  // With no field since the last record there is no comma to replace, so the LF of the line before
  // is lost and CR CR LF remains. Add at least one field before ending a record.
  file.EndRecord();
  EXPECT_EQ(file.GetText(), u"1,2,3\r\r\n");
}

// Inside a card the lines end with LF; only the record end after END:VCARD is CR LF. Labels and
// their order matter, as the reader looks for these same labels, and it refuses a card without its
// Group line.
TEST_F(Files, VCardBytesAreExact) {
  const std::string bytes = Export(
      1, {Contact({"Ann % Lee", "+8613800138000", "0201", "Friends", "0301", "ann@example.org", "Call at 10:30"})},
      "one.vcf");
  EXPECT_EQ(bytes,
            "BEGIN:VCARD\nVERSION:3.0\nFN:Ann % Lee\nTEL;TYPE=CELL,VOICE,PREF:+8613800138000\n"
            "TEL;TYPE=HOME,VOICE:0201\nGroup:Friends\nTEL;TYPE=WORK,VOICE:0301\n"
            "EMAIL;TYPE=INTERNET,PREF:ann@example.org\nNOTE:Call at 10:30\nEND:VCARD\r\n");
  // An empty contact still writes every label.
  EXPECT_EQ(Export(1, {Contact({})}, "empty.vcf"),
            "BEGIN:VCARD\nVERSION:3.0\nFN:\nTEL;TYPE=CELL,VOICE,PREF:\nTEL;TYPE=HOME,VOICE:\nGroup:\n"
            "TEL;TYPE=WORK,VOICE:\nEMAIL;TYPE=INTERNET,PREF:\nNOTE:\nEND:VCARD\r\n");
}

TEST_F(Files, CsvExportHasTheHeaderAndTheAnsiCodePage) {
  // The name has a comma and quotes, so it is quoted and its quotes doubled. The four empty fields
  // between the number and the note give five commas in a row.
  const std::string bytes =
      Export(0, {Contact({"Zoë, \"Z\"", "123", "", "", "", "", "x\xe2\x82\xac\xe4\xb8\xad"})}, "a.csv");
  // CP1252 holds the e with diaeresis and the euro sign; the CJK character becomes '?'.
  EXPECT_EQ(bytes, "Name,Mobile,Home,Group,Office,E-mail,Note\r\n\"Zo\xeb, \"\"Z\"\"\",123,,,,,x\x80?\r\n");
  // An empty export still writes the header.
  EXPECT_EQ(Export(0, {}, "none.csv"), "Name,Mobile,Home,Group,Office,E-mail,Note\r\n");
}

TEST_F(Files, ChoosingTheFile) {
  CExportFile cancelled(ui, chooser);
  // A cancelled dialog: ChooseFile fails and the format stays at -1, so it cannot be taken for
  // CSV, which is 0.
  chooser.next = {};
  EXPECT_FALSE(cancelled.ChooseFile(CExportFile::kPhonebook));
  EXPECT_EQ(cancelled.GetFormat(), -1);

  // The extension belonging to the filter is added unless the name already ends with it. In
  // "book.csv.bak" the .csv is not at the end, so the result is "book.csv.bak.csv".
  struct Case {
    std::string chosen;
    int filter;
    std::string path;
  } cases[] = {
      {"book", 2, "book.vcf"},
      {"book.vcf", 2, "book.vcf"},
      {"book", 1, "book.csv"},
      {"book.csv", 1, "book.csv"},
      {"book.csv.bak", 1, "book.csv.bak.csv"},
  };
  for (const auto& c : cases) {
    CExportFile file(ui, chooser);
    chooser.next = {true, dir.File(c.chosen), c.filter};
    ASSERT_TRUE(file.ChooseFile(CExportFile::kPhonebook));
    EXPECT_EQ(file.GetPath(), dir.File(c.path));
    EXPECT_EQ(file.GetFormat(), c.filter - 1);
  }
  EXPECT_EQ(chooser.lastTitle, u"Export contacts");
  // None of the chosen files exists yet, so nothing was asked. This has to hold before the next
  // block, which expects exactly one question.
  EXPECT_TRUE(ui.questions.empty());

  // An existing file: the path and message 164; Cancel keeps the file.
  WriteText(dir.File("old.csv"), "keep");
  CExportFile replace(ui, chooser);
  chooser.next = {true, dir.File("old.csv"), 1};
  // Answers the replace question with Cancel. ChooseFile then fails like a cancelled dialog, and
  // the old file has not been opened for writing.
  ui.answerOk = false;
  EXPECT_FALSE(replace.ChooseFile(CExportFile::kPhonebook));
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0], W(dir.File("old.csv")) + ui.LangString(164));
  EXPECT_EQ(ReadText(dir.File("old.csv")), "keep");
}

TEST_F(Files, SaveThatCannotCreateShows313) {
  CExportFile file(ui, chooser);
  chooser.next = {true, dir.File("missing/folder/x.csv"), 1};
  // Choosing succeeds although the folder does not exist; the path is first put to use in Save,
  // which reports 313.
  ASSERT_TRUE(file.ChooseFile(CExportFile::kPhonebook));
  EXPECT_FALSE(file.Save());
  EXPECT_EQ(ui.messages, std::vector<int>{313});
}

TEST(ImportFile, FindBytesIsTheFirstMatch) {
  // The rows cover the edges of the search: a match at the very start or end, a text shorter than
  // the pattern, an empty pattern or text, and zero bytes in the data. In "aaab" the pattern "aab"
  // starts at 1, inside a failed first try, so the search may not skip the bytes it has already
  // compared.
  struct Case {
    std::string pattern, text;
    bool found;
    size_t at;
  } cases[] = {
      {"END:VCARD", "xxEND:VCARD", true, 2},
      {"END:VCARD", "END:VCARD", true, 0},
      {"abc", "ababcabc", true, 2},
      {"aab", "aaab", true, 1},
      {"a", "bbba", true, 3},
      {"abc", "ab", false, 0},
      {"abc", "abd abx", false, 0},
      {"", "abc", false, 0},
      {"abc", "", false, 0},
      {std::string("\xff\x00", 2), std::string("a\xff\x00z", 4), true, 1},
  };
  for (const auto& c : cases) {
    // 99 is no valid position in these texts, so a match that left the position unset would fail
    // the comparison.
    size_t at = 99;
    EXPECT_EQ(CImportFile::FindBytes(c.pattern.data(), c.pattern.size(), c.text.data(), c.text.size(), at), c.found)
        << c.pattern << " in " << c.text;
    if (c.found) {
      EXPECT_EQ(at, c.at);
    }
  }
  size_t at = 0;
  // A null pattern counts as not found, even with a length above zero.
  EXPECT_FALSE(CImportFile::FindBytes(nullptr, 3, "abc", 3, at));
}

// A card with the labels the exporter writes, but with a plain LF after END:VCARD, the form text
// has after ReadAll. The default mobile number "1" passes the number check, so tests can vary just
// the field they care about.
std::string Card(const std::string& name, const std::string& note = "", const std::string& mobile = "1") {
  return "BEGIN:VCARD\nVERSION:3.0\nFN:" + name + "\nTEL;TYPE=CELL,VOICE,PREF:" + mobile +
         "\nTEL;TYPE=HOME,VOICE:\nGroup:\nTEL;TYPE=WORK,VOICE:\nEMAIL;TYPE=INTERNET,PREF:\nNOTE:" + note +
         "\nEND:VCARD\n";
}

TEST(ImportFile, ParseTextCases) {
  RecordingUi ui;
  ScriptedChooser chooser;
  std::string many;
  // One card more than the parser keeps. The text is still accepted: the count stops at 500 and
  // the last card is dropped without a message.
  for (int i = 0; i < 501; ++i) many += Card("n" + std::to_string(i));
  struct Case {
    const char* what;
    std::string text;
    // The result covers the whole text, while the card count covers what was read before the
    // problem. A good card followed by a comment line gives false with a count of 1. Only blank
    // lines may stand around the cards.
    bool ok;
    int cards;
  } cases[] = {
      {"one card", Card("A"), true, 1},
      {"blank lines around", "\n \n" + Card("A") + Card("B") + "\n\n  \n", true, 2},
      {"comment after the last card", Card("A") + "# end\n", false, 1},
      {"empty", "", false, 0},
      {"blanks only", " \n \n", false, 0},
      {"no END", "BEGIN:VCARD\nFN:A\n", false, 0},
      {"END before BEGIN", "END:VCARD\nBEGIN:VCARD\n", false, 0},
      {"no Group line", "BEGIN:VCARD\nFN:A\nTEL;TYPE=CELL,VOICE,PREF:1\nTEL;TYPE=HOME,VOICE:\n"
                        "TEL;TYPE=WORK,VOICE:\nEMAIL;TYPE=INTERNET,PREF:\nNOTE:\nEND:VCARD\n",
       false, 0},
      {"501 cards", many, true, 500},
      {"cut mid-card", Card("A") + "BEGIN:VCARD\nFN:B\nTEL;TY", false, 1},
  };
  for (const auto& c : cases) {
    CImportFile file(ui, chooser);
    ui.messages.clear();
    EXPECT_EQ(file.ParseText(c.text), c.ok) << c.what;
    EXPECT_EQ(file.GetCardCount(), c.cards) << c.what;
    // However the text is broken, there is a single message, 275, and a good text shows none.
    EXPECT_EQ(ui.messages, c.ok ? std::vector<int>{} : std::vector<int>{275}) << c.what;
  }
}

TEST(ImportFile, FieldsKeepColonsAndAreCutToTheirLimits) {
  RecordingUi ui;
  ScriptedChooser chooser;
  CImportFile file(ui, chooser);
  // Spaces around a value are removed before it is cut, so the two in front of the name do not use
  // up any of its 32 characters. The text ends right after END:VCARD, which shows that a final
  // line feed is not needed.
  const std::string text = "BEGIN:VCARD\nVERSION:3.0\nFN:  " + std::string(40, 'n') +
                           "  \nTEL;TYPE=CELL,VOICE,PREF: +49 \nTEL;TYPE=HOME,VOICE:2\nGroup:" + std::string(25, 'g') +
                           "\nTEL;TYPE=WORK,VOICE:3\nEMAIL;TYPE=INTERNET,PREF:" + std::string(70, 'e') +
                           "\nNOTE:Call at 10:30 " + std::string(200, 'x') + "\nEND:VCARD";
  ASSERT_TRUE(file.ParseText(text));
  PbImportCard card;
  file.GetCard(0, card);
  EXPECT_EQ(U8(card.Name), std::string(32, 'n'));
  EXPECT_STREQ(card.Mobile, "+49");
  EXPECT_STREQ(card.Home, "2");
  EXPECT_STREQ(card.Office, "3");
  EXPECT_EQ(U8(card.Group), std::string(20, 'g'));
  EXPECT_EQ(U8(card.Email), std::string(64, 'e'));
  // The note holds 128 characters: 14 for "Call at 10:30 " and 114 of the 200 that follow. Its
  // colon survives because the value begins after the label and is not split again.
  EXPECT_EQ(U8(card.Note), "Call at 10:30 " + std::string(114, 'x'));
  // Out of range: nothing copied.
  PbImportCard untouched;
  // One card was read, so index 1 is the first one out of range. The card passed in keeps its
  // initial empty name.
  file.GetCard(1, untouched);
  EXPECT_EQ(untouched.Name[0], 0);
}

TEST_F(Files, ChoosingTheImportFileComparesTheExtensionExactly) {
  struct Case {
    const char* name;
    bool ok;
    int format;
  } cases[] = {{"a.csv", true, 0}, {"a.vcf", true, 1}, {"a.CSV", false, -1}, {"a.Vcf", false, -1}, {"csv", false, -1}};
  for (const auto& c : cases) {
    CImportFile file(ui, chooser);
    ui.messages.clear();
    // The filter is 1 for every name, yet "a.vcf" gives format 1: on import the format comes from
    // the extension, not from the filter. The comparison is case-sensitive and needs the dot, so
    // "a.CSV" and "csv" fail with 314.
    chooser.next = {true, dir.File(c.name), 1};
    EXPECT_EQ(file.ChooseFile(), c.ok) << c.name;
    EXPECT_EQ(file.GetFormat(), c.format) << c.name;
    EXPECT_EQ(ui.messages, c.ok ? std::vector<int>{} : std::vector<int>{314}) << c.name;
  }
  EXPECT_EQ(chooser.lastTitle, u"Import contacts");
}

TEST_F(Files, ReadAllTurnsCrLfIntoLf) {
  // Nine bytes with two CR LF pairs, a CR in the middle of a line and one at the very end. Only
  // the pairs shrink, which leaves seven; a CR without an LF stays.
  WriteText(dir.File("crlf.csv"), "a\r\nb\rc\r\n\r");
  CImportFile file(ui, chooser);
  file.SetPath(dir.File("crlf.csv"), 0);
  ASSERT_EQ(file.OpenFile(), 9u);
  // Filled with 'z' so that a missing terminator would show: the string built from the buffer ends
  // after seven characters only if ReadAll wrote the zero itself.
  std::vector<char> buffer(12, 'z');
  EXPECT_EQ(file.ReadAll(buffer.data()), 7u);
  EXPECT_EQ(std::string(buffer.data()), "a\nb\rc\n\r");
  CImportFile missing(ui, chooser);
  missing.SetPath(dir.File("none.csv"), 0);
  // A missing file gives length 0 and no message is checked here; the caller has to treat 0 as
  // "nothing to read".
  EXPECT_EQ(missing.OpenFile(), 0u);
}

TEST_F(Files, CsvImportCases) {
  const std::string header = "Name,Mobile,Home,Group,Office,E-mail,Note\n";
  // A bad number ends the import but keeps the rows before it: Ann is added, Bob fails with 195
  // and Cid is not reached. Rows with neither name nor number are skipped instead, and two of them
  // give one 276. A data line counts once its line feed is there, so the unfinished Bob line is
  // left out.
  struct Case {
    const char* what;
    // In "Name,,Mobile" the empty cell takes no number, so Mobile is the second column and reads
    // 222; the x is surplus and ignored. The wide name has 18 characters, two of them CJK, and is
    // refused with 277, whereas a longer plain one is cut.
    std::string text;
    int added;
    std::vector<int> messages;
  } cases[] = {
      {"name and mobile only", "Name,Mobile\nAnn,111,extra\nBob,222\n", 2, {}},
      {"no known column", "Nom,Portable\nAnn,1\n", 0, {275}},
      {"header too long", std::string(825, 'x') + ",Name\nAnn,1\n", 0, {275}},
      {"letter in a number", "Name,Mobile\nAnn,111\nBob,12a\nCid,333\n", 1, {195}},
      {"lone plus", "Name,Mobile\nAnn,+\n", 0, {282}},
      {"last line without LF", "Name,Mobile\nAnn,1\nBob,2", 1, {}},
      {"skipped lines reported once", "Name,Mobile,E-mail\n,,a@b\nAnn,1\n,,c@d\n", 1, {276}},
      {"wide name", "Name\n\xe4\xb8\xad\xe6\x96\x87" + std::string(16, 'x') + "\n", 0, {277}},
      {"empty header cells are not counted", "Name,,Mobile\nAnn,222,x\n", 1, {}},
      {"all columns", header + "Ann,1,2,G,3,a@b,note\n", 1, {}},
  };
  for (const auto& c : cases) {
    // A second store object empties the file in the shared folder, and the fixture's store then
    // loads that state. Each row so starts without the contacts of the row before.
    CPbData fresh(dir.Dir(), &notifier);
    ASSERT_TRUE(fresh.ClearAllContacts());
    store.LoadContacts();
    ui.messages.clear();
    WriteText(dir.File("in.csv"), c.text);
    EXPECT_EQ(Import(dir.File("in.csv"), 0), c.added) << c.what;
    EXPECT_EQ(ui.messages, c.messages) << c.what;
  }
}

TEST_F(Files, CsvFieldsAreReadAsTheHeaderNumbersThem) {
  // The header gives Mobile column 1 and Name column 2. The blanks and the tab around 333 are
  // trimmed, and doubled quotes become single ones.
  WriteText(dir.File("in.csv"),
            "Mobile,,Name\n"
            "222,\"Lee, \"\"Ann\"\"\",x\n"
            "  333\t,\"two\n"
            "lines\"\n"
            "1," +
                std::string(40, 'L') + "\n");
  // Empty header cells are skipped: "Name" is column 2. The quoted field
  // holding a line break is cut at the line feed.
  EXPECT_EQ(Import(dir.File("in.csv"), 0), 3);
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  // The last row's name of 40 letters is cut to 32 without a message, and the row is still added.
  EXPECT_EQ(U8(stored[2].Name), std::string(32, 'L'));
  EXPECT_EQ(U8(stored[0].Name), "Lee, \"Ann\"");
  EXPECT_EQ(U8(stored[0].Mobile), "222");
  EXPECT_EQ(U8(stored[1].Name), "two");
  EXPECT_EQ(U8(stored[1].Mobile), "333");
  EXPECT_EQ(ui.messages, std::vector<int>{276});  // the line "lines\"" has neither name nor number
}

TEST_F(Files, CsvDataLinesOfAnyLengthAreReadWhole) {
  // The header line has a length limit, as the 825-character one above shows, but a data line has
  // none. The note is cut to 128 characters while the number behind it is still found, so the cut
  // applies to the field and not to the line.
  WriteText(dir.File("in.csv"), "Name,Note,Mobile\nAnn," + std::string(2000, 'n') + ",123\n");
  EXPECT_EQ(Import(dir.File("in.csv"), 0), 1);
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(U8(stored[0].Mobile), "123");
  EXPECT_EQ(U8(stored[0].Note), std::string(128, 'n'));
}

TEST_F(Files, VCardImportStopsAtTheFirstFailedCheck) {
  // The cards are well formed and the second one has a bad number. The import stops there and
  // keeps Ann; Cid is not reached.
  WriteText(dir.File("in.vcf"), Card("Ann") + Card("Bob", "", "12a") + Card("Cid"));
  EXPECT_EQ(Import(dir.File("in.vcf"), 1), 1);
  EXPECT_EQ(ui.messages, std::vector<int>{195});
  ui.messages.clear();
  // Here the second card lacks most of its labels, so the text fails to parse. The parse covers
  // the whole text before anything is stored, so the valid Dan is not added either.
  WriteText(dir.File("bad.vcf"), Card("Dan") + "BEGIN:VCARD\nFN:x\nEND:VCARD\n");
  EXPECT_EQ(Import(dir.File("bad.vcf"), 1), 0);
  EXPECT_EQ(ui.messages, std::vector<int>{275});
  // Still just Ann from the first import: the failed one neither added nor removed anything.
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(Files, ExportThenImportGivesTheSameContactsInBothFormats) {
  // The values hold what each format could trip over: commas and quotes for CSV, colons for vCard.
  // The ë is in code page 1252, so it survives the CSV file, which a CJK name would not. The last
  // contact has no mobile number, just an office one.
  const std::vector<PbContactRecord> contacts = {
      Contact({"Ann, \"the\" first", "+8613800138000", "0201", "Friends", "0301", "ann@example.org",
               "Call at 10:30, 100%"}),
      Contact({"Bo", "*31#", "", "", "", "", ""}),
      Contact({"Zoë", "", "", "Work", "+44123", "z@example.org", "a:b:c"}),
  };
  for (int format : {0, 1}) {
    // Starts each format with an empty store, so the imported contacts come back in the order they
    // were exported and can be compared by position.
    ASSERT_TRUE(store.ClearAllContacts());
    const std::string name = format == 0 ? "round.csv" : "round.vcf";
    Export(format, contacts, name);
    ui.messages.clear();
    EXPECT_EQ(Import(dir.File(name), format), 3) << name;
    EXPECT_TRUE(ui.messages.empty()) << name;
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), contacts.size());
    for (size_t i = 0; i < contacts.size(); ++i) {
      EXPECT_EQ(U8(stored[i].Name), U8(contacts[i].Name)) << name;
      EXPECT_EQ(U8(stored[i].Mobile), U8(contacts[i].Mobile)) << name;
      EXPECT_EQ(U8(stored[i].Home), U8(contacts[i].Home)) << name;
      EXPECT_EQ(U8(stored[i].Group), U8(contacts[i].Group)) << name;
      EXPECT_EQ(U8(stored[i].Office), U8(contacts[i].Office)) << name;
      EXPECT_EQ(U8(stored[i].Email), U8(contacts[i].Email)) << name;
      EXPECT_EQ(U8(stored[i].Note), U8(contacts[i].Note)) << name;
    }
  }
}

TEST_F(Files, BadFilesLoseNothing) {
  ASSERT_TRUE(store.AddContact(Contact({"Keep", "1"}), nullptr));
  std::string binary;
  // 131 is odd, so 256 steps pass through every byte value once before repeating. The 4096 bytes
  // hold each value 16 times, with zero bytes and line feeds among them, and are the same on every
  // run.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131) & 0xFF);
  std::string big(10 * 1024 * 1024, 'x');
  // Ten megabytes split into lines of 99 characters, without any known header or card in them.
  for (size_t i = 0; i < big.size(); i += 100) big[i] = '\n';
  const std::pair<std::string, std::string> files[] = {
      {"binary.vcf", binary}, {"binary.csv", binary}, {"big.vcf", big}, {"big.csv", big},
      {"cut.vcf", Card("A").substr(0, 40)},
  };
  for (const auto& [name, text] : files) {
    ui.messages.clear();
    WriteText(dir.File(name), text);
    // Zero, not -1: these files are opened and read, and it is their content that is refused.
    EXPECT_EQ(Import(dir.File(name), name.find(".csv") != std::string::npos ? 0 : 1), 0) << name;
    EXPECT_FALSE(ui.messages.empty()) << name;
  }
  WriteText(dir.File("empty.vcf"), "");
  EXPECT_EQ(Import(dir.File("empty.vcf"), 1), -1);  // the page reports message 279 itself
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(U8(stored[0].Name), "Keep");
}

// Counts the saves of one file in a folder: each save creates a temporary
// file of its own name beside it (identical events would be merged).
class SaveCounter {
 public:
  // The watch starts here, so saves made before the object exists are not counted. It reports
  // created names only; renaming the temporary file to its final name adds nothing to the count.
  SaveCounter(const std::string& folder, const std::string& name) : prefix_(name + ".tmp") {
    // Non-blocking, so that Take returns when the queue is empty instead of waiting for another
    // event.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  ~SaveCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  // Empties the queue and returns the matching creations since the last call, so a second call
  // starts again from zero. The read fails once nothing is left, and that ends the loop.
  int Take() {
    int n = 0;
    // The buffer is read through inotify_event pointers, so it needs the alignment of that struct.
    alignas(inotify_event) char buf[4096];
    for (ssize_t got; (got = ::read(fd_, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len > 0 && std::string_view(e->name).starts_with(prefix_)) ++n;
        // Events vary in size: the name follows the struct, and len includes its padding. Stepping
        // by the struct size alone would land inside the name.
        p += sizeof(inotify_event) + e->len;
      }
    }
    return n;
  }

 private:
  std::string prefix_;
  int fd_ = -1;
};

// An import writes the store once, at its end, whether it ran through, stopped
// at a bad entry or at a full store; what it added is in the file.
TEST_F(Files, ImportWritesTheStoreOnce) {
  std::string csv = "Name,Mobile\n", cards;
  // The CSV numbers run from 100 to 139, while the 40 cards share the default number "1". All of
  // them are expected in the store, so a repeated number is no reason to refuse a contact.
  for (int i = 0; i < 40; ++i) {
    csv += "c" + std::to_string(i) + "," + std::to_string(100 + i) + "\n";
    cards += Card("v" + std::to_string(i));
  }
  struct Case {
    const char* what;
    int format;
    std::string text;
    // Leaving three free slots makes the fourth contact fail. That message, 194, comes from the
    // store's notifier and not from the importer, hence the two message lists below.
    int filled;  // contacts in the store before
    int added;
    std::vector<int> messages;        // the importer's
    std::vector<int> storeMessages;   // the store's
  } cases[] = {
      {"csv", 0, csv, 0, 40, {}, {}},
      {"vcard", 1, cards, 0, 40, {}, {}},
      {"stops at a bad number", 0, "Name,Mobile\nAnn,1\nBob,2\nCid,3x\nDan,4\n", 0, 2, {195}, {}},
      {"stops when the store is full", 0, csv, PB_CONTACT_SLOTS - 3, 3, {}, {194}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(store.ClearAllContacts());
    for (int i = 0; i < c.filled; ++i) {
      // Fills the slots directly instead of through AddContact, and so also sets the Id by hand.
      store.m_Contacts[static_cast<size_t>(i)] = Contact({"f", "9"});
      store.m_Contacts[static_cast<size_t>(i)].Id = i + 1;
    }
    // Puts the prepared state into the file before the counter exists, so this save is not counted
    // as one of the import.
    ASSERT_TRUE(store.SaveContacts());
    WriteText(dir.File("in"), c.text);
    ui.messages.clear();
    notifier.langMessages.clear();
    SaveCounter saves(dir.Dir(), "Pbdata.dat");
    ASSERT_TRUE(saves.Ok());
    EXPECT_EQ(Import(dir.File("in"), c.format), c.added) << c.what;
    // One save for 40 contacts and also for an import that stops early: the importer still writes
    // what it had added by then.
    EXPECT_EQ(saves.Take(), 1) << c.what;
    EXPECT_EQ(ui.messages, c.messages) << c.what;
    EXPECT_EQ(notifier.langMessages, c.storeMessages) << c.what;
    // A separate store object reads the file, so the count below is what was saved and not what
    // the first store holds in memory.
    CPbData reloaded(dir.Dir());
    ASSERT_TRUE(reloaded.LoadContacts());
    int inFile = 0;
    for (const auto& r : reloaded.m_Contacts) inFile += r.IsEmpty() ? 0 : 1;
    EXPECT_EQ(inFile, c.filled + c.added) << c.what;
  }
}

// When the one save fails, the import keeps nothing: memory matches the
// file, the store says why (269), and later changes save as before.
TEST(PbImport, FailedSaveDropsTheImportedContacts) {
  TempDir dir;
  const std::string folder = dir.File("pb");
  std::filesystem::create_directory(folder);
  RecordingUi ui;
  ScriptedChooser chooser;
  storetest::RecordingNotifier notes;
  CPbData store(folder, &notes);
  ASSERT_TRUE(store.LoadContacts());
  ASSERT_TRUE(store.AddContact(Contact({"Kept", "1"}), nullptr));
  // With its folder gone the store cannot create a file, so the import's save has to fail although
  // both rows are valid.
  std::filesystem::remove_all(folder);
  CImportFile file(ui, chooser);
  CPbImporter importer(store, ui);
  // The result is 0 and not 2: contacts that could not be saved do not count as added.
  EXPECT_EQ(importer.ImportCsv("Name,Mobile\nAnn,2\nBob,3\n", file), 0);
  EXPECT_EQ(notes.langMessages, std::vector<int>{269});
  int held = 0;
  for (const auto& r : store.m_Contacts) held += r.IsEmpty() ? 0 : 1;
  EXPECT_EQ(held, 1);
  // With the folder back the next save must succeed, which shows that the failure left no lasting
  // state in the store.
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(store.AddContact(Contact({"Later", "4"}), nullptr));
  CPbData reloaded(folder);
  ASSERT_TRUE(reloaded.LoadContacts());
  // "Later" sits in the second slot, right after "Kept": the slots Ann and Bob had taken were free
  // again.
  EXPECT_EQ(U8(reloaded.m_Contacts[1].Name), "Later");
}

}  // namespace

/*
 * Writes message stores to CSV files and checks the result through python3's csv module, so
 * quoting, line breaks and the code page are judged by a separate reader. Rec builds the records,
 * ScriptedChooser holds the answer of the file dialog, and RecordingUi keeps the message numbers
 * shown. The last test fixes the locale to pin down the time text used in the Date column.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "messages/SmsExport.h"
#include "phonebook/tests/PbTestSupport.h"
#include "platform/files/OleDate.h"
#include "tests/support/StoreTestSupport.h"

using namespace platform;
using pbtest::RecordingUi;
using pbtest::ScriptedChooser;

namespace {

SmsRecord Rec(int32_t status, const WString& number, const WString& text, bool wideNumber = false) {
  SmsRecord r;
  r.m_nStatus = status;
  if (wideNumber) {
    // The wide form keeps two bytes a character, low byte first: '5' becomes 0x35 0x00. At most 16
    // characters are written, and one above U+00FF would lose its high byte.
    for (size_t i = 0; i < number.size() && i < 16; ++i) {
      r.m_szNumber[i * 2] = static_cast<char>(number[i]);
      r.m_szNumber[i * 2 + 1] = 0;
    }
  } else {
    r.SetNumber(number);
  }
  r.SetText(text);
  r.m_dtTime.m_dt = *OleDateFromCalendar(CalendarTime{2026, 2, 3, 4, 5, 6});
  return r;
}

// The file read back by python3's csv module, one row a line, fields joined by '|'.
std::string PythonCsv(const std::string& path) {
  const std::string cmd =
      "python3 -c \"import csv,sys\n"
      "for row in csv.reader(open(sys.argv[1], newline='', encoding='cp1252')): "
      "print('|'.join(f.replace('\\r\\n', '<NL>') for f in row))\" '" +
      path + "'";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace

TEST(SmsExport, AllFoldersReadBackAsCsv) {
  SetCodePages("CP1252", "CP437");
  storetest::TempDir dir;
  CSmsData store(dir.File("SmsData.dat"));
  store.Open();
  store.InsertRecord(SMS_FOLDER_INBOX, Rec(0, u"+4412", u"Hi, \"you\"\r\nthere"));
  store.InsertRecord(SMS_FOLDER_OUTBOX, Rec(3, u"5551234", u"caf\u00e9", true));
  store.InsertRecord(SMS_FOLDER_ARCHIVE, Rec(1, u"777", u"kept"));
  RecordingUi ui;
  ScriptedChooser chooser;
  chooser.next = {true, dir.File("out.csv"), 1};
  CExportFile file(ui, chooser);
  ASSERT_EQ(ExportMessages(store, kSmsExportAll, file, ui), SmsExportResult::kWritten);
  // Rec gives every record the same time, so one text computed under the current locale fits all
  // three rows.
  const std::string time = WideToUtf8(FormatLocaleTime(Rec(0, u"", u"").m_dtTime));
  EXPECT_FALSE(time.empty());
  EXPECT_EQ(PythonCsv(dir.File("out.csv")),
            "Number|Name|Date|Message\n"
            "Unread|+4412|" + time + "|Hi, \"you\"<NL>there\n"
            "Sent|5551234|" + time + "|caf\xc3\xa9\n"
            "Read|777|" + time + "|kept\n");
}

TEST(SmsExport, NothingToExportOrCancelled) {
  storetest::TempDir dir;
  CSmsData store(dir.File("SmsData.dat"));
  store.Open();
  store.InsertRecord(SMS_FOLDER_ARCHIVE, Rec(1, u"777", u"only archived"));
  RecordingUi ui;
  ScriptedChooser chooser;
  CExportFile file(ui, chooser);
  // An archived record alone does not make an all-folders export worth writing, though the archive
  // is included when other folders have records.
  EXPECT_EQ(ExportMessages(store, kSmsExportAll, file, ui), SmsExportResult::kNothingToExport);
  EXPECT_EQ(ui.messages, std::vector<int>{193});
  chooser.next = {false, "", 0};
  // Asked for by itself, the archive has something to export, so this call gets as far as the
  // chooser and its refusal.
  EXPECT_EQ(ExportMessages(store, SMS_FOLDER_ARCHIVE, file, ui), SmsExportResult::kCancelled);
}

TEST(SmsExport, TimesFollowTheLocale) {
  OleDateTime t;
  t.m_dt = *OleDateFromCalendar(CalendarTime{2026, 2, 3, 16, 5, 6});
  const char* old = getenv("LC_ALL");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(FormatLocaleTime(t), u"02/03/26 16:05:06");
  if (old) setenv("LC_ALL", saved.c_str(), 1); else unsetenv("LC_ALL");
}

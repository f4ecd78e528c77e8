/*
 * Writes the messages of one folder, or of all, through the export-file writer. ExportMessages
 * counts first, so an empty selection ends with a message before any file is asked for. It then
 * gathers four fields per message and saves once at the end, with FormatLocaleTime supplying the
 * time field.
 */
#include "messages/SmsExport.h"

#include <locale.h>

#include <ctime>

#include "platform/files/OleDate.h"

using platform::WString;

WString FormatLocaleTime(const OleDateTime& time) {
  const auto cal = platform::CalendarFromOleDate(time.Date());
  // A date that has no calendar form gives an empty string, so the exported line keeps its four
  // fields.
  if (!cal) return WString();
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  tm.tm_year = cal->year - 1900;
  tm.tm_mon = cal->month - 1;
  tm.tm_mday = cal->day;
  tm.tm_hour = cal->hour;
  tm.tm_min = cal->minute;
  tm.tm_sec = cal->second;
  tm.tm_wday = cal->dayOfWeek;
  tm.tm_isdst = -1;
  char buf[128] = "";
  // The user's LC_TIME (from the environment), without touching the
  // program's own locale.
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  // The locale named by the environment may not be installed; "C" then still gives a readable
  // time.
  if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  const size_t n = loc ? strftime_l(buf, sizeof buf, "%x %X", &tm, loc) : 0;
  if (loc) freelocale(loc);
  return platform::Utf8ToWide(std::string(buf, n));
}

SmsExportResult ExportMessages(CSmsData& store, int folder, CExportFile& file, IPbUi& ui) {
  int count = 0;
  if (folder == kSmsExportAll) {
    for (int f = 0; f < 3; ++f) count += store.GetCount(f);
  } else {
    count = store.GetCount(folder);
  }
  if (count == 0) {
    ui.ShowMessage(193);
    return SmsExportResult::kNothingToExport;
  }
  if (!file.ChooseFile(CExportFile::kMessages)) return SmsExportResult::kCancelled;
  static const int kStatusNames[] = {161, 162, 163, 160};
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f) {
    if (folder != kSmsExportAll && folder != f) continue;
    // The count is asked again on each pass because other threads may change the folder meanwhile.
    for (uint16_t i = 0; i < store.GetCount(f); ++i) {
      const SmsRecord r = store.GetRecord(f, i);
      // Status 0 takes text 161 and status 3 text 160; any other value leaves the field empty.
      WString status = r.m_nStatus >= 0 && r.m_nStatus <= 3 ? ui.LangString(kStatusNames[r.m_nStatus])
                                                           : WString();
      WString number = r.GetNumber();
      WString time = FormatLocaleTime(r.m_dtTime);
      WString text = r.GetText();
      file.AddField(status);
      file.AddField(number);
      file.AddField(time);
      file.AddField(text);
      file.EndRecord();
    }
  }
  const bool saved = file.Save();
  file.RestoreDirectory();
  return saved ? SmsExportResult::kWritten : SmsExportResult::kNotSaved;
}

/*
 * Brings contacts from CSV text or parsed vCards into the store. Both ways build one record at a
 * time, check its name and numbers, and hand it to AddContact inside a CStoreImport, which puts
 * the whole run into a single save. A failed check shows its message and ends the run there, yet
 * the contacts added before it are still saved. Once a run is open, its normal exits pass through
 * Finish, which refills the view and turns the save's result into the returned count.
 */
#include "phonebook/PbImporter.h"

#include <array>
#include <string>

#include "phonebook/PbText.h"
#include "ui/NumberChars.h"

using platform::WString;
using platform::WStringView;

namespace {

// The values index kMakesValid, and in ImportCsv also names, ids and column, so a new or moved
// column must be changed in all of them together.
enum Column { kName, kMobile, kHome, kGroup, kOffice, kEmail, kNote, kColumns };
// The columns whose presence makes a header row valid.
constexpr bool kMakesValid[kColumns] = {true, true, true, true, true, false, false};

// The fields of one data line: quoted fields may hold commas and doubled
// quotes; the line has a comma in place of its line feed.
std::vector<std::string> SplitDataLine(std::string_view line) {
  std::string text(line);
  // With this comma the last field ends like the others, so "a,b" becomes "a,b," and gives two
  // fields.
  text += ',';
  std::vector<std::string> fields;
  size_t p = 0;
  while (p < text.size()) {
    const size_t comma = text.find(',', p);
    const size_t quote = text.find('"', p);
    std::string field;
    if (quote != std::string::npos && (comma == std::string::npos || quote < comma)) {
      size_t i = quote + 1;
      // An unclosed quote runs to the end of the line, not into the comma
      // that stands for the line feed.
      for (; i + 1 < text.size(); ++i) {
        // A doubled quote adds one quote and steps over both; a single one ends the field. The
        // line "x, ""y""",z therefore gives the fields x, "y" and z.
        if (text[i] != '"') {
          field += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
      // Skip the closing quote and the character after it (the comma).
      p = i + 2;
    } else {
      field = text.substr(p, comma - p);
      p = comma + 1;
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

// An import's contacts go to the store with one save, at its end. One that
// leaves early through an exception still ends it, so later changes save.
class CStoreImport {
 public:
  explicit CStoreImport(CPbData& store) : m_store(store) { m_store.BeginImport(); }
  ~CStoreImport() {
    // End has already closed the import on the normal paths; the flag keeps it from being closed
    // twice.
    if (m_bOpen) m_store.EndImport();
  }
  CStoreImport(const CStoreImport&) = delete;
  CStoreImport& operator=(const CStoreImport&) = delete;
  // Saves; false when the save failed and the import's contacts were dropped.
  bool End() {
    // Cleared before the save, so that if EndImport throws, the destructor does not call it again.
    m_bOpen = false;
    return m_store.EndImport();
  }

 private:
  CPbData& m_store;
  bool m_bOpen = true;
};

// Group, e-mail and note do not count: a row holding only those is skipped.
bool AllEmpty(const PbContactRecord& r) { return !r.Name[0] && !r.Mobile[0] && !r.Home[0] && !r.Office[0]; }

}  // namespace

CPbImporter::CPbImporter(CPbData& store, IPbUi& ui, std::function<void()> refill)
    : m_store(store), m_ui(ui), m_refill(std::move(refill)) {}

// The argument import.End() is evaluated before this body runs, so the refill shows what the store
// kept after the save. A failed save dropped the run's contacts, hence the 0.
int CPbImporter::Finish(bool saved, int added) {
  Refill();
  return saved ? added : 0;
}

bool CPbImporter::IsDoubleByteChar(const char* p) {
  // The second byte is read only when the first has its high bit set, so in a terminated string
  // the read stops at the terminator at the latest.
  return p && (static_cast<uint8_t>(p[0]) & 0x80) && (static_cast<uint8_t>(p[1]) & 0x80);
}

bool CPbImporter::CheckNameLength(std::string_view name) {
  std::string z(name);  // terminated, so the pair test never reads past the end
  size_t chars = 0;
  bool wide = false;
  // A double-byte pair counts as one character. Sixteen pairs (32 bytes) pass, while one pair and
  // 16 letters make 17 and are refused; a name without pairs is not limited here.
  for (size_t i = 0; i < z.size(); ++chars) {
    if (IsDoubleByteChar(z.c_str() + i)) {
      wide = true;
      i += 2;
    } else {
      i += 1;
    }
  }
  if (wide && chars >= 17) {
    m_ui.ShowMessage(kMsgNameTooWide);
    return false;
  }
  return true;
}

bool CPbImporter::CheckLonePlus(WStringView number) {
  if (number == u"+") {
    m_ui.ShowMessage(kMsgLonePlus);
    return false;
  }
  return true;
}

bool CPbImporter::IsValidNumber(WStringView number) {
  if (ui::FirstInvalidNumberChar(number) >= 0) {
    m_ui.ShowMessage(kMsgBadNumber);
    return false;
  }
  return true;
}

bool CPbImporter::CheckNumber(WStringView number) {
  if (!CheckLonePlus(number)) return false;
  // Only the first 32 units are tested because only those are stored; an invalid character further
  // on does not stop the import.
  return IsValidNumber(pbtext::CutUnits(number, 32));
}

int CPbImporter::ImportCsv(std::string_view buffer, CImportFile&) {
  // Cuts the text at its first zero byte; without one, find gives npos and min keeps the full
  // size.
  buffer = buffer.substr(0, std::min(buffer.size(), buffer.find('\0')));
  std::array<std::string, kColumns> names;
  names[kName] = "Name";
  const int ids[kColumns] = {0, kMsgMobile, kMsgHome, kMsgGroup, kMsgOffice, kMsgEmail, kMsgNote};
  // Header cells are compared as raw bytes, so the titles are converted to ANSI once. Apart from
  // the fixed "Name" they follow the current interface language, and a file with titles in another
  // language does not match them.
  for (int c = 1; c < kColumns; ++c) names[c] = platform::WideToAnsi(m_ui.LangString(ids[c]));
  std::array<int, kColumns> column{};  // 0: not in the file
  CStoreImport import(m_store);

  int added = 0;
  bool skipped = false;
  bool header = true;
  size_t used = 0;
  while (used < buffer.size()) {
    const size_t lf = buffer.find('\n', used);
    if (lf == std::string_view::npos) break;  // text after the last line feed is not read
    const std::string_view line = buffer.substr(used, lf - used);
    used = lf + 1;
    if (header) {
      header = false;
      if (line.size() > kMaxHeaderLine) {
        m_ui.ShowMessage(kMsgBadFile);
        return Finish(import.End(), added);
      }
      int number = 0;
      size_t p = 0;
      while (p <= line.size()) {
        size_t comma = line.find(',', p);
        if (comma == std::string_view::npos) comma = line.size();
        const std::string_view cell = line.substr(p, comma - p);
        p = comma + 1;
        if (cell.empty()) continue;
        ++number;
        // Positions count from 1, leaving 0 for a missing column: "Name,Mobile" sets column[kName]
        // to 1 and column[kMobile] to 2. A title that occurs twice keeps its later position.
        for (int c = 0; c < kColumns; ++c)
          if (cell == names[c]) column[c] = number;
      }
      bool valid = false;
      // A name, number or group column is enough; a header with only e-mail and note is refused.
      for (int c = 0; c < kColumns; ++c) valid = valid || (kMakesValid[c] && column[c] != 0);
      if (!valid) {
        m_ui.ShowMessage(kMsgBadFile);
        return Finish(import.End(), added);
      }
      continue;
    }
    PbContactRecord rec;
    rec.Id = 0;
    const std::vector<std::string> fields = SplitDataLine(line);
    for (size_t i = 0; i < fields.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      // Lines are split at the line feed alone, so trimming also removes the carriage return that
      // a CRLF file leaves on its last field.
      const WString text = pbtext::Trim(platform::AnsiToWide(fields[i]), u" \t\r\n");
      for (int c = 0; c < kColumns; ++c) {
        if (column[c] != number) continue;
        bool ok = true;
        switch (c) {
          case kName:
            ok = CheckNameLength(platform::WideToAnsi(text));
            if (ok) pbtext::CopyField(rec.Name, text, 32);
            break;
          case kMobile:
          case kHome:
          case kOffice: {
            ok = CheckNumber(text);
            char16_t* field = c == kMobile ? rec.Mobile : c == kHome ? rec.Home : rec.Office;
            if (ok) pbtext::CopyField(field, 33, text, 32);
            break;
          }
          case kGroup: pbtext::CopyField(rec.Group, text, 20); break;
          case kEmail: pbtext::CopyField(rec.Email, text, 64); break;
          case kNote: pbtext::CopyField(rec.Note, text, 128); break;
          default: break;
        }
        // One bad field ends the whole import, not just this row; the row itself is not added.
        if (!ok) {
          return Finish(import.End(), added);
        }
      }
    }
    if (AllEmpty(rec)) {
      skipped = true;
      continue;
    }
    if (!m_store.AddContact(rec, nullptr)) {
      return Finish(import.End(), added);
    }
    ++added;
  }
  // Still true when the buffer held no line feed, so an empty file and a single unterminated line
  // both end here.
  if (header) {
    // Not even a header row: not a contact file.
    m_ui.ShowMessage(kMsgBadFile);
    return Finish(import.End(), added);
  }
  // Saving and refilling come before the notice about skipped rows, so the view is already up to
  // date when it appears.
  added = Finish(import.End(), added);
  if (skipped) m_ui.ShowMessage(kMsgSkipped);
  return added;
}

int CPbImporter::ImportVCardEntries(std::string_view buffer, CImportFile& file) {
  // These early returns come before the import is opened, so nothing is saved or refilled.
  if (!file.ParseText(buffer)) return 0;
  // Cards beyond kMaxCards are left unread without a message.
  const int count = std::min(file.GetCardCount(), CImportFile::kMaxCards);
  if (count == 0) {
    m_ui.ShowMessage(kMsgNoEntries);
    return 0;
  }
  CStoreImport import(m_store);
  int added = 0;
  bool skipped = false;
  for (int i = 0; i < count; ++i) {
    // A new card for each pass, so a field that one contact lacks cannot keep the previous
    // contact's text.
    PbImportCard card;
    file.GetCard(i, card);
    PbContactRecord rec;
    rec.Id = 0;
    const WString name = pbtext::Field(card.Name);
    if (!CheckNameLength(platform::WideToAnsi(name))) {
      return Finish(import.End(), added);
    }
    pbtext::CopyField(rec.Name, name, 32);
    const std::pair<const char*, char16_t*> numbers[] = {
        {card.Mobile, rec.Mobile}, {card.Home, rec.Home}, {card.Office, rec.Office}};
    for (const auto& [ansi, field] : numbers) {
      // The bound 66 must match the size of the number arrays in PbImportCard.
      const WString number = platform::AnsiToWide(std::string_view(ansi, platform::BoundedLength(ansi, 66)));
      if (number.empty()) continue;
      if (!CheckNumber(number)) {
        return Finish(import.End(), added);
      }
      pbtext::CopyField(field, 33, number, 32);
    }
    pbtext::CopyField(rec.Group, pbtext::Field(card.Group));
    pbtext::CopyField(rec.Email, pbtext::Field(card.Email));
    pbtext::CopyField(rec.Note, pbtext::Field(card.Note));
    if (AllEmpty(rec)) {
      skipped = true;
      continue;
    }
    file.RestoreDirectory();
    if (!m_store.AddContact(rec, nullptr)) {
      return Finish(import.End(), added);
    }
    ++added;
  }
  added = Finish(import.End(), added);
  if (skipped) m_ui.ShowMessage(kMsgSkipped);
  return added;
}

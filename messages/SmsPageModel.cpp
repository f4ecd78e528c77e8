/*
 * Rows of the message list are kept as small entries, a kind and a position, which point into the
 * PC store or one of the modem's two lists; no message is copied into the index. A view is first
 * built in store order, then sorted ascending by a column and, for descending order, reversed. Row
 * counts come from the stores at the moment of the call and not from the index, so after records
 * are added or removed the view must be rebuilt before its rows are trusted again. Reading,
 * searching, marking, moving and deleting go from row to entry to record, and the moving and
 * deleting parts use only the entries of kind 0.
 */
#include "messages/SmsPageModel.h"

#include <algorithm>
#include <cstring>

#include "messages/ModemSmsLists.h"
#include "messages/SmsLimits.h"

namespace {

// The prefix ends in a line break, so the preview shows it on a line of its own, while ListText
// turns both break bytes into spaces. Its bytes count towards the limits of the row text and the
// preview.
const char kUrgentPrefix[] = "<Urgent!> \r\n";
const char kEmergencyPrefix[] = "<Emergency!> \r\n";

const char* PriorityPrefix(int32_t priority) {
  if (priority == 2) return kUrgentPrefix;
  if (priority == 3) return kEmergencyPrefix;
  return "";
}

// The record's text bytes (never beyond the field, terminated or not).
std::string_view TextBytes(const SmsRecord& record) {
  return {record.m_szText, strnlen(record.m_szText, sizeof(record.m_szText))};
}

// The priority prefix and the text, at most `limit` - 1 bytes.
std::string PrefixedText(const SmsRecord& record, size_t limit) {
  // The limit counts a terminator: with SMS_ROW_TEXT_BYTES at 1552, prefix and text together keep
  // at most 1551 bytes.
  std::string text = PriorityPrefix(record.m_nPriority);
  text.append(TextBytes(record));
  if (text.size() > limit - 1) text.resize(limit - 1);
  return text;
}

// Line breaks made CR LF (a lone LF becomes CR LF, a lone CR a space), at
// most SMS_PREVIEW_BYTES - 1 bytes.
std::string WithCrLf(std::string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size() && out.size() < SMS_PREVIEW_BYTES - 1; ++i) {
    char c = in[i];
    if (c == '\r' && !(i + 1 < in.size() && in[i + 1] == '\n')) {
      out += ' ';
    } else if (c == '\r' || c == '\n') {
      // A break needs two free bytes. With only one left the loop ends, so the result never closes
      // on half a pair.
      if (out.size() + 2 > SMS_PREVIEW_BYTES - 1) break;
      out += "\r\n";
      // The LF of a CR LF pair was written with its CR and is skipped here, otherwise "a\r\nb"
      // would get two breaks.
      if (c == '\r') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Kind 0 has no modem list and would come out as the "SM" list, so callers deal with PC rows
// before they ask.
int ModemList(int kind) { return kind == 1 ? kModemListMe : kModemListSm; }

}  // namespace

// The store is held by reference and must outlive the model. The index has 1268 entries for each
// pair of folder and view, too much for an object that may sit on a stack, hence the heap. The
// sort columns start at 0 and become 1 only through ResetViews.
CSmsPageModel::CSmsPageModel(CSmsData& data, NameLookup lookup, platform::WString noNumber)
    : m_data(data),
      m_lookup(std::move(lookup)),
      m_strNoNumber(std::move(noNumber)),
      m_viewIndex(std::make_unique<ViewTable>()) {}

// Modem lists have no folders, so the status decides: 0 and 1 belong to the inbox, 2 and 3 to the
// outbox. Drafts and archive therefore never show a modem message.
bool CSmsPageModel::FitsFolder(int folder, int32_t status) {
  if (folder == SMS_FOLDER_INBOX) return status == 0 || status == 1;
  if (folder == SMS_FOLDER_OUTBOX) return status == 2 || status == 3;
  return false;
}

// Counts afresh on each call by walking the modem lists, so it is worth keeping the result outside
// a loop. The sum is not capped at SMS_VIEW_ROWS; code that indexes the table with it applies the
// cap itself.
int CSmsPageModel::GetViewCount(int folder, int view) const {
  if (folder < 0 || folder >= SMS_FOLDER_COUNT || view < 0 || view >= SMS_VIEW_COUNT) return 0;
  int pc = (view == 0 || view == 3) ? m_data.GetCount(folder) : 0;
  int me = 0, sm = 0;
  if (AreModemSmsListsLoaded() && folder <= SMS_FOLDER_OUTBOX && view != 0) {
    ModemSmsEntry entry;
    for (int list : {kModemListMe, kModemListSm}) {
      // View 1 leaves out the "SM" list and view 2 the "ME" list; view 3 counts both.
      if ((list == kModemListMe && view == 2) || (list == kModemListSm && view == 1)) continue;
      int n = 0;
      for (int i = 0; i < GetModemSmsCount(list); ++i)
        if (GetModemSmsEntry(list, i, entry) && FitsFolder(folder, entry.m_Record.m_nStatus)) ++n;
      (list == kModemListMe ? me : sm) = n;
    }
  }
  switch (view) {
    case 0: return pc;
    case 1: return me;
    case 2: return sm;
    default: return pc + me + sm;
  }
}

// Checks the table's bounds only, not how many rows the view has. A row past the count gives the
// filler entry, and a refused one gives kind 0, position 0, which looks like the first PC record,
// so callers compare with GetViewCount first.
SmsViewEntry CSmsPageModel::GetViewEntry(int folder, int view, int row) const {
  if (folder < 0 || folder >= SMS_FOLDER_COUNT || view < 0 || view >= SMS_VIEW_COUNT || row < 0 ||
      row >= SMS_VIEW_ROWS)
    return {};
  return (*m_viewIndex)[folder][view][row];
}

bool CSmsPageModel::GetViewRecord(SmsRecord& record, int folder, int view, int row) const {
  record = SmsRecord{};
  if (row < 0 || row >= GetViewCount(folder, view)) return false;
  SmsViewEntry e = GetViewEntry(folder, view, row);
  if (e.m_nKind == 0) {
    record = m_data.GetRecord(folder, e.m_wIndex);
    return true;
  }
  ModemSmsEntry entry;
  if (!GetModemSmsEntry(ModemList(e.m_nKind), e.m_wIndex, entry)) return false;
  record = entry.m_Record;
  return true;
}

bool CSmsPageModel::SetViewRecord(int folder, int view, int row, const SmsRecord& record) {
  if (row < 0 || row >= GetViewCount(folder, view)) return false;
  SmsViewEntry e = GetViewEntry(folder, view, row);
  if (e.m_nKind == 0) return m_data.SetRecord(folder, e.m_wIndex, record);
  return SetModemSmsRecord(ModemList(e.m_nKind), e.m_wIndex, record);
}

// Lays the stores one after another: PC, then "ME", then "SM". View 3 is thus grouped by store
// until SortView mixes it.
void CSmsPageModel::BuildOne(int folder, int view) {
  auto& rows = (*m_viewIndex)[folder][view];
  int32_t fill = view == 3 ? 0 : view;
  // Unused rows are overwritten too, so that no entry of a longer earlier list survives behind the
  // new end.
  for (auto& r : rows) r = SmsViewEntry{fill, 0};
  int n = 0;
  if (view == 0 || view == 3) {
    int count = m_data.GetCount(folder);
    for (int i = 0; i < count && n < SMS_VIEW_ROWS; ++i) rows[n++] = SmsViewEntry{0, uint16_t(i)};
  }
  if (view != 0 && folder <= SMS_FOLDER_OUTBOX) {
    ModemSmsEntry entry;
    for (int kind : {1, 2}) {
      if (view != 3 && view != kind) continue;
      int list = ModemList(kind);
      // The filter must stay the same as in GetViewCount. If the two differed, the count would
      // include filler rows or hide real ones.
      for (int i = 0; i < GetModemSmsCount(list) && n < SMS_VIEW_ROWS; ++i)
        if (GetModemSmsEntry(list, i, entry) && FitsFolder(folder, entry.m_Record.m_nStatus))
          rows[n++] = SmsViewEntry{kind, uint16_t(i)};
    }
  }
}

void CSmsPageModel::BuildViewIndex(int folder, int view) {
  if (view < 0 || view >= SMS_VIEW_COUNT) return;
  if (folder == SMS_FOLDER_ALL) {
    for (int f = 0; f < SMS_FOLDER_COUNT; ++f) BuildOne(f, view);
  } else if (folder >= 0 && folder < SMS_FOLDER_COUNT) {
    BuildOne(folder, view);
  }
}

// Picks name, number or the no-number text in the same order as SenderText; change both together,
// or the list will sort by something other than what it shows.
std::string CSmsPageModel::SenderKey(const SmsRecord& record) const {
  platform::WString number = record.GetNumber();
  if (number.empty()) return platform::WideToAnsi(m_strNoNumber);
  platform::WString name;
  if (m_lookup && m_lookup(number, name) && !name.empty()) return platform::WideToAnsi(name);
  return platform::WideToAnsi(number);
}

// Leaves the rows in ascending order whatever the stored direction is; callers reverse afterwards.
// Except on the PC time path it only rearranges entries already present, so the view must have
// been built. A column other than 0, 1 or 2 compares empty texts and changes nothing.
void CSmsPageModel::SortView(int folder, int view, int column) {
  if (folder < 0 || folder >= SMS_FOLDER_COUNT || view < 0 || view >= SMS_VIEW_COUNT) return;
  auto& rows = (*m_viewIndex)[folder][view];
  int n = std::min(GetViewCount(folder, view), SMS_VIEW_ROWS);
  if (view == 0 && column == 1) {
    // The store keeps each folder newest first.
    for (int i = 0; i < n; ++i) rows[i] = SmsViewEntry{0, uint16_t(n - 1 - i)};
    return;
  }
  // The keys are taken once per row and travel with it; the cache is as
  // large as the view.
  std::vector<std::string> text(n);
  std::vector<double> time(n);
  SmsRecord record;
  for (int i = 0; i < n; ++i) {
    GetViewRecord(record, folder, view, i);
    if (column == 0)
      text[i] = SenderKey(record);
    else if (column == 2)
      text[i] = std::string(TextBytes(record));
    else
      time[i] = record.m_dtTime.Date();
  }
  auto less = [&](int a, int b) {
    if (column == 1) return time[a] < time[b];
    return text[a] < text[b];  // byte by byte, as unsigned bytes
  };
  // A stable exchange sort: each pass carries the smallest remaining key
  // down to row i and stops after a pass without an exchange.
  for (int i = 0; i < n - 1; ++i) {
    // Keys 3, 1, 2 become 1, 3, 2 in the first pass and 1, 2, 3 in the second. Rows with equal
    // keys are not exchanged, which keeps their earlier order.
    bool swapped = false;
    for (int j = n - 1; j > i; --j) {
      if (less(j, j - 1)) {
        std::swap(rows[j], rows[j - 1]);
        std::swap(text[j], text[j - 1]);
        std::swap(time[j], time[j - 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

void CSmsPageModel::ReverseView(int folder, int view) {
  if (folder < 0 || folder >= SMS_FOLDER_COUNT || view < 0 || view >= SMS_VIEW_COUNT) return;
  auto& rows = (*m_viewIndex)[folder][view];
  int n = std::min(GetViewCount(folder, view), SMS_VIEW_ROWS);
  // With an odd count the middle row stays. Rows with equal keys change places as well, so a
  // descending view shows them in the opposite of their ascending order.
  for (int i = 0; i < n / 2; ++i) std::swap(rows[i], rows[n - 1 - i]);
}

void CSmsPageModel::ReindexView(int folder, int view) {
  if (view != 0 && !AreModemSmsListsLoaded()) return;
  BuildViewIndex(folder, view);
  // SMS_FOLDER_ALL has been built by now but has no sort settings of its own, so its views stay in
  // store order.
  if (folder < 0 || folder >= SMS_FOLDER_COUNT) return;
  SortView(folder, view, m_nSortColumn[folder][view]);
  if (!m_bSortAscending[folder][view]) ReverseView(folder, view);
}

void CSmsPageModel::ResetViews(int view) {
  if (view < 0 || view >= SMS_VIEW_COUNT) return;
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f) {
    m_bSortAscending[f][view] = 0;
    m_nSortColumn[f][view] = 1;
  }
  BuildViewIndex(SMS_FOLDER_ALL, view);
  // The PC views are already newest first as built. The modem views have no such order and are
  // sorted by time, then reversed.
  if (view != 0) {
    for (int f = 0; f < SMS_FOLDER_COUNT; ++f) {
      SortView(f, view, 1);
      ReverseView(f, view);
    }
  }
}

void CSmsPageModel::ClickColumn(int folder, int view, int column) {
  if (folder < 0 || folder >= SMS_FOLDER_COUNT || view < 0 || view >= SMS_VIEW_COUNT) return;
  // The direction flips even when another column is clicked: after ResetViews, whose order is
  // descending, the first click on any column sorts ascending.
  m_bSortAscending[folder][view] = !m_bSortAscending[folder][view];
  m_nSortColumn[folder][view] = column;
  SortView(folder, view, column);
  if (!m_bSortAscending[folder][view]) ReverseView(folder, view);
}

platform::WString CSmsPageModel::SenderText(const SmsRecord& record) const {
  platform::WString number = record.GetNumber();
  if (number.empty()) return m_strNoNumber;
  platform::WString name;
  if (m_lookup && m_lookup(number, name) && !name.empty()) return name;
  return number;
}

platform::WString CSmsPageModel::ListText(const SmsRecord& record) {
  // The cut comes before the replacement, which keeps the length: a CR LF becomes two spaces and
  // the row stays on one line.
  std::string text = PrefixedText(record, SMS_ROW_TEXT_BYTES);
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return platform::AnsiToWide(text);
}

platform::WString CSmsPageModel::PreviewText(const SmsRecord& record) {
  std::string in = PriorityPrefix(record.m_nPriority);
  in.append(TextBytes(record));
  return platform::AnsiToWide(WithCrLf(in));
}

int CSmsPageModel::ListImage(const SmsRecord& record, int folder, int kind) {
  if (folder == SMS_FOLDER_DRAFTS) return SMS_IMAGE_DRAFT;
  int status = std::clamp<int32_t>(record.m_nStatus, 0, 3);
  kind = std::clamp(kind, 0, 2);
  // Images lie in blocks of four, one per kind, indexed by status. A SIM message that was read is
  // 4 * 2 + 1 = 9, with priority 2 it is 21, with priority 3 it is 33. The clamps keep an odd
  // status or kind inside its block, and priority wins over flash.
  if (record.m_nPriority == 2) return 12 + 4 * kind + status;
  if (record.m_nPriority == 3) return 24 + 4 * kind + status;
  if (record.m_nFlash == 1) return SMS_IMAGE_FLASH;
  return 4 * kind + status;
}

std::vector<int> CSmsPageModel::Search(int folder, int view, int shown, platform::WStringView search) {
  std::vector<int> kept;
  if (folder < 0 || folder >= SMS_FOLDER_COUNT || view < 0 || view >= SMS_VIEW_COUNT) return kept;
  // Passing the size of an earlier result as `shown` narrows that result further. GetViewCount
  // knows nothing of the search, so afterwards the caller must go by the size returned.
  shown = std::min({shown, GetViewCount(folder, view), SMS_VIEW_ROWS});
  auto& rows = (*m_viewIndex)[folder][view];
  std::vector<SmsViewEntry> keptRows;
  SmsRecord record;
  for (int i = 0; i < shown; ++i) {
    GetViewRecord(record, folder, view, i);
    if (SenderText(record).find(search) != platform::WString::npos ||
        ListText(record).find(search) != platform::WString::npos) {
      kept.push_back(i);
      keptRows.push_back(rows[i]);
    }
  }
  std::copy(keptRows.begin(), keptRows.end(), rows.begin());
  return kept;
}

bool CSmsPageModel::MarkRowRead(int folder, int view, int row, bool& wasUnread) {
  wasUnread = false;
  SmsRecord record;
  if (!GetViewRecord(record, folder, view, row)) return false;
  // A message already read is not written again, which spares the PC store a save of its file.
  if (record.m_nStatus == SMS_STATUS_REC_UNREAD) {
    record.m_nStatus = SMS_STATUS_REC_READ;
    SetViewRecord(folder, view, row, record);
    wasUnread = true;
  }
  return true;
}

int CSmsPageModel::DeletePcRows(int folder, int view, const std::vector<int>& rows) {
  // Positions are gathered before the first deletion, because the row check and the index both
  // describe the store as it was. The index is stale afterwards and needs a ReindexView.
  std::vector<uint16_t> positions;
  int count = GetViewCount(folder, view);
  for (int row : rows) {
    if (row < 0 || row >= count) continue;
    SmsViewEntry e = GetViewEntry(folder, view, row);
    if (e.m_nKind == 0) positions.push_back(e.m_wIndex);
  }
  // Rows at positions 2, 9, 5, 5 give 9, 5, 2. The sort also brings duplicates together, which
  // std::unique needs to drop them.
  std::sort(positions.begin(), positions.end(), std::greater<>());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  int deleted = 0;
  for (uint16_t p : positions)
    if (m_data.DeleteRecord(folder, p)) ++deleted;
  return deleted;
}

int CSmsPageModel::PcInboxUnread() const {
  int n = 0;
  int count = m_data.GetCount(SMS_FOLDER_INBOX);
  for (int i = 0; i < count; ++i)
    if (m_data.GetRecord(SMS_FOLDER_INBOX, uint16_t(i)).m_nStatus == SMS_STATUS_REC_UNREAD) ++n;
  return n;
}

int CSmsPageModel::PcTotal() const {
  int n = 0;
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f) n += m_data.GetCount(f);
  return n;
}

platform::WString CSmsPageModel::Caption(platform::WStringView base, int count) {
  std::string n = std::to_string(count);
  // Widening byte by byte is enough here because the string holds only decimal digits; a count of
  // 3 adds " (3)".
  return platform::WString(base) + u" (" + platform::WString(n.begin(), n.end()) + u")";
}

platform::WString CSmsPageModel::Caption(platform::WStringView base, int unread, int total) {
  std::string u = std::to_string(unread), t = std::to_string(total);
  return platform::WString(base) + u" (" + platform::WString(u.begin(), u.end()) + u"/" +
         platform::WString(t.begin(), t.end()) + u")";
}

CSmsPageModel::MoveResult CSmsPageModel::MovePcRows(int folder, int view, const std::vector<int>& rows,
                                                    int target, bool autoReplace) {
  MoveResult result;
  // Source and target must differ: the positions are corrected below only for records leaving the
  // source, not for any arriving in it.
  if (folder == target || target < 0 || target >= SMS_FOLDER_COUNT) return result;
  std::vector<int> positions;
  int count = GetViewCount(folder, view);
  for (int row : rows) {
    if (row < 0 || row >= count) continue;
    SmsViewEntry e = GetViewEntry(folder, view, row);
    if (e.m_nKind == 0) positions.push_back(e.m_wIndex);
  }
  result.collected = int(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    int p = positions[i];
    SmsRecord record = m_data.GetRecord(folder, uint16_t(p));
    // Tested again for each record, since every move fills the target by one.
    if (m_data.GetCount(target) >= SMS_FOLDER_CAPACITY && !autoReplace) {
      result.full = true;
      break;
    }
    // The target may have filled meanwhile (a message received into the
    // inbox): the record stays where it is.
    if (!m_data.InsertRecord(target, record)) {
      result.full = true;
      break;
    }
    if (!m_data.DeleteRecord(folder, uint16_t(p))) break;
    ++result.moved;
    // A deletion moves the later records up one place. After the record at 2 has gone, a remaining
    // 5 becomes 4 and a remaining 1 stays.
    for (size_t j = i + 1; j < positions.size(); ++j)
      if (positions[j] >= p) --positions[j];
  }
  return result;
}

platform::WString CSmsPageModel::ForwardText(const SmsRecord& record) {
  platform::WString text = platform::AnsiToWide(WithCrLf(TextBytes(record)));
  // The 7-bit limit is a count of characters as CountGsmChars sees them, not of UTF-16 units, so
  // the text is shortened unit by unit and measured again. The priority prefix is not forwarded.
  if (IsGsmText(text)) {
    while (!text.empty() && CountGsmChars(text) > 775) text.pop_back();
  } else if (text.size() > 325) {
    text.resize(325);
  }
  return text;
}

// The modem views get the same items in any folder. View 3 and an unknown view or folder leave
// just the first item.
std::vector<int> CSmsPageModel::ContextMenuItems(int view, int folder) {
  std::vector<int> items{1069};
  std::vector<int> more;
  if (view == 0) {
    switch (folder) {
      case SMS_FOLDER_INBOX: more = {1070, 1072, 1074, 1075, 0, 1086, 1073}; break;
      case SMS_FOLDER_OUTBOX: more = {1071, 1072, 1074, 1075, 0}; break;
      case SMS_FOLDER_DRAFTS: more = {1071, 1075}; break;
      case SMS_FOLDER_ARCHIVE: more = {1087, 1075}; break;
      default: break;
    }
  } else if (view == 1 || view == 2) {
    more = {1070, 1072, 1074, 0, 1073, 1075};
  }
  items.insert(items.end(), more.begin(), more.end());
  return items;
}

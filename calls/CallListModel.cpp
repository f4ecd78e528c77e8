/*
 * Shows the call history in sorted order without moving any record: each list has a map from the
 * row on screen to the entry's index in the history. Sorting and reversing change only the map,
 * and readers go through EntryOfRow to fetch the record. Row counts come from the history each
 * time, so after a change made elsewhere OnListChanged must rebuild the map. DeleteRows keeps the
 * map in step by itself. Without a history every list counts as empty.
 */
#include "calls/CallListModel.h"

#include <algorithm>

#include "calls/CallRules.h"

using platform::WString;
using platform::WStringView;

namespace {
// The length is bounded by the field's size, so a number that fills it with no terminator is not
// read past its end.
WString NumberOf(const HistRecord& r) {
  return WString(r.m_szNumber, platform::BoundedLength(r.m_szNumber, HistRecord::kNumberUnits));
}
}  // namespace

CCallListModel::CCallListModel(CHistData* hist) : m_pHistData(hist) { Reset(); }

// Column 2 descending is the plain storage order, which takes the history to hold the newest call
// first.
void CCallListModel::Reset() {
  m_bSortAscending = {0, 0, 0};
  m_nSortColumn = {2, 2, 2};
  for (int l = 0; l < HIST_LIST_COUNT; ++l) StoreOrder(l);
}

void CCallListModel::StoreOrder(int list) {
  auto& map = m_rowToEntry[list];
  map.fill(0);
  const uint16_t n = m_pHistData ? m_pHistData->GetCount(list) : 0;
  for (uint16_t r = 0; r < n && r < HIST_LIST_CAPACITY; ++r) map[r] = r;
}

// The count must not exceed the map's size, as the end of the range is not checked here or in the
// sort.
void CCallListModel::Reverse(int list) {
  const uint16_t n = m_pHistData ? m_pHistData->GetCount(list) : 0;
  std::reverse(m_rowToEntry[list].begin(), m_rowToEntry[list].begin() + n);
}

WString CCallListModel::NameOf(const HistRecord& r, const WString& noName) const {
  const WString number = NumberOf(r);
  // A number equal to the placeholder text counts as no number and is not looked up.
  if (number.empty() || number == noName || !m_nameOf) return noName;
  WString name = m_nameOf(number);
  return name.empty() ? noName : name;
}

// For columns other than 2 the sort starts from the map's present order, so ties keep the order of
// the previous sort. The map must already hold each index from 0 to n - 1 once.
void CCallListModel::SortAscending(int list, int column) {
  const uint16_t n = m_pHistData ? m_pHistData->GetCount(list) : 0;
  auto& map = m_rowToEntry[list];
  if (column == 2) {
    StoreOrder(list);
    Reverse(list);
    return;
  }
  // Indexed by entry, not by row, because the map's values are what the comparison receives.
  std::vector<HistRecord> recs(n);
  for (uint16_t i = 0; i < n; ++i) recs[i] = m_pHistData->GetRecord(list, i);
  auto less = [&](uint16_t a, uint16_t b) {
    const HistRecord& x = recs[a];
    const HistRecord& y = recs[b];
    switch (column) {
      // With an empty placeholder, calls without a name compare as empty text and come first.
      case 0: return NameOf(x, WString()) < NameOf(y, WString());
      case 1: return NumberOf(x) < NumberOf(y);
      case 3: return x.m_nDuration < y.m_nDuration;
      default: return x.m_byCount < y.m_byCount;
    }
  };
  // Neighbours swap only when the later one is strictly smaller: equal
  // entries keep their order.
  std::stable_sort(map.begin(), map.begin() + n, less);
}

// Rebuilds from storage order and then applies the list's remembered column and direction. With
// three entries in column 2 descending, 0 1 2 is reversed to 2 1 0 and back to 0 1 2.
void CCallListModel::OnListChanged(int list) {
  for (int l = 0; l < HIST_LIST_COUNT; ++l) {
    if (list != HIST_ALL && l != list) continue;
    StoreOrder(l);
    if (m_nSortColumn[l] != 2) SortAscending(l, m_nSortColumn[l]);
    else Reverse(l);  // ascending by start
    if (!m_bSortAscending[l]) Reverse(l);
  }
}

void CCallListModel::OnColumnClick(int column) {
  if (column < 0 || column >= kColumns) return;
  const int l = m_nCurrentList;
  if (m_nSortColumn[l] == column) {
    m_bSortAscending[l] = !m_bSortAscending[l];
    // Flipping the rows replaces a new sort, so ties change their order as well.
    Reverse(l);
    return;
  }
  m_nSortColumn[l] = column;
  m_bSortAscending[l] = 1;
  SortAscending(l, column);
}

void CCallListModel::SelectList(int list) { m_nCurrentList = list >= 0 && list < HIST_LIST_COUNT ? list : 0; }

int CCallListModel::RowCount() const { return m_pHistData ? m_pHistData->GetCount(m_nCurrentList) : 0; }

int CCallListModel::EntryOfRow(int row) const {
  if (row < 0 || row >= RowCount()) return -1;
  return m_rowToEntry[m_nCurrentList][row];
}

HistRecord CCallListModel::RowRecord(int row) const {
  const int e = EntryOfRow(row);
  // A row out of range gives a default record instead of reading the map, so callers need no check
  // of their own.
  return e < 0 ? HistRecord{} : m_pHistData->GetRecord(m_nCurrentList, static_cast<uint16_t>(e));
}

WString CCallListModel::RowNumber(int row) const { return NumberOf(RowRecord(row)); }

WString CCallListModel::CellText(int row, int column, const WString& noName,
                                 const std::function<WString(double)>& formatDate) const {
  const HistRecord r = RowRecord(row);
  switch (column) {
    case 0: return NameOf(r, noName);
    case 1: return NumberOf(r);
    case 2: return formatDate ? formatDate(r.m_dtStart.m_dt) : WString();
    case 3: return callrules::DurationText(r.m_nDuration);
    case 4: return platform::Utf8ToWide(std::to_string(r.m_byCount));
    default: return {};
  }
}

// Only the first of the given rows counts. Returns 0 or the id of a message to show; number is
// left untouched when no row is given.
int CCallListModel::CommandNumber(const std::vector<int>& rows, const WString& noName, WString& number) const {
  if (rows.empty()) return kMsgNoRow;
  number = RowNumber(rows.front());
  if (number.empty() || number == noName) return kMsgNoNumber;
  return 0;
}

int CCallListModel::DeleteRows(std::vector<int> rows) {
  const int l = m_nCurrentList;
  // Counted before duplicates are dropped, so the same row given twice counts as two and the
  // result is -1.
  const size_t selected = rows.size();
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // From the bottom up, so the rows still to delete keep their places.
  int lastDeleted = -1;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int row = *it;
    const int n = RowCount();
    if (row < 0 || row >= n) continue;
    auto& map = m_rowToEntry[l];
    // Read before the shift below overwrites this place in the map.
    const uint16_t entry = map[row];
    std::move(map.begin() + row + 1, map.begin() + n, map.begin() + row);
    map[n - 1] = 0;
    m_pHistData->Delete(l, entry);
    // The history closes the gap, so higher indices drop by one. With map 2 0 1, deleting row 1
    // removes entry 0: the shift leaves 2 1, which becomes 1 0.
    for (int r = 0; r < n - 1; ++r)
      if (map[r] > entry) --map[r];
    lastDeleted = row;
  }
  const int left = RowCount();
  if (selected != 1 || left == 0 || lastDeleted < 0) return -1;
  // The row to select next: the one that moved up, or the new last row. Deleting row 2 of three
  // gives 1, deleting row 0 gives 0.
  return lastDeleted < left ? lastDeleted : left - 1;
}

void CCallListModel::ClearList() {
  if (m_pHistData) m_pHistData->Clear(m_nCurrentList);
  // Puts the sort column and direction of all lists back to the default, not just the cleared
  // one's.
  Reset();
}

#pragma once
// The call lists of the call page and the call log dialog without wx: which
// of the three history lists is shown, each list's sort column and
// direction, and the row maps (row r shows entry m_rowToEntry[list][r] of
// the store); sorting, deleting the selected rows and the commands' checks.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "calls/HistData.h"
#include "platform/text/WideText.h"

class CCallListModel {
 public:
  static constexpr int kColumns = 5;
  static constexpr int kMsgNoRow = 151, kMsgNoNumber = 199, kNoName = 148;

  explicit CCallListModel(CHistData* hist);

  // Sort state and row maps of all three lists back to the start (column 2,
  // descending, store order).
  void Reset();
  // WM_USER+20: the list (0-2, or 3 for all) was changed in the store: its
  // row map is rebuilt in store order and sorted again.
  void OnListChanged(int list);
  // A click on a column heading of the shown list.
  void OnColumnClick(int column);
  void SelectList(int list);

  int RowCount() const;
  // The store entry of a row of the shown list; -1 outside.
  int EntryOfRow(int row) const;
  HistRecord RowRecord(int row) const;
  platform::WString RowNumber(int row) const;
  // Column `column` of a row: the contact name (or `noName`), number, start
  // (`formatDate`), duration "%H:%M:%S", count.
  platform::WString CellText(int row, int column, const platform::WString& noName,
                             const std::function<platform::WString(double)>& formatDate) const;

  // The number a command acts on (call, message, save): 0 and `number` set,
  // or the message to show (151 no row, 199 no usable number).
  int CommandNumber(const std::vector<int>& selectedRows, const platform::WString& noName,
                    platform::WString& number) const;
  // Deletes every selected row of the shown list from the store. Returns the
  // row to select afterwards (one row was selected and rows remain), or -1.
  int DeleteRows(std::vector<int> selectedRows);
  // Clears the shown list in the store; sort state and row maps to the start.
  void ClearList();

  std::function<platform::WString(platform::WStringView)> m_nameOf;  // contact lookup; empty: none

  int m_nCurrentList = HIST_MISSED;
  std::array<int, HIST_LIST_COUNT> m_bSortAscending{};
  std::array<int, HIST_LIST_COUNT> m_nSortColumn{2, 2, 2};
  std::array<std::array<uint16_t, HIST_LIST_CAPACITY>, HIST_LIST_COUNT> m_rowToEntry{};

 private:
  void StoreOrder(int list);
  void SortAscending(int list, int column);
  void Reverse(int list);
  platform::WString NameOf(const HistRecord& r, const platform::WString& noName) const;

  CHistData* m_pHistData;
};

#pragma once
// The message page's model without windows: the view indexes that map the
// rows of each folder and storage view to records of the PC store and of the
// modem's two lists, their building, sorting and search, and the texts and
// images of the rows. The page window forwards to it.
//
// Folders: 0 inbox, 1 outbox, 2 drafts, 3 archive (4: all four).
// Storage views: 0 PC, 1 modem memory ("ME" list), 2 SIM ("SM" list),
// 3 all three together.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "messages/SmsData.h"
#include "messages/SmsRecord.h"
#include "platform/text/WideText.h"

// One row of a view: the store (0 PC, 1 "ME" list, 2 "SM" list) and the
// position in the PC folder or in the modem list.
struct SmsViewEntry {
  int32_t m_nKind = 0;
  uint16_t m_wIndex = 0;
};

constexpr int SMS_VIEW_COUNT = 4;
constexpr int SMS_VIEW_ROWS = 1268;  // 500 PC + 512 "ME" + 256 "SM"
constexpr int SMS_IMAGE_DRAFT = 36;
constexpr int SMS_IMAGE_FLASH = 37;
constexpr size_t SMS_ROW_TEXT_BYTES = 1552;
constexpr size_t SMS_PREVIEW_BYTES = 3104;

class CSmsPageModel {
 public:
  using ViewTable = std::array<std::array<std::array<SmsViewEntry, SMS_VIEW_ROWS>, SMS_VIEW_COUNT>,
                               SMS_FOLDER_COUNT>;
  // The phonebook's name for a number; false when it has none.
  using NameLookup = std::function<bool(platform::WStringView number, platform::WString& name)>;

  // `noNumber`: the sender text of a record without a number.
  CSmsPageModel(CSmsData& data, NameLookup lookup, platform::WString noNumber);

  int GetViewCount(int folder, int view) const;
  SmsViewEntry GetViewEntry(int folder, int view, int row) const;
  // False (record zeroed) when the row is outside the view.
  bool GetViewRecord(SmsRecord& record, int folder, int view, int row) const;
  // The PC store saves its file; a modem list keeps the record in memory.
  bool SetViewRecord(int folder, int view, int row, const SmsRecord& record);

  void BuildViewIndex(int folder, int view);
  void SortView(int folder, int view, int column);
  void ReverseView(int folder, int view);
  void ReindexView(int folder, int view);
  void ResetViews(int view);
  // A header click: toggles the direction, sorts by `column`.
  void ClickColumn(int folder, int view, int column);
  bool IsSortAscending(int folder, int view) const { return m_bSortAscending[folder][view] != 0; }
  int GetSortColumn(int folder, int view) const { return m_nSortColumn[folder][view]; }

  // Row texts as the list shows them.
  platform::WString SenderText(const SmsRecord& record) const;
  static platform::WString ListText(const SmsRecord& record);
  static platform::WString PreviewText(const SmsRecord& record);
  static int ListImage(const SmsRecord& record, int folder, int kind);

  // Keeps the shown rows (`shown` of them, the view's first rows) whose
  // sender or text as shown contains `search` (case-sensitive); the view's
  // index is rewritten so that its first rows are the kept ones, in order.
  // Returns the rows of the list that were kept.
  std::vector<int> Search(int folder, int view, int shown, platform::WStringView search);

  // A click on a row: an unread record becomes read and is written back.
  // `wasUnread` tells the caller to lower the unread indicator; the result
  // is false when the row is outside the view.
  bool MarkRowRead(int folder, int view, int row, bool& wasUnread);

  // Deletes the PC rows among `rows` of the view (largest store position
  // first, so that no deletion shifts a later one). Returns how many went.
  int DeletePcRows(int folder, int view, const std::vector<int>& rows);

  // Archive (target 3) and back to inbox (target 0): moves the PC rows among
  // `rows` (list order) of the view to `target`. A full target stops the
  // move unless `autoReplace` lets the store make room; a record leaves its
  // folder only after the target took it.
  struct MoveResult {
    int collected = 0;  // PC rows among the selection
    int moved = 0;
    bool full = false;  // stopped at a full target
  };
  MoveResult MovePcRows(int folder, int view, const std::vector<int>& rows, int target, bool autoReplace);

  // The text the compose dialog gets to forward: the line breaks as in the
  // preview, cut to 775 characters of the 7-bit alphabet or 325 UTF-16 units
  // of any other text.
  static platform::WString ForwardText(const SmsRecord& record);

  // The message list's context menu for a storage view and folder: command
  // ids in order, 0 for a separator. The first item is always "new".
  static std::vector<int> ContextMenuItems(int view, int folder);

  // Counts for the folder tree's captions.
  int PcInboxUnread() const;
  int PcTotal() const;
  static platform::WString Caption(platform::WStringView base, int count);
  static platform::WString Caption(platform::WStringView base, int unread, int total);

  const ViewTable& Views() const { return *m_viewIndex; }
  CSmsData& Data() { return m_data; }

 private:
  static bool FitsFolder(int folder, int32_t status);
  void BuildOne(int folder, int view);
  std::string SenderKey(const SmsRecord& record) const;

  CSmsData& m_data;
  NameLookup m_lookup;
  platform::WString m_strNoNumber;
  int m_bSortAscending[SMS_FOLDER_COUNT][SMS_VIEW_COUNT] = {};
  int m_nSortColumn[SMS_FOLDER_COUNT][SMS_VIEW_COUNT] = {};
  std::unique_ptr<ViewTable> m_viewIndex;
};

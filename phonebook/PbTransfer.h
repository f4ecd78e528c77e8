#pragma once
// The logic of the transfer dialog: two lists side by side, each showing the
// PC store or the device memory ("ME"), and eight batch commands that copy
// or move the selected or all contacts of one list to the other store. A PC
// contact becomes one device entry per number; a device entry becomes one PC
// contact, the number going to the field the user chooses. A batch stops at
// its first failure; what was done before stays done. The window forwards
// its commands here and shows what the host is told.

#include <memory>
#include <vector>

#include "phonebook/PbData.h"
#include "phonebook/PbDeviceExchange.h"
#include "phonebook/PbDeviceHost.h"
#include "platform/win32/Event.h"

// One row of a transfer list.
struct PbTransferItem {
  platform::WString text;           // the name
  platform::WString sub[3];         // columns 1 to 3
  PbContactRecord* data = nullptr;  // the PC slot or the device-list element
  bool selected = false;
};

class CPbTransferList {
 public:
  enum Kind { kPcStore = 0, kDeviceMemory = 1 };
  // Rebuilds columns and items for `kind`.
  void Fill(int kind, CPbData& store);
  int Kind() const { return m_nKind; }
  // Language strings naming the columns.
  const std::vector<int>& Columns() const { return m_columns; }
  std::vector<PbTransferItem> items;

  int SelectedCount() const;
  // Index of the first selected item at or after `from`, -1 when none.
  int NextSelected(int from) const;

 private:
  int m_nKind = -1;
  std::vector<int> m_columns;
};

// Button states of the dialog.
struct PbTransferButtons {
  bool rightButtonsShown = true, rightButtonsEnabled = false;  // 1086, 1087, 1119, 1120
  bool leftButtonsShown = false;                                // 1121, 1122, 1123, 1124 (enabled when shown)
  bool rightMark = false, leftMark = false;                     // 1157, 1158
  bool progressShown = false;                                   // 1139
};

class IPbTransferHost : public IPbDeviceHost {
 public:
  enum ChooserResult { kOk = 1, kCancel = 2 };
  // The number-field chooser: preset with `choice` (1 mobile, 2 home, 3
  // office); on OK `choice` and `applyToAll` hold the user's answer.
  virtual int ChooseNumberField(const platform::WString& name, const platform::WString& number, int& choice,
                                bool& applyToAll) = 0;
  virtual void EnableDialog(bool enable) = 0;
  virtual void ShowButtons(const PbTransferButtons& buttons) = 0;
  virtual void StartProgress(int count, int step) = 0;
  virtual void SetProgress(int position) = 0;
  virtual void EndProgress(int count) = 0;
  // The network-type note: language string 3413, 3414, or 0 for the template's text.
  virtual void SetNote(int stringId) = 0;
  // The page is told to refill its list (WM_USER+28) and its counts (WM_USER+54).
  virtual void PostPageRefill() = 0;
  virtual void PostPageCounts() = 0;
  virtual void SetPageStorage(int storage) = 0;
  // Posts a close to the dialog (it then calls OnCancel).
  virtual void PostClose() = 0;
  // Ends the dialog.
  virtual void EndDialog() = 0;
  // Dispatches the window messages queued now.
  virtual void PumpMessages() = 0;
};

class CPbTransfer {
 public:
  static constexpr int kMsgNoName = 179, kMsgNotSent = 196, kMsgDeviceFull = 204, kMsgPcFull = 194,
                       kMsgNotAdded = 192, kMsgNoteWcdma = 3413, kMsgNoteCdma = 3414;

  CPbTransfer(CPbData& store, CPbDeviceExchange& device, IPbTransferHost& host,
              std::shared_ptr<platform::Event> uiGate, int pageStorage);
  ~CPbTransfer();

  // Sets up the lists, reading the device memory when it was never read;
  // false (the dialog has cancelled itself) when that read failed.
  bool OnInitDialog();
  void OnLeftStoreChange(int kind);
  void OnRightStoreChange(int kind);
  // A click in a list (side 0 left, 1 right) and a double click.
  void OnListClick(int side);
  void OnListDblClk(int side);
  // The eight commands: from the left list (side 0) or the right one (1).
  void OnCopy(int side) { RunBatch(side, false, false); }
  void OnMove(int side) { RunBatch(side, false, true); }
  void OnCopyAll(int side) { RunBatch(side, true, false); }
  void OnMoveAll(int side) { RunBatch(side, true, true); }
  void OnCancel();
  // Time-outs of the device exchange: the dialog is usable again.
  void OnTimeout();

  bool TransferPcToDevice(int storage, int item, bool move, int side);
  bool TransferDeviceToPc(int storage, int item, bool move, int side);
  static int FindFreeSlot(const PbContactRecord* list, int count);
  bool CanTransfer();
  void UpdateButtons();

  CPbTransferList m_listLeft, m_listRight;
  int m_nLeftStore = 0, m_nRightStore = 1;
  int m_bApplyToAll = 0;
  int m_nNumberField = 1;
  int m_nSelectionSide = 0;
  int m_nBatchTotal = 0, m_nBatchDone = 0;
  bool m_bStorageSelected = false;
  int m_nPageStorage = 0;

 private:
  void RunBatch(int side, bool all, bool move);
  void EndBatch(bool completed);
  CPbTransferList& Source(int side) { return side == 0 ? m_listLeft : m_listRight; }
  CPbTransferList& Destination(int side) { return side == 0 ? m_listRight : m_listLeft; }

  CPbData& m_store;
  CPbDeviceExchange& m_device;
  IPbTransferHost& m_host;
  std::shared_ptr<platform::Event> m_hGate;
};

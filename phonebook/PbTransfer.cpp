/*
 * Runs the transfer dialog's batches between the PC store and the device memory. A command goes
 * through RunBatch, which picks one source row at a time, hands it to the transfer function for
 * that direction and finishes in EndBatch. Rows point at the records themselves, so a transfer
 * changes the store or device list first and the rows after it. The gate event is reset when a
 * device read or a transfer starts and set again by UpdateButtons, which is why a batch has to
 * reach EndBatch.
 */
#include "phonebook/PbTransfer.h"

#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbText.h"
#include "platform/win32/Clock.h"

using platform::WString;
using pbtext::Field;

namespace {

constexpr int kNameColumn = 116, kMobileColumn = 113, kOfficeColumn = 125, kHomeColumn = 124;

}  // namespace

// Each row keeps the address of its record, not a copy, so the rows are usable only while the
// store's slots and the device list stay where they are.
void CPbTransferList::Fill(int kind, CPbData& store) {
  items.clear();
  m_nKind = kind;
  if (kind == kPcStore) {
    m_columns = {kNameColumn, kMobileColumn, kOfficeColumn, kHomeColumn};
    for (auto& c : store.m_Contacts) {
      if (c.IsEmpty()) continue;
      // The sub-columns follow the column order mobile, office, home, which differs from the
      // chooser's numbering of home as 2 and office as 3.
      items.push_back({Field(c.Name), {Field(c.Mobile), Field(c.Office), Field(c.Home)}, &c, false});
    }
    return;
  }
  m_columns = {kNameColumn, kMobileColumn};
  int count = 0;
  PbContactRecord* list = pblists::List(pblists::kDeviceMemory, count);
  for (int i = 0; i < count && list; ++i) {
    if (list[i].IsEmpty()) continue;
    items.push_back({Field(list[i].Name), {Field(list[i].Mobile), {}, {}}, &list[i], false});
  }
}

int CPbTransferList::SelectedCount() const {
  int n = 0;
  for (const auto& i : items) n += i.selected ? 1 : 0;
  return n;
}

int CPbTransferList::NextSelected(int from) const {
  // A negative start is taken as 0.
  for (int i = std::max(from, 0); i < static_cast<int>(items.size()); ++i)
    if (items[static_cast<size_t>(i)].selected) return i;
  return -1;
}

CPbTransfer::CPbTransfer(CPbData& store, CPbDeviceExchange& device, IPbTransferHost& host,
                         std::shared_ptr<platform::Event> uiGate, int pageStorage)
    : m_nPageStorage(pageStorage), m_store(store), m_device(device), m_host(host), m_hGate(std::move(uiGate)) {}

// Leaves the gate set, whichever call reset it last.
CPbTransfer::~CPbTransfer() { m_hGate->Set(); }

bool CPbTransfer::OnInitDialog() {
  const WString type = platform::ToLowerAscii(m_host.NetType());
  m_host.SetNote(type == u"wcdma" ? kMsgNoteWcdma : type == u"cdma2000" ? kMsgNoteCdma : 0);
  m_nLeftStore = CPbTransferList::kPcStore;
  m_nRightStore = CPbTransferList::kDeviceMemory;
  m_listLeft.Fill(m_nLeftStore, m_store);
  m_hGate->Reset();
  if (!pblists::IsRead(pblists::kDeviceMemory)) {
    // The outcome is read from this flag after the call, so it is raised first; an earlier failure
    // would otherwise count against this read.
    m_device.m_bDeviceOk = true;
    m_device.ReadDeviceStorage(pblists::kDeviceMemory);
    if (!m_device.m_bDeviceOk) {
      OnCancel();
      m_hGate->Set();
      return false;
    }
    // Marked only after a good read, so a failed one is tried again the next time the dialog
    // opens.
    pblists::SetRead(pblists::kDeviceMemory, true);
  }
  m_hGate->Set();
  // Filled after the read, because the rows are taken from the device list as it stands now.
  m_listRight.Fill(m_nRightStore, m_store);
  m_nSelectionSide = 0;
  UpdateButtons();
  return true;
}

void CPbTransfer::UpdateButtons() {
  // The defaults serve side 0: the right buttons shown but disabled, with no mark.
  PbTransferButtons b;
  switch (m_nSelectionSide) {
    case 0: break;
    case 1:
      b.rightButtonsEnabled = true;
      b.rightMark = true;
      break;
    case 2:
      b.rightButtonsShown = false;
      b.leftButtonsShown = true;
      b.leftMark = true;
      break;
    default: m_hGate->Set(); return;
  }
  m_host.ShowButtons(b);
  m_hGate->Set();
}

void CPbTransfer::OnListClick(int side) {
  if (Source(side).items.empty()) return;
  m_nSelectionSide = side == 0 ? 1 : 2;
  // With the same store on both sides there is nothing to transfer, so the buttons stay as they
  // are.
  if (m_nLeftStore != m_nRightStore) UpdateButtons();
}

void CPbTransfer::OnListDblClk(int side) { OnCopy(side); }

void CPbTransfer::OnLeftStoreChange(int kind) {
  m_nSelectionSide = 0;
  if (kind != m_nLeftStore) {
    m_listLeft.Fill(kind, m_store);
    m_nLeftStore = kind;
  }
  UpdateButtons();
}

void CPbTransfer::OnRightStoreChange(int kind) {
  m_nSelectionSide = 0;
  if (kind != m_nRightStore) {
    m_listRight.Fill(kind, m_store);
    m_nRightStore = kind;
  }
  UpdateButtons();
}

void CPbTransfer::EndBatch(bool completed) {
  if (completed) m_host.EndProgress(m_nBatchTotal);
  // The next batch asks for the number field again; the last chosen field stays as its preset.
  m_bApplyToAll = 0;
  m_host.EnableDialog(true);
  UpdateButtons();
}

void CPbTransfer::RunBatch(int side, bool all, bool move) {
  m_nSelectionSide = 0;
  CPbTransferList& source = Source(side);
  CPbTransferList& destination = Destination(side);
  if (!all && source.SelectedCount() == 0) {
    UpdateButtons();
    return;
  }
  // Both lists on the same store: nothing to transfer.
  if (source.Kind() == destination.Kind()) return;
  // Fixed before the loop, since a move shortens the source list while it runs.
  m_nBatchTotal = all ? static_cast<int>(source.items.size()) : source.SelectedCount();
  m_nBatchDone = 0;
  m_host.EnableDialog(false);
  m_host.StartProgress(m_nBatchTotal, 1);
  m_bStorageSelected = false;
  const bool toDevice = source.Kind() == CPbTransferList::kPcStore;
  int nextSelected = 0, moved = 0;
  for (int position = 0; position < m_nBatchTotal; ++position) {
    int item;
    if (!all) {
      // A moved row leaves the list, so the search starts again at 0; a copied row stays selected
      // and has to be passed by.
      item = move ? source.NextSelected(0) : source.NextSelected(nextSelected);
      if (item < 0) break;
      nextSelected = item + 1;
    } else {
      platform::Sleep(100);
      // Moving three rows gives 0 - 0, 1 - 1 and 2 - 2, so item 0 each time; copying them gives 0,
      // 1 and 2.
      item = position - moved;
    }
    ++m_nBatchDone;
    // A transfer can succeed without removing its row, so the shrunken list, not the result, tells
    // that a row has gone.
    const size_t before = source.items.size();
    const bool ok = toDevice ? TransferPcToDevice(pblists::kDeviceMemory, item, move, side)
                             : TransferDeviceToPc(pblists::kDeviceMemory, item, move, side);
    if (!ok) {
      EndBatch(false);
      return;
    }
    if (source.items.size() < before) ++moved;
    m_host.SetProgress(m_nBatchDone);
    m_host.PostPageRefill();
    m_host.PumpMessages();
  }
  EndBatch(true);
}

bool CPbTransfer::CanTransfer() {
  if (m_host.IsRinging()) {
    // The close is posted, not carried out here, so the running batch can unwind through the false
    // result first.
    m_host.PostClose();
    m_hGate->Set();
    return false;
  }
  return true;
}

int CPbTransfer::FindFreeSlot(const PbContactRecord* list, int count) {
  for (int i = 0; i < count && list; ++i)
    if (list[i].IsEmpty()) return i;
  return -1;
}

// Writes one device entry per non-empty number: a contact with a mobile and an office number fills
// two slots and adds two destination rows. If a later number fails, the earlier entries stay on
// the device and the contact stays in the store.
bool CPbTransfer::TransferPcToDevice(int storage, int item, bool move, int side) {
  m_hGate->Reset();
  if (!CanTransfer()) return false;
  CPbTransferList& source = Source(side);
  CPbTransferList& destination = Destination(side);
  if (item < 0 || item >= static_cast<int>(source.items.size())) return false;
  PbContactRecord* rec = source.items[static_cast<size_t>(item)].data;
  if (!rec->Name[0]) m_store.SetNameInMemory(rec, m_host.LangString(kMsgNoName));
  // Read after the empty name was replaced, so every entry of this contact carries the
  // replacement.
  const WString name = Field(rec->Name);
  for (const WString& number : {Field(rec->Mobile), Field(rec->Home), Field(rec->Office)}) {
    if (number.empty()) continue;
    int count = 0;
    PbContactRecord* list = pblists::List(storage, count);
    // Searched anew for each number, since the previous one has taken its slot.
    const int slot = FindFreeSlot(list, count);
    if (slot < 0) {
      m_host.ShowMessage(kMsgDeviceFull);
      return false;
    }
    // Device entries count from 1, so slot 0 is entry 1. The list in memory is changed only once
    // the device has accepted the entry.
    if (!m_device.WriteBatchEntry(name, number, slot + 1, storage, m_bStorageSelected)) return false;
    pblists::StoreEntry(storage, slot + 1, name, number);
    destination.items.push_back({Field(list[slot].Name), {Field(list[slot].Mobile), {}, {}}, &list[slot], false});
  }
  if (move) {
    if (!m_store.DeleteContact(rec)) return false;
    source.items.erase(source.items.begin() + item);
  }
  return true;
}

// Adds the entry to the PC store as one contact and, for a move, blanks it on the device
// afterwards. When an entry with a number fails in between, that number is then in both stores,
// not lost.
bool CPbTransfer::TransferDeviceToPc(int storage, int item, bool move, int side) {
  m_hGate->Reset();
  if (!CanTransfer()) return false;
  CPbTransferList& source = Source(side);
  CPbTransferList& destination = Destination(side);
  if (item < 0 || item >= static_cast<int>(source.items.size())) return false;
  PbContactRecord* element = source.items[static_cast<size_t>(item)].data;
  if (element->IsEmpty()) {
    m_host.ShowMessage(kMsgNotSent);
    return false;
  }
  const WString name = Field(element->Name);
  const WString number = Field(element->Mobile);
  PbContactRecord rec;
  rec.Id = 0;
  if (m_store.IsFull()) {
    m_host.ShowMessage(kMsgPcFull);
    return false;
  }
  int field = m_nNumberField;
  if (m_bApplyToAll != 1) {
    int choice = m_nNumberField;
    bool applyToAll = false;
    const int result = m_host.ChooseNumberField(name, number, choice, applyToAll);
    if (result == IPbTransferHost::kCancel) return false;
    // Any answer other than OK or cancel leaves this entry alone and lets the batch go on; cancel
    // ends the batch.
    if (result != IPbTransferHost::kOk) return true;
    platform::Sleep(500);
    if (!number.empty()) {
      m_host.EnableDialog(false);
      m_bApplyToAll = applyToAll ? 1 : 0;
      // A choice outside 1 to 3 falls back to 1, the mobile number.
      m_nNumberField = choice < 1 || choice > 3 ? 1 : choice;
    }
    field = m_nNumberField;
  }
  if (!number.empty()) {
    pbtext::CopyField(rec.Name, name, 32);
    char16_t* target = field == 2 ? rec.Home : field == 3 ? rec.Office : rec.Mobile;
    // The capacity is given by hand because `target` is a pointer and no longer carries the
    // array's size.
    pbtext::CopyField(target, 33, number, 32);
    PbContactRecord* stored = nullptr;
    if (!m_store.AddContact(rec, &stored)) {
      m_host.ShowMessage(kMsgNotAdded);
      return false;
    }
    PbTransferItem row{name, {}, stored, false};
    // PC columns: 1 mobile, 2 office, 3 home.
    row.sub[field == 2 ? 2 : field == 3 ? 1 : 0] = number;
    destination.items.push_back(row);
  }
  if (move) {
    bool selected = m_bStorageSelected;
    // An empty name and number written to the entry's own Id blank it on the device; the list
    // element and the row follow only if that worked.
    if (!m_device.WriteBatchEntry(u"", u"", element->Id, storage, selected)) return false;
    m_bStorageSelected = selected;
    pblists::ClearEntry(*element);
    source.items.erase(source.items.begin() + item);
  }
  return true;
}

void CPbTransfer::OnTimeout() {
  m_host.EnableDialog(true);
  UpdateButtons();
}

void CPbTransfer::OnCancel() {
  // Hands the page back the storage given to the constructor and posts its refreshes before the
  // dialog ends.
  m_host.SetPageStorage(m_nPageStorage);
  m_host.PostPageRefill();
  m_host.PostPageCounts();
  m_host.EndDialog();
}

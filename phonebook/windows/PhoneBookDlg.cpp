/*
 * Runs the phonebook page: a tree picks the view (PC, one group or device memory), and the list
 * shows the matching records. Rows hold raw pointers into the store or the global device array,
 * and their image number tells later commands which of the two a record belongs to. Buttons and
 * menu entries meet in OnCommandId; device work goes through the CPbDeviceExchange engine, which
 * calls back into the page for progress windows, posted work and a nested event loop. The gate
 * event is closed around device work and opened when it ends. After a change, the list and the
 * counts in the tree captions are brought up to date.
 */
#include "phonebook/windows/PhoneBookDlg.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/Settings.h"
#include "phonebook/ExportFile.h"
#include "phonebook/ImportFile.h"
#include "phonebook/PbData.h"
#include "phonebook/PbDeviceExchange.h"
#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbImporter.h"
#include "phonebook/PbPageRules.h"
#include "phonebook/PbPhotos.h"
#include "phonebook/PbText.h"
#include "phonebook/windows/PbPickDlgs.h"
#include "phonebook/windows/PbReadProgressDlg.h"
#include "platform/win32/Event.h"
#include "platform/win32/TimerService.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace fs = std::filesystem;
using platform::WString;

namespace {

constexpr int kStrMem = 176, kStrWcdmaSim = 3413, kStrCdmaSim = 3414;
constexpr int kMsgNoSelection = 266, kMsgTooMany = 267, kMsgNoNumber = 199, kMsgFull = 194, kMsgDeviceFull = 204,
              kMsgDeleteNothing = 310, kMsgConfirmDelete = 121, kMsgDeleteFailed = 210, kMsgDeviceDeleteFailed = 211,
              kMsgClearFailed = 271, kMsgNothingToExport = 273, kMsgEmptyFile = 279, kMsgNoName = 179;
constexpr int kBmpImages = 297, kIconGroup = 367;
constexpr int kMaxSendItems = 40;
constexpr int kColumnHeaders[7] = {116, 113, 125, 124, 429, 126, 127};

struct ButtonLook {
  int id, icon, tip;
};
// Control id, icon, then tip string: button 1035 shows icon 358 and the tip of string 182.
// CreateControl makes the listed ids hover buttons and OnInitDialog dresses them, so a new picture
// button needs only a row here.
constexpr ButtonLook kImageButtons[] = {{1035, 358, 182}, {1136, 350, 184}, {1021, 361, 183}, {1087, 367, 438},
                                        {1020, 365, 104}, {1086, 366, 189}, {1092, 363, 188}, {1008, 364, 186}};
constexpr int kCommandIds[] = {1008, 1020, 1021, 1022, 1035, 1086, 1087, 1088, 1089, 1091, 1092, 1093, 1094, 1136};
// The commands EnableCommands switches (with the list).
constexpr int kSwitched[] = {1035, 1136, 1008, 1021, 1094, 1020, 1092, 1086, 1093, 1022};

WString Str(int id) { return UiEnv().String(id); }
wxString WxStr(int id) { return ToWx(Str(id)); }

wxBitmap LoadIcon16(int id) {
  EnsureImageHandlers();
  wxLogNull quiet;
  wxImage img;
  const std::string path = UiEnv().IconPath(id);
  // A missing or unreadable icon becomes a blank 16 by 16 image, so the caller still gets a bitmap
  // to add and later image numbers do not shift. wxLogNull keeps wx from reporting the failed load
  // to the user.
  if (path.empty() || !img.LoadFile(wxString::FromUTF8(path))) img = wxImage(16, 16);
  return wxBitmap(img.Scale(16, 16));
}

// Bitmap 297 cut into 16-pixel images with red as the mask, then icon 367.
wxImageList* MakeImages() {
  EnsureImageHandlers();
  auto* list = new wxImageList(16, 16, true, 5);
  {
    wxLogNull quiet;
    wxImage strip;
    const std::string path = UiEnv().BitmapPath(kBmpImages);
    if (!path.empty() && strip.LoadFile(wxString::FromUTF8(path)) && strip.GetHeight() >= 16) {
      strip.SetMaskColour(0xFF, 0, 0);
      // Only whole 16-pixel cells are taken: a strip 40 pixels wide gives the cells at 0 and 16,
      // and the last 8 pixels are left out.
      for (int x = 0; x + 16 <= strip.GetWidth(); x += 16)
        list->Add(wxBitmap(strip.GetSubImage(wxRect(x, 0, 16, 16))));
    }
  }
  while (list->GetImageCount() < 3) list->Add(wxBitmap(wxImage(16, 16)));
  list->Add(LoadIcon16(kIconGroup));
  return list;
}

// The progress window of a device read or delete run, on the page.
class CPbProgressAdapterImpl : public IPbProgress {
 public:
  // `current` is a reference to the owner's pointer, not a copy. RunModal publishes the window
  // there while it is shown, so that variable must outlive the adapter.
  CPbProgressAdapterImpl(wxWindow* parent, CPbReadProgressDlg*& current, std::shared_ptr<platform::Event> gate,
                         int upper, int step)
      : m_current(current), m_gate(std::move(gate)) {
    m_dlg = new CPbReadProgressDlg(parent, upper, step);
  }
  ~CPbProgressAdapterImpl() override {
    // Another window may have taken the shared pointer meanwhile; it is cleared only while it
    // still names this one. Destroy is how wx wants top-level windows freed, rather than delete.
    if (m_current == m_dlg) m_current = nullptr;
    m_dlg->Destroy();
  }
  void SetCaption(const WString& caption) override { m_dlg->SetCaption(caption); }
  void SetRangeAndStep(int lower, int upper, int step) override { m_dlg->SetRangeAndStep(lower, upper, step); }
  void StepIt() override { m_dlg->StepIt(); }
  void SetPosition(int position) override { m_dlg->SetPosition(position); }
  void RunModal() override {
    // Close may come before the window is ever shown, when the work ends early. The flag then
    // makes this return at once, instead of opening a modal window that nobody would finish.
    if (m_bClosed) return;
    if (!m_dlg->CreateFromTemplate()) return;
    m_current = m_dlg;
    m_dlg->ShowModal();
    m_current = nullptr;
    m_dlg->Hide();
    // The gate opens as the window goes.
    m_gate->Set();
  }
  void Close() override {
    m_bClosed = true;
    m_dlg->Finish();
  }

 private:
  CPbReadProgressDlg*& m_current;
  std::shared_ptr<platform::Event> m_gate;
  CPbReadProgressDlg* m_dlg;
  bool m_bClosed = false;
};

}  // namespace

CPhoneBookDlg::Dialogs& CPhoneBookDlg::DialogHooks() {
  static Dialogs hooks;
  return hooks;
}

CPhoneBookDlg::CPhoneBookDlg(wxWindow* parent, Host host)
    : CTabedDialog(kTemplate, parent), m_host(std::move(host)), m_ui(this) {
  m_pStore = m_host.store ? m_host.store() : nullptr;
  {
    // The device and SIM lists are globals shared beyond this page, so they are emptied under
    // their lock, with pointers and counts changed together. A count left above zero beside a null
    // list would mislead code that loops by the count.
    platform::CsLock lock(g_csDeviceLists);
    g_pDeviceContacts.reset();
    g_pSimContacts.reset();
    g_nDeviceContacts = g_nSimContacts = 0;
    g_bSimContactsRead = false;
  }
  const WString type = platform::ToLowerAscii(pbtext::Field(Setup_sz3GType));
  // The network type is compared in lower case, so "WCDMA" and "wcdma" give the same SIM caption.
  // A type that is neither of the two leaves the caption empty.
  m_strSimCaption = type == u"wcdma" ? Str(kStrWcdmaSim) : type == u"cdma2000" ? Str(kStrCdmaSim) : WString();
  m_strMemCaption = Str(kStrMem);
  // The shared gate is used when there is one, so that the page and other code wait on the same
  // event; otherwise the page makes its own, and m_hGate can be used without a null check.
  m_hGate = g_hAtUiGate ? g_hAtUiGate : std::make_shared<platform::Event>(true, true);
}

CPhoneBookDlg::~CPhoneBookDlg() {
  // The engine goes before the timers that drive it.
  m_pDevice.reset();
  m_timers.reset();
  // The controls only borrow m_images, while the page owns it. The child windows are destroyed
  // after this body and the page's members, so they must let go of the list first.
  if (m_list) m_list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
  if (m_tree) m_tree->SetImageList(nullptr);
  delete m_pFindDlg;
  pblists::FreeAll();
}

// Chooses the window class by control id. OnInitDialog casts the tree, the list and the picture
// buttons to exactly these classes, so an id moved to the base class version would fail that cast.
wxWindow* CPhoneBookDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kList)
    return new wxListCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                          wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  if (c.id == kTree)
    return new wxTreeCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
  for (const ButtonLook& b : kImageButtons)
    if (c.id == b.id) return new CHoverButton(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height));
  return CTabedDialog::CreateControl(c);
}

bool CPhoneBookDlg::OnInitDialog() {
  CTabedDialog::OnInitDialog();
  m_tree = dynamic_cast<wxTreeCtrl*>(FindWindow(kTree));
  m_list = dynamic_cast<wxListCtrl*>(FindWindow(kList));
  if (!m_tree || !m_list) return false;
  for (const ButtonLook& look : kImageButtons) {
    if (auto* b = dynamic_cast<CHoverButton*>(FindWindow(look.id))) {
      b->SetIcons(look.icon, look.icon, look.icon);
      b->SetIconAlign(0);
      const WString tip = Str(look.tip);
      b->SetTipText(&tip, true);
    }
  }
  for (int id : kCommandIds)
    if (wxWindow* b = FindWindow(id)) b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnCommandId(id); });

  // The engine exists only when the host supplies both a port and a dispatcher. Without it
  // m_pDevice stays null, and reads, writes and deletes on the device test for that and give up.
  if (m_host.port && m_host.dispatcher) {
    m_timers = std::make_unique<platform::TimerService>();
    m_pDevice = std::make_unique<CPbDeviceExchange>(*m_host.port, *m_host.dispatcher, *m_timers, *this, *this, m_hGate);
  }

  // Mode 1 creates the image list, which OnTreeUpdate then hands to the tree, so this order
  // matters. The selection handler is bound further down, after this first fill.
  SetupListColumns(1);
  OnTreeUpdate(0);
  if (Main_nCall != 0)
    if (wxWindow* b = FindWindow(kBtnCall)) b->Show();

  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
    // Selections made by the code itself are ignored here; SelectView calls OnTreeSelChanged
    // directly instead.
    if (m_bFilling) return;
    // The read it may start runs a modal window: after the tree's own handling.
    std::weak_ptr<int> alive = m_alive;
    wxTheApp->CallAfter([this, alive] {
      if (alive.lock()) OnTreeSelChanged();
    });
  });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnColumnClick(e.GetColumn()); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnEditContact(); });
  m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& e) { ShowPopupMenu(e.GetPoint()); });
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    const int id = e.GetId();
    // Only the id is carried over, because ShowPopupMenu destroys the menu as soon as it returns.
    // The weak pointer drops the command if the page is gone by the time the queue reaches it.
    std::weak_ptr<int> alive = m_alive;
    wxTheApp->CallAfter([this, alive, id] {
      if (alive.lock()) OnCommandId(id);
    });
  });
  return true;
}

// ---- tree and list ----

void CPhoneBookDlg::SetupListColumns(int mode) {
  if (mode == 1) {
    m_images.reset(MakeImages());
    m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  }
  const int width = (m_list->GetSize().GetWidth() - 18) / 7;
  for (int i = 0; i < 7; ++i) m_list->InsertColumn(i, WxStr(kColumnHeaders[i]), wxLIST_FORMAT_LEFT, width);
  FillContactList();
}

void CPhoneBookDlg::RebuildColumns() {
  m_list->ClearAll();
  SetupListColumns(2);
}

// Values 1 and 2 touch a single group node, renaming or removing it, so the tree keeps its
// selection and expansion. Other values rebuild the tree, and 1000 also fetches the store again
// from the host and switches to the group view.
void CPhoneBookDlg::OnTreeUpdate(int wParam) {
  m_tree->SetImageList(m_images.get());
  if (wParam == 1000) {
    m_pStore = m_host.store ? m_host.store() : m_pStore;
    m_nStorage = kViewGroup;
  }
  if (wParam == 1 || wParam == 2) {
    const WString& name = wParam == 1 ? m_strGroupOldName : m_strGroupDeleted;
    wxTreeItemIdValue cookie;
    if (m_hPcItem.IsOk())
      for (wxTreeItemId it = m_tree->GetFirstChild(m_hPcItem, cookie); it.IsOk();
           it = m_tree->GetNextChild(m_hPcItem, cookie)) {
        const WString caption = FromWx(m_tree->GetItemText(it));
        if (pbpage::CaptionName(caption) != name) continue;
        // Only the name part of the caption is exchanged; the suffix that carries the count is
        // kept, so no recount is needed for a rename.
        if (wParam == 1) m_tree->SetItemText(it, ToWx(m_strGroupNewName + pbpage::CaptionSuffix(caption)));
        else m_tree->Delete(it);
        return;
      }
    m_nStorage = kViewGroup;
    return;
  }
  // Deleting and adding nodes can raise selection events, and the flag keeps those from starting a
  // device read against a half-built tree.
  m_bFilling = true;
  m_tree->DeleteAllItems();
  const wxTreeItemId root = m_tree->AddRoot(wxString());
  m_hPcItem = m_tree->AppendItem(root, "PC", kImagePc, kImagePc);
  if (m_pStore)
    for (const PbGroupRecord& g : m_pStore->m_Groups)
      if (!g.IsEmpty()) m_tree->AppendItem(m_hPcItem, ToWx(pbtext::Field(g.Name)), kImageGroup, kImageGroup);
  // The groups are sorted while their captions are bare names. The counts are written only at the
  // end, so they have no part in the order.
  m_tree->SortChildren(m_hPcItem);
  m_hMemItem = m_tree->AppendItem(root, ToWx(m_strMemCaption), kImageDevice, kImageDevice);
  // No SIM node is made. The invalid item makes count updates of kind 2 do nothing.
  m_hSimItem = wxTreeItemId();
  m_tree->Expand(m_hPcItem);
  m_bFilling = false;
  UpdateTreeCounts(m_hPcItem, 0);
  UpdateTreeCounts(m_hPcItem, 4);
  UpdateTreeCounts(m_hMemItem, 1);
}

// Kind 0 writes the PC total, 1 the device count, 2 the SIM count and 4 the count of each group.
// `item` matters for kind 0 alone; the others use the stored nodes. The current caption is read
// back and passed through CaptionWithCount, so captions must keep the form that CaptionName can
// take apart.
void CPhoneBookDlg::UpdateTreeCounts(const wxTreeItemId& item, int kind) {
  auto write = [this](const wxTreeItemId& it, int count) {
    if (it.IsOk()) m_tree->SetItemText(it, ToWx(pbpage::CaptionWithCount(FromWx(m_tree->GetItemText(it)), count)));
  };
  switch (kind) {
    case 0:
      if (item.IsOk() && m_pStore && pbpage::CaptionName(FromWx(m_tree->GetItemText(item))) == u"PC")
        write(item, pbpage::CountContacts(*m_pStore));
      break;
    case 1: write(m_hMemItem, pbpage::CountDevice(g_pDeviceContacts.get(), g_nDeviceContacts)); break;
    case 2:
      if (m_hSimItem.IsOk()) write(m_hSimItem, pbpage::CountDevice(g_pSimContacts.get(), g_nSimContacts));
      break;
    case 4: {
      if (!m_hPcItem.IsOk() || !m_pStore) break;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId it = m_tree->GetFirstChild(m_hPcItem, cookie); it.IsOk();
           it = m_tree->GetNextChild(m_hPcItem, cookie))
        write(it, pbpage::CountGroup(*m_pStore, pbpage::CaptionName(FromWx(m_tree->GetItemText(it)))));
      break;
    }
    default: break;
  }
}

// The group counts are refreshed for any value; 1000 adds the PC total and the device count.
void CPhoneBookDlg::OnUpdateCounts(int wParam) {
  UpdateTreeCounts(m_hPcItem, 4);
  if (wParam == 1000) {
    UpdateTreeCounts(m_hPcItem, 0);
    UpdateTreeCounts(m_hMemItem, 1);
  }
}

void CPhoneBookDlg::SelectView(int view, const WString& group) {
  // The PC node is the fallback, so a group that is no longer in the tree shows the whole PC list
  // instead of an empty view.
  wxTreeItemId target = view == kViewDevice ? m_hMemItem : m_hPcItem;
  if (view == kViewGroup) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId it = m_tree->GetFirstChild(m_hPcItem, cookie); it.IsOk();
         it = m_tree->GetNextChild(m_hPcItem, cookie))
      if (pbpage::CaptionName(FromWx(m_tree->GetItemText(it))) == group) target = it;
  }
  if (!target.IsOk()) return;
  // With the flag set the event handler stays quiet, and the direct call below switches the view
  // before this method returns. Going through the event would delay it until the queue runs and
  // might do the work twice.
  m_bFilling = true;
  m_tree->SelectItem(target);
  m_bFilling = false;
  OnTreeSelChanged();
}

// Turns the tree selection into m_nStorage and m_strTreeCaption, the two values by which
// FillContactList chooses its rows. Both must be set before RebuildColumns.
void CPhoneBookDlg::OnTreeSelChanged() {
  const wxTreeItemId sel = m_tree->GetSelection();
  if (!sel.IsOk()) return;
  m_strTreeCaption = pbpage::CaptionName(FromWx(m_tree->GetItemText(sel)));
  const int kind = m_strTreeCaption == u"PC" ? kViewPc : sel == m_hMemItem ? kViewDevice : kViewGroup;
  // A failure from an earlier read is forgotten here, as ReadDeviceContacts takes this flag as the
  // result of its own run.
  if (m_pDevice) m_pDevice->m_bDeviceOk = true;
  m_nStorage = kind;
  if (kind == kViewDevice) {
    // Works once: the flag is cleared, and this one selection of the device node neither reads the
    // modem nor rebuilds the list.
    if (m_bSkipMemSelect) {
      m_bSkipMemSelect = false;
      return;
    }
    ReadDeviceContacts(0);
  }
  m_hGate->Set();
  // The sort marker goes to the last column, as the columns are made again.
  m_nSortColumn = 6;
  RebuildColumns();
}

void CPhoneBookDlg::AppendItem(PbContactRecord* record, int image) {
  const long item = m_list->InsertItem(m_list->GetItemCount(), ToWx(pbtext::Field(record->Name)), image);
  // The row keeps the pointer, not a copy. Whoever replaces or moves the records must refill the
  // list before a row is used again.
  m_list->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(record));
  SetItemTexts(item, *record);
}

void CPhoneBookDlg::SetItemTexts(long item, const PbContactRecord& record) {
  m_list->SetItem(item, 0, ToWx(pbtext::Field(record.Name)));
  const int columns = m_list->GetColumnCount();
  for (int c = 1; c < columns; ++c) m_list->SetItem(item, c, ToWx(pbpage::ColumnText(record, c)));
}

// Fetches the store again before reading it, since the host may have exchanged it, and makes all
// rows anew. This is also how failed writes and deletes bring the list back in line with the data.
void CPhoneBookDlg::FillContactList() {
  if (!m_list) return;
  m_list->Freeze();
  m_list->DeleteAllItems();
  m_pStore = m_host.store ? m_host.store() : m_pStore;
  if ((m_nStorage == kViewPc || m_nStorage == kViewGroup) && m_pStore) {
    for (PbContactRecord& c : m_pStore->m_Contacts) {
      if (c.IsEmpty()) continue;
      if (m_nStorage == kViewGroup && pbtext::Field(c.Group) != m_strTreeCaption) continue;
      AppendItem(&c, kImagePc);
    }
  } else if (m_nStorage == kViewDevice) {
    for (int i = 0; g_pDeviceContacts && i < g_nDeviceContacts; ++i)
      if (!g_pDeviceContacts[i].IsEmpty()) AppendItem(&g_pDeviceContacts[i], kImageDevice);
    // Name and number only.
    for (int c = m_list->GetColumnCount() - 1; c >= 2; --c) m_list->DeleteColumn(c);
  }
  m_list->Thaw();
}

// Returns null for an index outside the list; callers test this before they use the record. The
// pointer belongs to the store or the device array.
PbContactRecord* CPhoneBookDlg::ItemRecord(long index) const {
  if (!m_list || index < 0 || index >= m_list->GetItemCount()) return nullptr;
  return reinterpret_cast<PbContactRecord*>(m_list->GetItemData(index));
}

// The image number doubles as the record's origin, and commands compare it with kImagePc or
// kImageDevice. A row that cannot be read gives -1, which matches neither.
int CPhoneBookDlg::ItemImage(long index) const {
  wxListItem info;
  info.SetId(index);
  info.SetMask(wxLIST_MASK_IMAGE);
  if (!m_list || !m_list->GetItem(info)) return -1;
  return info.GetImage();
}

// The rows come in ascending order. The single-row commands take the front one, the topmost, and
// OnDeleteContacts depends on the order when it walks backwards.
std::vector<long> CPhoneBookDlg::SelectedItems() const {
  std::vector<long> out;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    out.push_back(i);
  return out;
}

void CPhoneBookDlg::OnColumnClick(int column) {
  // A click on the current column turns the direction round; another column starts ascending.
  // Clicking column 1 twice from a fresh view sorts it ascending, then descending.
  if (column == m_nSortColumn) m_bSortAscending = !m_bSortAscending;
  else {
    m_nSortColumn = column;
    m_bSortAscending = true;
  }
  SortList();
  m_list->ShowSortIndicator(m_nSortColumn, m_bSortAscending);
}

namespace {
struct SortContext {
  int column;
  bool ascending;
};
// wx passes the item data of the two rows, which are the record pointers set in AppendItem, so
// every row must have its record before a sort.
int wxCALLBACK CompareThunk(wxIntPtr a, wxIntPtr b, wxIntPtr ctx) {
  auto* s = reinterpret_cast<SortContext*>(ctx);
  return pbpage::CompareItems(*reinterpret_cast<PbContactRecord*>(a), *reinterpret_cast<PbContactRecord*>(b),
                              s->column, s->ascending);
}
}  // namespace

void CPhoneBookDlg::SortList() {
  // The context can live on the stack because SortItems finishes before it returns.
  SortContext ctx{m_nSortColumn, m_bSortAscending};
  m_list->SortItems(&CompareThunk, reinterpret_cast<wxIntPtr>(&ctx));
}

// ---- find support ----

int CPhoneBookDlg::OnGetItemCount() const { return m_list ? m_list->GetItemCount() : 0; }

// Compares the shown texts of columns 0 and 1, so it searches the current view only, and a row
// must match both name and number. With both empty nothing is found, rather than everything. The
// results are row numbers, which hold until the list is sorted or refilled.
std::vector<int> CPhoneBookDlg::OnFindItems(const WString& name, const WString& number) {
  m_strFindName = name;
  m_strFindNumber = number;
  std::vector<int> found;
  if (name.empty() && number.empty()) return found;
  for (long i = 0; i < m_list->GetItemCount(); ++i)
    if (pbpage::MatchPrefix(FromWx(m_list->GetItemText(i, 0)), name) &&
        pbpage::MatchPrefix(FromWx(m_list->GetItemText(i, 1)), number))
      found.push_back(int(i));
  return found;
}

void CPhoneBookDlg::OnSelectItem(int index) {
  SetFocus();
  // The old selection is cleared first, so at most one row ends up selected. An index outside the
  // list therefore just clears the selection.
  for (long i = 0; i < m_list->GetItemCount(); ++i)
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  if (index < 0 || index >= m_list->GetItemCount()) return;
  m_list->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(index);
}

// ---- pop-up menu ----

wxMenu* CPhoneBookDlg::CreatePopupMenu() const {
  auto* menu = new wxMenu;
  for (auto [id, text] : {std::pair{1035, 182}, {1136, 184}, {1021, 183}, {1087, 438}, {1008, 186}, {1020, 187},
                          {1092, 188}})
    menu->Append(id, WxStr(text));
  menu->AppendSeparator();
  menu->Append(1094, WxStr(190));
  menu->Append(1022, WxStr(191));
  if (SelectedItems().empty())
    for (int id : {1021, 1136, 1008, 1020}) menu->Enable(id, false);
  if (m_nStorage != kViewPc) menu->Enable(1094, false);
  return menu;
}

void CPhoneBookDlg::ShowPopupMenu(const wxPoint& at) {
  std::unique_ptr<wxMenu> menu(CreatePopupMenu());
  // The event gives a point in the list's own coordinates while PopupMenu wants the page's, so it
  // goes by way of the screen.
  const wxPoint inPage = ScreenToClient(m_list->ClientToScreen(at));
  PopupMenu(menu.get(), inPage + wxPoint(15, 15));
}

// ---- commands ----

bool CPhoneBookDlg::OnCommandId(int id) {
  switch (id) {
    case kBtnNew: OnNewContact(); return true;
    case kBtnEdit: OnEditContact(); return true;
    case kBtnDelete: OnDeleteContacts(); return true;
    case kBtnDeleteAll: OnDeleteAll(); return true;
    case kBtnCall: OnCall(0); return true;
    case kCmdCall1: OnCall(1); return true;
    case kCmdCall2: OnCall(2); return true;
    case kCmdCall3: OnCall(3); return true;
    case kBtnSend: OnSendMessage(); return true;
    case kBtnGroups: OnGroups(); return true;
    case kBtnTransfer: OnTransfer(); return true;
    case kBtnFind: OnFind(); return true;
    case kBtnExport: OnExport(); return true;
    case kBtnImport: OnImport(); return true;
    default: return false;
  }
}

void CPhoneBookDlg::EnableCommands(bool enable) {
  for (int id : kSwitched)
    if (wxWindow* w = FindWindow(id)) w->Enable(enable);
  if (m_list) m_list->Enable(enable);
}

// Refuses quietly, with no message, during a call, when the network is not ready, or when the port
// is absent or fails its check. The port is asked last, after the cheaper host queries.
bool CPhoneBookDlg::CanUseDevice() {
  if (IsCallBusy()) return false;
  if (DeviceState() != CPbDeviceExchange::kNetworkReady) return false;
  return m_host.port && m_host.port->CheckReady();
}

bool CPhoneBookDlg::CheckNoCall() {
  if (!IsCallBusy()) return true;
  // The gate is opened on refusal, so that nothing stays waiting for device work that will not
  // start.
  m_hGate->Set();
  return false;
}

// Gives a zero-based index, while the modem and the list store count entries from 1, so callers
// add one: free element 4 is entry 5. A null list gives -1, the same as a full one.
int CPhoneBookDlg::FindFreeSlot(const PbContactRecord* list, int count) {
  for (int i = 0; list && i < count; ++i)
    if (list[i].IsEmpty()) return i;
  return -1;
}

void CPhoneBookDlg::ReadDeviceContacts(int storage) {
  // Each storage is read once and then served from memory. The flag is set only after a good run,
  // so a failed read is tried again at the next selection.
  if (storage == 0 ? g_bDeviceContactsRead : g_bSimContactsRead) return;
  if (!m_pDevice) return;
  m_hGate->Reset();
  m_pDevice->StartDeviceRead(storage);
  if (!m_pDevice->m_bDeviceOk) return;
  pblists::SetRead(storage, true);
  if (storage == 0) UpdateTreeCounts(m_hMemItem, 1);
  else UpdateTreeCounts(m_hSimItem, 2);
}

std::string CPhoneBookDlg::GetPhotoFolder() { return pbphoto::PhotoFolder(g_strAppDir); }

void CPhoneBookDlg::UpdateViewCounts() {
  if (m_nStorage == kViewPc) {
    UpdateTreeCounts(m_hPcItem, 0);
    UpdateTreeCounts(m_hPcItem, 4);
  } else if (m_nStorage == kViewDevice) {
    UpdateTreeCounts(m_hMemItem, 1);
  } else {
    UpdateTreeCounts(m_hPcItem, 0);
    UpdateTreeCounts(m_hPcItem, 4);
  }
}

void CPhoneBookDlg::OnNewContact() {
  PbContactRecord record;
  int mode = 0;
  if (m_nStorage == kViewDevice) {
    // A full device list is refused before the dialog opens, so the user does not type a contact
    // that has no place. The PC store is checked the same way below.
    if (FindFreeSlot(g_pDeviceContacts.get(), g_nDeviceContacts) < 0) return ShowMessage(kMsgDeviceFull);
    mode = 1;
  } else {
    if (!m_pStore || m_pStore->IsFull()) return ShowMessage(kMsgFull);
    // A contact made while a group is shown starts out in that group, otherwise the filter in
    // FillContactList would hide it.
    if (m_nStorage == kViewGroup) pbtext::CopyField(record.Group, m_strTreeCaption, 20);
  }
  // The dialog validates and, on OK, hands the new record to OnAddContact.
  if (DialogHooks().edit) DialogHooks().edit(*this, -1, record, mode);
}

void CPhoneBookDlg::OnAddContact(const PbContactRecord& in) {
  PbContactRecord record = in;
  if (m_nStorage != kViewDevice) {
    PbContactRecord* stored = nullptr;
    if (!m_pStore || !m_pStore->AddContact(record, &stored) || !stored) return;
    // The row must point at the record inside the store; the local copy ends with this call.
    AppendItem(stored, kImagePc);
    UpdateTreeCounts(m_hPcItem, 0);
    UpdateTreeCounts(m_hPcItem, 4);
    return;
  }
  // Mode -1 tells SaveDeviceEntry to pick a free slot. The modem is written first, and only then
  // do the memory list and the row take the entry.
  m_nDeviceWriteMode = -1;
  m_hGate->Reset();
  const bool ok = SaveDeviceEntry(record, 0);
  m_hGate->Set();
  if (!ok) {
    UiEnv().MessageBox(u"WriteToUSB Modem faild!", wxOK);
    // The list shows what the device list holds.
    FillContactList();
    return;
  }
  const int slot = FindFreeSlot(g_pDeviceContacts.get(), g_nDeviceContacts);
  if (slot < 0) return ShowMessage(kMsgDeviceFull);
  // Name and number are cut to 32 units for the memory list. The row below points at element
  // `slot`, the same place as entry slot + 1.
  pblists::StoreEntry(0, slot + 1, pbtext::CutUnits(pbtext::Field(record.Name), 32),
                      pbtext::CutUnits(pbtext::Field(record.Mobile), 32));
  AppendItem(&g_pDeviceContacts[slot], kImageDevice);
  UpdateTreeCounts(m_hMemItem, 1);
}

// Writes one entry to the modem, with m_nDeviceWriteMode choosing the place: -1 the first free
// slot, -2 the record's own Id. The caller sets the mode beforehand. The memory list is left to
// the caller, who updates it after a true result.
bool CPhoneBookDlg::SaveDeviceEntry(PbContactRecord& record, int storage) {
  // The default name goes into the caller's record, so the text stored afterwards is the one sent
  // to the modem.
  if (pbtext::Field(record.Name).empty()) pbtext::CopyField(record.Name, Str(kMsgNoName));
  if (pbtext::Field(record.Mobile).empty()) return true;
  if (!m_pDevice) return false;
  m_hGate->Reset();
  bool ok = true;
  int count = 0;
  PbContactRecord* list = pblists::List(storage, count);
  if (m_nDeviceWriteMode == -1) {
    const int slot = FindFreeSlot(list, count);
    if (slot < 0) {
      CPbWxUi::ShowCaptioned(kMsgDeviceFull);
      // Each way out after the Reset above must open the gate again.
      m_hGate->Set();
      return false;
    }
    ok = m_pDevice->WriteDeviceEntry(pbtext::Field(record.Name), pbtext::Field(record.Mobile), slot + 1, storage);
  } else if (m_nDeviceWriteMode == -2) {
    ok = m_pDevice->WriteDeviceEntry(pbtext::Field(record.Name), pbtext::Field(record.Mobile), record.Id, storage);
  }
  m_hGate->Set();
  return ok;
}

void CPhoneBookDlg::OnEditContact() {
  const std::vector<long> sel = SelectedItems();
  if (sel.empty()) return ShowMessage(kMsgNoSelection);
  PbContactRecord* target = ItemRecord(sel.front());
  if (!target || !DialogHooks().edit) return;
  const int image = ItemImage(sel.front());
  // The dialog edits a copy, so a cancelled dialog leaves the stored record untouched.
  PbContactRecord edited = *target;
  if (image == kImagePc) {
    if (!DialogHooks().edit(*this, -2, edited, 0)) return;
    // The store gets a copy: a failed save leaves memory and file as they were.
    if (m_pStore) m_pStore->ReplaceContact(edited, target->Id);
    m_nSortColumn = 6;
    // The view is built again because an edit may change the contact's group: one moved from the
    // shown group to another has to leave the list.
    OnTreeSelChanged();
    UpdateTreeCounts(m_hPcItem, 0);
    UpdateTreeCounts(m_hPcItem, 4);
  } else if (image == kImageDevice) {
    if (!DialogHooks().edit(*this, -2, edited, 1)) return;
    m_nDeviceWriteMode = -2;
    // Starting from the stored entry keeps its Id, which mode -2 uses as the place to write. Only
    // name and number are taken from the dialog.
    PbContactRecord entry = *target;
    pbtext::CopyField(entry.Name, pbtext::Field(edited.Name));
    pbtext::CopyField(entry.Mobile, pbtext::Field(edited.Mobile));
    // The list takes the new texts only once the modem has them.
    if (!SaveDeviceEntry(entry, 0)) return;
    pblists::StoreEntry(0, target->Id, pbtext::Field(entry.Name), pbtext::Field(entry.Mobile));
    SetItemTexts(sel.front(), *target);
  }
}

void CPhoneBookDlg::OnDeleteContacts() {
  const std::vector<long> sel = SelectedItems();
  if (sel.empty()) return ShowMessage(kMsgDeleteNothing);
  if (CPbWxUi::Message(kMsgConfirmDelete, wxYES_NO) != wxYES) return;
  // The device run shows a window and handles events, so the commands are switched off to keep a
  // second one from starting on the same rows. Every way out below switches them on again.
  EnableCommands(false);
  // Pointers are gathered before anything is deleted. They are used across several DeleteContact
  // calls, so the store must clear a record in place and not move the others.
  std::vector<PbContactRecord*> pc, device;
  for (long i : sel) {
    PbContactRecord* r = ItemRecord(i);
    if (!r) continue;
    (ItemImage(i) == kImagePc ? pc : device).push_back(r);
  }
  for (PbContactRecord* r : pc) {
    // Only the contact's own copy in the photo folder goes with it.
    pbphoto::DeleteOwnPhoto(GetPhotoFolder(), pbtext::Field(r->Photo));
    if (!m_pStore || !m_pStore->DeleteContact(r)) {
      CPbWxUi::ShowCaptioned(kMsgDeleteFailed);
      // Contacts deleted before the failure are gone already, so the rows come from the store
      // again rather than from the selection.
      FillContactList();
      UpdateViewCounts();
      EnableCommands(true);
      return;
    }
  }
  if (!device.empty()) {
    const bool ok = m_pDevice && m_pDevice->StartDeviceDelete(device, 0);
    if (!ok) {
      CPbWxUi::ShowCaptioned(kMsgDeviceDeleteFailed);
      // The list shows what the modem still holds.
      FillContactList();
      UpdateViewCounts();
      EnableCommands(true);
      return;
    }
  }
  // From the bottom up, so the remaining indexes stay right. With rows 2 and 5 selected, 5 goes
  // first; the other way round, row 5 would have become row 4.
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) m_list->DeleteItem(*it);
  EnableCommands(true);
  UpdateViewCounts();
}

bool CPhoneBookDlg::DeleteDeviceRun(const std::vector<PbContactRecord*>& entries, int storage) {
  // Nothing to delete counts as success and needs no modem, so the caller goes on to clear the
  // list.
  if (entries.empty()) return true;
  if (m_pDevice && m_pDevice->StartDeviceDelete(entries, storage)) return true;
  CPbWxUi::ShowCaptioned(kMsgDeviceDeleteFailed);
  FillContactList();
  return false;
}

bool CPhoneBookDlg::ClearPcContacts() {
  if (!m_pStore || !m_pStore->ClearAllContacts()) {
    ShowMessage(kMsgClearFailed);
    FillContactList();
    return false;
  }
  // The photos go only after the store has been cleared; on failure the contacts remain and still
  // need them.
  pbphoto::ClearPhotoFolder(GetPhotoFolder());
  return true;
}

void CPhoneBookDlg::OnDeleteAll() {
  if (CPbWxUi::Message(kMsgConfirmDelete, wxYES_NO) != wxYES) return;
  EnableCommands(false);
  if (m_nStorage == kViewPc) {
    // The rows are cleared only on success. On failure the called method has already refilled the
    // list with what is left.
    if (ClearPcContacts()) m_list->DeleteAllItems();
  } else if (m_nStorage == kViewDevice) {
    std::vector<PbContactRecord*> all;
    for (int i = 0; g_pDeviceContacts && i < g_nDeviceContacts; ++i)
      if (!g_pDeviceContacts[i].IsEmpty()) all.push_back(&g_pDeviceContacts[i]);
    if (DeleteDeviceRun(all, 0)) m_list->DeleteAllItems();
  }
  UpdateViewCounts();
  EnableCommands(true);
}

// Takes the topmost selected row. A single number is dialled directly, while several need the
// picker, and declining it ends the call. A dial hook goes before the host's own dialling; `mode`
// is passed through unchanged.
void CPhoneBookDlg::OnCall(int mode) {
  const std::vector<long> sel = SelectedItems();
  if (sel.empty()) return ShowMessage(kMsgNoSelection);
  const PbContactRecord* r = ItemRecord(sel.front());
  if (!r) return;
  const std::vector<WString> numbers = pbpage::ContactNumbers(*r);
  WString number;
  if (numbers.empty()) return ShowMessage(kMsgNoNumber);
  if (numbers.size() == 1) number = numbers.front();
  else if (!DialogHooks().pickNumber || !DialogHooks().pickNumber(*this, *r, number)) return;
  if (DialogHooks().dial) DialogHooks().dial(*this, number, mode);
  else if (m_host.dial) m_host.dial(number, mode);
}

// False means the whole send is to stop: the record is missing or has no number. A declined picker
// gives true with an empty number. Device entries carry only the one number, so they skip the
// choice.
bool CPhoneBookDlg::GetSendNumber(long item, WString& number) {
  number.clear();
  const PbContactRecord* r = ItemRecord(item);
  if (!r) return false;
  if (ItemImage(item) != kImagePc) {
    number = pbtext::Field(r->Mobile);
    return true;
  }
  const std::vector<WString> numbers = pbpage::ContactNumbers(*r);
  if (numbers.empty()) {
    ShowMessage(kMsgNoNumber);
    return false;
  }
  if (numbers.size() == 1) number = numbers.front();
  else if (DialogHooks().pickNumber && !DialogHooks().pickNumber(*this, *r, number)) number.clear();
  return true;
}

void CPhoneBookDlg::OnSendMessage() {
  const std::vector<long> sel = SelectedItems();
  if (sel.empty()) return ShowMessage(kMsgNoSelection);
  // Checked before any number is asked for: 40 rows pass, 41 are refused without a single picker.
  if (int(sel.size()) > kMaxSendItems) return ShowMessage(kMsgTooMany);
  WString recipients;
  for (long i : sel) {
    WString number;
    // One row without a number ends the command, and the recipients gathered so far are dropped.
    if (!GetSendNumber(i, number)) return;
    pbpage::AppendRecipient(recipients, number);
  }
  if (recipients.empty()) return;
  if (DialogHooks().compose) DialogHooks().compose(*this, recipients);
  else if (m_host.compose) m_host.compose(this, recipients);
}

void CPhoneBookDlg::OnGroups() {
  if (DialogHooks().groups) DialogHooks().groups(*this);
}

void CPhoneBookDlg::OnTransfer() {
  if (!CanUseDevice()) return;
  if (DialogHooks().transfer) DialogHooks().transfer(*this);
}

void CPhoneBookDlg::OnFind() {
  if (DialogHooks().find) DialogHooks().find(*this);
}

void CPhoneBookDlg::ExportItem(CExportFile& file, const PbContactRecord& record) { ExportContact(file, record); }

void CPhoneBookDlg::OnExport() {
  CExportFile file(m_ui, m_ui);
  const bool chosen = file.ChooseFile(CExportFile::kPhonebook);
  // Restored before the result is tested, so a cancelled choice puts the directory back too.
  file.RestoreDirectory();
  if (!chosen) return;
  std::vector<long> items = SelectedItems();
  if (items.empty()) {
    if (!m_pStore || m_pStore->IsEmpty()) return CPbWxUi::ShowCaptioned(kMsgNothingToExport);
    // With nothing selected, every row of the current view is exported, so a shown group limits
    // the file to its members.
    for (long i = 0; i < m_list->GetItemCount(); ++i) items.push_back(i);
  }
  for (long i : items)
    if (const PbContactRecord* r = ItemRecord(i)) ExportItem(file, *r);
  file.Save();
  file.RestoreDirectory();
}

void CPhoneBookDlg::OnImport() {
  if (!m_pStore || m_pStore->IsFull()) return ShowMessage(kMsgFull);
  // The source is 0 for cancelled, 2 for the outlookImport hook, and otherwise a file. Without a
  // chooser hook the file is taken.
  const int source = DialogHooks().importSource ? DialogHooks().importSource(*this) : 1;
  if (source == 0) return;
  if (source == 2) {
    if (DialogHooks().outlookImport && DialogHooks().outlookImport(*this)) FillContactList();
    return;
  }
  CImportFile file(m_ui, m_ui);
  const bool chosen = file.ChooseFile();
  file.RestoreDirectory();
  if (!chosen) return;
  const uint32_t length = file.OpenFile();
  if (length == 0) return CPbWxUi::ShowCaptioned(kMsgEmptyFile);
  // Two zero bytes follow the content as a terminator, but the text view below spans only the
  // bytes actually read.
  std::vector<char> buffer(size_t(length) + 2, 0);
  const uint32_t read = file.ReadAll(buffer.data());
  // The callback refills the list from the store, so the rows get pointers to the records as they
  // are after the import.
  CPbImporter importer(*m_pStore, m_ui, [this] { FillContactList(); });
  const std::string_view text(buffer.data(), read);
  if (file.GetFormat() == 0) importer.ImportCsv(text, file);
  else if (file.GetFormat() == 1) importer.ImportVCardEntries(text, file);
  UpdateTreeCounts(m_hPcItem, 0);
  UpdateTreeCounts(m_hPcItem, 4);
}

// ---- IPbDeviceHost, IPbUiLoop ----

WString CPhoneBookDlg::LangString(int id) { return Str(id); }
void CPhoneBookDlg::ShowMessage(int id) { m_ui.ShowMessage(id); }
bool CPhoneBookDlg::AskOkCancel(const WString& text) { return m_ui.AskOkCancel(text); }
// A host callback that is not set counts as no call, no ringing and a ready network, so the page
// also works with a bare host.
bool CPhoneBookDlg::IsCallBusy() { return m_host.callBusy && m_host.callBusy(); }
bool CPhoneBookDlg::IsRinging() { return m_host.ringing && m_host.ringing(); }
int CPhoneBookDlg::DeviceState() { return m_host.deviceState ? m_host.deviceState() : CPbDeviceExchange::kNetworkReady; }
WString CPhoneBookDlg::NetType() { return pbtext::Field(Setup_sz3GType); }

std::unique_ptr<IPbProgress> CPhoneBookDlg::CreateProgress(int upper, int step) {
  return CreateProgressFor(wxGetTopLevelParent(this), m_pReadProgress, upper, step);
}

// `current` must be a variable that lives longer than the returned object, which keeps a reference
// to it. The gate is shared, so it stays valid even if the page lets go of it first.
std::unique_ptr<IPbProgress> CPhoneBookDlg::CreateProgressFor(wxWindow* parent, CPbReadProgressDlg*& current,
                                                             int upper, int step) {
  return std::make_unique<CPbProgressAdapterImpl>(parent, current, m_hGate, upper, step);
}

// Switches the list without touching the tree selection, so no device read is started, and the
// rows show what the memory list holds now.
void CPhoneBookDlg::ShowDeviceMemoryView() {
  m_nStorage = kViewDevice;
  FillContactList();
}

// Runs the work later from the event queue, and drops it if the page has been destroyed by then.
// `fn` may therefore use the page, but must not be counted on to run.
void CPhoneBookDlg::Post(std::function<void()> fn) {
  std::weak_ptr<int> alive = m_alive;
  wxTheApp->CallAfter([alive, fn = std::move(fn)] {
    if (alive.lock()) fn();
  });
}

void CPhoneBookDlg::RunUntil(const std::function<bool()>& done) {
  std::unique_ptr<wxEventLoop> own;
  std::unique_ptr<wxEventLoopActivator> activate;
  // Without an active loop, such as before the main one starts, a temporary one is made current.
  // The activator is declared second, so it is undone before its loop is destroyed.
  if (!wxEventLoopBase::GetActive()) {
    own = std::make_unique<wxEventLoop>();
    activate = std::make_unique<wxEventLoopActivator>(own.get());
  }
  while (!done()) {
    // Work queued by Post is run here and may be what makes `done` true, hence the second test,
    // which saves a needless wait. The 10 ms limit makes `done` be asked again even when no event
    // arrives. There is no overall time limit, so `done` must become true at some point.
    wxTheApp->ProcessPendingEvents();
    if (done()) break;
    wxEventLoopBase::GetActive()->DispatchTimeout(10);
  }
}

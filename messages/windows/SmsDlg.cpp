/*
 * Runs the message page: a folder tree, a storage box, folder tabs and a search box choose what
 * the list shows, and commands act on its selected rows. m_nFolder and m_nStorage name the view on
 * show; the model maps a row of that view to a record, so a change in a store is followed by a
 * reindex of the view and then by FillList. Modem work goes to m_pExchanges, which calls back here
 * for progress, messages and refreshes, while OnStepDone and OnTimer feed it results and timeouts.
 * OnInitDialog must succeed first, because it finds the controls the handlers use.
 */
#include "messages/windows/SmsDlg.h"

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/treectrl.h>

#include <algorithm>

#include "core/settings/Settings.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsExport.h"
#include "messages/SmsPageExchanges.h"
#include "messages/SmsParsing.h"
#include "core/windows/PageSteps.h"
#include "ui/NumberChars.h"
#include "messages/windows/SelectGroupDlg.h"
#include "messages/windows/SmsCopyDlg.h"
#include "messages/windows/SmsEditDlg.h"
#include "messages/windows/SmsExportDlg.h"
#include "messages/windows/SmsReadDlg.h"
#include "messages/windows/SmsSettingDlg.h"
#include "phonebook/PbData.h"
#include "ui/BaseDialog.h"
#include "ui/ColorTabCtrl.h"
#include "ui/HoverButton.h"
#include "ui/UiEnvironment.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace {

// The folder tree's item strings.
constexpr int kStrPc = 3419, kStrSim = 3420, kStrModem = 3430, kStrVoiceMail = 25444;
constexpr int kStrInbox = 3421, kStrOutbox = 3422, kStrDrafts = 3423, kStrArchive = 3418;
constexpr int kStrCallVoiceMail = 25445, kStrViewVoiceMail = 35441, kStrClearVoiceMail = 35442;
constexpr int kMsgNoSelection = 391, kMsgEmptySearch = 434, kMsgConfirmDelete = 121;
// Archive / back to inbox: some moved, all moved.
constexpr int kMsgArchivedSome = 3425, kMsgArchivedAll = 3426, kMsgToInboxSome = 3427, kMsgToInboxAll = 3428;
constexpr int kStrNoNumber = 148;
constexpr int kMsgReadingModem = 427;
constexpr int kMsgNoNewest = 323, kMsgNoNumber = 199, kMsgPhonebookFull = 194;
constexpr int kCmdOpen = 1068, kCmdExport = 1078;
constexpr int kMsgBadNumber = 195;

platform::WString Str(int id) { return UiEnv().String(id); }
wxString WxStr(int id) { return ToWx(Str(id)); }

// Tree items are recognised by the text inside their caption, so a match survives the counts added
// behind it. An empty string is refused first, since find would report it at position 0 of
// whatever caption was given.
bool CaptionHas(const platform::WString& caption, int id) {
  platform::WString s = Str(id);
  return !s.empty() && caption.find(s) != platform::WString::npos;
}

// Icon and tooltip of each image button (1079 has none).
struct ButtonLook {
  int id, icon, tip;
};
constexpr ButtonLook kButtonLooks[] = {{1069, 358, 136}, {1070, 359, 137}, {1072, 360, 139}, {1075, 361, 140},
                                       {1074, 362, 143}, {3486, 363, 3399}, {1073, 364, 142}, {1071, 350, 138},
                                       {1086, 347, 3424}, {1087, 368, 3429}, {1077, 366, 149}};
// The folder tree's icons: roots, inbox, outbox, drafts, archive, voice mail.
constexpr int kTreeIcons[] = {343, 344, 345, 346, 347, 379};
constexpr int kBmpListImages = 210, kBmpTabImages = 211;

// A strip of 16-pixel images of the language pack, red as the mask.
wxImageList* StripImages(int bitmapId) {
  // The image handlers must be registered before LoadFile can decode the strip; wxLogNull keeps a
  // failed load from raising wxWidgets' own error message.
  EnsureImageHandlers();
  wxLogNull quiet;
  const std::string path = UiEnv().BitmapPath(bitmapId);
  wxImage strip;
  // A missing or unreadable strip gives null, so callers must cope with having no images.
  if (path.empty() || !strip.LoadFile(wxString::FromUTF8(path)) || strip.GetHeight() < 1) return nullptr;
  strip.SetMaskColour(0xFF, 0, 0);
  // The strip is cut into whole 16-pixel tiles and a narrower rest is dropped: a width of 70 gives
  // four images, at x = 0, 16, 32 and 48. The caller owns the new list.
  auto* list = new wxImageList(16, strip.GetHeight(), true, strip.GetWidth() / 16);
  for (int x = 0; x + 16 <= strip.GetWidth(); x += 16)
    list->Add(wxBitmap(strip.GetSubImage(wxRect(x, 0, 16, strip.GetHeight()))));
  return list;
}

// The preview keeps CR LF line breaks; the text control wants LF alone.
wxString PreviewForControl(const platform::WString& text) {
  platform::WString out;
  out.reserve(text.size());
  // A CR is dropped just when an LF follows it, so "a\r\nb" becomes "a\nb" while a lone CR stays.
  // The i + 1 test keeps a CR at the very end from reading past the text.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) out += text[i];
  return ToWx(out);
}

}  // namespace

// The model receives a name lookup that holds the raw pbData pointer, so the phone book must live
// as long as the model does.
CSmsDlg::CSmsDlg(wxWindow* parent, CSmsData& data, CPbData* pbData, Host host)
    : CTabedDialog(kTemplate, parent),
      m_data(data),
      m_pPbData(pbData),
      m_host(std::move(host)),
      m_model(data,
              [pbData](platform::WStringView number, platform::WString& name) {
                // Without a phone book, or with a number it does not know, the lookup returns
                // false and leaves name untouched.
                if (!pbData) return false;
                char16_t buf[64] = {};
                if (!pbData->GetNameByNumber(number, buf, std::size(buf))) return false;
                name = buf;
                return true;
              },
              Str(kStrNoNumber)) {}

CSmsDlg::~CSmsDlg() {
  // The exchanges end before the timers that drive them and the window
  // their answers are posted to.
  m_pExchanges.reset();
  m_pSettingChain.reset();
  m_timers.reset();
  // The progress window hangs on the top-level window, so it may outlast this page unless it is
  // destroyed here.
  if (m_pProgressDlg) m_pProgressDlg->Destroy();
}

// Creates the controls that need a special class or style and leaves the rest to the base class.
// The dynamic_casts in OnInitDialog depend on the classes chosen here; a wrong one makes
// initialisation fail.
wxWindow* CSmsDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kFolderTab) {
    auto* tab = new CColorTabCtrl();
    tab->Create(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
    return tab;
  }
  if (c.id == kList)
    return new wxListCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                          wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  for (int id : kButtons)
    if (c.id == id) return new CHoverButton(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height));
  // The root is hidden, so its children (PC, modem and voice mail) look like the top level of the
  // tree.
  if (c.id == kTree)
    return new wxTreeCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
  return CTabedDialog::CreateControl(c);
}

bool CSmsDlg::OnInitDialog() {
  CTabedDialog::OnInitDialog();
  // Six controls are required, and later code mostly uses them without a test. If one is missing
  // or of another class, initialisation stops before a handler is bound.
  m_tree = dynamic_cast<wxTreeCtrl*>(FindWindow(kTree));
  m_list = dynamic_cast<wxListCtrl*>(FindWindow(kList));
  m_tabFolder = dynamic_cast<CColorTabCtrl*>(FindWindow(kFolderTab));
  m_cbStorage = dynamic_cast<wxComboBox*>(FindWindow(kStorage));
  m_edSearch = dynamic_cast<wxTextCtrl*>(FindWindow(kSearch));
  m_edPreview = dynamic_cast<wxTextCtrl*>(FindWindow(kPreview));
  if (!m_tree || !m_list || !m_tabFolder || !m_cbStorage || !m_edSearch || !m_edPreview) return false;

  for (const ButtonLook& look : kButtonLooks) {
    if (auto* b = dynamic_cast<CHoverButton*>(FindWindow(look.id))) {
      // The same icon serves for the button's three states.
      b->SetIcons(look.icon, look.icon, look.icon);
      b->SetIconAlign(0);
      const platform::WString tip = Str(look.tip);
      b->SetTipText(&tip, true);
    }
  }
  for (int id : kButtons) {
    if (wxWindow* b = FindWindow(id)) {
      // The dial button is hidden and gets no handler here, although OnListCommand still accepts
      // its id.
      if (id == kBtnDial) {
        b->Hide();
        continue;
      }
      b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnListCommand(id); });
    }
  }
  // The plain open button.
  for (int id : {kCmdOpen, kCmdExport})
    if (wxWindow* b = FindWindow(id)) b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnListCommand(id); });

  // Modem work needs both the port and the dispatcher. Without them m_pExchanges and
  // m_pSettingChain stay null, which is why their users test the pointer. The timers come first
  // because both objects are built on a reference to them, and the destructor takes them down in
  // the opposite order.
  if (m_host.port && m_host.dispatcher) {
    m_timers = std::make_unique<platform::TimerService>();
    // When the host has no isCdma2000 callback, a function returning false stands in, so the
    // exchanges get one they can call.
    m_pExchanges = std::make_unique<CSmsPageExchanges>(
        *this, *m_host.port, *m_host.dispatcher, *m_timers, m_data,
        m_host.isCdma2000 ? m_host.isCdma2000 : std::function<bool()>([] { return false; }));
    m_pSettingChain = std::make_unique<CSmsSettingChain>(*this, *m_host.port, *m_host.dispatcher, *m_timers);
  }

  wxFont base = m_list->GetFont();
  // Unread messages are shown in this bold variant of the list's own font; reading one puts the
  // list font back.
  m_fontUnread = base.Bold();

  m_cbStorage->SetEditable(false);
  // The position in this box is used directly as the view number: 0 PC, 1 the ME list, 2 the SM
  // list, 3 all storages. The order of the strings must therefore not change.
  for (int id : {3431, 3432, 3433, 3434}) m_cbStorage->Append(WxStr(id));
  m_cbStorage->SetSelection(0);
  m_nStorage = 0;

  m_tabFolder->SetBkColor(0xF3F1EE);
  m_tabFolder->SetDrawStyle(2);
  CColorTabCtrl::SetOwnerDrawStyle(true, 0x01 | 0x04 | 0x08);
  // m_tabImages keeps the strip and the tab control gets a plain pointer, which is null when the
  // bitmap could not be loaded.
  m_tabImages.reset(StripImages(kBmpTabImages));
  m_tabFolder->SetImageList(m_tabImages.get());
  // The tab position doubles as the folder number, so the inbox must stay at 0. The archive has no
  // tab and is reached through the tree.
  m_tabFolder->InsertItem(0, WxStr(110), 0);
  m_tabFolder->InsertItem(1, WxStr(111), 1);
  m_tabFolder->InsertItem(2, WxStr(129), 2);
  m_tabFolder->SetCurSel(0);
  m_nFolder = 0;

  InitListColumns();
  // The PC views have to be indexed before FillList can ask for their rows.
  m_model.ResetViews(0);
  FillList();
  ShowButtons({kBtnReply, kBtnArchive}, {kBtnResend, kBtnToInbox});
  InitFolderTree();

  // The handlers below are bound after the first selections and the first fill, so that the set-up
  // does not run them.
  m_tabFolder->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent&) { OnFolderTabChange(); });
  m_cbStorage->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnStorageChange(); });
  m_edSearch->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnSearchTextChange(); });
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnTreeSelChanged(); });
  // This is the selection event, so moving through the list with the keyboard shows a message just
  // as a click does.
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnListClick(int(e.GetIndex())); });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnColumnClick(e.GetColumn()); });
  m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    // CreateContextMenu hands over ownership and gives null when no row is selected. PopupMenu
    // returns once the menu has closed, so the pointer can then free it.
    std::unique_ptr<wxMenu> menu(CreateContextMenu());
    if (menu) m_list->PopupMenu(menu.get());  // at the mouse cursor
  });
  // The command is put off with CallAfter so that PopupMenu can return before a modal dialog
  // opens. The id is copied because the event object is gone by then.
  m_list->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { CallAfter([this, id = e.GetId()] { OnListCommand(id); }); },
               1068, 1087);
  // The list is refilled whenever the page is shown, picking up what changed while it was hidden.
  // Skip lets other handlers see the event too.
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    if (e.IsShown()) FillList();
    e.Skip();
  });
  return true;
}

void CSmsDlg::InitListColumns() {
  // AssignImageList makes the list control the owner of the images, unlike the tab images, which
  // this class keeps itself.
  if (wxImageList* images = StripImages(kBmpListImages)) m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
  m_list->InsertColumn(0, WxStr(15427), wxLIST_FORMAT_LEFT, 210);
  m_list->InsertColumn(1, WxStr(114), wxLIST_FORMAT_LEFT, 210);
  m_list->InsertColumn(2, WxStr(118), wxLIST_FORMAT_LEFT, 281);
}

void CSmsDlg::InitFolderTree() {
  auto* images = new wxImageList(16, 16, true, 6);
  {
    EnsureImageHandlers();
    wxLogNull quiet;
    for (int icon : kTreeIcons) {
      wxImage img;
      const std::string path = UiEnv().IconPath(icon);
      // An icon that fails to load is replaced by an empty 16 by 16 image rather than skipped.
      // Skipping it would move the later icons down by one, and the tree items refer to them by
      // position.
      if (path.empty() || !img.LoadFile(wxString::FromUTF8(path))) img = wxImage(16, 16);
      images->Add(wxBitmap(img.Scale(16, 16)));
    }
  }
  m_tree->AssignImageList(images);
  // Images (normal, selected): roots 0, the PC folders 1 to 4, the voice-mail
  // call 5, its view and clear items 0 and 1.
  auto add = [&](const wxTreeItemId& parent, int id, int image, int selected) {
    return m_tree->AppendItem(parent, WxStr(id), image, selected);
  };
  // The root needs no text because it is hidden; UpdateFolderCaptions starts with its children.
  wxTreeItemId root = m_tree->AddRoot(wxString());
  wxTreeItemId pc = add(root, kStrPc, 0, 0);
  // The four PC folders take images 1 to 4 in the order of this loop, which must match the order
  // of kTreeIcons.
  int folderImage = 1;
  for (int id : {kStrInbox, kStrOutbox, kStrDrafts, kStrArchive}) {
    add(pc, id, folderImage, folderImage);
    ++folderImage;
  }
  add(root, kStrModem, 0, 0);
  wxTreeItemId vm = add(root, kStrVoiceMail, 0, 0);
  add(vm, kStrCallVoiceMail, 5, 5);
  add(vm, kStrViewVoiceMail, 0, 1);
  add(vm, kStrClearVoiceMail, 0, 1);
  m_tree->Expand(pc);
  m_tree->SetBackgroundColour(wxColour(0xEF, 0xF2, 0xF9));
  // The items were added with their bare strings; this call puts the counts behind them.
  UpdateFolderCaptions();
}

// Refreshes the counts in the whole tree. It may be called before the tree exists or has a root,
// and then does nothing.
void CSmsDlg::UpdateFolderCaptions() {
  if (!m_tree || !m_tree->GetRootItem().IsOk()) return;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId it = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); it.IsOk();
       it = m_tree->GetNextChild(m_tree->GetRootItem(), cookie))
    UpdateFolderCaption(it);
}

// Finds out which item this is from its caption, rebuilds the text from the plain string and the
// current counts, then does the same for its children. Starting from the plain string keeps counts
// from piling up behind older ones.
void CSmsDlg::UpdateFolderCaption(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  // The caption is read once and the tests below use that copy, not the text just set. If it
  // contained two of the strings, the later test would decide.
  platform::WString caption = FromWx(m_tree->GetItemText(item));
  auto set = [&](const platform::WString& text) { m_tree->SetItemText(item, ToWx(text)); };
  if (CaptionHas(caption, kStrPc)) set(CSmsPageModel::Caption(Str(kStrPc), m_model.PcInboxUnread(), m_model.PcTotal()));
  if (CaptionHas(caption, kStrSim)) set(CSmsPageModel::Caption(Str(kStrSim), GetModemSmsCount(kModemListSm)));
  if (CaptionHas(caption, kStrModem)) set(CSmsPageModel::Caption(Str(kStrModem), GetModemSmsCount(kModemListMe)));
  if (CaptionHas(caption, kStrInbox))
    set(CSmsPageModel::Caption(Str(kStrInbox), m_model.PcInboxUnread(), m_data.GetCount(SMS_FOLDER_INBOX)));
  if (CaptionHas(caption, kStrOutbox)) set(CSmsPageModel::Caption(Str(kStrOutbox), m_data.GetCount(SMS_FOLDER_OUTBOX)));
  if (CaptionHas(caption, kStrDrafts)) set(CSmsPageModel::Caption(Str(kStrDrafts), m_data.GetCount(SMS_FOLDER_DRAFTS)));
  if (CaptionHas(caption, kStrArchive)) set(CSmsPageModel::Caption(Str(kStrArchive), m_data.GetCount(SMS_FOLDER_ARCHIVE)));
  if (CaptionHas(caption, kStrCallVoiceMail)) set(Str(kStrCallVoiceMail) + u" (" + m_strVoiceMailCount + u")");
  wxTreeItemIdValue cookie;
  for (wxTreeItemId it = m_tree->GetFirstChild(item, cookie); it.IsOk(); it = m_tree->GetNextChild(item, cookie))
    UpdateFolderCaption(it);
}

void CSmsDlg::ShowButtons(std::initializer_list<int> show, std::initializer_list<int> hide) {
  for (int id : show)
    if (wxWindow* b = FindWindow(id)) b->Show();
  for (int id : hide)
    if (wxWindow* b = FindWindow(id)) b->Hide();
}

// Rebuilds the list from the current view. List row n shows view row n, and m_rowImages[n] holds
// its image; the other methods rely on these three staying in step.
void CSmsDlg::FillList() {
  if (!m_list) return;
  // While the modem's lists are not loaded, a view that includes them has nothing to show, so the
  // old rows stay until ReadFinished calls this again.
  if (m_nStorage != 0 && !AreModemSmsListsLoaded()) return;
  // Deleting and inserting rows can raise selection events; the flag makes OnListClick ignore
  // them, so filling the list marks nothing as read.
  m_bFilling = true;
  m_list->Freeze();
  m_list->DeleteAllItems();
  m_rowImages.clear();
  int n = m_model.GetViewCount(m_nFolder, m_nStorage);
  SmsRecord record;
  for (int row = 0; row < n; ++row) {
    m_model.GetViewRecord(record, m_nFolder, m_nStorage, row);
    // The kind tells which store the row comes from, and it helps to choose the image.
    int kind = m_model.GetViewEntry(m_nFolder, m_nStorage, row).m_nKind;
    const int image = CSmsPageModel::ListImage(record, m_nFolder, kind);
    long item = m_list->InsertItem(row, ToWx(m_model.SenderText(record)), image);
    m_list->SetItem(item, 1, ToWx(FormatLocaleTime(record.m_dtTime)));
    m_list->SetItem(item, 2, ToWx(CSmsPageModel::ListText(record)));
    if (record.m_nStatus == SMS_STATUS_REC_UNREAD) m_list->SetItemFont(item, m_fontUnread);
    m_rowImages.push_back(image);
  }
  m_list->Thaw();
  m_bFilling = false;
}

// Updates the remembered image and the one on screen. The two bounds are tested separately, so a
// row known to just one side is still updated there.
void CSmsDlg::SetRowImage(int row, int image) {
  if (row >= 0 && row < int(m_rowImages.size())) m_rowImages[size_t(row)] = image;
  if (m_list && row >= 0 && row < m_list->GetItemCount()) m_list->SetItemImage(row, image);
}

// Searching from -1 and then from the last hit gives the rows in ascending order, so front() is
// the topmost selected row.
std::vector<int> CSmsDlg::SelectedRows() const {
  std::vector<int> rows;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(int(i));
  return rows;
}

void CSmsDlg::ClearPreview() {
  // ChangeValue, unlike SetValue, raises no text event.
  if (m_edPreview) m_edPreview->ChangeValue(wxString());
}

// Shows the message in the preview, marks it read in the model and brings the row's font, its
// image and the folder counts into line.
void CSmsDlg::OnListClick(int row) {
  if (m_bFilling) return;
  // An empty view leaves the preview alone, whereas a row outside the view or the list clears it.
  if (m_model.GetViewCount(m_nFolder, m_nStorage) == 0) return;
  if (row < 0 || row >= m_model.GetViewCount(m_nFolder, m_nStorage) || row >= m_list->GetItemCount()) {
    ClearPreview();
    return;
  }
  SmsRecord record;
  m_model.GetViewRecord(record, m_nFolder, m_nStorage, row);
  m_edPreview->ChangeValue(PreviewForControl(CSmsPageModel::PreviewText(record)));
  bool wasUnread = false;
  // wasUnread reports the state before the call, so the font and the main window's indicator are
  // touched just when something really changed.
  m_model.MarkRowRead(m_nFolder, m_nStorage, row, wasUnread);
  if (wasUnread) {
    m_list->SetItemFont(row, m_list->GetFont());
    if (m_host.updateNewSmsIndicator) m_host.updateNewSmsIndicator();
  }
  // A row without a remembered image is treated as a draft, which has no read variant and is left
  // as it is.
  int image = row < int(m_rowImages.size()) ? m_rowImages[size_t(row)] : SMS_IMAGE_DRAFT;
  // Images come in groups of four, and the first of a group gives way to the second once the
  // message is read: 4 becomes 5, while 5, 6 and 7 stay.
  if (image != SMS_IMAGE_DRAFT && image % 4 == 0) SetRowImage(row, image + 1);
  // A transient message goes from the store once shown; its text stays in
  // the preview so that it can be read.
  if (record.m_nKeep == 0) DeleteSelectedQuiet(true);
  UpdateFolderCaptions();
}

void CSmsDlg::OnColumnClick(int column) {
  // wxWidgets reports column -1 for a click on the header beyond the last column.
  if (column < 0 || column > 2) return;
  // The model changes the order of the view, so the list must be refilled before a row number is
  // used again.
  m_model.ClickColumn(m_nFolder, m_nStorage, column);
  FillList();
}

void CSmsDlg::OnFolderTabChange() {
  int sel = m_tabFolder->GetCurSel();
  if (sel < 0 || sel > 2) sel = 0;
  // SelectFolder stores m_nFolder before it switches the tab, so a change event caused by that
  // switch ends here without a second fill.
  if (sel == m_nFolder) return;
  m_nFolder = sel;
  // m_nListFolder decides which entries the context menu offers.
  m_nListFolder = sel;
  if (sel == 0)
    ShowButtons({kBtnReply}, {kBtnResend});
  else
    ShowButtons({kBtnResend}, {kBtnReply});
  FillList();
}

void CSmsDlg::OnStorageChange() {
  int sel = m_cbStorage->GetSelection();
  if (sel < 0 || sel >= SMS_VIEW_COUNT) sel = 0;
  // Choosing the same storage again does nothing, so a caller that needs fresh rows must refill
  // the list itself, as SelectFolder does.
  if (sel == m_nStorage) return;
  // The new storage is stored even when its rows are still to be read. FillList waits while they
  // are missing, and ReadFinished then fills whichever storage is current by that time.
  m_nStorage = sel;
  if (m_nStorage == 0 || AreModemSmsListsLoaded()) {
    FillList();
    // A full PC inbox: the modem keeps new messages and says so.
    if (m_model.GetViewCount(SMS_FOLDER_INBOX, 0) >= SMS_FOLDER_CAPACITY) {
      if (m_host.setHostMemoryFull) m_host.setHostMemoryFull(true);
      if (m_host.setInboxFullWaiting) m_host.setInboxFullWaiting(true);
      if (m_host.updateSmsFullIndicator) m_host.updateSmsFullIndicator();
    }
  }
  // The modem's lists are read first; the list keeps its rows until the
  // read has ended and refills it.
  else if (m_pExchanges && !m_pExchanges->Busy()) {
    m_pExchanges->StartRead();
  }
}

// Returns a new menu that the caller must delete, or null when no row is selected. Id 0 from the
// model stands for a separator.
wxMenu* CSmsDlg::CreateContextMenu() const {
  if (!m_list || SelectedRows().empty()) return nullptr;
  auto* menu = new wxMenu;
  for (int id : CSmsPageModel::ContextMenuItems(m_nListStorage, m_nListFolder)) {
    if (id == 0) {
      menu->AppendSeparator();
      continue;
    }
    // An id without a branch of its own ends up with string 3429, so a new menu command needs its
    // own branch here.
    int text = id == kBtnNew ? 136 : id == kBtnReply ? 137 : id == kBtnResend ? 138 : id == kBtnForward ? 139
             : id == kBtnDelete ? 140 : id == kBtnCall ? 142 : id == kBtnSaveNumber ? 143
             : id == kBtnArchive ? 3424 : 3429;
    menu->Append(id, WxStr(text));
  }
  return menu;
}

// Buttons and context menu both arrive here. The menu is bound to the id range 1068 to 1087, so
// ids in it without a command fall to the default and are ignored.
void CSmsDlg::OnListCommand(int id) {
  switch (id) {
    case kCmdOpen: OnOpen(); break;
    case kBtnCall: OnCall(); break;
    case kBtnSaveNumber: OnSaveNumber(); break;
    case kBtnDelete: OnDelete(); break;
    case kBtnArchive: OnMoveTo(SMS_FOLDER_ARCHIVE); break;
    case kBtnToInbox: OnMoveTo(SMS_FOLDER_INBOX); break;
    case kBtnSearch: OnSearch(); break;
    case kBtnNew:
    case kBtnReply:
    case kBtnResend:
    case kBtnForward: OnCompose(id); break;
    case kBtnCopy: OnCopyMove(); break;
    case kCmdExport: OnExport(); break;
    case kBtnDial:
      if (m_host.runNumberEntry) m_host.runNumberEntry();
      break;
    default: break;
  }
}

// Collects what the child dialogs need. The pointers are borrowed, which works because the dialogs
// opened with it here are modal and end before this page does; settingChain is null when there is
// no modem port.
SmsWindowContext CSmsDlg::DialogContext() {
  SmsWindowContext ctx;
  ctx.port = m_host.port;
  ctx.dispatcher = m_host.dispatcher;
  ctx.store = &m_data;
  ctx.templates = m_host.templates;
  ctx.pbData = m_pPbData;
  ctx.page = this;
  ctx.settingChain = m_pSettingChain.get();
  ctx.simReady = m_host.simReady;
  ctx.incomingCall = m_host.incomingCall;
  ctx.isCdma2000 = m_host.isCdma2000;
  ctx.updateNewSmsIndicator = m_host.updateNewSmsIndicator;
  ctx.updateSmsFullIndicator = m_host.updateSmsFullIndicator;
  return ctx;
}

void CSmsDlg::RunSettingDialog(wxWindow* parent) {
  CSmsSettingDlg dlg(parent ? parent : this, DialogContext());
  dlg.DoModal();
}

// Prepares number, text and mode for the edit dialog: a new message starts empty with mode 0, a
// reply has the number (mode 2), a resend both number and text (mode 0), and a forward just the
// text (mode 3).
void CSmsDlg::OnCompose(int command) {
  platform::WString number, text;
  int mode = 0;
  if (command != kBtnNew) {
    // The commands on a row: nothing in an empty view, 391 without a
    // selection; the first selected row's record.
    if (m_model.GetViewCount(m_nFolder, m_nStorage) == 0) return;
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
      UiEnv().MessageBox(Str(kMsgNoSelection), wxOK);
      return;
    }
    SmsRecord record;
    m_model.GetViewRecord(record, m_nFolder, m_nStorage, rows.front());
    if (command == kBtnReply) {
      number = record.GetNumber();
      mode = 2;
    } else if (command == kBtnResend) {
      number = record.GetNumber();
      text = record.GetText();
    } else {
      // The priority of the forwarded message is remembered in the page, as it is not among the
      // arguments given to the dialog.
      m_nForwardPriority = record.m_nPriority;
      text = CSmsPageModel::ForwardText(record);
      mode = 3;
    }
  }
  CSmsEditDlg dlg(this, DialogContext(), number, text, mode);
  dlg.DoModal();
}

// Switches the storage box, tab, list and context-menu state to one folder together.
void CSmsDlg::SelectFolder(int folder, int storage) {
  m_cbStorage->SetSelection(storage);
  // SetSelection raises no event in wxWidgets, so the handler is called by hand. It may fill the
  // list for the old folder first; the fill further down shows the right one.
  OnStorageChange();
  m_nFolder = folder;
  m_nListFolder = folder;
  m_nListStorage = storage;
  // Folder numbers above 2 have no tab, so for the archive the tab control keeps its last
  // position.
  if (folder <= 2) m_tabFolder->SetCurSel(folder);
  // OnStorageChange returns early when the storage stays the same, so the view is indexed and
  // filled here in either case.
  m_model.BuildViewIndex(m_nFolder, m_nStorage);
  FillList();
  ClearPreview();
}

// Shows the folder of the selected tree item with its fitting buttons, or starts the voice-mail
// action. The item is identified by its caption, as in UpdateFolderCaption.
void CSmsDlg::OnTreeSelChanged() {
  wxTreeItemId item = m_tree->GetSelection();
  if (!item.IsOk()) return;
  m_strSearch = FromWx(m_edSearch->GetValue());
  platform::WString caption = FromWx(m_tree->GetItemText(item));
  m_strTreeItemText = caption;
  // The PC root changes just the storage; the folder chosen by the tab stays.
  if (CaptionHas(caption, kStrPc)) {
    m_cbStorage->SetSelection(0);
    OnStorageChange();
    ShowButtons({kBtnReply, kBtnArchive, kBtnForward, kBtnSaveNumber, kBtnCall, kBtnDelete},
                {kBtnResend, kBtnToInbox});
    m_nListStorage = 0;
    m_model.BuildViewIndex(m_nFolder, m_nStorage);
  }
  // The modem item opens view 1, the ME list, under the inbox folder.
  if (CaptionHas(caption, kStrModem)) {
    ShowButtons({kBtnReply, kBtnForward, kBtnSaveNumber, kBtnCall, kBtnDelete},
                {kBtnResend, kBtnArchive, kBtnToInbox});
    SelectFolder(SMS_FOLDER_INBOX, 1);
  }
  if (CaptionHas(caption, kStrInbox)) {
    ShowButtons({kBtnReply, kBtnArchive, kBtnForward, kBtnSaveNumber, kBtnCall, kBtnDelete},
                {kBtnResend, kBtnToInbox});
    SelectFolder(SMS_FOLDER_INBOX, 0);
  }
  if (CaptionHas(caption, kStrOutbox)) {
    ShowButtons({kBtnResend, kBtnForward, kBtnSaveNumber, kBtnDelete},
                {kBtnReply, kBtnArchive, kBtnToInbox, kBtnCall});
    SelectFolder(SMS_FOLDER_OUTBOX, 0);
  }
  if (CaptionHas(caption, kStrDrafts)) {
    ShowButtons({kBtnResend, kBtnDelete},
                {kBtnReply, kBtnArchive, kBtnToInbox, kBtnForward, kBtnSaveNumber, kBtnCall});
    SelectFolder(SMS_FOLDER_DRAFTS, 0);
  }
  if (CaptionHas(caption, kStrArchive)) {
    ShowButtons({kBtnToInbox, kBtnDelete},
                {kBtnReply, kBtnResend, kBtnArchive, kBtnForward, kBtnSaveNumber, kBtnCall});
    SelectFolder(SMS_FOLDER_ARCHIVE, 0);
  }
  // Remembered now so that the voice-mail branch can be folded up after one of its actions has
  // run.
  wxTreeItemId voiceMailRoot = m_tree->GetItemParent(item);
  if (CaptionHas(caption, kStrCallVoiceMail)) {
    // The count is kept as text, and just "0" means that there is no voice mail; other text goes
    // on to the call.
    if (m_strVoiceMailCount == u"0") {
      UiEnv().MessageBox(u"No Voice mail!", wxOK);
    } else if (m_host.port && m_host.port->CheckReady()) {
      platform::WString number = Messages_szVoiceMailNumber;
      if (number.empty())
        UiEnv().MessageBox(Str(kMsgNoNumber), wxOK);
      else if (m_host.dialNumber)
        m_host.dialNumber(number);
    }
    m_tree->Collapse(voiceMailRoot);
  }
  if (CaptionHas(caption, kStrViewVoiceMail)) {
    // The host is switched to voice-mail mode before the exchange starts, so the mode is already
    // set when the answers come in.
    if (m_host.setVoiceMailMode) m_host.setVoiceMailMode(true);
    if (m_pExchanges) m_pExchanges->ViewVoiceMail();
    m_tree->Collapse(voiceMailRoot);
  }
  if (CaptionHas(caption, kStrClearVoiceMail) && m_pExchanges) m_pExchanges->ClearVoiceMail();
  // Buttons were shown and hidden above, so the layout is worked out again.
  Layout();
}

// Narrows the rows now in the list to those matching the search text, deleting the others from the
// control instead of refilling it.
void CSmsDlg::OnSearch() {
  m_strSearch = FromWx(m_edSearch->GetValue());
  ClearPreview();
  if (m_strSearch.empty()) {
    UiEnv().MessageBox(Str(kMsgEmptySearch), wxOK);
    return;
  }
  int shown = m_list->GetItemCount();
  // kept holds row numbers from before the deletion. They must be in ascending order, because
  // binary_search below depends on it.
  std::vector<int> kept = m_model.Search(m_nFolder, m_nStorage, shown, m_strSearch);
  std::vector<int> images;
  // The images of the kept rows are gathered while the old row numbers still hold; m_rowImages is
  // replaced after the deletion.
  for (int row : kept) images.push_back(row < int(m_rowImages.size()) ? m_rowImages[size_t(row)] : 0);
  // Deleting from the bottom up keeps the smaller row numbers valid. With four rows and kept = {0,
  // 2}, row 3 goes first and then row 1, leaving the old rows 0 and 2 as 0 and 1.
  for (int row = shown - 1; row >= 0; --row)
    if (!std::binary_search(kept.begin(), kept.end(), row)) m_list->DeleteItem(row);
  m_rowImages = images;
  // The grey background marks a search result; it disappears with the next FillList, which inserts
  // new rows.
  for (long i = 0; i < m_list->GetItemCount(); ++i) m_list->SetItemBackgroundColour(i, wxColour(0xE6, 0xE6, 0xE6));
  m_list->Refresh();
}

// Typing does not run a search: the text is stored, while the view is indexed afresh and refilled,
// which also removes the grey background of an earlier search.
void CSmsDlg::OnSearchTextChange() {
  m_strSearch = FromWx(m_edSearch->GetValue());
  m_model.BuildViewIndex(m_nFolder, m_nStorage);
  FillList();
}

// Common check before a row command. An empty view ends it silently, a missing selection with a
// message; true means that SelectedRows has at least one row.
bool CSmsDlg::Preface() {
  if (m_model.GetViewCount(m_nFolder, m_nStorage) == 0) return false;
  if (SelectedRows().empty()) {
    UiEnv().MessageBox(Str(kMsgNoSelection), wxOK);
    return false;
  }
  return true;
}

// Without a selection the record comes back as constructed, so callers test its number before
// using it.
SmsRecord CSmsDlg::FirstSelectedRecord() {
  SmsRecord record;
  std::vector<int> rows = SelectedRows();
  if (!rows.empty()) m_model.GetViewRecord(record, m_nFolder, m_nStorage, rows.front());
  return record;
}

// The hooks sit in a function-local static, so pages share one set. A hook that is set runs in
// place of the real dialog or popup.
CSmsDlg::Dialogs& CSmsDlg::DialogHooks() {
  static Dialogs hooks;
  return hooks;
}

void CSmsDlg::OnOpen() {
  if (m_pExchanges) m_pExchanges->SetSmsReadOn();
  if (!Preface()) return;
  const int row = SelectedRows().front();
  // A running viewer is moved instead of opening a second one. The folder goes into the upper 16
  // bits and the storage into the lower: folder 2 with storage 1 is 0x20001, which PostToViewer
  // takes apart again.
  if (m_bViewerRunning) return PostToViewer((m_nFolder << 16) | m_nStorage, row);
  RunViewer(m_nFolder, m_nStorage, row);
  // A modem message is read again so that the modem marks it read; the
  // marking goes off once that read is over.
  const SmsViewEntry entry = m_model.GetViewEntry(m_nFolder, m_nStorage, row);
  ModemSmsEntry modem;
  // m_wIndex is a position in the loaded list, and GetModemSmsEntry looks up the entry holding the
  // modem's own index. If the row is a PC row or the lookup fails, the PC kind is passed on.
  const bool isModem = (entry.m_nKind == kSmsKindMe || entry.m_nKind == kSmsKindSm) &&
                       GetModemSmsEntry(entry.m_nKind == kSmsKindMe ? kModemListMe : kModemListSm,
                                        entry.m_wIndex, modem);
  if (m_pExchanges)
    m_pExchanges->ReadBackAndMarkOff(isModem ? entry.m_nKind : kSmsKindPc,
                                     static_cast<uint16_t>(modem.m_nIndex));
}

// Runs the viewer until it is closed. Its modal loop still delivers messages to this page, so
// m_bViewerRunning tells OnOpen and OnOpenNewest to move the open viewer.
void CSmsDlg::RunViewer(int folder, int view, int row) {
  m_bViewerRunning = true;
  if (DialogHooks().runViewer) {
    DialogHooks().runViewer(*this, folder, view, row);
  } else {
    CSmsReadDlg dlg(folder, view, row, m_model, this, DialogContext());
    dlg.onShowRow = [this](int shown) { OnViewerRow(shown); };
    dlg.onDelete = [this] { OnDelete(); };
    // The pointer refers to a local object, so it is cleared as soon as DoModal returns and before
    // dlg goes out of scope.
    m_pViewer = &dlg;
    dlg.DoModal();
    m_pViewer = nullptr;
  }
  m_bViewerRunning = false;
}

void CSmsDlg::PostToViewer(int wParam, int row) {
  if (DialogHooks().postToViewer) return DialogHooks().postToViewer(*this, wParam, row);
  // m_pViewer is null when a hook took the viewer's place, and the request is then dropped.
  if (m_pViewer) m_pViewer->MoveTo(wParam >> 16, wParam & 0xFFFF, row);
}

void CSmsDlg::OnCall() {
  if (!m_host.port || !m_host.port->CheckReady()) return;
  SmsRecord record = FirstSelectedRecord();
  platform::WString number = record.GetNumber();
  if (number.empty()) {
    UiEnv().MessageBox(Str(kMsgNoNumber), wxOK);
    return;
  }
  if (m_host.dialNumber) m_host.dialNumber(number);
}

void CSmsDlg::OnSaveNumber() {
  // A full phone book is reported first, before the number is looked at.
  if (m_pPbData && m_pPbData->IsFull()) {
    UiEnv().MessageBox(Str(kMsgPhonebookFull), wxOK);
    return;
  }
  SmsRecord record = FirstSelectedRecord();
  const platform::WString number = record.GetNumber();
  const int runs = ExtractNumbers(platform::WideToOem(number));
  // A number in which ExtractNumbers finds nothing is reported as missing just when it is empty.
  // Otherwise it goes on to the character check, which either opens the save dialog or reports a
  // bad number; with one or more finds the picker opens.
  if (runs == 0 && number.empty()) {
    UiEnv().MessageBox(Str(kMsgNoNumber), wxOK);
    return;
  }
  if (runs > 0) {
    if (DialogHooks().runNumberPicker) {
      DialogHooks().runNumberPicker(*this, number);
    } else {
      CSelectGroupDlg picker(number, this);
      picker.DoModal();
    }
  } else if (ui::FirstInvalidNumberChar(number) < 0) {
    RunPbSaveNumberDialog(this, number);
  } else {
    UiEnv().MessageBox(Str(kMsgBadNumber), wxOK);
  }
  // The sender column shows phone-book names, so a newly saved one may change the rows.
  FillList();
}

void CSmsDlg::OnCopyMove() {
  // The copy dialog needs a ready SIM and a ready port; without either the command ends silently.
  if (!m_host.simReady || !m_host.simReady()) return;
  if (!m_host.port || !m_host.port->CheckReady()) return;
  {
    // The block destroys the dialog before the views are rebuilt below.
    CSmsCopyDlg dlg(this, DialogContext());
    dlg.DoModal();
  }
  // The copy dialog may have read or changed the modem's memory.
  for (int view = 1; view < SMS_VIEW_COUNT; ++view) m_model.ResetViews(view);
  FillList();
  UpdateFolderCaptions();
}

void CSmsDlg::OnExport() {
  CSmsExportDlg dlg(this, m_data);
  dlg.DoModal();
}

void CSmsDlg::OnDelete() {
  if (!Preface()) return;
  // No is the default answer, so pressing Enter by mistake deletes nothing.
  if (UiEnv().MessageBox(Str(kMsgConfirmDelete), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES) return;
  DeleteSelectedQuiet(false);
}

// Moves the selected rows to the archive or back to the inbox, depending on target, then reports
// how many went.
void CSmsDlg::OnMoveTo(int target) {
  if (m_model.GetViewCount(m_nFolder, m_nStorage) == 0) return;
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) {
    UiEnv().MessageBox(Str(kMsgNoSelection), wxOK);
    return;
  }
  CSmsPageModel::MoveResult r =
      m_model.MovePcRows(m_nFolder, m_nStorage, rows, target, Messages_szAutoReplace == 1);
  if (r.moved > 0) {
    ClearPreview();
    // View entries hold store positions, which shift when records leave a folder. The source and
    // the target are therefore reindexed before the list is filled again.
    m_model.ReindexView(m_nFolder, m_nStorage);
    RefreshFolder(target, 0);
    m_model.ReindexView(m_nFolder, m_nStorage);
    FillList();
  }
  // A full target takes precedence over the other messages, even when some rows were moved before
  // the space ran out.
  if (r.full) {
    UiEnv().MessageBox(target == SMS_FOLDER_ARCHIVE ? u"Archive memory is full, Please delete some messages"
                                                    : u"inbox memory is full, Please delete some messages",
                       wxOK | wxICON_WARNING);
  } else {
    // Having moved 3 of 5 collected rows gives the "some" message, 5 of 5 the "all" message.
    bool all = r.moved == r.collected;
    int msg = target == SMS_FOLDER_ARCHIVE ? (all ? kMsgArchivedAll : kMsgArchivedSome)
                                           : (all ? kMsgToInboxAll : kMsgToInboxSome);
    UiEnv().MessageBox(Str(msg), wxOK | wxICON_INFORMATION);
  }
  UpdateFolderCaptions();
}

// Deletes the selected rows without asking; OnDelete asks beforehand. With keepPreview the text of
// a deleted PC message stays readable, as OnListClick needs for transient messages.
void CSmsDlg::DeleteSelectedQuiet(bool keepPreview) {
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // The modem rows, in list order, go through the modem exchanges behind
  // the progress window; the PC rows at once.
  bool modem = false;
  // While another exchange is running, the modem rows are left out and the PC rows are still
  // deleted.
  if (m_pExchanges && !m_pExchanges->Busy()) {
    for (int row : rows) {
      const SmsViewEntry e = m_model.GetViewEntry(m_nFolder, m_nStorage, row);
      if (e.m_nKind == kSmsKindMe || e.m_nKind == kSmsKindSm) {
        // The modem entries are collected before the PC rows go, while the row numbers still match
        // the view.
        m_pExchanges->Select(e.m_nKind, e.m_wIndex);
        modem = true;
      }
    }
  }
  const bool pc = m_model.DeletePcRows(m_nFolder, m_nStorage, rows) > 0;
  if (modem) {
    // modem can be true just when m_pExchanges exists, so the pointer needs no second test.
    m_pExchanges->StartDelete();
    ClearPreview();
  }
  if (pc) {
    if (!keepPreview) ClearPreview();
    m_model.ReindexView(m_nFolder, m_nStorage);
    FillList();
    if (m_nFolder == SMS_FOLDER_INBOX && m_host.updateNewSmsIndicator) m_host.updateNewSmsIndicator();
  }
  UpdateFolderCaptions();
}

// Rebuilds one view's index after its store changed and refills the list. The modem views are
// indexed under the inbox whatever folder is given; folder matters for the PC index and for the
// new-message indicator.
void CSmsDlg::RefreshFolder(int folder, int view) {
  if (folder == SMS_FOLDER_INBOX) {
    if (m_host.updateNewSmsIndicator) m_host.updateNewSmsIndicator();
    if (m_host.updateSmsFullIndicator) m_host.updateSmsFullIndicator();
  }
  if (view == 2) {
    if (m_host.updateSmsFullIndicator) m_host.updateSmsFullIndicator();
    m_model.ReindexView(SMS_FOLDER_INBOX, 2);
  }
  if (view == 0) {
    if (m_host.updateSmsFullIndicator) m_host.updateSmsFullIndicator();
    m_model.ReindexView(folder, 0);
  } else {
    m_model.ReindexView(SMS_FOLDER_INBOX, view);
  }
  // The all-storages view holds the rows of every store: its index is
  // rebuilt too, or a changed store would leave rows pointing at the wrong
  // records (a new message shown twice, another not at all).
  if (m_nStorage == 3) m_model.ReindexView(m_nFolder, 3);
  FillList();
  UpdateFolderCaptions();
}

void CSmsDlg::ShowStorage(int view) {
  // A view number outside the storage box is ignored. The handler is called by hand because
  // SetSelection raises no event.
  if (!m_cbStorage || view < 0 || view >= SMS_VIEW_COUNT) return;
  m_cbStorage->SetSelection(view);
  OnStorageChange();
}

// Loads the modem's lists in the background: switching to storage 1 starts the read, and switching
// straight back to 0 keeps the PC messages on screen while it runs.
void CSmsDlg::InitModemStorage() {
  if (AreModemSmsListsLoaded() || !m_cbStorage) return;
  m_cbStorage->SetSelection(1);
  OnStorageChange();
  m_cbStorage->SetSelection(0);
  OnStorageChange();
}

// ---- the modem exchanges' sink ----

void CSmsDlg::Post(std::function<void()> fn) { CallAfter(std::move(fn)); }

void CSmsDlg::ShowProgress(int range, int step) {
  // WM_USER+29: the window opens from the message loop, unless the exchange
  // closed it first.
  m_bProgressWanted = true;
  CallAfter([this, range, step] { OnShowProgress(range, step); });
}

void CSmsDlg::OnShowProgress(int range, int step) {
  if (!m_bProgressWanted) return;
  // A window that is already open is used again with its present range and position; the values
  // passed in set up just a new one.
  if (!m_pProgressDlg) {
    // With wxCAPTION alone the window has no close button, so the user cannot dismiss it while the
    // exchange runs.
    m_pProgressDlg = new wxDialog(wxGetTopLevelParent(this), wxID_ANY, ToWx(UiEnv().AddTitlePrefix(u"")),
                                  wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(m_pProgressDlg, wxID_ANY, WxStr(kMsgReadingModem)), 0, wxALL, 10);
    m_pProgressBar = new wxGauge(m_pProgressDlg, wxID_ANY, 10, wxDefaultPosition, wxSize(260, 18));
    sizer->Add(m_pProgressBar, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    m_pProgressDlg->SetSizerAndFit(sizer);
    ++m_nProgressOpened;
    m_pProgressBar->SetRange(range > 0 ? range : 10);
    m_pProgressBar->SetValue(0);
  }
  (void)step;
  m_pProgressDlg->Show();
}

void CSmsDlg::SetProgressRange(int low, int high, int) {
  if (!m_pProgressBar) return;
  // The gauge covers high - low steps and at least one: 0 to 25 gives 25, and equal bounds give 1
  // instead of an empty range.
  m_pProgressBar->SetRange(std::max(1, high - low));
}

void CSmsDlg::SetProgressPos(int pos) {
  // The position is held within the gauge: with a range of 10, a position of 12 shows as 10.
  if (m_pProgressBar) m_pProgressBar->SetValue(std::clamp(pos, 0, m_pProgressBar->GetRange()));
}

void CSmsDlg::CloseProgress() {
  // Clearing the flag also cancels a window still waiting in the message loop, because
  // OnShowProgress tests it first.
  m_bProgressWanted = false;
  if (m_pProgressDlg) m_pProgressDlg->Destroy();
  m_pProgressDlg = nullptr;
  // The gauge is a child of the dialog and goes with it. Clearing both pointers turns later
  // progress calls into no-ops.
  m_pProgressBar = nullptr;
}

void CSmsDlg::ShowText(const platform::WString& text) { UiEnv().MessageBox(text, wxOK); }
void CSmsDlg::ShowLangMessage(int id) { UiEnv().MessageBox(Str(id), wxOK); }
// Without a host callback the state counts as 0, and the voice-mail index below as -1.
int CSmsDlg::ProvisioningState() { return m_host.provisioningState ? m_host.provisioningState() : 0; }
int CSmsDlg::VoiceMailIndex() { return m_host.voiceMailIndex ? m_host.voiceMailIndex() : -1; }
bool CSmsDlg::IncomingCall() { return m_host.incomingCall && m_host.incomingCall(); }
std::string CSmsDlg::VoiceMailState() { return platform::WideToUtf8(m_strVoiceMailState); }

// Ends the wait begun in OnStorageChange: the modem and all-storages views are rebuilt from the
// lists just read, then the list is filled. The PC inbox is reindexed just when copies were
// dropped from it.
void CSmsDlg::ReadFinished(bool copiesDropped) {
  if (copiesDropped) m_model.ReindexView(SMS_FOLDER_INBOX, 0);
  for (int view = 1; view < SMS_VIEW_COUNT; ++view) m_model.ResetViews(view);
  FillList();
  if (m_host.updateNewSmsIndicator) m_host.updateNewSmsIndicator();
  if (m_host.updateSmsFullIndicator) m_host.updateSmsFullIndicator();
  UpdateFolderCaptions();
}

// A flag per store: the PC store is view 0, ME view 1 and SM view 2.
void CSmsDlg::RefreshFolders(bool pc, bool me, bool sm) {
  if (pc) RefreshFolder(m_nFolder, 0);
  if (me) RefreshFolder(m_nFolder, 1);
  if (sm) RefreshFolder(m_nFolder, 2);
}

void CSmsDlg::ShowVoiceMail(const SmsRecord& record, char text) {
  // The main window keeps the notice as its pending record; WM_USER+12.
  if (m_host.setPendingSms) m_host.setPendingSms(record, text);
  // The popup opens from the message loop, after the exchange's callback has returned.
  CallAfter([this] { OnShowNewSmsPopup(); });
}

void CSmsDlg::VoiceMailCleared() {
  // With the count at "0", OnTreeSelChanged reports that there is no voice mail instead of
  // dialling, and the caption update below shows the new count.
  m_strVoiceMailCount = u"0";
  m_strVoiceMailState = u"-1";
  if (m_host.voiceMailCleared) m_host.voiceMailCleared();
  OnVoiceMailCaption();
}

void CSmsDlg::StepTimedOut(uint32_t timerId) { OnTimer(static_cast<int>(timerId)); }

// ---- window messages ----

void CSmsDlg::OnVoiceMailCaption() {
  // Refreshes just the voice-mail branch; UpdateFolderCaption goes on to its children and so
  // reaches the call item that carries the count.
  if (!m_tree || !m_tree->GetRootItem().IsOk()) return;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId it = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); it.IsOk();
       it = m_tree->GetNextChild(m_tree->GetRootItem(), cookie))
    if (CaptionHas(FromWx(m_tree->GetItemText(it)), kStrVoiceMail)) UpdateFolderCaption(it);
}

void CSmsDlg::OnShowNewSmsPopup() {
  if (m_host.clearFlashPending) m_host.clearFlashPending();
  if (DialogHooks().showNewSmsPopup)
    DialogHooks().showNewSmsPopup(*this);
  else if (m_host.showNewSmsPopup)
    m_host.showNewSmsPopup();
}

// Makes the list follow the viewer: the row it now shows becomes the single selected one and gets
// its read image.
void CSmsDlg::OnViewerRow(int row) {
  if (!m_list || row < 0 || row >= m_list->GetItemCount()) return;
  for (long i = 0; i < m_list->GetItemCount(); ++i)
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_bFilling = true;  // selecting is not a click
  m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_bFilling = false;
  int image = row < int(m_rowImages.size()) ? m_rowImages[size_t(row)] : SMS_IMAGE_DRAFT;
  if (image != SMS_IMAGE_DRAFT && image % 4 == 0) SetRowImage(row, image + 1);
  SmsRecord record;
  // DeleteSelectedQuiet works on the selection, so a transient message can be deleted here just
  // because its row was selected above.
  if (m_model.GetViewRecord(record, m_nFolder, m_nStorage, row) && record.m_nKeep == 0)
    DeleteSelectedQuiet(false);
}

// Opens the first PC inbox row flagged as newest, in the view's present order, and switches the
// page to that inbox beforehand so that list and viewer agree.
void CSmsDlg::OnOpenNewest() {
  int row = -1;
  SmsRecord record;
  for (int i = 0; i < m_model.GetViewCount(SMS_FOLDER_INBOX, 0); ++i) {
    if (m_model.GetViewRecord(record, SMS_FOLDER_INBOX, 0, i) && (record.m_byFlags & SMS_FLAG_NEWEST)) {
      row = i;
      break;
    }
  }
  if (row < 0) {
    UiEnv().MessageBox(Str(kMsgNoNewest), wxOK);
    UpdateFolderCaptions();
    return;
  }
  ShowButtons({kBtnReply, kBtnArchive, kBtnForward, kBtnSaveNumber, kBtnCall, kBtnDelete},
              {kBtnResend, kBtnToInbox});
  m_tabFolder->SetCurSel(0);
  // Called by hand in case the tab switch raised no event; if it did, the folder already matches
  // and the call returns at once.
  OnFolderTabChange();
  m_cbStorage->SetSelection(0);
  OnStorageChange();
  if (m_bViewerRunning) {
    // 0 packs the inbox folder and the PC storage in the form PostToViewer expects.
    PostToViewer(0, row);
  } else {
    RunViewer(SMS_FOLDER_INBOX, 0, row);
    // The user may have changed folder or storage while the viewer was open, so the record is read
    // again and deleted just if the page still shows the PC inbox and the row exists. Otherwise
    // the selection would lie in another view.
    if (m_model.GetViewRecord(record, SMS_FOLDER_INBOX, 0, row) && record.m_nKeep == 0 && m_nFolder == 0 &&
        m_nStorage == 0 && row < m_list->GetItemCount()) {
      m_list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      DeleteSelectedQuiet(false);
    }
  }
  UpdateFolderCaptions();
}

// Works on record 0 of the PC inbox in the store, not on a list row, so it has an effect even
// while another folder is shown.
void CSmsDlg::MarkNewestInboxRead() {
  if (m_data.GetCount(SMS_FOLDER_INBOX) == 0) return;
  SmsRecord record = m_data.GetRecord(SMS_FOLDER_INBOX, 0);
  if (record.m_nStatus == SMS_STATUS_REC_UNREAD) {
    record.m_nStatus = SMS_STATUS_REC_READ;
    // GetRecord filled a local record, so the new status must be written back to the store.
    m_data.SetRecord(SMS_FOLDER_INBOX, 0, record);
    if (m_host.updateNewSmsIndicator) m_host.updateNewSmsIndicator();
  }
  if (m_nFolder == SMS_FOLDER_INBOX && m_nStorage == 0) {
    for (int row = 0; row < m_model.GetViewCount(SMS_FOLDER_INBOX, 0); ++row) {
      const SmsViewEntry e = m_model.GetViewEntry(SMS_FOLDER_INBOX, 0, row);
      // Sorting can put store record 0 in some other row, so the row is found by its entry: PC
      // kind and position 0.
      if (e.m_nKind != kSmsKindPc || e.m_wIndex != 0) continue;
      if (row < m_list->GetItemCount()) m_list->SetItemFont(row, m_list->GetFont());
      int image = row < int(m_rowImages.size()) ? m_rowImages[size_t(row)] : SMS_IMAGE_DRAFT;
      if (image != SMS_IMAGE_DRAFT && image % 4 == 0) SetRowImage(row, image + 1);
    }
  }
  // A transient message is removed once it has been marked read. That shifts the store positions,
  // so the inbox index is rebuilt before the list is filled.
  if (record.m_nKeep == 0) {
    m_data.DeleteRecord(SMS_FOLDER_INBOX, 0);
    m_model.ReindexView(SMS_FOLDER_INBOX, 0);
    if (m_nFolder == SMS_FOLDER_INBOX) FillList();
  }
  UpdateFolderCaptions();
}

void CSmsDlg::OnStepDone(int step, int success) {
  if (m_pExchanges) m_pExchanges->OnStepDone(step, success);
}

void CSmsDlg::OnTimer(int id) {
  // Timeouts are passed on with their id; this page keeps no timer state of its own here, and
  // without exchanges they are ignored.
  if (m_pExchanges) m_pExchanges->OnStepTimeOut(static_cast<uint32_t>(id));
}

/*
 * Copies or moves inbox messages between the PC store and the modem's memory, shown in two panes.
 * The dialog is the user interface of a CSmsTransfer and also its sink: StartTransfer hands over
 * the selected positions, and the transfer calls back for progress, messages, refills and updates
 * of the message page. Index 0 is the left, PC side and index 1 the right, modem side throughout.
 * The opening exchange in OnInitDialog must succeed before DoModal shows the window.
 */
#include "messages/windows/SmsCopyDlg.h"

#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/radiobut.h>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsExport.h"
#include "messages/SmsPageExchanges.h"
#include "messages/SmsPageModel.h"
#include "messages/SmsTransfer.h"
#include "messages/windows/SmsDlg.h"
#include "messages/windows/SmsProgressWnd.h"
#include "phonebook/PbData.h"
#include "platform/win32/TimerService.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"

namespace {

constexpr int kBmpListImages = 210;
constexpr int kStrNoNumber = 148, kStrSender = 116, kStrTime = 114, kStrText = 118;

platform::WString Str(int id) { return UiEnv().String(id); }

// The 16-pixel row images of the language pack's strip, red as the mask.
wxImageList* RowImages() {
  EnsureImageHandlers();
  // Silences wxWidgets' log messages while the strip loads, so an unreadable file only yields null
  // and the panes go without images.
  wxLogNull quiet;
  const std::string path = UiEnv().BitmapPath(kBmpListImages);
  wxImage strip;
  if (path.empty() || !strip.LoadFile(wxString::FromUTF8(path)) || strip.GetHeight() < 1) return nullptr;
  strip.SetMaskColour(0xFF, 0, 0);
  auto* list = new wxImageList(16, strip.GetHeight(), true, strip.GetWidth() / 16);
  // Only whole 16-pixel cells are taken: a strip 70 wide gives four images, at 0, 16, 32 and 48,
  // and the last 6 pixels are left out.
  for (int x = 0; x + 16 <= strip.GetWidth(); x += 16)
    list->Add(wxBitmap(strip.GetSubImage(wxRect(x, 0, 16, strip.GetHeight()))));
  return list;
}

}  // namespace

CSmsCopyDlg::CSmsCopyDlg(wxWindow* parent, SmsWindowContext context)
    : CBaseDialog(kTemplate, parent), m_ctx(std::move(context)) {
  m_nBackStyle = 1;
  m_bSkinButtons = true;
  // The transfer needs the port, the dispatcher and the store, so a null m_transfer means one of
  // them was not given. The other methods rely on this: once the dialog is open, m_ctx.store is
  // not null.
  if (m_ctx.port && m_ctx.dispatcher && m_ctx.store) {
    m_timers = std::make_unique<platform::TimerService>();
    m_transfer = std::make_unique<CSmsTransfer>(
        *this, *m_ctx.port, *m_ctx.dispatcher, *m_timers, *m_ctx.store,
        m_ctx.isCdma2000 ? m_ctx.isCdma2000 : std::function<bool()>([] { return false; }));
  }
}

CSmsCopyDlg::~CSmsCopyDlg() {
  // The chain ends (and opens the AT queue's gate) before the timers that
  // drive it.
  m_transfer.reset();
  m_timers.reset();
  if (m_pProgressDlg) m_pProgressDlg->Close();
}

// m_bOpened is set in OnInitDialog, so CreateFromTemplate has to run that before the test below. A
// missing transfer or a refused opening exchange returns wxID_CANCEL, a failed template -1.
int CSmsCopyDlg::DoModal() {
  if (!m_transfer) return wxID_CANCEL;
  if (!CreateFromTemplate()) return -1;
  if (!m_bOpened) return wxID_CANCEL;
  return ShowModal();
}

// OnInitDialog finds these controls again by dynamic_cast, so the classes made here must match the
// ones it asks for. The lists have no single-selection style, which lets one transfer take several
// rows. wxRB_GROUP makes the copy button the first of its radio group.
wxWindow* CSmsCopyDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kListLeft || c.id == kListRight)
    return new wxListCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                          wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  if (c.id == kBtnToRight || c.id == kBtnToLeft)
    return new CHoverButton(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height));
  if (c.id == kRadioCopy)
    return new wxRadioButton(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height), wxRB_GROUP);
  if (c.id == kStorageLeft || c.id == kStorageRight || c.id == kFolderLeft || c.id == kFolderRight)
    return new wxComboBox(this, c.id, wxString(), wxPoint(c.x, c.y), wxSize(c.width, c.height), 0, nullptr,
                          wxCB_READONLY);
  return CBaseDialog::CreateControl(c);
}

bool CSmsCopyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The opening exchange: without the modem's "OK" the dialog does not open.
  m_bOpened = m_transfer && m_transfer->Open();
  if (!m_bOpened) return false;
  for (int side = 0; side < 2; ++side) {
    m_lists[side] = dynamic_cast<wxListCtrl*>(FindWindow(side == 0 ? kListLeft : kListRight));
    m_storages[side] = dynamic_cast<wxComboBox*>(FindWindow(side == 0 ? kStorageLeft : kStorageRight));
    m_folders[side] = dynamic_cast<wxComboBox*>(FindWindow(side == 0 ? kFolderLeft : kFolderRight));
    if (!m_lists[side] || !m_storages[side] || !m_folders[side]) return false;
  }
  m_rbCopy = dynamic_cast<wxRadioButton*>(FindWindow(kRadioCopy));
  if (m_rbCopy) m_rbCopy->SetValue(true);
  for (auto [id, icon] : {std::pair{kBtnToRight, kIconToRight}, std::pair{kBtnToLeft, kIconToLeft}}) {
    if (auto* b = dynamic_cast<CHoverButton*>(FindWindow(id))) {
      b->SetIcons(icon, icon, icon);
      b->SetIconAlign(0);
    }
  }
  for (int side = 0; side < 2; ++side) {
    InitPane(m_lists[side]);
    m_folders[side]->Append(ToWx(Str(kStrInbox)));
    m_folders[side]->SetSelection(0);
    m_storages[side]->Append(ToWx(Str(side == 0 ? kStrPc : kStrModem)));
    m_storages[side]->SetSelection(0);
    m_storages[side]->Bind(wxEVT_COMBOBOX, [this, side](wxCommandEvent&) {
      // A change in either storage box refills both panes, beginning with its own: 1 then 0 for
      // the right box, 0 then 1 for the left.
      if (side == 1) FillPane(1);
      FillPane(0);
      if (side == 0) FillPane(1);
    });
    m_folders[side]->Bind(wxEVT_COMBOBOX, [this, side](wxCommandEvent&) {
      // Arrows and radios only while both panes show the same folder.
      const bool same = m_folders[0]->GetSelection() == m_folders[1]->GetSelection();
      for (int id : {kRadioCopy, kRadioMove, kBtnToRight, kBtnToLeft})
        if (wxWindow* w = FindWindow(id)) w->Enable(same);
      FillPane(side);
    });
  }
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnToRight: StartTransfer(true); break;
      case kBtnToLeft: StartTransfer(false); break;
      default: e.Skip();
    }
  });
  // The first fill shows what the store and the modem list already hold; reading the modem waits
  // until the window is shown.
  FillPane(0);
  FillPane(1);
  // WM_SHOWWINDOW: reads the modem's memory unless the page has.
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    e.Skip();
    // The read is put off until the show event has been handled. A transfer may have started by
    // then, hence the test for Busy inside the delayed call.
    if (e.IsShown() && m_transfer) CallAfter([this] {
      if (!m_transfer->Busy()) m_transfer->Show();
    });
  });
  return true;
}

void CSmsCopyDlg::InitPane(wxListCtrl* list) {
  // AssignImageList gives the images to the list control, which deletes them, so each pane needs
  // an image list of its own.
  if (wxImageList* images = RowImages()) list->AssignImageList(images, wxIMAGE_LIST_SMALL);
  list->InsertColumn(0, ToWx(Str(kStrSender)), wxLIST_FORMAT_CENTRE, 80);
  list->InsertColumn(1, ToWx(Str(kStrTime)), wxLIST_FORMAT_CENTRE, 120);
  list->InsertColumn(2, ToWx(Str(kStrText)), wxLIST_FORMAT_LEFT, 100);
}

platform::WString CSmsCopyDlg::SenderText(const SmsRecord& record) const {
  const platform::WString number = record.GetNumber();
  if (number.empty()) return Str(kStrNoNumber);
  if (m_ctx.pbData) {
    char16_t name[64] = {};
    // A contact found with an empty name falls through to the bare number, so the sender column is
    // not left blank.
    if (m_ctx.pbData->GetNameByNumber(number, name, std::size(name)) && name[0]) return name;
  }
  return number;
}

void CSmsCopyDlg::AddRow(wxListCtrl* list, int position, const SmsRecord& record, int kind) {
  const long row = list->GetItemCount();
  const long item = list->InsertItem(row, ToWx(SenderText(record)),
                                     CSmsPageModel::ListImage(record, SMS_FOLDER_INBOX, kind));
  // The item data keeps the message's position in its source, which can differ from the row. If
  // modem entry 0 is a sent message and 1 and 2 are received, rows 0 and 1 carry positions 1 and
  // 2.
  list->SetItemData(item, position);
  list->SetItem(item, 1, ToWx(FormatLocaleTime(record.m_dtTime)));
  list->SetItem(item, 2, ToWx(CSmsPageModel::ListText(record)));
}

void CSmsCopyDlg::FillPane(int side) {
  wxListCtrl* list = m_lists[side];
  if (!list) return;
  if (m_ctx.dispatcher)
    if (auto gate = m_ctx.dispatcher->UiGate()) gate->Set();
  // One pane's selection at a time.
  wxListCtrl* other = m_lists[1 - side];
  for (long i = other->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = other->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    other->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  // Freezing stops repainting while the rows are rebuilt; the Thaw below must stay paired with it.
  list->Freeze();
  list->DeleteAllItems();
  if (side == 0) {
    const int count = m_ctx.store->GetCount(SMS_FOLDER_INBOX);
    for (int i = 0; i < count; ++i)
      AddRow(list, i, m_ctx.store->GetRecord(SMS_FOLDER_INBOX, static_cast<uint16_t>(i)), kSmsKindPc);
  } else {
    // The inbox of the modem's memory: its received messages.
    const int count = GetModemSmsCount(kModemListMe);
    // One entry is reused for the whole loop. Its status is looked at only after GetModemSmsEntry
    // succeeded, so a failed read does not show the previous message again.
    ModemSmsEntry entry;
    for (int i = 0; i < count; ++i)
      if (GetModemSmsEntry(kModemListMe, i, entry) &&
          (entry.m_Record.m_nStatus == SMS_STATUS_REC_UNREAD || entry.m_Record.m_nStatus == SMS_STATUS_REC_READ))
        AddRow(list, i, entry.m_Record, kSmsKindMe);
  }
  list->Thaw();
  list->Refresh();
}

// Returns the source positions held in the item data, not the row numbers; empty while the pane
// has no list control.
std::vector<int> CSmsCopyDlg::PaneRows(int side) const {
  std::vector<int> rows;
  if (wxListCtrl* list = m_lists[side])
    for (long i = 0; i < list->GetItemCount(); ++i) rows.push_back(static_cast<int>(list->GetItemData(i)));
  return rows;
}

bool CSmsCopyDlg::Busy() const { return m_transfer && m_transfer->Busy(); }

// Ignored while a transfer is running. The left pane is the source towards the modem, the right
// pane towards the PC, and the positions are collected from the top down.
void CSmsCopyDlg::StartTransfer(bool toModem) {
  if (!m_transfer || m_transfer->Busy()) return;
  wxListCtrl* source = m_lists[toModem ? 0 : 1];
  if (!source) return;
  std::vector<int> rows;
  for (long i = source->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = source->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(static_cast<int>(source->GetItemData(i)));
  // Only a copy button that exists and is switched off means a move; without the button the
  // messages are copied, which leaves the source alone.
  const int kind = m_rbCopy && !m_rbCopy->GetValue() ? CSmsTransfer::kMove : CSmsTransfer::kCopy;
  m_transfer->StartTransfer(toModem, kind, std::move(rows));
}

// ---- the transfer's sink ----

void CSmsCopyDlg::Post(std::function<void()> fn) { CallAfter(std::move(fn)); }

void CSmsCopyDlg::ShowProgress(int count, int step) {
  // Closes an earlier window first, so m_pProgressDlg stays the only one in use. A count of 25
  // with step 5 is passed on as it is, 25 with step 0 becomes 25 and 1, and a count of 0 becomes
  // 10 and 1 with the reading text.
  if (m_pProgressDlg) m_pProgressDlg->Close();
  m_pProgressDlg = new CSmsProgressWnd(this, count > 0 ? count : 10, count > 0 && step > 0 ? step : 1);
  // A transfer has a count; the loading chain has none.
  m_pProgressDlg->SetText(ToWx(Str(count > 0 ? kMsgCopying : kMsgReading)));
  ++m_nProgressOpened;
}

void CSmsCopyDlg::SetProgressRange(int low, int high, int step) {
  if (m_pProgressDlg) m_pProgressDlg->SetRange(low, high, step);
}

void CSmsCopyDlg::StepProgress() {
  if (m_pProgressDlg) m_pProgressDlg->StepIt();
}

void CSmsCopyDlg::CloseProgress() {
  if (m_pProgressDlg) m_pProgressDlg->Close();
  // With the pointer cleared, later range and step calls from the transfer do nothing until
  // ShowProgress opens a new window.
  m_pProgressDlg = nullptr;
}

void CSmsCopyDlg::ShowMessage(int id) { UiEnv().MessageBox(Str(id), wxOK | wxICON_INFORMATION); }

// Each fill clears the other pane's selection and rebuilds its own rows, so nothing is selected
// afterwards.
void CSmsCopyDlg::RefillPanes() {
  FillPane(0);
  FillPane(1);
}

void CSmsCopyDlg::PageInboxRefresh() {
  if (m_ctx.page) m_ctx.page->RefreshFolder(SMS_FOLDER_INBOX, 0);
}

void CSmsCopyDlg::PageSelectPc() {
  if (m_ctx.page) m_ctx.page->ShowStorage(0);
}

void CSmsCopyDlg::RefreshCaptions() {
  if (m_ctx.page) m_ctx.page->UpdateFolderCaptions();
}

void CSmsCopyDlg::PostPageRefresh(int folder, int storage) {
  // Queued on the page, not on this dialog, and without capturing `this`, so the refresh still
  // takes place if the dialog is gone by then.
  if (CSmsDlg* page = m_ctx.page) page->CallAfter([page, folder, storage] { page->RefreshFolder(folder, storage); });
}

void CSmsCopyDlg::UpdateIndicators() {
  if (m_ctx.updateNewSmsIndicator) m_ctx.updateNewSmsIndicator();
  if (m_ctx.updateSmsFullIndicator) m_ctx.updateSmsFullIndicator();
}

bool CSmsCopyDlg::IncomingCall() { return m_ctx.IncomingCall(); }
bool CSmsCopyDlg::SimReady() { return m_ctx.SimReady(); }

std::string CSmsCopyDlg::VoiceMailCount() {
  // The page's voice-mail state, as its own read of the storages takes it.
  return m_ctx.page ? m_ctx.page->VoiceMailState() : std::string("-1");
}

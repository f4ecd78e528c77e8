/*
 * Shows one message of a folder view and lets the user step through that view. Folder, view and
 * position say where the dialog stands: the buttons and MoveTo change them and then call
 * ShowCurrent, which fetches the record from the page model, marks it read and fills the controls.
 * The count is asked of the model each time, so it follows a view that grows or shrinks. The model
 * is held by reference and has to outlive the dialog.
 */
#include "messages/windows/SmsReadDlg.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "messages/ModemSmsLists.h"
#include "messages/SmsExport.h"
#include "messages/windows/SmsEditDlg.h"
#include "phonebook/PbData.h"
#include "ui/SkinDraw.h"

namespace {
platform::WString Str(int id) { return UiEnv().String(id); }
}  // namespace

void SmsNameAndNumber(const SmsRecord& record, CPbData* pbData, platform::WString& name,
                      platform::WString& number) {
  number = record.GetNumber();
  if (number.empty()) {
    name = number = Str(CSmsReadDlg::kStrNoNumber);
    return;
  }
  char16_t buf[34] = {};
  if (pbData && pbData->GetNameByNumber(number, buf, std::size(buf)))
    name = platform::FromBuffer(buf, std::size(buf));
  else
    name = Str(CSmsReadDlg::kStrNoNumber);
}

wxString SmsTextForControl(const platform::WString& text) {
  platform::WString out;
  out.reserve(text.size());
  // A CR is dropped only directly before an LF; a CR on its own stays in the text.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) out += text[i];
  return ToWx(out);
}

CSmsReadDlg::CSmsReadDlg(int folder, int view, int position, CSmsPageModel& model, wxWindow* owner,
                         SmsWindowContext context)
    : CBaseDialog(kTemplate, owner),
      m_nFolder(folder),
      m_nView(view),
      m_nPosition(position),
      m_model(model),
      m_ctx(std::move(context)) {
  m_nBackStyle = 1;
}

wxWindow* CSmsReadDlg::CreateControl(const UiControlTemplate& c) {
  // Ids from 0x8000 up are changed on a copy, as the template is const: 41271 becomes 8503.
  // Lookups and event cases for such buttons therefore have to go through WxId.
  if (c.id < 0x8000) return CBaseDialog::CreateControl(c);
  UiControlTemplate local = c;
  local.id = WxId(c.id);
  return CBaseDialog::CreateControl(local);
}

int CSmsReadDlg::Count() const { return m_model.GetViewCount(m_nFolder, m_nView); }

bool CSmsReadDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  auto* text = dynamic_cast<wxTextCtrl*>(FindWindow(kText));
  if (!text) return false;
  // The control stays editable, so typing does raise wxEVT_TEXT; the handler below then puts the
  // message back.
  text->SetEditable(true);
  if (m_nFolder == SMS_FOLDER_INBOX) {
    if (wxWindow* b = FindWindow(kBtnReplyFirst)) b->SetLabel(ToWx(Str(kMsgReply)));
    // The close button keeps its own text on the inbox's close command.
    if (wxWindow* b = FindWindow(kBtnCloseLast))
      if (wxWindow* c = FindWindow(WxId(kBtnClose))) b->SetLabel(c->GetLabel());
  }
  ShowCurrent();
  for (int id : {kBtnReplyFirst, kBtnPrevious, kBtnNext, kBtnCloseLast})
    if (wxWindow* b = FindWindow(id)) b->Show();
  for (int id : {kBtnClose, kBtnDelete})
    if (wxWindow* b = FindWindow(WxId(id))) b->Hide();
  // Whatever is typed is undone at once: the text stays as shown.
  text->Bind(wxEVT_TEXT, [this, text](wxCommandEvent&) {
    // m_bShowing marks changes the dialog makes itself; m_bUndoQueued lets several edits in a row
    // share one undo.
    if (m_bShowing || m_bUndoQueued) return;
    // Undone once the toolkit has finished its own change.
    m_bUndoQueued = true;
    CallAfter([this, text] {
      m_bUndoQueued = false;
      m_bShowing = true;
      const long at = text->GetInsertionPoint();
      // m_strText is read when the undo runs, so after a move it restores the message shown by
      // then and not the one that was edited.
      text->ChangeValue(SmsTextForControl(m_strText));
      // Typing can leave the caret beyond the restored end: at 11 in a text of 10 it goes back to
      // 10.
      text->SetInsertionPoint(std::min<long>(at, text->GetLastPosition()));
      m_bShowing = false;
    });
  });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnPrevious:
        if (m_nPosition > 0) {
          --m_nPosition;
          ShowCurrent();
        }
        break;
      case kBtnNext:
        if (m_nPosition < Count() - 1) {
          ++m_nPosition;
          ShowCurrent();
        }
        break;
      case kBtnReplyFirst: OnReplyOrFirst(); break;
      case kBtnCloseLast: OnCloseOrLast(); break;
      case WxId(kBtnClose): OnCancel(); break;
      case WxId(kBtnDelete):
        // The callback runs while the dialog still stands on the row; closing comes after it.
        if (onDelete) onDelete();
        OnCancel();
        break;
      default: e.Skip();
    }
  });
  return true;
}

// The position is taken as given, so the caller has to pass one that lies in the view.
void CSmsReadDlg::MoveTo(int folder, int view, int position) {
  m_nFolder = folder;
  m_nView = view;
  m_nPosition = position;
  ShowCurrent();
}

void CSmsReadDlg::ShowCurrent() {
  const int count = Count();
  const int folderName = m_nFolder == SMS_FOLDER_OUTBOX ? 111 : m_nFolder == SMS_FOLDER_DRAFTS ? 129 : 110;
  if (wxWindow* w = FindWindow(kCounter))
    w->SetLabel(ToWx(Str(folderName) + platform::WFormat(": (%d/%d)", m_nPosition + 1, count)));
  // With 3 messages in the outbox, position 0 shows (1/3) and enables only next and last; position
  // 2 shows (3/3) and enables only previous and first. In the inbox the outer two buttons are
  // reply and close, so they stay enabled at any position.
  const bool single = count == 1;
  const bool notFirst = !single && m_nPosition > 0;
  const bool notLast = !single && m_nPosition < count - 1;
  if (wxWindow* b = FindWindow(kBtnPrevious)) b->Enable(notFirst);
  if (wxWindow* b = FindWindow(kBtnReplyFirst)) b->Enable(notFirst || m_nFolder == SMS_FOLDER_INBOX);
  if (wxWindow* b = FindWindow(kBtnNext)) b->Enable(notLast);
  if (wxWindow* b = FindWindow(kBtnCloseLast)) b->Enable(notLast || m_nFolder == SMS_FOLDER_INBOX);
  if (onShowRow) onShowRow(m_nPosition);

  SmsRecord record;
  m_model.GetViewRecord(record, m_nFolder, m_nView, m_nPosition);
  m_strText = CSmsPageModel::PreviewText(record);
  bool wasUnread = false;
  m_model.MarkRowRead(m_nFolder, m_nView, m_nPosition, wasUnread);
  // The indicator is refreshed only when this call turned an unread message into a read one, so
  // paging through read messages leaves it alone.
  if (wasUnread && m_ctx.updateNewSmsIndicator) m_ctx.updateNewSmsIndicator();
  SmsNameAndNumber(record, m_ctx.pbData, m_strName, m_strNumber);
  m_strTime = FormatLocaleTime(record.m_dtTime);
  // The length is taken before the line breaks are converted, so a CR LF counts as two.
  m_strCount = platform::WFormat("(%d)", static_cast<int>(m_strText.size()));

  m_bShowing = true;
  if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(kText))) t->ChangeValue(SmsTextForControl(m_strText));
  m_bShowing = false;
  if (wxWindow* w = FindWindow(kTime)) w->SetLabel(ToWx(m_strTime));
  if (wxWindow* w = FindWindow(kName)) w->SetLabel(ToWx(m_strName));
  if (wxWindow* w = FindWindow(kNumber)) w->SetLabel(ToWx(m_strNumber));
  if (wxWindow* w = FindWindow(kCount)) w->SetLabel(ToWx(m_strCount));
}

void CSmsReadDlg::OnReplyOrFirst() {
  if (m_nFolder == SMS_FOLDER_INBOX) {
    CSmsEditDlg reply(this, m_ctx, m_strNumber, u"", 2);
    reply.DoModal();
    return;
  }
  m_nPosition = 0;
  ShowCurrent();
}

void CSmsReadDlg::OnCloseOrLast() {
  if (m_nFolder == SMS_FOLDER_INBOX) {
    OnCancel();
    return;
  }
  // An empty view gives position 0 and not -1.
  m_nPosition = std::max(0, Count() - 1);
  ShowCurrent();
}

#pragma once
// The message viewer (template 175): one message of the page's current view
// at a time, in the page's order, through the page's view index; previous
// (1089) and next (1287); in the inbox reply (1086) and close (1087), in
// the other folders first and last. Showing an unread message marks it
// read. The text can be selected and copied but not changed.

#include <functional>

#include "messages/SmsPageModel.h"
#include "messages/windows/SmsWindowContext.h"
#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CSmsReadDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 175;
  static constexpr int kText = 1073, kTime = 1171, kName = 1069, kNumber = 1170, kCount = 1172,
                       kCounter = 1101;
  static constexpr int kBtnPrevious = 1089, kBtnNext = 1287, kBtnReplyFirst = 1086, kBtnCloseLast = 1087,
                       kBtnClose = 41271, kBtnDelete = 41272;
  static constexpr int kMsgReply = 385, kStrNoNumber = 148;
  // The window id of a template control: the toolkit takes ids below
  // 0x8000, so 41271 and 41272 lose their top bit.
  static constexpr int WxId(int id) { return id & 0x7FFF; }

  CSmsReadDlg(int folder, int view, int position, CSmsPageModel& model, wxWindow* owner,
              SmsWindowContext context);

  bool OnInitDialog() override;
  // WM_USER+18: (folder << 16 | view, position).
  void MoveTo(int folder, int view, int position);
  // WM_USER+13 to the page each time a message is shown (its row).
  std::function<void(int position)> onShowRow;
  // The page's delete command (41272).
  std::function<void()> onDelete;

  int Position() const { return m_nPosition; }
  int Count() const;
  platform::WString Text() const { return m_strText; }

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override {}

 private:
  void ShowCurrent();
  void OnReplyOrFirst();
  void OnCloseOrLast();

  int m_nFolder, m_nView, m_nPosition;
  CSmsPageModel& m_model;
  SmsWindowContext m_ctx;
  platform::WString m_strText, m_strTime, m_strName, m_strNumber, m_strCount;
  bool m_bShowing = false;
  bool m_bUndoQueued = false;
};

// Texts the viewer and the new-message pop-up share.
// The name and the number shown for a record's number (message 148 for an
// empty number, and as the name of a number the phonebook does not know).
void SmsNameAndNumber(const SmsRecord& record, CPbData* pbData, platform::WString& name,
                      platform::WString& number);
// CR LF line breaks as the text control wants them (LF alone).
wxString SmsTextForControl(const platform::WString& text);

/*
 * Lets the user edit the message settings, which live in global Messages_ variables. OnInitDialog
 * finds the controls, repairs bad alert flags, settles the network type in m_bCdma and fills the
 * lists; only then can LoadControls select rows in them. OnSave copies the controls back to the
 * globals, starts the settings chain for the modem's share, writes the settings and closes.
 * m_bCdma decides in each of these steps which controls count and how rows map to stored values.
 */
#include "messages/windows/SmsSettingDlg.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include "core/settings/ProgramFolders.h"
#include "core/settings/Settings.h"
#include "messages/SmsParsing.h"
#include "messages/SmsSettingChain.h"
#include "messages/windows/SmsSound.h"
#include "platform/files/FileIo.h"
#include "ui/NumberEdit.h"
#include "ui/SkinDraw.h"
#include "ui/TextUtils.h"

namespace {

platform::WString Str(int id) { return UiEnv().String(id); }

void Fill(wxComboBox* combo, std::initializer_list<int> ids) {
  // Clearing first makes the row number equal to the place in the id list, which the row and value
  // conversions rely on.
  combo->Clear();
  for (int id : ids) combo->Append(ToWx(Str(id)));
}

// A row outside the list is ignored and the present selection stays, so a default chosen earlier
// survives a bad stored value.
void Select(wxComboBox* combo, int row) {
  if (row >= 0 && row < int(combo->GetCount())) combo->SetSelection(row);
}

}  // namespace

CSmsSettingDlg::CSmsSettingDlg(wxWindow* parent, SmsWindowContext context)
    : CBaseDialog(kTemplate, parent), m_ctx(std::move(context)) {
  m_nBackStyle = 1;
}

CSmsSettingDlg::~CSmsSettingDlg() {
  // The chain goes on; it no longer tells this dialog.
  if (m_ctx.settingChain) m_ctx.settingChain->SetListener(nullptr);
}

platform::WString CSmsSettingDlg::DefaultSoundPath() {
  std::string path = ProgramFilePath("wav/Suprabhat.mid");
  // The cut counts UTF-8 bytes, since it comes before the conversion to wide text.
  return platform::Utf8ToWide(path.substr(0, 259));
}

wxWindow* CSmsSettingDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kCenter) {
    auto* edit = new CNumberEdit(this, c.id, wxString(), wxPoint(c.x, c.y), wxSize(c.width, c.height));
    // The centre field takes the place of the template's plain control. OnInitDialog looks it up
    // as a wxTextCtrl and gives up when that cast fails.
    edit->m_bDialMode = true;
    return edit;
  }
  return CBaseDialog::CreateControl(c);
}

bool CSmsSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_cbValidity = dynamic_cast<wxComboBox*>(FindWindow(kValidity));
  m_cbReport = dynamic_cast<wxComboBox*>(FindWindow(kReport));
  m_cbStorage = dynamic_cast<wxComboBox*>(FindWindow(kStorage));
  m_cbPriority = dynamic_cast<wxComboBox*>(FindWindow(kPriority));
  m_cbDeferred = dynamic_cast<wxComboBox*>(FindWindow(kDeferred));
  m_edCenter = dynamic_cast<wxTextCtrl*>(FindWindow(kCenter));
  m_edSound = dynamic_cast<wxTextCtrl*>(FindWindow(kSoundFile));
  m_edVoiceMail = dynamic_cast<wxTextCtrl*>(FindWindow(kVoiceMail));
  m_ckAlertWindow = dynamic_cast<wxCheckBox*>(FindWindow(kAlertWindow));
  m_ckAlertTone = dynamic_cast<wxCheckBox*>(FindWindow(kAlertTone));
  m_ckAutoReplace = dynamic_cast<wxCheckBox*>(FindWindow(kAutoReplace));
  // All eleven controls are required; past this point their pointers are used without further
  // checks.
  if (!m_cbValidity || !m_cbReport || !m_cbStorage || !m_cbPriority || !m_cbDeferred || !m_edCenter ||
      !m_edSound || !m_edVoiceMail || !m_ckAlertWindow || !m_ckAlertTone || !m_ckAutoReplace)
    return false;
  for (wxComboBox* c : {m_cbValidity, m_cbReport, m_cbStorage, m_cbPriority, m_cbDeferred}) c->SetEditable(false);
  // The voice-mail field stops at 32 characters by itself, while the centre's length is checked
  // only in OnSave.
  m_edVoiceMail->SetMaxLength(32);
  m_edSound->SetEditable(false);

  // Start-up and alert flags that are not 0 or 1 put the alerts back on
  // with the default sound.
  if (!SmsSettingFlagsValid()) {
    Messages_nAlertWindow = 1;
    Messages_nAlertTone = 1;
    platform::CopyToBuffer(Messages_szSoundFile, std::size(Messages_szSoundFile), DefaultSoundPath());
    // Written at once, so the repair lasts even if the dialog is then cancelled.
    SaveSettings();
  }

  // The context's own test decides when there is one, otherwise the stored network type does. The
  // answer is taken once and holds while the dialog is open.
  m_bCdma = m_ctx.isCdma2000 ? m_ctx.IsCdma2000() : IsCdma2000Type(Setup_sz3GType);
  for (int id : {kCenterLabel, kCenter}) FindWindow(id)->Show(!m_bCdma);
  for (int id : {kPriority, kPriorityLabel, kDeferredLabel, kDeferred})
    if (wxWindow* w = FindWindow(id)) w->Show(m_bCdma);
  if (m_bCdma) {
    // The deferred list leaves out 5438 and 5439, so text 5440 is row 8 for validity but row 6 for
    // deferred delivery. That is why each list has its own row and code conversion.
    Fill(m_cbValidity, {5432, 5433, 5434, 5435, 5436, 5437, 5438, 5439, 5440});
    Fill(m_cbDeferred, {5432, 5433, 5434, 5435, 5436, 5437, 5440});
    // Row 5 is only a preselection; LoadControls replaces it when the stored value leads to a row
    // in the list.
    Select(m_cbValidity, 5);
    Select(m_cbDeferred, 5);
    Fill(m_cbPriority, {15434, 15436, 15437});
  } else {
    Fill(m_cbValidity, {15426, 5427, 5428, 5429, 5430, 5431});
    Select(m_cbValidity, 5);
  }
  Fill(m_cbReport, {kStrReportNo, kStrReportYes});
  Fill(m_cbStorage, {kStrStorage0, kStrStorage0 + 1, kStrStorage0 + 2});
  LoadControls();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnOk: OnSave(); break;
      case kBtnBrowse: OnBrowse(); break;
      case kBtnPlay: SmsPlaySoundFile(platform::WideToUtf8(m_strSoundPath)); break;
      default: e.Skip();
    }
  });
  m_ckAlertWindow->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAlertWindow(); });
  m_ckAlertTone->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableTone(m_ckAlertTone->GetValue()); });
  if (m_ctx.settingChain) {
    m_ctx.settingChain->SetListener([this](bool pending) {
      // OK is disabled while the chain reports a pending step, so a second save cannot start on
      // top of it.
      if (wxWindow* b = FindWindow(kBtnOk)) b->Enable(!pending);
    });
    // The chain outlives the dialog, so one started from an earlier opening may still be pending
    // now; the listener alone would not show that.
    if (wxWindow* b = FindWindow(kBtnOk)) b->Enable(!m_ctx.settingChain->CnmiPending());
  }
  return true;
}

void CSmsSettingDlg::LoadControls() {
  Select(m_cbStorage, 2);
  if (m_bCdma) {
    Select(m_cbPriority, SmsPriorityRow(Messages_nPriority));
    Select(m_cbReport, SmsDeliReportRow(Messages_nDeliReport));
    Select(m_cbValidity, SmsValidityRow(Messages_nValPeriod));
    const int deferred = SmsDeferredRow(Messages_nDefDelivery);
    // Select would ignore -1 and leave the preselected row 5 standing, so the selection is cleared
    // here.
    if (deferred == -1) m_cbDeferred->SetSelection(wxNOT_FOUND);
    else Select(m_cbDeferred, deferred);
  } else {
    // For WCDMA the stored values are the row numbers themselves: a validity of 3 selects the
    // fourth entry, while 7 is out of range and leaves row 5.
    Select(m_cbReport, Messages_nDeliReport);
    Select(m_cbValidity, Messages_nValPeriod);
    m_strCenterAtOpening = platform::FromBuffer(g_szSmsCenter, std::size(g_szSmsCenter));
    m_edCenter->ChangeValue(ToWx(m_strCenterAtOpening));
  }
  platform::WString sound = platform::FromBuffer(Messages_szSoundFile, std::size(Messages_szSoundFile));
  // An empty setting shows and plays the default sound, but the setting itself stays empty.
  ShowSound(sound.empty() ? DefaultSoundPath() : sound);
  m_ckAlertWindow->SetValue(Messages_nAlertWindow != 0);
  m_ckAlertTone->SetValue(Messages_nAlertTone != 0);
  m_ckAlertTone->Enable(Messages_nAlertTone != 0);
  EnableTone(Messages_nAlertTone != 0);
  m_edVoiceMail->ChangeValue(
      ToWx(platform::FromBuffer(Messages_szVoiceMailNumber, std::size(Messages_szVoiceMailNumber))));
  // A plain on/off number in spite of its sz prefix.
  m_ckAutoReplace->SetValue(Messages_szAutoReplace != 0);
}

void CSmsSettingDlg::EnableTone(bool on) {
  // Only Browse follows the tone switch; Play is left as it is.
  if (wxWindow* b = FindWindow(kBtnBrowse)) b->Enable(on);
}

void CSmsSettingDlg::OnAlertWindow() {
  const bool on = m_ckAlertWindow->GetValue();
  // The tone follows the alert window both ways: ticking the window also ticks the tone. SetValue
  // raises no checkbox event, so EnableTone has to be called here as well.
  m_ckAlertTone->SetValue(on);
  m_ckAlertTone->Enable(on);
  EnableTone(on);
}

void CSmsSettingDlg::OnBrowse() {
  wxFileDialog dlg(this, ToWx(Str(kMsgBrowseTitle)), wxString::FromUTF8(ProgramFilePath("wav")), wxString(),
                   "mid (*.mid)|*.mid|wav (*.wav)|*.wav", wxFD_OPEN);
  if (dlg.ShowModal() != wxID_OK) return;
  const platform::WString path = FromWx(dlg.GetPath());
  ShowSound(path);
  // The chosen path enters the setting here, cut to the buffer's size; OnSave does not copy it
  // again and only writes the settings out.
  platform::CopyToBuffer(Messages_szSoundFile, std::size(Messages_szSoundFile), path);
}

void CSmsSettingDlg::ShowSound(const platform::WString& path) {
  // A person reads the tone's name; Play and the setting keep its path.
  m_strSoundPath = path;
  m_edSound->ChangeValue(ToWx(GetPathFileName(path, false)));
}

void CSmsSettingDlg::OnSave() {
  if (m_bCdma) {
    Messages_nPriority = SmsPriorityValue(m_cbPriority->GetSelection());
    Messages_nDeliReport = SmsDeliReportValue(m_cbReport->GetSelection());
  } else if (m_cbReport->GetSelection() >= 0) {
    Messages_nDeliReport = m_cbReport->GetSelection();
  }
  Messages_nAlertWindow = m_ckAlertWindow->GetValue() ? 1 : 0;
  Messages_nAlertTone = m_ckAlertTone->GetValue() ? 1 : 0;
  Messages_szAutoReplace = m_ckAutoReplace->GetValue() ? 1 : 0;
  if (m_bCdma) {
    // The codes are stored before StartCdma, which is handed the new values from these globals.
    Messages_nValPeriod = SmsValidityCode(m_cbValidity->GetSelection(), Messages_nValPeriod);
    Messages_nDefDelivery = SmsDeferredCode(m_cbDeferred->GetSelection(), Messages_nDefDelivery);
    if (m_ctx.settingChain)
      m_ctx.settingChain->StartCdma(Messages_nDeliReport, Messages_nPriority, Messages_nValPeriod,
                                    Messages_nDefDelivery);
  } else {
    const platform::WString center = FromWx(m_edCenter->GetValue());
    // Exactly 32 characters still pass. A longer or an empty centre ends the save here: the dialog
    // stays open, the chain is not started and SaveSettings is not reached.
    if (center.size() > 32) {
      UiEnv().MessageBox(u"Enter no more than 32 characters.", wxOK | wxICON_EXCLAMATION);
      return;
    }
    if (center.empty()) {
      UiEnv().MessageBox(Str(kMsgEmptyCenter), wxOK | wxICON_INFORMATION);
      // The field gets the centre now in g_szSmsCenter back, so the user does not go on from an
      // empty one.
      m_edCenter->ChangeValue(ToWx(platform::FromBuffer(g_szSmsCenter, std::size(g_szSmsCenter))));
      return;
    }
    if (m_cbValidity->GetSelection() >= 0) Messages_nValPeriod = m_cbValidity->GetSelection();
    // The new centre goes only to the chain; g_szSmsCenter is not changed here.
    if (m_ctx.settingChain) m_ctx.settingChain->StartWcdma(center);
  }
  platform::CopyToBuffer(Messages_szVoiceMailNumber, std::size(Messages_szVoiceMailNumber),
                         FromWx(m_edVoiceMail->GetValue()));
  // Comes after the last change to the globals, so that the voice-mail number is written too.
  SaveSettings();
  OnCancel();
}

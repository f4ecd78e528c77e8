/*
 * Fills four template-built dialogs with texts passed in by the caller, texts from the settings
 * and answers from the modem queries. The constructors take these inputs, and OnInitDialog writes
 * them to the controls after the base's own initialisation. The device-information window stays
 * active after that: a timer repeats the PRL query, and a storage change reads the phonebook
 * counts again into members that OnRefreshCounts formats. The two smaller dialogs show one text
 * and return one radio choice.
 */
#include "core/windows/AboutDlg.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cwctype>

#include "core/mainwindow/DeviceQueries.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "messages/ModemSmsLists.h"
#include "platform/registry/OsRelease.h"
#include "ui/LinkStatic.h"
#include "ui/SkinDraw.h"

namespace {

// ChangeValue sets an edit field without raising a text event, which SetValue would do. Other
// windows take the text as their label, and an id that no child has is passed over.
void SetControlText(wxWindow* dialog, int id, const platform::WString& text) {
  wxWindow* w = dialog->FindWindow(id);
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) edit->ChangeValue(ToWx(text));
  else if (w) w->SetLabel(ToWx(text));
}

platform::WString OsText() { return platform::Utf8ToWide(platform::ReadOsVersionText()); }

}  // namespace

// ---- CAboutDlg ----

CAboutDlg::CAboutDlg(wxWindow* parent, DeviceTexts texts, CDeviceQueries* queries)
    : CBaseDialog(kTemplate, parent), m_texts(std::move(texts)) {
  m_nBackStyle = 1;
  std::string prl;
  // Asked here so that OnInitDialog finds the answer ready. Without a query object, or when the
  // query fails, m_strPrl stays empty and the control is blank.
  if (queries && queries->QueryPrl(prl)) m_strPrl = platform::Utf8ToWide(prl);
}

wxWindow* CAboutDlg::CreateControl(const UiControlTemplate& c) {
  // The dynamic_casts in OnInitDialog depend on this: a control made by the base would not be a
  // CLinkStatic and would get no URL.
  if (c.id == kWebLink || c.id == kMailLink)
    return new CLinkStatic(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height));
  return CBaseDialog::CreateControl(c);
}

bool CAboutDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (int id : {1228, 1086, 1087})
    if (wxWindow* w = FindWindow(id)) w->Hide();
  if (auto* web = dynamic_cast<CLinkStatic*>(FindWindow(kWebLink)))
    web->SetURL(platform::FromBuffer(Main_szURL, std::size(Main_szURL)));
  if (auto* mail = dynamic_cast<CLinkStatic*>(FindWindow(kMailLink)))
    mail->SetURL(platform::FromBuffer(Main_szEMail, std::size(Main_szEMail)));
  SetControlText(this, kIdentity, m_texts.deviceId);
  SetControlText(this, kFirmware, m_texts.firmware);
  SetControlText(this, kVersion, m_texts.version);
  SetControlText(this, kPrl, m_strPrl);
  SetControlText(this, kEmpty, {});
  SetControlText(this, kProduct,
                 platform::FromBuffer(Main_szPrefixName, std::size(Main_szPrefixName)) + u" " + LangString(272));
  m_strOs = OsText();
  SetControlText(this, kOs, m_strOs);
  return true;
}

// ---- CDeviceInfoDlg ----

CDeviceInfoDlg::CDeviceInfoDlg(wxWindow* parent, DeviceTexts texts, CDeviceQueries* queries)
    : CBaseDialog(kTemplate, parent), m_texts(std::move(texts)), m_pQueries(queries) {
  m_nBackStyle = 1;
}

CDeviceInfoDlg::~CDeviceInfoDlg() {
  // The timer reports to this window, so it is stopped before the members its handler uses are
  // destroyed.
  if (m_timer) m_timer->Stop();
}

void CDeviceInfoDlg::SetText(int id, const platform::WString& text) { SetControlText(this, id, text); }

void CDeviceInfoDlg::QueryPrl() {
  if (!m_pQueries) return;
  // A busy or closed port says so once a window, not every two seconds.
  std::string prl;
  // The counter goes from 0 to 1 at the first refusal and stays there, so later failures are
  // silent while the timer keeps asking. A failure leaves the last PRL on display.
  const bool show = m_nRefusalsShown == 0;
  if (m_pQueries->QueryPrl(prl, show)) {
    m_strPrl = platform::Utf8ToWide(prl);
    SetText(kPrl, m_strPrl);
  } else if (show) {
    ++m_nRefusalsShown;
  }
}

bool CDeviceInfoDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  QueryPrl();
  for (int id : {kHidden, kStorage})
    if (wxWindow* w = FindWindow(id)) w->Hide();
  SetText(kIdentity, m_texts.deviceId);
  SetText(kFirmware, m_texts.firmware);
  SetText(kVersion, m_texts.version);
  // Comes before OnRefreshCounts, which formats the two counts filled here; without a query object
  // they are shown as 0 and 0.
  if (m_pQueries) m_pQueries->QueryPbStorage(1, m_nPbUsed, m_nPbTotal);
  OnRefreshCounts();
  m_timer = std::make_unique<wxTimer>(this, kPrlTimer);
  Bind(wxEVT_TIMER, [this](wxTimerEvent& e) {
    if (e.GetId() == kPrlTimer) OnPrlTimer();
    else e.Skip();
  });
  m_timer->Start(kPrlPeriodMs);
  SetText(kOs, OsText());
  return false;
}

void CDeviceInfoDlg::OnPrlTimer() { QueryPrl(); }

void CDeviceInfoDlg::OnRefreshCounts() {
  // The message counts are read afresh on each call, while the phonebook counts are those of the
  // last storage query.
  const int count = GetModemSmsCount(kModemListMe), capacity = GetModemSmsCapacity(kModemListMe);
  SetText(kMessages, platform::Utf8ToWide(devinfo::MessageCountsText(m_texts.voiceMailCount, count, capacity)));
  SetText(kPhonebook, platform::Utf8ToWide(devinfo::PhonebookCountsText(m_nPbUsed, m_nPbTotal)));
}

// A selection other than 0 or 1 leaves `storage` at -1: both labels are blanked, nothing is
// queried and the old counts are written again.
void CDeviceInfoDlg::OnStorageChange(int selection) {
  platform::WString first, second;
  int storage = -1;
  if (selection == 0) {
    const platform::WString type = platform::FromBuffer(Setup_sz3GType, std::size(Setup_sz3GType));
    // Compares without regard to case, so "wcdma" matches. The lengths are compared first, which
    // keeps the index inside both strings.
    auto same = [&](const char16_t* t) {
      const platform::WString want(t);
      if (want.size() != type.size()) return false;
      for (size_t i = 0; i < type.size(); ++i)
        if (std::towupper(type[i]) != std::towupper(want[i])) return false;
      return true;
    };
    if (same(u"WCDMA")) first = LangString(5420), second = LangString(5423);
    else if (same(u"CDMA2000")) first = LangString(5419), second = LangString(5424);
    storage = 2;
  } else if (selection == 1) {
    first = LangString(5418);
    second = LangString(5422);
    storage = 1;
  }
  if (storage > 0 && m_pQueries) m_pQueries->QueryPbStorage(storage, m_nPbUsed, m_nPbTotal);
  SetText(kLabel1, first);
  SetText(kLabel2, second);
  OnRefreshCounts();
}

// ---- CInfoTextDlg ----

CInfoTextDlg::CInfoTextDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) { m_nBackStyle = 1; }

bool CInfoTextDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  ShowText();
  return true;
}

void CInfoTextDlg::ShowText() { SetControlText(this, kText, m_strText); }

// ---- CCdmaModeDlg ----

CCdmaModeDlg::CCdmaModeDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) {
  m_nBackStyle = 1;
  // kClose is a plain button id, so it is led to OnCancel by hand; Skip passes other buttons on to
  // their usual handling.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == kClose) OnCancel();
    else e.Skip();
  });
}

bool CCdmaModeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_nChoice = 0;
  if (auto* first = dynamic_cast<wxRadioButton*>(FindWindow(kFirstRadio))) first->SetValue(true);
  return true;
}

void CCdmaModeDlg::OnOK() {
  // Button i has the id kFirstRadio + i, so 1258 gives choice 2. Ids without a radio button are
  // passed over, and with none set the 0 from OnInitDialog stands.
  for (int i = 0; i < 8; ++i)
    if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kFirstRadio + i)); r && r->GetValue()) m_nChoice = i;
  EndModal(1);
}

void CCdmaModeDlg::OnCancel() {
  UiEnv().MessageBox(u"Save successfully!", wxOK);
  EndModal(2);
}

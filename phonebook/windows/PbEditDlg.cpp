/*
 * Runs the contact edit dialog, from filling the controls to checking and handing over the result.
 * OnInitDialog shows the m_str texts and remembers them as shown; OnOK reads the controls back,
 * compares, checks, copies the photo and only then delivers the contact. A new contact goes to the
 * page from here, while for a changed one the caller calls Record() after a result of 1. Result 2
 * means cancelled or nothing changed.
 */
#include "phonebook/windows/PbEditDlg.h"

#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <ctime>

#include "core/settings/Settings.h"
#include "phonebook/PbData.h"
#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbEditRules.h"
#include "phonebook/PbPhotos.h"
#include "phonebook/PbText.h"
#include "phonebook/windows/PbWxUi.h"
#include "phonebook/windows/PhoneBookDlg.h"
#include "ui/NumberEdit.h"
#include "ui/OlePicture.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

namespace {

// The order is shared with m_strPreviousNumber: index 0 is mobile, 1 home, 2 office.
constexpr int kNumberIds[3] = {CPbEditDlg::kMobile, CPbEditDlg::kHome, CPbEditDlg::kOffice};

// Accepts digits, *, #, + and the backspace code 8. "+12#" passes and "12-34" does not; an empty
// text passes.
bool IsDialText(platform::WStringView text) {
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'+' || c == 8)) return false;
  return true;
}

// Only ASCII letters are folded, so names differing in the case of other letters count as
// different.
bool SameIgnoringCase(const WString& a, const WString& b) {
  return platform::ToLowerAscii(a) == platform::ToLowerAscii(b);
}

}  // namespace

// Loads the whole picture to find out, with wx's log messages muted so that a bad file raises no
// message of its own.
bool IsPictureFile(const std::string& path) {
  COlePicture picture;
  wxLogNull quiet;
  return picture.Load(path) != 0;
}

CPbEditDlg::CPbEditDlg(wxWindow* parent, int index, int numberField, platform::WStringView number)
    : CBaseDialog(kTemplate, parent), m_nIndex(index), m_nNumberField(numberField) {
  m_nBackStyle = 1;
  pbtext::CopyField(m_szNumber, number);
}

CPbEditDlg::~CPbEditDlg() = default;

// Replaces the template's plain controls where more is needed: number edits in dial mode, a
// read-only combo for the group and a panel that paints the photo. Other ids fall through to the
// base class.
wxWindow* CPbEditDlg::CreateControl(const UiControlTemplate& c) {
  for (int id : kNumberIds)
    if (c.id == id) {
      auto* edit = new CNumberEdit(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height));
      edit->m_bDialMode = true;
      return edit;
    }
  if (c.id == kGroup)
    return new wxComboBox(this, c.id, wxString(), wxPoint(c.x, c.y), wxSize(c.width, c.height), 0, nullptr,
                          wxCB_READONLY);
  if (c.id == kPhoto) {
    auto* panel = new wxPanel(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height), wxBORDER_SIMPLE);
    panel->Bind(wxEVT_PAINT, [this, panel](wxPaintEvent&) {
      wxPaintDC dc(panel);
      // Until DrawPhoto has succeeded once there is no picture and the panel stays blank. The
      // picture is stretched to the panel's client area.
      if (m_picture) {
        const wxSize size = panel->GetClientSize();
        m_picture->Render(dc, 0, 0, size.GetWidth(), size.GetHeight());
      }
    });
    return panel;
  }
  return CBaseDialog::CreateControl(c);
}

bool CPbEditDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  auto text = [this](int id) { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); };
  // Only single-line edits get the limit; ReadControls cuts the note to 64 itself.
  for (auto [id, limit] : {std::pair{kName, 32}, {kMobile, 32}, {kHome, 32}, {kOffice, 32}, {kEmail, 64}, {kNote, 64}})
    if (wxTextCtrl* t = text(id); t && t->IsSingleLine()) t->SetMaxLength(limit);
  // Swallow right clicks.
  Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});

  if (m_nNumberField >= 1 && m_nNumberField <= 3) {
    const WString number = pbtext::Field(m_szNumber);
    // A number that cannot be dialled ends the setup here, before texts are shown and handlers are
    // bound.
    if (!IsDialText(number)) {
      CPbWxUi::Message(kMsgBadNumber, wxOK);
      m_bInitFailed = true;
      return true;
    }
    (m_nNumberField == 1 ? m_strMobile : m_nNumberField == 2 ? m_strHome : m_strOffice) = number;
  }
  auto* group = dynamic_cast<wxComboBox*>(FindWindow(kGroup));
  // A device entry holds just a name and a mobile number, so the other inputs are disabled and the
  // group combo stays unfilled.
  if (m_bDeviceEntry) {
    for (int id : {int(kGroup), int(kHome), int(kOffice), int(kEmail), int(kNote), int(kBtnPhoto)})
      if (wxWindow* w = FindWindow(id)) w->Disable();
  } else if (group) {
    group->Append(wxString());  // no group
    if (m_pStore)
      for (const PbGroupRecord& g : m_pStore->m_Groups)
        if (!g.IsEmpty()) group->Append(ToWx(pbtext::Field(g.Name)));
    // An unknown group name selects entry 0, the blank one, so the contact then shows as having no
    // group.
    const int at = group->FindString(ToWx(m_strGroup), true);
    group->SetSelection(at == wxNOT_FOUND ? 0 : at);
  }
  // Keeps the text as shown for the comparison in OnOK. ChangeValue, unlike SetValue, sends no
  // text event.
  auto show = [&](int id, const WString& value, WString& shown) {
    shown = value;
    if (wxTextCtrl* t = text(id)) t->ChangeValue(ToWx(value));
  };
  show(kName, m_strName, m_strShownName);
  show(kMobile, m_strMobile, m_strShownMobile);
  show(kHome, m_strHome, m_strShownHome);
  show(kOffice, m_strOffice, m_strShownOffice);
  show(kEmail, m_strEmail, m_strShownEmail);
  show(kNote, m_strNote, m_strShownNote);
  for (int i = 0; i < 3; ++i) {
    // The previous text must be in place before the handler is bound, since OnNumberChanged falls
    // back to it at the first refused plus.
    m_strPreviousNumber[i] = i == 0 ? m_strMobile : i == 1 ? m_strHome : m_strOffice;
    const int id = kNumberIds[i];
    if (wxWindow* w = FindWindow(id)) w->Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { OnNumberChanged(id); });
  }
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChoosePhoto(); }, kBtnPhoto);

  // The photo: the contact's, else the default picture (restored from its spare).
  m_strOriginalPhoto = m_strPhoto;
  const std::string photo = platform::WideToUtf8(m_strPhoto);
  if (m_strPhoto.empty() || !IsPictureFile(photo))
    m_strPhoto = platform::Utf8ToWide(pbphoto::DefaultPicture(g_strAppDir));
  if (!DrawPhoto(platform::WideToUtf8(m_strPhoto))) {
    if (pbphoto::RestoreDefaultPicture(g_strAppDir, &IsPictureFile)) {
      m_strPhoto = platform::Utf8ToWide(pbphoto::DefaultPicture(g_strAppDir));
      DrawPhoto(pbphoto::DefaultPicture(g_strAppDir));
    } else {
      CPbWxUi::Message(kMsgBadPicture, wxOK);
    }
  }
  if (wxTextCtrl* t = text(kName)) t->SetFocus();
  return true;
}

// Loads into a new object and swaps it in only on success, so a failed load leaves the present
// picture on show.
bool CPbEditDlg::DrawPhoto(const std::string& path) {
  auto picture = std::make_unique<COlePicture>();
  wxLogNull quiet;
  if (path.empty() || !picture->Load(path)) return false;
  m_picture = std::move(picture);
  if (wxWindow* w = FindWindow(kPhoto)) w->Refresh();
  return true;
}

bool CPbEditDlg::PictureShown() const { return m_picture != nullptr; }

void CPbEditDlg::OnChoosePhoto() {
  CPbWxUi ui(this);
  const PbFileChoice choice = ui.ChooseOpenFile(u"All files (*.*)|*.*||", u"");
  if (!choice.chosen) return;
  const WString path = platform::Utf8ToWide(choice.path);
  // Choosing the present file again, in whatever ASCII case, does not count as a change.
  if (!SameIgnoringCase(path, m_strPhoto)) {
    // A file that is no picture is refused: the photo stays as it was.
    if (!DrawPhoto(choice.path)) {
      CPbWxUi::Message(kMsgBadPicture, wxOK);
    } else {
      m_bPhotoChanged = true;
      m_strOldPhoto = m_strPhoto;
      m_strPhoto = path;
    }
  }
  if (g_strAppDir.empty()) UiEnv().MessageBox(u"Path error!", wxOK);
}

// Runs on each edit of a number field. A refused plus restores the previous text; ChangeValue
// sends no event, so the handler does not call itself. An accepted text becomes the new previous
// one.
void CPbEditDlg::OnNumberChanged(int id) {
  auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
  if (!edit) return;
  const int i = id == kMobile ? 0 : id == kHome ? 1 : 2;
  const WString typed = FromWx(edit->GetValue());
  long caret = 0;
  if (pbedit::RefusePlus(m_strPreviousNumber[i], typed, caret)) {
    edit->ChangeValue(ToWx(m_strPreviousNumber[i]));
    // After the edit has placed its own caret for the typed character.
    edit->SetInsertionPoint(caret);
    CallAfter([edit, caret] { edit->SetInsertionPoint(caret); });
    return;
  }
  m_strPreviousNumber[i] = typed;
}

// A control that is missing gives an empty text. For device entries m_strGroup keeps its value, as
// their combo was never filled.
void CPbEditDlg::ReadControls() {
  auto value = [this](int id) {
    auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    return t ? FromWx(t->GetValue()) : WString();
  };
  m_strName = value(kName);
  m_strMobile = value(kMobile);
  m_strHome = value(kHome);
  m_strOffice = value(kOffice);
  m_strEmail = value(kEmail);
  m_strNote = value(kNote).substr(0, 64);  // a multi-line box takes no limit
  if (auto* g = dynamic_cast<wxComboBox*>(FindWindow(kGroup)); g && !m_bDeviceEntry) m_strGroup = FromWx(g->GetValue());
}

PbContactRecord CPbEditDlg::Record() const {
  PbContactRecord r;
  r.Id = 0;
  pbtext::CopyField(r.Name, m_strName);
  pbtext::CopyField(r.Mobile, m_strMobile);
  pbtext::CopyField(r.Home, m_strHome);
  pbtext::CopyField(r.Group, m_strGroup);
  pbtext::CopyField(r.Office, m_strOffice);
  pbtext::CopyField(r.Email, m_strEmail);
  pbtext::CopyField(r.Note, m_strNote);
  pbtext::CopyField(r.Photo, m_strPhoto);
  return r;
}

// The checks come first and the effects last, so a refused contact leaves the dialog open with no
// file copied and nothing sent to the page.
void CPbEditDlg::OnOK() {
  ReadControls();
  // An unchanged contact closes with 2, which RunEdit takes as nothing to store. The shown texts
  // are compared, and the photo through its own flag.
  if (m_nIndex == -2 && m_strName == m_strShownName && m_strMobile == m_strShownMobile &&
      m_strHome == m_strShownHome && m_strOffice == m_strShownOffice && m_strEmail == m_strShownEmail &&
      m_strNote == m_strShownNote && m_strGroup == m_strOldGroup && !m_bPhotoChanged) {
    EndModal(2);
    return;
  }
  // A name or one number is the least a contact needs; an e-mail or note alone does nothing and
  // the dialog stays open.
  if (m_strName.empty() && m_strMobile.empty() && m_strHome.empty() && m_strOffice.empty()) return;
  if (!pbedit::CheckNameLength(m_strName)) return (void)CPbWxUi::Message(pbedit::kMsgNameWide, wxOK);
  if (!pbedit::CheckNoteLength(m_strNote)) return (void)UiEnv().MessageBox(pbedit::kNoteWideText, wxOK);
  for (const WString* n : {&m_strMobile, &m_strHome, &m_strOffice})
    if (pbedit::IsLonePlus(*n)) return (void)CPbWxUi::Message(pbedit::kMsgLonePlus, wxOK);

  if (!m_bDeviceEntry) {
    // A name used twice is only a question the user can accept, while a number used twice is
    // refused outright.
    if (m_pStore && pbedit::HasSameName(*m_pStore, m_strName, m_nContactSlot) &&
        CPbWxUi::Message(pbedit::kMsgSameName, wxOK | wxCANCEL) != wxOK)
      return;
    if (m_pStore && pbedit::HasSameNumber(*m_pStore, {m_strMobile, m_strHome, m_strOffice}, m_nContactSlot))
      return (void)CPbWxUi::Message(pbedit::kMsgSameNumber, wxOK);
  } else {
    // Device entries have no slot to pass, so the name and number are checked only when they
    // differ from the old ones. Otherwise an entry would match itself in the list.
    if (m_strName != m_strOldName && pbedit::DeviceHasSameName(m_pDeviceList, m_nDeviceCount, m_strName) &&
        CPbWxUi::Message(pbedit::kMsgSameName, wxOK | wxCANCEL) != wxOK)
      return;
    if (m_strMobile != m_strOldNumber && pbedit::DeviceHasSameNumber(m_pDeviceList, m_nDeviceCount, m_strMobile))
      return (void)CPbWxUi::Message(pbedit::kMsgSameNumber, wxOK);
  }
  for (const WString* n : {&m_strMobile, &m_strHome, &m_strOffice})
    if (pbedit::HasLatePlus(*n)) return CPbWxUi::ShowCaptioned(pbedit::kMsgLatePlus);
  if (const int bad = pbedit::CheckEmail(m_strEmail)) return (void)CPbWxUi::Message(bad, wxOK);

  // The contact's own copy of its picture; device entries have none.
  if (!m_bDeviceEntry && (m_bPhotoChanged || m_nIndex == -1)) {
    const std::string folder = pbphoto::PhotoFolder(g_strAppDir);
    const std::string copy = pbphoto::CopyPhoto(platform::WideToUtf8(m_strPhoto), folder, std::time(nullptr));
    if (copy.empty()) return (void)CPbWxUi::Message(kMsgBadPicture, wxOK);
    // The picture the contact had goes only when it is its own copy.
    if (m_nIndex == -2) pbphoto::DeleteOwnPhoto(folder, m_strOriginalPhoto);
    m_strPhoto = platform::Utf8ToWide(copy);
  }
  // The name is filled in after the checks, so the duplicate check has seen the empty name, not
  // this text.
  if (m_strName.empty()) {
    m_strName = UiEnv().String(kMsgNoName);
    if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(kName))) t->ChangeValue(ToWx(m_strName));
  }
  const PbContactRecord record = Record();
  if (m_nIndex == -1 && m_pPage) {
    m_pPage->OnAddContact(record);
    CPhoneBookDlg* page = m_pPage;
    // The lambda holds the page and not the dialog, which may be gone when the posted call runs.
    page->Post([page] { page->FillContactList(); });
  } else if (m_nIndex == -3) {
    // The save-number parent is told first. The page is then switched to the PC view before the
    // contact is added and its columns are rebuilt.
    if (m_onParentNotice) m_onParentNotice(0);
    if (m_pPage) {
      m_pPage->m_nStorage = CPhoneBookDlg::kViewPc;
      m_pPage->OnAddContact(record);
      m_pPage->RebuildColumns();
      CPhoneBookDlg* page = m_pPage;
      page->Post([page] { page->FillContactList(); });
    }
  }
  EndModal(1);
}

// The notice goes out whether or not the dialog is modal; EndModal is valid only for a modal one.
void CPbEditDlg::OnCancel() {
  if (m_onParentNotice) m_onParentNotice(1);
  if (IsModal()) EndModal(2);
}

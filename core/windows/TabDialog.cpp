/*
 * Builds the tab container's buttons and decides what a click or a menu command does. AddPage
 * fills two parallel lists, so that a page and its button share one index, and OnCommand turns a
 * menu id or a clicked button into that index for OnButton. OnButton checks the modem's state and
 * the password, then opens a dialog, the web page or the help, or hands the page to SelectPage,
 * which slides it in on a timer. The controls must exist before AddPage is called, and the pages
 * must be added before DoLayout, which sizes them and clicks the first one. The code relies on the
 * order of the pages: index 3 is the call page when Main_nCall is set, and index 1 is treated as
 * the web button.
 */
#include "core/windows/TabDialog.h"

#include <wx/stattext.h>

#include <algorithm>

#include "core/mainwindow/MainWindowLogic.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/PasswordDlg.h"
#include "platform/x11/WindowList.h"
#include "ui/HoverButton.h"
#include "ui/Opener.h"
#include "ui/SkinDraw.h"
#include "ui/SkinEvents.h"

namespace {

struct TabButton {
  int id;
  int iconNormal, iconHover;
  int tip;
};
// Icons (normal, hover) and tool-tips of the tab buttons.
constexpr TabButton kTabButtons[] = {
    {CTabDialog::kBtnConnect, 203, 196, 352},  {CTabDialog::kBtnWeb, 292, 291, 353},
    {CTabDialog::kBtnDeviceInfo, 383, 385, 386}, {CTabDialog::kBtnCall, 197, 198, 355},
    {CTabDialog::kBtnSms, 199, 200, 351},      {CTabDialog::kBtnPhonebook, 201, 202, 356},
    {CTabDialog::kBtnOptions, 195, 194, 357},  {CTabDialog::kBtnHelp, 286, 287, 384},
};
// The order here is the order on screen, since PlaceButtons walks this list. It also holds the two
// buttons that have no entry in kTabButtons and so get no icons or tool-tip.
constexpr int kAllButtons[] = {CTabDialog::kBtnSms,     CTabDialog::kBtnCall,    CTabDialog::kBtnPhonebook,
                               CTabDialog::kBtnConnect, CTabDialog::kBtnOptions, CTabDialog::kBtnHelp,
                               CTabDialog::kBtnWeb,     CTabDialog::kBtnNone1,   CTabDialog::kBtnNone2,
                               CTabDialog::kBtnDeviceInfo};
bool IsTabButton(int id) { return std::find(std::begin(kAllButtons), std::end(kAllButtons), id) != std::end(kAllButtons); }

constexpr int kCaptionConnect = 15430, kCaptionCall = 15431, kCaptionSms = 15432, kCaptionPhonebook = 15433,
              kCaptionOptions = 15429, kCaptionHelp = 153, kHelpMissing = 154, kPinWaitPuk = 21;
// The width is a minimum, which a long caption may exceed; the height is fixed.
constexpr int kButtonWidth = 75, kButtonHeight = 80;
// The page area below the button row, its strip and the caption (horizontal
// layout).
constexpr int kPageAreaTop = 88 + 23;

}  // namespace

CTabDialog::CTabDialog(CDashboardDlg* main, wxWindow* parent) : CChildDialog(kTemplate, parent), m_pMain(main) {
  m_nBackStyle = 2;
  // Menu commands that act as a click on a tab button. OnCommand looks here only after its own
  // switch has not handled the id.
  m_commandMap = {{32776, kBtnConnect}, {32777, kBtnWeb},       {32778, kBtnNone2},
                  {32781, kBtnPhonebook}, {32779, kBtnCall},    {32780, kBtnSms}};
  m_slideTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { SlideStep(); });
}

// The timer's handler captures this, so no tick may arrive once the members start to go.
CTabDialog::~CTabDialog() { m_slideTimer.Stop(); }

// Tab buttons have to be created as CHoverButton, because Button() finds them by a dynamic_cast
// and gives null for any other type.
wxWindow* CTabDialog::CreateControl(const UiControlTemplate& c) {
  if (IsTabButton(c.id)) {
    auto* b = new CHoverButton(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height), false, true);
    b->SetTransparent(false);
    return b;
  }
  return CChildDialog::CreateControl(c);
}

CHoverButton* CTabDialog::Button(int id) const { return dynamic_cast<CHoverButton*>(GetDlgItem(id)); }

// The base class runs first, as everything below looks up controls by id and skips the ones it
// does not find.
bool CTabDialog::OnInitDialog() {
  CChildDialog::OnInitDialog();
  for (const TabButton& t : kTabButtons) {
    CHoverButton* b = Button(t.id);
    if (!b) continue;
    // Without help the button keeps its place but gets neither icons nor a tip.
    if (t.id == kBtnHelp && !Main_nHelp) continue;
    b->SetIcons(t.iconHover, t.iconNormal, t.iconHover);
    const platform::WString tip = LangString(static_cast<uint32_t>(t.tip));
    b->SetTipText(&tip, true);
  }
  // PlaceButtons leaves out hidden buttons, so the row closes up over the missing call button.
  if (!Main_nCall)
    if (wxWindow* b = GetDlgItem(kBtnCall)) b->Hide();
  if (wxWindow* b = GetDlgItem(kBtnNone1)) b->Enable(Main_nHelp != 0);
  // The menu bar's buttons are not shown here.
  for (int id = 1260; id <= 1263; ++id)
    if (wxWindow* w = GetDlgItem(id)) w->Hide();
  // Clicks of other buttons are skipped on to further handlers. For a tab button the pressed state
  // is set again after OnCommand, whatever it returned, so a refused click leaves the earlier
  // button pressed.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (!IsTabButton(e.GetId())) {
      e.Skip();
      return;
    }
    OnCommand(0, dynamic_cast<wxWindow*>(e.GetEventObject()));
    // A button toggles itself when clicked: only the current page's stays pressed.
    for (int id : kAllButtons)
      if (CHoverButton* b = Button(id)) b->SetChecked(b == m_pCurrentButton);
  });
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(e.GetId(), nullptr); });
  // A button shown again may carry another caption (the connection page's
  // Connect and Disconnect): the row takes its width.
  for (int id : kAllButtons)
    if (wxWindow* b = GetDlgItem(id))
      b->Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        // Skip lets other handlers of the show event run too. The placing waits for CallAfter, so
        // it runs after the current event, and m_bLaidOut holds it back until DoLayout has run.
        e.Skip();
        if (e.IsShown() && m_bLaidOut) CallAfter([this] { PlaceButtons(); });
      });
  return true;
}

// Returns false and stores nothing when the page is null or the template has no such button. Both
// lists grow together, because an index found in one is used in the other. The container keeps
// plain pointers and does not delete the pages itself.
bool CTabDialog::AddPage(CTabedDialog* page, int buttonId) {
  wxWindow* button = GetDlgItem(buttonId);
  if (!button || !page) return false;
  page->SetTabButton(button);
  // A sliding page becomes a child of the page area, so its coordinates count from that area's
  // corner and the area clips it while it is partly outside.
  if (m_bSlide)
    if (wxWindow* area = GetDlgItem(kPageArea)) page->Reparent(area);
  m_pages.push_back(page);
  m_pageButtons.push_back(button);
  page->Hide();
  return true;
}

// The rectangle of a page in its parent's coordinates. While pages slide, that is the whole page
// area from (0, 0); otherwise it is the container's client area less the button row or column, so
// a row starts the page at y = 80 + 2 = 82.
wxRect CTabDialog::PageRect() const {
  if (m_bSlide)
    if (wxWindow* area = GetDlgItem(kPageArea)) return wxRect(wxPoint(0, 0), area->GetClientSize());
  wxRect r(wxPoint(0, 0), GetClientSize());
  if (m_nLayout == 2) {
    r.y = kButtonHeight + 2;
    r.height -= r.y;
  } else {
    r.x = kButtonWidth + 2;
    r.width -= r.x;
  }
  return r;
}

void CTabDialog::PlaceButtons() {
  // In a row (or a column), each 75 x 80 pixels; one whose caption needs
  // more (the connection page's) is as wide as its caption.
  int x = 0, i = 0;
  for (int id : kAllButtons) {
    wxWindow* b = GetDlgItem(id);
    if (!b || !b->IsShown()) continue;
    // The best size is cached by wxWidgets, so it is dropped first; otherwise a changed caption
    // would be measured with its old width.
    b->InvalidateBestSize();
    const int width = std::max(kButtonWidth, b->GetBestSize().x);
    if (m_nLayout == 2) b->SetSize(x, 0, width, kButtonHeight);
    else b->SetSize(0, kButtonHeight * i, width, kButtonHeight);
    // Adds up the real widths, so a wide button pushes the later ones along: widths of 75, 96 and
    // 75 start at x = 0, 75 and 171. In a column only the count i matters.
    x += width;
    ++i;
  }
}

// Takes the largest width and the largest height separately, possibly from different pages. Pages
// of 800 x 400 and 700 x 500 in a row layout need 800 x (111 + 500) = 800 x 611.
wxSize CTabDialog::PagesNeed() const {
  wxSize pages(0, 0);
  for (CTabedDialog* p : m_pages) pages.IncTo(p->GetSize());
  return m_nLayout == 2 ? wxSize(pages.x, kPageAreaTop + pages.y) : wxSize(77 + pages.x, 23 + pages.y);
}

// The page area is sized before PageRect is asked, since PageRect reads the area's client size
// when pages slide. The first page is chosen last, through OnCommand, so it passes the same checks
// as a click.
void CTabDialog::DoLayout() {
  m_bLaidOut = true;
  const wxSize client = GetClientSize();
  // The page area below the buttons, the strip and the caption.
  if (wxWindow* area = GetDlgItem(kPageArea)) {
    const int top = (m_nLayout == 2 ? 88 : 0) + 23;
    const int left = m_nLayout == 1 ? 77 : 0;
    // The floor of 1 keeps a small container from passing a zero or negative size.
    area->SetSize(left, top, std::max(1, client.x - left), std::max(1, client.y - top));
    area->Show();
  }
  PlaceButtons();
  if (wxWindow* strip = GetDlgItem(kStrip)) strip->SetSize(0, 80, 805, 31);
  if (wxWindow* cap = GetDlgItem(kCaption)) cap->SetSize(0, 87, client.x - 2 * 18, cap->GetSize().y);
  const wxRect r = PageRect();
  for (CTabedDialog* p : m_pages) {
    p->SetSize(r);
    p->m_rcBack = ui::Rect{0, 0, r.width, r.height};
  }
  // The first page: the options page while the modem is not activated.
  const int first = m_pMain && m_pMain->Status().m_nHMIN == 2 ? 6 : 0;
  // With too few pages nothing is clicked and no page is shown yet.
  if (first < static_cast<int>(m_pageButtons.size())) OnCommand(0, m_pageButtons[static_cast<size_t>(first)]);
}

// Makes `page` the current one. Returns false, with nothing changed, when it is null or when
// another current page refuses to be left; choosing the current page again does not ask it.
bool CTabDialog::SelectPage(CTabedDialog* page) {
  if (!page) return false;
  if (m_pCurrentPage && m_pCurrentPage != page && !m_pCurrentPage->CanLeavePage()) return false;
  m_pCurrentPage = page;
  for (int id : kAllButtons)
    if (CHoverButton* b = Button(id)) {
      if (id == kBtnCall && !Main_nCall) continue;
      b->SetChecked(false);
    }
  Refresh();
  if (auto* b = dynamic_cast<CHoverButton*>(page->GetTabButton())) b->SetChecked(true);
  // The click handler in OnInitDialog compares against this pointer to decide which button stays
  // pressed.
  m_pCurrentButton = page->GetTabButton();
  // Hides every page, the old one included, so just the new one is visible during the slide.
  for (CTabedDialog* p : m_pages) p->Hide();
  const wxRect r = PageRect();
  if (m_bSlide) {
    m_nPageWidth = r.width;
    m_nPageHeight = r.height;
    m_rcSlide = r;
    // A tenth of the width for each 10 ms tick, and at least 1 so that a very narrow area still
    // moves.
    m_nSlideStep = std::max(1, r.width / 10);
    m_rcSlide.x = r.x - r.width;  // from the left
    page->SetSize(m_rcSlide);
    page->Show();
    m_slideTimer.Start(10);
  } else {
    page->SetSize(r.x, r.y - 20, r.width, r.height);
    page->Show();
  }
  // The call page keeps its own refresh timer.
  CTabedDialog* call = Main_nCall && m_pages.size() > 3 ? m_pages[3] : nullptr;
  if (call && page == call) SetCaption(kCaptionCall);
  return true;
}

// One tick of the slide. It moves the page by a step while it is well short of the left edge, then
// snaps it to 0 and stops the timer.
void CTabDialog::SlideStep() {
  if (!m_pCurrentPage) {
    m_slideTimer.Stop();
    return;
  }
  // The page area may have changed size while the page slid in (the full
  // layout): the page keeps the area's size.
  const wxRect area = PageRect();
  m_nPageWidth = area.width;
  m_nPageHeight = area.height;
  m_rcSlide.y = area.y;
  m_rcSlide.height = area.height;
  m_nSlideStep = std::max(1, area.width / 10);
  // With a width of 805 the step is 80 and the limit is 4 - 80 = -76. The page starts at -805,
  // reaches -5 after ten ticks, and the eleventh tick puts it at exactly 0.
  if (m_rcSlide.x < 4 - m_nSlideStep) {
    m_rcSlide.x += m_nSlideStep;
    m_rcSlide.width = m_nPageWidth;
    m_pCurrentPage->SetSize(m_rcSlide);
    return;
  }
  m_rcSlide.x = 0;
  m_rcSlide.width = m_nPageWidth;
  m_pCurrentPage->SetSize(m_rcSlide);
  m_slideTimer.Stop();
}

void CTabDialog::SetCaptionText(const platform::WString& text) {
  if (wxWindow* cap = GetDlgItem(kCaption)) {
    cap->Hide();
    cap->SetLabel(ToWx(text));
    cap->Show();
  }
}

void CTabDialog::SetCaption(int stringId) { SetCaptionText(LangString(static_cast<uint32_t>(stringId))); }

platform::WString CTabDialog::Caption() const {
  wxWindow* cap = GetDlgItem(kCaption);
  return cap ? platform::Utf8ToWide(cap->GetLabel().utf8_string()) : platform::WString();
}

// Asks only while g_bAppLocked is set. The right password clears it, so the other protected
// buttons then open without asking.
bool CTabDialog::CheckPassword() {
  if (!g_bAppLocked) return true;
  CPasswordDlg dlg(this);
  dlg.m_bShowNotice = 1;
  if (dlg.DoModal() != 1) return false;
  g_bAppLocked = false;
  return true;
}

int CTabDialog::OpenWebPage() {
  if (!g_bNetConnected) {
    UiEnv().MessageBox(u"Please connect the internet call first!", wxOK);
    return 0;
  }
  // The desktop's browser takes only a web address.
  OpenLinkTarget(platform::WideToUtf8(platform::FromBuffer(Main_szURL, std::size(Main_szURL))));
  return 1;
}

int CTabDialog::OpenHelp() {
  SetCaption(kCaptionHelp);
  const platform::WString title = AppTitle() + u" Help";
  // The help viewer's window, whichever program shows it.
  if (platform::RaiseWindowTitled(platform::WideToUtf8(title))) return 1;
  // The file the settings name, else the pack's user guide.
  const std::string path = UiEnv().HelpFilePath();
  if (path.empty() || !wxFileExists(wxString::FromUTF8(path))) {
    UiEnv().MessageBox(LangString(kHelpMissing), wxOK);
    return 1;
  }
  OpenLinkTarget(path);
  return 1;
}

// Runs the button at `index`, which must be valid in both lists. Returns 0 when the click is
// refused, 1 when it was handled.
int CTabDialog::OnButton(int index) {
  // Read once, so that all checks of this click use the same modem state.
  const int hmin = m_pMain ? m_pMain->Status().m_nHMIN.load() : 0;
  const bool unprovisioned = hmin == 1 || hmin == 2;
  const int id = m_pageButtons[static_cast<size_t>(index)]->GetId();
  CTabedDialog* page = m_pages[static_cast<size_t>(index)];
  switch (id) {
    case kBtnConnect:
      if (unprovisioned) return 0;
      SetCaption(kCaptionConnect);
      break;
    case kBtnWeb:
      if (unprovisioned || !CheckPassword()) return 0;
      return OpenWebPage();
    case kBtnDeviceInfo:
      RunDeviceInfoDialog(this);
      return 1;
    case kBtnCall:
      // The call page is refused only for state 1, whereas the connection, web, message and phone
      // book buttons are refused for 2 as well.
      if (hmin == 1) return 0;
      SetCaption(kCaptionCall);
      if (m_pMain) CallPageRefreshList(m_pMain->m_pCallPage);
      break;
    case kBtnSms:
      if (unprovisioned || !CheckPassword()) return 0;
      if (m_pMain) SmsPageUpdateFolderCaptions(m_pMain->m_pSmsPage);
      SetCaption(kCaptionSms);
      break;
    case kBtnPhonebook:
      if (unprovisioned || !CheckPassword()) return 0;
      SetCaption(kCaptionPhonebook);
      break;
    case kBtnOptions:
      SetCaption(kCaptionOptions);
      // The PUK controls follow the PIN state each time the page is opened.
      if (m_pMain)
        OptionsPageEnablePuk(m_pMain->m_pOptionsPage, m_pMain->Logic().Pin().m_nPinState == kPinWaitPuk);
      break;
    case kBtnHelp:
      return OpenHelp();
    default:
      return 0;
  }
  return SelectPage(page) ? 1 : 0;
}

int CTabDialog::OnCommand(int id, wxWindow* from) {
  if (id >= 1260 && id <= 1263) return 0;  // the menu bar's drop-downs: not shown here
  switch (id) {
    case 32772:
      if (m_pMain) m_pMain->OnAbout();
      return 1;
    case 32783:
      RunDeviceInfoDialog(this);
      return 1;
    case 32775: OptionsPageCommand(m_pMain ? m_pMain->m_pOptionsPage : nullptr, 1086); return 1;
    case 32785: OptionsPageCommand(m_pMain ? m_pMain->m_pOptionsPage : nullptr, 1091); return 1;
    case 32786: OptionsPageCommand(m_pMain ? m_pMain->m_pOptionsPage : nullptr, 2900); return 1;
    case 32788: OptionsPageCommand(m_pMain ? m_pMain->m_pOptionsPage : nullptr, 2093); return 1;
    case 32789: OptionsPageCommand(m_pMain ? m_pMain->m_pOptionsPage : nullptr, 2088); return 1;
    case 32790: OptionsPageCommand(m_pMain ? m_pMain->m_pOptionsPage : nullptr, 2089); return 1;
    case 32791: OptionsPageCommand(m_pMain ? m_pMain->m_pOptionsPage : nullptr, 2090); return 1;
    case 32787: OptionsPageCommand(m_pMain ? m_pMain->m_pOptionsPage : nullptr, 1094); return 1;
    case 32774:
      if (m_pMain) m_pMain->Close();
      return 1;
    case 32784: {
      // Asks for the password every time, whether or not the program is locked, and does not
      // unlock it.
      CPasswordDlg dlg(this);
      if (dlg.DoModal() == 1) RunUsageAlertDialog(this);
      return 1;
    }
    default: break;
  }
  // A mapped command calls this method again with id 0 and its button; if that button does not
  // exist, `from` is null and the result is 0.
  if (id != 0) {
    auto it = m_commandMap.find(id);
    if (it == m_commandMap.end()) return 0;
    // As a click on the tab button.
    return OnCommand(0, GetDlgItem(it->second));
  }
  if (!from) return 0;
  for (size_t i = 0; i < m_pageButtons.size(); ++i) {
    if (m_pageButtons[i] != from) continue;
    const int index = static_cast<int>(i);
    const int help = Main_nCall ? 7 : 6;
    // The web and help buttons show no page, so they neither change the layout nor count as the
    // last page. Help sits at 7 with a call page and at 6 without.
    const bool keepsLayout = index == 1 || index == help;
    if (!keepsLayout) {
      // From the compact layout, a click on any other button first asks for the full window. In
      // the full layout, a second click on the same button asks for the restore instead: after a
      // click on index 4, another on 4 sends SC_RESTORE.
      if (g_bCompactLayout) {
        SendSysCommand(m_pMain, SC_MAXIMIZE);
      } else if (m_pMain && m_pMain->Status().m_bInitDone && index == m_nLastPage) {
        SendSysCommand(m_pMain, SC_RESTORE);
      }
      m_nLastPage = index;
    }
    return OnButton(index);
  }
  return 0;
}

// Returns at once unless the layout is compact, so a repeated request does nothing.
void CTabDialog::OnFullLayout() {
  if (!g_bCompactLayout) return;
  if (m_pMain) {
    // The full layout's size is the area inside the main window's frame.
    const ui::Rect was = m_pMain->InnerRect();
    // What the frame adds around the inner area. A client of 820 x 640 with an inner area of 800 x
    // 600 gives 20 x 40, which is then added to the size of m_rcFull.
    const wxSize frame = m_pMain->GetClientSize() - wxSize(was.Width(), was.Height());
    m_pMain->SetClientSize(m_pMain->m_rcFull.Width() + frame.x, m_pMain->m_rcFull.Height() + frame.y);
    const ui::Rect inner = m_pMain->InnerRect();
    // The 42 pixels left free at the bottom hold the speed labels placed below.
    SetSize(inner.left, inner.top, inner.Width(), inner.Height() - 42);
    // The speed labels in a row 40 pixels above the bottom.
    int x = 10;
    // The 0 is not a control but a gap of 260 pixels between the two pairs of labels.
    for (int lid : {1209, 1207, 0, 1210, 1208}) {
      if (lid == 0) {
        x += 260;
        continue;
      }
      if (wxWindow* l = m_pMain->GetDlgItem(lid)) {
        l->Move(inner.left + x, inner.bottom - 40);
        x += l->GetSize().x;
      }
    }
  }
  g_bCompactLayout = 0;
  LoadBackground();
  if (m_pMain) m_pMain->SetFrameState(1);
  if (wxWindow* area = GetDlgItem(kPageArea)) {
    const int top = (m_nLayout == 2 ? 88 : 0) + 23;
    area->SetSize(0, top, std::max(1, GetClientSize().x), std::max(1, GetClientSize().y - top));
  }
  const wxRect r = PageRect();
  for (CTabedDialog* p : m_pages) {
    p->SetSize(r);
    p->m_rcBack = ui::Rect{0, 0, r.width, r.height};
  }
  Refresh();
}

bool CTabDialog::SelectCallPage(const char16_t* caption) {
  CTabedDialog* call = Main_nCall && m_pages.size() > 3 ? m_pages[3] : nullptr;
  if (!call || !SelectPage(call)) return false;
  if (wxWindow* b = call->GetTabButton()) b->SetFocus();
  // Set after SelectPage, which puts its own caption on the call page and would overwrite this
  // one.
  SetCaptionText(caption);
  return true;
}

// Dials only when the call page could be shown; a current page that refuses to be left stops the
// dialling too.
int CTabDialog::OnDialRequest(const platform::WString& number) {
  if (SelectCallPage(u"  CALL")) CallPageDial(m_pMain ? m_pMain->m_pCallPage : nullptr, number);
  return 0;
}

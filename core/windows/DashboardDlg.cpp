/*
 * Runs the main window as the view of a CMainWindowLogic: the logic decides, and this class
 * carries its orders out on the status labels, tray icon, tab pages, popups and splash.
 * OnInitDialog calls the base, through which OnDialogShown builds the tabs and pages, and ends in
 * the logic's own InitDialog. Power events, the hot key and status messages reach the window
 * through the logic's SendToWindow or PostToWindow, so they are handled in the window's turn. A
 * picture mode driven by two timers saves the window and the registered scenes to files, then ends
 * the dialog.
 */
#include "core/windows/DashboardDlg.h"

#include <unistd.h>
#include <cstdio>
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>

#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/PageSteps.h"
#include "core/windows/SmallDialogs.h"
#include "core/windows/TabDialog.h"
#include "platform/win32/UiThread.h"
#include "ui/BitmapStatic.h"
#include "ui/SkinDraw.h"
#include "ui/SkinEvents.h"

CDashboardDlg* g_pMainDlg = nullptr;

namespace {

constexpr int kStringShown = 212, kStringHidden = 213, kStringAbout = 101;
constexpr int kBitmapStrip = 344;
// CreateTabs keeps this height free below the compact container, FitFullLayoutToPages adds it to
// the pages' height and Render draws the strip in it, so the three must agree.
constexpr int kStripHeight = 42;

// Gives an invalid icon when the id has no file or the image cannot be decoded; SetTitleAndTray
// tests for that and falls back to the window's icon.
wxIcon PackIcon(int id) {
  wxIcon icon;
  std::string path = UiEnv().IconPath(id);
  if (path.empty()) return icon;
  wxLogNull quiet;
  EnsureImageHandlers();
  wxImage img(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY);
  if (img.IsOk()) icon.CopyFromBitmap(wxBitmap(img));
  return icon;
}

// The --screenshots scenes, in the order they were added.
std::vector<CDashboardDlg::ScreenshotScene>& Scenes() {
  // A static inside a function is built on first use, so a scene can be added before the globals
  // of this file are initialised. The list is shared by the whole process, not held per window.
  static std::vector<CDashboardDlg::ScreenshotScene> scenes;
  return scenes;
}
std::string& ScenePrefix() {
  static std::string prefix;
  return prefix;
}
std::function<void(const std::string&, wxWindow*)>& SceneObserver() {
  static std::function<void(const std::string&, wxWindow*)> observer;
  return observer;
}

}  // namespace

// ---- tray icon ----

CTrayIcon::CTrayIcon(CDashboardDlg* owner) : m_pOwner(owner) {
  Bind(wxEVT_TASKBAR_LEFT_DCLICK, [this](wxTaskBarIconEvent&) { OnDoubleClick(); });
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    if (e.GetId() == kMenuShowHide) m_pOwner->OnShowHide();
    else if (e.GetId() == kMenuAbout) m_pOwner->OnAbout();
  });
}

// States 0 and 1 count as on screen, the same test OnShowHide makes, so the menu text matches what
// the command will do. State 2, set on hiding, gives the other string.
platform::WString CTrayIcon::ShowHideText() const {
  const int state = m_pOwner->FrameState();
  const int id = state == 0 || state == 1 ? kStringShown : kStringHidden;
  return FormatPackString(LangString(id), platform::FromBuffer(Main_szPrefixName, std::size(Main_szPrefixName)));
}

// Built anew each time it opens, so that the text follows the current frame state. The tray icon's
// base class deletes the returned menu after use.
wxMenu* CTrayIcon::CreatePopupMenu() {
  // Menu 129: show or hide, and About.
  auto* menu = new wxMenu;
  menu->Append(kMenuShowHide, ToWx(ShowHideText()));
  menu->Append(kMenuAbout,
               ToWx(FormatPackString(LangString(kStringAbout),
                                     platform::FromBuffer(Main_szPrefixName, std::size(Main_szPrefixName)))));
  return menu;
}

// A double click brings the window up whatever its state and does not hide it, unlike the menu's
// OnShowHide. Frame state 0 stands for the compact layout and 1 for the full one.
void CTrayIcon::OnDoubleClick() {
  m_pOwner->Show();
  m_pOwner->Raise();
  m_pOwner->SetFrameState(g_bCompactLayout ? 0 : 1);
  m_pOwner->Refresh();
}

// ---- construction ----

CDashboardDlg::CDashboardDlg(wxWindow* parent, Context context)
    : CBaseDialog(kTemplate, parent),
      m_pPort(context.port),
      m_pSmsData(context.smsData),
      m_pPbData(context.pbData),
      m_context(std::move(context)) {
  // `context` has been moved from by now, so the services are taken from m_context. The window
  // passes itself twice, once for each interface the logic talks to.
  m_logic = std::make_unique<CMainWindowLogic>(m_pPort, g_AtDispatcher, *this, *this, m_context.services);
  m_logic->SetSmsData(m_pSmsData);
  m_nBackStyle = 0;
  // Polls until the window is worth a picture: a target is set, the window is shown, label 1136
  // has its text and no page is sliding. While one of these is missing, the handler returns and
  // the next tick tries again.
  m_screenshotTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if ((m_strScreenshot.empty() && m_strScreenshotDir.empty()) || !IsShown()) return;
    CBitmapStatic* op = StatusLabel(1136);
    if (!op || op->Text().empty()) return;
    // Not while the first page still slides in.
    if (m_pTabDialog && m_pTabDialog->Sliding()) return;
    // Stopped before events are dispatched, so that no further tick starts the pictures again. The
    // yield lets waiting paint events finish before the window is copied.
    m_screenshotTimer.Stop();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
    if (!m_strScreenshot.empty()) TakePicture(this, m_strScreenshot);
    // In a directory run the dialog is ended by RunScene after the last scene. Passing
    // Scenes().size(), one past the last index, takes RunScene straight to that end.
    if (!m_strScreenshotDir.empty()) {
      if (SceneObserver()) SceneObserver()("main", this);
      // A picture that cannot be written ends the run at once.
      RunScene(TakePicture(this, m_strScreenshotDir + "/main.png") ? 0 : Scenes().size());
      return;
    }
    if (m_logic->PrepareExit()) EndDialog();
  });
  // Fires when a scene has not reported in time and goes on with the one after it.
  m_sceneLimit.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RunScene(m_nScene + 1); });
}

CDashboardDlg::~CDashboardDlg() {
  m_screenshotTimer.Stop();
  m_sceneLimit.Stop();
  // Nothing posted may reach the window from here on, and a thread waiting
  // for the window (a suspend being handled) stops waiting; the logic clears
  // its slots and waits for their handlers as it goes.
  m_logic->WindowGone();
  // The callbacks of the power watch and the hot key use m_logic, so both are shut off before it
  // is destroyed below. The tray icon holds a bare pointer to this window and also goes while the
  // window is still whole.
  m_sleepWatch.Stop();
  m_hotKey.Unregister();
  if (m_pTray) m_pTray->RemoveIcon();
  m_pTray.reset();
  m_logic.reset();
  CDialogSkin::SetMainWindow(nullptr);
}

wxWindow* CDashboardDlg::CreateControl(const UiControlTemplate& c) {
  // The listed ids become picture labels instead of the template's controls and are entered in
  // m_statusLabels, which StatusLabel searches.
  for (int id : kLabelIds)
    if (c.id == id) {
      // wx window ids end at 32767: the labels 51271 and 51272 are found
      // through the map only.
      auto* label = new CBitmapStatic(this, id < 32767 ? id : wxID_ANY, wxPoint(c.x, c.y), wxSize(c.width, c.height));
      m_statusLabels[id] = label;
      return label;
    }
  return CBaseDialog::CreateControl(c);
}

// Null for a label that the template did not create; callers test for it and leave that label out.
CBitmapStatic* CDashboardDlg::StatusLabel(int id) const {
  auto it = m_statusLabels.find(id);
  return it == m_statusLabels.end() ? nullptr : it->second;
}

bool CDashboardDlg::OnInitDialog() {
  CDialogSkin::SetMainWindow(this);
  Bind(wxEVT_DASH_LAYOUT, [this](wxCommandEvent& e) {
    // The full layout (WM_USER+43) goes to the tab container; the way back
    // (WM_USER+44) has no effect.
    if (e.GetInt() == kMsgFullLayout && m_pTabDialog) m_pTabDialog->OnFullLayout();
  });
  // 1: the base (and through OnDialogShown the tabs).
  CBaseDialog::OnInitDialog();
  // 3-5: the status row's background, the QMI observer, the cursor.
  m_bmpStrip = LoadPackBitmap(kBitmapStrip);
  // Called after the strip is loaded, because Render draws it as part of the background.
  BackgroundChanged();
  AttachQmi();
  {
    // A missing or unreadable cursor file leaves the ordinary cursor, and the log guard keeps the
    // toolkit from reporting it in a window.
    wxLogNull quiet;
    const std::string cursor = UiEnv().ResolvePath(u"skin\\Cursor.cur");
    if (wxFileExists(wxString::FromUTF8(cursor))) {
      wxCursor c(wxString::FromUTF8(cursor), wxBITMAP_TYPE_CUR);
      if (c.IsOk()) SetCursor(c);
    }
  }
  StartPowerWatch();
  // 2 and 6 to 18.
  return m_logic->InitDialog();
}

bool CDashboardDlg::OnDialogShown() {
  CreateTabs();
  return true;
}

bool CDashboardDlg::CreateTabs() {
  m_pTabDialog = new CTabDialog(this, this);
  if (!m_pTabDialog->CreateFromTemplate() || !CreatePages()) return false;
  // The pages must exist by now, since their needed size is asked for, and the rectangles must
  // have grown before the container is sized and laid out.
  FitFullLayoutToPages();
  m_bSkinButtons = true;
  SetSkinStyle(Setup_nSkinStyle);
  // Read after SetSkinStyle, because a loaded skin decides the inner area. With an inner height of
  // 300, the compact container gets 300 - 42 = 258.
  const ui::Rect inner = InnerRect();
  // Compact: the container as high as the client less the status strip;
  // start-up then switches to the full layout.
  m_pTabDialog->SetSize(inner.left, inner.top, inner.Width(),
                        g_bCompactLayout ? inner.Height() - kStripHeight : 100);
  m_pTabDialog->Show();
  if (!g_bCompactLayout) {
    // The speed labels side by side, 20 pixels above the bottom.
    int x = 10;
    // The list gives the order from left to right. Each label starts where the previous one ends:
    // after a first label 60 wide at 10, the second stands at 70. A missing label leaves no gap.
    for (int id : {1209, 1207, 1210, 1208})
      if (CBitmapStatic* l = StatusLabel(id)) {
        // Taking off the label's own height puts the lower edges on one line even when the heights
        // differ.
        l->Move(x, inner.bottom - 20 - l->GetSize().y);
        x += l->GetSize().x;
      }
  }
  m_pTabDialog->DoLayout();
  return true;
}

// A null page is one that its factory did not supply and is passed over. A page that cannot be
// built from its template is destroyed and gets no tab.
void CDashboardDlg::AddTabPage(CTabedDialog* page, int buttonId) {
  if (!page) return;
  if (!page->CreateFromTemplate()) {
    page->Destroy();
    return;
  }
  m_pTabDialog->AddPage(page, buttonId);
}

bool CDashboardDlg::CreatePages() {
  wxWindow* c = m_pTabDialog;
  CTabedDialog* p;
  // In this order; each part replaces its own step.
  AddTabPage(p = CreateConnectPage(c, 1, &m_pConnectPage), CTabDialog::kBtnConnect);
  // The slots are those ContainerPage reads: 0 connect, 1 call, 2 messages, 3 phonebook, 4
  // options. The second and third connect pages and the help page have no slot, so SelectPage
  // cannot reach them.
  m_containerPages[0] = p;
  AddTabPage(CreateConnectPage(c, 2, &m_pConnectPage2), CTabDialog::kBtnWeb);
  AddTabPage(CreateConnectPage(c, 3, &m_pConnectPage3), CTabDialog::kBtnDeviceInfo);
  // Without the call feature neither the page nor its tab is made, and HasPage tells the logic so
  // through m_pCallPage.
  if (Main_nCall) {
    AddTabPage(p = CreateCallPage(c, &m_pCallPage), CTabDialog::kBtnCall);
    m_containerPages[1] = p;
  }
  AddTabPage(p = CreateSmsPage(c, &m_pSmsPage), CTabDialog::kBtnSms);
  m_containerPages[2] = p;
  AddTabPage(p = CreatePhonebookPage(c, &m_pPhonebookPage), CTabDialog::kBtnPhonebook);
  m_containerPages[3] = p;
  AddTabPage(p = CreateOptionsPage(c, 1, &m_pOptionsPage), CTabDialog::kBtnOptions);
  m_containerPages[4] = p;
  if (Main_nHelp) AddTabPage(CreateOptionsPage(c, 2, &m_pHelpPage), CTabDialog::kBtnHelp);
  for (wxWindow* w : GetChildren()) SkinChildButton(w);
  return true;
}

CTabedDialog* CDashboardDlg::ContainerPage(Page page) const {
  switch (page) {
    case Page::Connect: return m_containerPages[0];
    case Page::Call: return m_containerPages[1];
    case Page::Sms: return m_containerPages[2];
    case Page::Phonebook: return m_containerPages[3];
    case Page::Options: return m_containerPages[4];
  }
  return nullptr;
}

void CDashboardDlg::Render(wxDC& dc) {
  CBaseDialog::Render(dc);
  if (!m_bmpStrip.IsOk()) return;
  // The status row's strip along the bottom of the area inside the frame;
  // the labels on it show it through.
  const ui::Rect inner = InnerRect();
  wxMemoryDC mem;
  mem.SelectObjectAsSource(m_bmpStrip);
  // Stretches the whole bitmap, whatever its size, to the inner width and the fixed strip height.
  // It is drawn after the base's background, which would otherwise cover it.
  dc.StretchBlit(inner.left, inner.bottom - kStripHeight, inner.Width(), kStripHeight, &mem, 0, 0,
                 m_bmpStrip.GetWidth(), m_bmpStrip.GetHeight());
}

void CDashboardDlg::FitFullLayoutToPages() {
  // Pages whose texts made them larger than their templates widen the full
  // layout (and the compact one across) so that they show whole.
  const wxSize pages = m_pTabDialog->PagesNeed();
  // The layout only grows, since a negative difference counts as 0. Pages that need 820 by 500 in
  // a full layout of 800 by 520 give dx = 20 and dy = 500 + 42 - 520 = 22.
  const int dx = std::max(0, pages.x - m_rcFull.Width());
  const int dy = std::max(0, pages.y + kStripHeight - m_rcFull.Height());
  m_rcFull.right += dx;
  m_rcFull.bottom += dy;
  m_rcPages.right += dx;
  m_rcPages.bottom += dy;
  m_rcCompact.right += dx;
}

ui::Rect CDashboardDlg::InnerRect() const {
  // The skinned frame is drawn inside the window: its inside is the client.
  if (m_skin.IsInstalled() && m_skin.IsLoaded()) return m_skin.InnerRect();
  // Without a loaded skin the whole client area counts as the inside, starting at 0, 0.
  return ui::Rect{0, 0, GetClientSize().x, GetClientSize().y};
}

void CDashboardDlg::LayoutStatusBar() {
  const int bottom = InnerRect().bottom;
  const int innerLeft = InnerRect().left;
  int x = 10;
  // The list order, not the id order, is the order on screen. With innerLeft 4 and widths 16 and
  // 30, the first three labels stand at 14, 30 and 60. The widths are read at each call, so a
  // label that changed size moves its neighbours only when this runs again.
  for (int id : {1131, 1140, 51272, 1132, 1135, 1133, 1138, 1134, 1137, 51271, 1136, 1139})
    if (CBitmapStatic* l = StatusLabel(id)) {
      l->Move(innerLeft + x, bottom - 16);
      x += l->GetSize().x;
    }
}

// A suspend is sent, so the watch's callback waits until the logic has handled it, before the
// machine goes to sleep. A resume is only posted, as nothing has to wait for it.
void CDashboardDlg::StartPowerWatch() {
  // The system bus (DBUS_SYSTEM_BUS_ADDRESS may name another); without one
  // the window does without power events.
  m_sleepWatch.Start({[this] { m_logic->SendToWindow([this] { m_logic->OnSuspend(); }); },
                      [this] { m_logic->PostToWindow([this] { m_logic->OnResume(); }); }});
}

// ---- operations ----

void CDashboardDlg::BringToFront() {
  Iconize(false);
  Show();
  Raise();
}

// A negative frame state means that there is nothing to toggle. Hiding sets state 2; showing again
// picks 0 or 1 from the layout setting, not from the state before the hiding.
void CDashboardDlg::OnShowHide() {
  const int state = FrameState();
  if (state < 0) return;
  if (state == 0 || state == 1) {
    Hide();
    SetFrameState(2);
  } else {
    Show();
    Raise();
    SetFrameState(g_bCompactLayout ? 0 : 1);
    Refresh();
  }
}

void CDashboardDlg::OnAbout() { RunAboutDialog(this, Status().m_strFirmwareVersion, Status().m_strDeviceId); }

void CDashboardDlg::OnHotKey() {
  ++m_nHotKeyPresses;
  RunHotKeyDialog(this);
}

int CDashboardDlg::RunProgressDialog(int range, int step) {
  // If either value is 0, both are replaced: a range of 100 with step 0 becomes 10 and 1, not 100
  // and 1.
  if (range == 0 || step == 0) {
    range = 10;
    step = 1;
  }
  CProgressDlg progress(this, range, step);
  // The dialog lives on this stack frame, so the pointer is set only while DoModal runs.
  // CloseProgress reads it to find the open dialog, and clearing it afterwards keeps a later call
  // from using a destroyed one.
  m_pProgressDlg = &progress;
  progress.DoModal();
  m_pProgressDlg = nullptr;
  return 0;
}

// Only asks the dialog to close; RunProgressDialog clears the pointer once DoModal has returned.
// False means that no progress window was open.
bool CDashboardDlg::CloseProgress() {
  if (!m_pProgressDlg) return false;
  m_pProgressDlg->PostClose();
  return true;
}

void CDashboardDlg::OnSkinStyleChanged(int style) {
  SetSkinStyle(style);
  Refresh();
}

// Close goes to the logic, and maximise enlarges the tab container in place of the usual window
// maximising. Restore reaches the base when the frame is not in state 1, which covers bringing
// back a minimised window.
void CDashboardDlg::OnSysCommand(int command) {
  switch (command) {
    case kSysCmdAbout: OnAbout(); break;
    case SC_CLOSE: m_logic->OnClose(); break;
    case SC_MAXIMIZE:
      if (m_pTabDialog) m_pTabDialog->OnFullLayout();
      SetFrameState(1);
      break;
    case SC_RESTORE:
      // Back to the compact layout: the frame state only.
      if (FrameState() == 1) SetFrameState(0);
      else CBaseDialog::OnSysCommand(command);
      break;
    default: CBaseDialog::OnSysCommand(command); break;
  }
}

// Takes the same road as SC_CLOSE: nothing is ended here, the logic decides and calls EndDialog
// when it agrees.
void CDashboardDlg::OnCancel() { m_logic->OnClose(); }

void CDashboardDlg::ScreenshotWhenReady(const std::string& path) {
  m_strScreenshot = path;
  // The path alone starts nothing; the handler bound in the constructor checks every 200 ms until
  // the window is ready.
  m_screenshotTimer.Start(200);
}

void CDashboardDlg::AddScreenshotScene(ScreenshotScene scene) { Scenes().push_back(std::move(scene)); }

void CDashboardDlg::SetScenePrefix(std::string prefix) { ScenePrefix() = std::move(prefix); }

void CDashboardDlg::SetSceneObserver(std::function<void(const std::string&, wxWindow*)> observer) {
  SceneObserver() = std::move(observer);
}

void CDashboardDlg::ScreenshotsWhenReady(const std::string& dir) {
  m_strScreenshotDir = dir;
  m_screenshotTimer.Start(200);
}

// Starts one scene and returns; the scene's report or the time limit calls it again with the next
// index. Names that do not begin with the prefix are passed over: "sms" takes "sms-list" but not
// "new-sms", and an empty prefix takes all. An index at or past the end finishes the run.
void CDashboardDlg::RunScene(size_t index) {
  m_sceneLimit.Stop();
  while (index < Scenes().size() && Scenes()[index].name.rfind(ScenePrefix(), 0) != 0) ++index;
  m_nScene = index;
  // Makes the callbacks of earlier scenes void. If scene 5 runs into its limit, the next call
  // raises the token to 6, and a late report still carrying 5 is dropped instead of moving the run
  // on twice.
  const int token = ++m_nSceneToken;
  if (index >= Scenes().size()) {
    m_strScreenshotDir.clear();
    if (m_logic->PrepareExit()) EndDialog();
    return;
  }
  // A scene that never reports would otherwise stop the whole run; after 30 seconds the next one
  // starts.
  m_sceneLimit.StartOnce(30000);
  const ScreenshotScene& scene = Scenes()[index];
  // The callback may be called after this function has returned, so it holds its own copy of the
  // name as well as the index and token.
  scene.run(*this, [this, token, index, name = scene.name](wxWindow* shown) {
    if (token != m_nSceneToken) return;  // too late: the scene was skipped
    // A scene that reports a null window has nothing to picture; that counts as success and the
    // run goes on.
    bool saved = true;
    if (shown) {
      if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
      if (SceneObserver()) SceneObserver()(name, shown);
      saved = TakePicture(shown, m_strScreenshotDir + "/" + name + ".png");
    }
    // The scene's own window ends first; a failed picture skips the rest.
    CallAfter([this, next = saved ? index + 1 : Scenes().size()] { RunScene(next); });
  });
}

bool CDashboardDlg::SaveScreenshot(const std::string& path) { return SaveWindowPicture(this, path); }

bool CDashboardDlg::TakePicture(wxWindow* window, const std::string& path) {
  if (SaveWindowPicture(window, path)) return true;
  std::fprintf(stderr, "orvo-talvex-nimb: cannot write the picture %s\n", path.c_str());
  // Remembers the failure beyond this call, while the false result lets a scene run jump to its
  // end.
  m_bScreenshotFailed = true;
  return false;
}

bool CDashboardDlg::SaveWindowPicture(wxWindow* window, const std::string& path) {
  if (!window) return false;
  // The windows the top-level window owns (a progress window, say) stay in
  // front of it and are drawn into its picture where they stand.
  std::vector<wxWindow*> owned;
  // `window` may be a page or other child, so its top-level parent is the one raised. Only visible
  // windows owned directly by that parent are collected, and they are raised after it so that it
  // does not cover them.
  if (wxWindow* top = wxGetTopLevelParent(window)) {
    top->Raise();
    for (wxWindow* w : wxTopLevelWindows)
      if (w != top && w->IsShown() && w->GetParent() == top) owned.push_back(w);
    for (wxWindow* w : owned) w->Raise();
  }
  window->Update();
  const wxSize size = window->GetSize();
  // The drawing contexts live in the block below so that the bitmap is released from them before
  // SaveFile reads it.
  wxBitmap bmp(size.x, size.y, 24);
  {
    // What the X server shows of the window now.
    wxMemoryDC mem(bmp);
    wxWindowDC dc(window);
    mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    const wxRect area = window->GetScreenRect();
    for (wxWindow* w : owned) {
      // Only the overlapping part is copied. With the picture's window at 100,100 and an owned one
      // at 60,120 sized 100 by 50, the overlap is 60 wide: it is read from 40,0 of the owned
      // window and drawn at 0,20. One lying wholly outside is left out.
      const wxRect in = w->GetScreenRect().Intersect(area);
      if (in.IsEmpty()) continue;
      w->Update();
      wxWindowDC front(w);
      const wxPoint from = in.GetPosition() - w->GetScreenPosition();
      mem.Blit(in.x - area.x, in.y - area.y, in.width, in.height, &front, from.x, from.y);
    }
  }
  EnsureImageHandlers();
  // A failure is the caller's to report: the toolkit's own error window
  // would wait for a click that a picture run never gives.
  wxLogNull quiet;
  return bmp.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

// ---- IMainWindowView ----

void CDashboardDlg::SetStatusLabel(const indicators::LabelUpdate& u) {
  CBitmapStatic* label = StatusLabel(u.label);
  if (!label) return;
  label->SetBitmap(static_cast<unsigned>(u.picture));
  // A string id other than 0 wins over the literal text. Without setText the label keeps its old
  // text and only the picture changes.
  if (u.setText) label->SetText(u.textString ? LangString(static_cast<uint32_t>(u.textString)) : u.text);
  label->Refresh();
}

void CDashboardDlg::RegisterHotKey() {
  // Ctrl+Alt+Shift+S; a failure (no X display, another program holds it) is ignored.
  m_hotKey.Register(platform::GlobalHotKey::kControl | platform::GlobalHotKey::kAlt |
                        platform::GlobalHotKey::kShift,
                    'S', [this] { m_logic->PostToWindow([this] { OnHotKey(); }); });
}

void CDashboardDlg::SetTitleAndTray(const platform::WString& title) {
  SetTitle(ToWx(title));
  // A second call replaces the icon object, and the assignment destroys the earlier one.
  m_pTray = std::make_unique<CTrayIcon>(this);
  wxIcon icon = PackIcon(kIconId);
  // With neither icon valid the tray object exists but shows nothing.
  if (!icon.IsOk()) icon = m_hIcon;
  if (icon.IsOk()) m_pTray->SetIcon(wxBitmapBundle::FromBitmap(wxBitmap(icon)), ToWx(title));
}

void CDashboardDlg::ShowMinimised() {
  Show();
  Iconize(true);
}

void CDashboardDlg::RestoreWindow() {
  Iconize(false);
  Show();
  Raise();
}

void CDashboardDlg::HideWindow() { Hide(); }

void CDashboardDlg::PostMinimise() {
  // Posted, so the caller's work finishes before the window is minimised.
  m_logic->PostToWindow([this] { SendSysCommand(this, SC_MINIMIZE); });
}

void CDashboardDlg::SwitchToFullLayout() {
  if (m_pTabDialog) m_pTabDialog->OnFullLayout();
  // Follows the layout change, because the labels are placed from the window's bottom edge, which
  // that change may move.
  LayoutStatusBar();
}

void CDashboardDlg::EndDialog() {
  // The picture run and the logic can both ask for the end; the first call counts and later ones
  // do nothing.
  if (m_bEnded) return;
  m_bEnded = true;
  // EndModal is valid only for a dialog running modally; one shown in the ordinary way is hidden.
  if (IsModal()) EndModal(1);
  else Hide();
}

void CDashboardDlg::MessageBoxText(const platform::WString& text) { UiEnv().MessageBox(text, wxOK); }
void CDashboardDlg::MessageBoxString(int id) { UiEnv().MessageBox(LangString(static_cast<uint32_t>(id)), wxOK); }

void CDashboardDlg::EndProcess(int code) {
  // _exit skips destructors, exit handlers and the usual flushing of streams, so buffered output
  // is written out first.
  std::fflush(nullptr);
  ::_exit(code);
}

bool CDashboardDlg::HasPage(Page page) {
  switch (page) {
    case Page::Call: return m_pCallPage != nullptr;
    case Page::Options: return m_pOptionsPage != nullptr;
    case Page::Sms: return m_pSmsPage != nullptr;
    case Page::Phonebook: return m_pPhonebookPage != nullptr;
    case Page::Connect: return m_pConnectPage != nullptr;
  }
  return false;
}

bool CDashboardDlg::SelectPage(Page page) {
  CTabedDialog* p = ContainerPage(page);
  // False for a page that has no slot entry, or before the tab container exists.
  return p && m_pTabDialog && m_pTabDialog->SelectPage(p);
}

// m_pCallPage is handed on untested, here and in the calls below; it is null when
// HasPage(Page::Call) says no, so the page functions have to accept null.
void CDashboardDlg::DisableCallControls() { CallPageDisableControls(m_pCallPage); }
void CDashboardDlg::HideCallButtons() { CallPageHideCallButtons(m_pCallPage); }
bool CDashboardDlg::CallInProgress() { return CallPageInCall(m_pCallPage); }
void CDashboardDlg::SetCallerNumber(const platform::WString& n) { CallPageSetCallerNumber(m_pCallPage, n); }
void CDashboardDlg::ShowCallText(const platform::WString& t) { CallPageShowText(m_pCallPage, t); }
void CDashboardDlg::CallEnded() { CallPageCallEnded(m_pCallPage); }

void CDashboardDlg::HangUpCall() { CallPageHangUp(m_pCallPage); }

void CDashboardDlg::AnswerCall() { CallPageAnswer(m_pCallPage); }
void CDashboardDlg::UpdateOptionsCommands() { OptionsPageUpdateCommandStates(m_pOptionsPage, 0); }
void CDashboardDlg::RunActivation() {
  // The options page's activation command; the activation window itself
  // while that page is not built. Opened once the road has finished.
  if (m_pOptionsPage) OptionsPageCommand(m_pOptionsPage, 1096);
  else CallAfter([this] { RunActivationDialog(this); });
}
void CDashboardDlg::ProgrammingResult(bool success) { CallPageProgrammingResult(m_pCallPage, success); }
void CDashboardDlg::ReadDeviceContacts() { PhonebookPageReadDeviceContacts(m_pPhonebookPage); }
void CDashboardDlg::InitModemMessageStorage() { SmsPageInitModemStorage(m_pSmsPage); }
void CDashboardDlg::RefreshSmsPage(int folder, int view) { SmsPageRefreshFolder(m_pSmsPage, folder, view); }
void CDashboardDlg::ShowPendingSms() { SmsPageShowNewSmsPopup(m_pSmsPage); }
void CDashboardDlg::UpdateSmsCaptions() { SmsPageUpdateFolderCaptions(m_pSmsPage); }
void CDashboardDlg::SetSmsPageVoiceMail(bool setState, const platform::WString& state,
                                        const platform::WString& count) {
  SmsPageSetVoiceMail(m_pSmsPage, setState, state, count);
}
// Popup kind 1 is the message notice with its number; ShowCallPopup uses kind 0, which needs none.
void CDashboardDlg::ShowMessageNotice(const platform::WString& number) { ShowPopup(this, 1, number); }
void CDashboardDlg::StartConnection() { ConnectPageConnect(m_pConnectPage); }
bool CDashboardDlg::NetworkSearchWaiting(bool close) { return ConnectPageSearchWaiting(m_pConnectPage, close); }
void CDashboardDlg::ShowCallPopup() { ShowPopup(this, 0); }
// The leading :: picks the free function. The bare name would find this member, which takes no
// argument, and would not compile.
bool CDashboardDlg::CloseCallPopup() { return ::CloseCallPopup(this); }
void CDashboardDlg::CloseNewMessagePopup() { ::CloseNewMessagePopup(this); }

void CDashboardDlg::CloseFlashMessagePopup() { ::CloseFlashMessagePopup(this); }
int CDashboardDlg::RunExitChoice() { return RunExitDialog(this); }
void CDashboardDlg::RunPinInput() { RunPinInputDialog(this, m_logic->Pin()); }
void CDashboardDlg::AttachQmi() { AttachQmiObserver(this); }
void CDashboardDlg::DisconnectQmi() { ::DisconnectQmi(); }

void CDashboardDlg::ShowSplash() {
  // The splash callbacks are optional, and calling an empty std::function throws, hence the test.
  if (m_context.ensureSplash) m_context.ensureSplash();
}

void CDashboardDlg::DestroySplash() {
  if (m_context.destroySplash) m_context.destroySplash();
}

// ---- IModemStatusSink ----

void CDashboardDlg::PostMessageBox(int id) {
  // Posted, so the sender does not wait for the user to answer the box.
  m_logic->PostToWindow([this, id] { MessageBoxString(id); });
}

void CDashboardDlg::PostTextBox(const std::string& text) {
  // Converted before posting, so that the queued work holds its own text; the caller's string may
  // be gone when it runs.
  const platform::WString t = platform::Utf8ToWide(text);
  m_logic->PostToWindow([t] { UiEnv().MessageBox(t, wxOK); });
}

void CDashboardDlg::PostToConnectionPage(int) {
  // WM_USER+n to the connection page: it reads the state it is told about
  // once it exists.
}

void CDashboardDlg::PostAskPin() {
  m_logic->PostToWindow([this] { m_logic->OnAskPin(); });
}

platform::WString CDashboardDlg::LoadString(int id) { return LangString(static_cast<uint32_t>(id)); }

void CDashboardDlg::EnsureSplash() { ShowSplash(); }

void CDashboardDlg::SplashText(const platform::WString& text) {
  if (m_context.splashText) m_context.splashText(text);
}

void CDashboardDlg::PumpPaint() {
  // Handles only user-interface events, so the windows repaint during long work while events of
  // other kinds wait. Without a running event loop it does nothing.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

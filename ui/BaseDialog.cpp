/*
 * Turns a dialog template into a live wx window and paints it. CreateFromTemplate makes the
 * window, binds the events, creates the controls and then calls OnInitDialog, which builds the
 * menu, reloads the settings and loads the background. Render draws both the window itself and
 * m_bgCache, the copy from which PaintBackgroundUnder serves the area behind a child. Whatever
 * changes the picture must therefore drop that cache. SetSkin acts on flags that have to be set
 * before it is called, and the buttons it skins share one m_buttonSkin owned by the dialog.
 */
#include "ui/BaseDialog.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/eventfilter.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "ui/ControlFit.h"
#include "ui/SkinButton.h"
#include "ui/SkinDraw.h"

// An unknown id, a missing file and an unreadable image all give an invalid bitmap, so callers
// test IsOk before they draw.
wxBitmap LoadPackBitmap(int id) {
  std::string path = UiEnv().BitmapPath(id);
  if (path.empty()) return wxBitmap();
  EnsureImageHandlers();
  // Silences the error messages wx would log for an image it cannot load.
  wxLogNull quiet;
  wxImage img;
  if (!wxFileExists(wxString::FromUTF8(path)) || !img.LoadFile(wxString::FromUTF8(path)))
    return wxBitmap();
  // Without its alpha channel the image becomes an opaque 24-bit bitmap, and each pixel is drawn
  // in its full colour.
  if (img.HasAlpha()) img.ClearAlpha();
  return wxBitmap(img, 24);
}

namespace {

// Left clicks while a window titled "View Message" is active go to the
// message module, which drops the pending new message.
class ViewMessageFilter : public wxEventFilter {
 public:
  // wx calls this before the event reaches its window. Event_Skip lets normal handling go on, so
  // the click still does its usual work.
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_LEFT_DOWN) {
      wxWindow* active = wxGetActiveWindow();
      wxWindow* top = active ? wxGetTopLevelParent(active) : nullptr;
      if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(top))
        if (tlw->GetTitle() == "View Message") UiEnv().OnViewMessageClick();
    }
    return Event_Skip;
  }
};

// Called for each dialog created, but the filter is added once and stays. A second one would
// report the same click twice.
void InstallViewMessageFilter() {
  static ViewMessageFilter* filter = nullptr;
  if (filter == nullptr) {
    filter = new ViewMessageFilter;
    wxEvtHandler::AddFilter(filter);
  }
}

}  // namespace

// Only the first %s takes the argument, and the inserted text is not scanned again. "%s 100%% %s"
// with "Dash" gives "Dash 100% %s". A lone percent sign, also one at the end, is copied as it is.
platform::WString FormatPackString(const platform::WString& format, const platform::WString& arg) {
  platform::WString out;
  bool used = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      if (format[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if (format[i + 1] == u's' && !used) {
        out += arg;
        used = true;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

wxWindow* CreateTemplateControl(wxWindow* parent, const UiControlTemplate& c) {
  wxPoint pos(c.x, c.y);
  wxSize size(c.width, c.height);
  wxString text = ToWx(c.text);
  // wx window ids end at 32767; a control with a larger id is found by its
  // dialog's own map.
  wxWindowID id = c.id < 0 || c.id >= 32767 ? wxID_ANY : c.id;
  const std::string& k = c.cls;
  // Both kinds become CSkinButton, the type SetSkin looks for when it walks the children.
  if (k == "BUTTON" || k == "DEFPUSHBUTTON")
    return new CSkinButton(parent, id, text, pos, size, k == "DEFPUSHBUTTON");
  if (k == "STATIC") {
    // The text of a bitmap label is the number of a pack bitmap: "206" loads bitmap 206.
    if (c.HasStyle("BITMAP")) {
      wxBitmap bmp = LoadPackBitmap(std::atoi(platform::WideToUtf8(c.text).c_str()));
      return new wxStaticBitmap(parent, id, bmp, pos, size);
    }
    long style = c.HasStyle("CENTER") ? wxALIGN_CENTRE_HORIZONTAL
                 : c.HasStyle("RIGHT") ? wxALIGN_RIGHT
                                       : wxALIGN_LEFT;
    // wxST_NO_AUTORESIZE keeps the template's width when the text changes later. Otherwise the
    // label would shrink to its text and the alignment would have no effect.
    auto* label = new wxStaticText(parent, id, text, pos, size, style | wxST_NO_AUTORESIZE);
    // Labels show the background through them, except 1025 and 1008, which
    // keep the default colours.
    if (c.id == 1025 || c.id == 1008)
      label->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    return label;
  }
  if (k == "CHECKBOX") return new wxCheckBox(parent, id, text, pos, size);
  if (k == "RADIOBUTTON") return new wxRadioButton(parent, id, text, pos, size);
  if (k == "GROUPBOX") return new wxStaticBox(parent, id, text, pos, size);
  if (k == "EDIT" || k == "RICHEDIT") {
    long style = 0;
    if (c.HasStyle("MULTILINE") || k == "RICHEDIT") style |= wxTE_MULTILINE;
    if (c.HasStyle("READONLY")) style |= wxTE_READONLY;
    if (c.HasStyle("PASSWORD")) style |= wxTE_PASSWORD;
    return new wxTextCtrl(parent, id, text, pos, size, style);
  }
  if (k == "COMBOBOX") return new wxComboBox(parent, id, text, pos, size, 0, nullptr, wxCB_DROPDOWN);
  if (k == "LISTBOX") return new wxListBox(parent, id, pos, size);
  // A report list starts without columns, so the dialog has to add them before rows can show.
  if (k == "LISTVIEW") return new wxListCtrl(parent, id, pos, size, wxLC_REPORT);
  if (k == "TREEVIEW") return new wxTreeCtrl(parent, id, pos, size);
  if (k == "PROGRESS") return new wxGauge(parent, id, 100, pos, size);
  if (k == "TRACKBAR") return new wxSlider(parent, id, 0, 0, 100, pos, size);
  // TAB, CUSTOM and anything else: a plain child window the dialog fills.
  return new wxWindow(parent, id, pos, size);
}

// Stores the values only. There is no window until CreateFromTemplate runs, so controls cannot be
// looked up before that.
CBaseDialog::CBaseDialog(int templateId, wxWindow* parent)
    : m_brBack(ToWx(kLightBackground)), m_templateId(templateId), m_parentWindow(parent) {}

// wxDialog would delete the children by itself, but only after the members of this class are gone,
// and the skinned buttons hold a pointer to m_buttonSkin.
CBaseDialog::~CBaseDialog() {
  // The controls go first, while the background they paint from still exists;
  // the skinned buttons are among them.
  m_buttons.clear();
  m_skin.Install(nullptr);
  DestroyChildren();
}

bool CBaseDialog::CreateFromTemplate() {
  // An unknown template id is not a failure: it gives an empty dialog of 400 by 300.
  const UiDialogTemplate* t = UiEnv().DialogTemplate(m_templateId);
  wxSize size = t ? wxSize(t->width, t->height) : wxSize(400, 300);
  if (!wxDialog::Create(m_parentWindow, wxID_ANY, t ? ToWx(t->caption) : wxString(),
                        wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxSYSTEM_MENU | wxFRAME_SHAPED))
    return false;
  // The template measures the area inside the frame, so the client size is set and not the window
  // size.
  SetClientSize(size);
  // Stops wx from erasing the background by itself. The buffered paint DC in OnPaint requires this
  // style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The Escape key acts as the button with id 2, which the button handler below takes as Cancel.
  SetEscapeId(2);
  InstallViewMessageFilter();
  Bind(wxEVT_PAINT, &CBaseDialog::OnPaint, this);
  Bind(wxEVT_RIGHT_DOWN, &CBaseDialog::OnRightDown, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    m_bgCache = wxBitmap();
    Refresh(false);
    e.Skip();
  });
  Bind(wxEVT_DASH_SYSCOMMAND, [this](wxCommandEvent& e) { OnSysCommand(e.GetInt()); });
  // Items of other menus are passed on with Skip, so their own handlers still get them.
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    if (m_sysMenu && m_sysMenu->FindItem(e.GetId()) != nullptr)
      SendSysCommand(this, SysCommandForMenuId(e.GetId()));
    else e.Skip();
  });
  // Templates number OK as 1 and Cancel as 2. Other buttons go on to handlers bound elsewhere.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == 1) OnOK();
    else if (e.GetId() == 2 || e.GetId() == wxID_CANCEL) OnCancel();
    else e.Skip();
  });
  // The event is not skipped, so closing never destroys the dialog here. It ends the modal loop or
  // hides the window.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
  if (t)
    for (const UiControlTemplate& c : t->controls) {
      // An override may return nullptr to leave a control out. All controls exist before
      // OnInitDialog, which can therefore look them up.
      wxWindow* w = CreateControl(c);
      if (w == nullptr) continue;
      if (c.HasStyle("HIDDEN")) w->Hide();
      if (c.HasStyle("DISABLED")) w->Disable();
    }
  Centre();
  const wxPoint centred = GetPosition();
  // A skin installed in here also switches off the fitting to texts below, since a skinned dialog
  // keeps its size.
  OnInitDialog();
  // Room for the texts the pack and the dialog put in; a dialog that grew
  // is centred again unless it placed itself.
  if (!m_skin.IsInstalled() && ui::FitFormToTexts(this) && GetPosition() == centred) Centre();
  ui::KeepListsFitted(this);
  return true;
}

// Gives -1 when the window could not be made, otherwise the code from EndModal: 1 for OK and 2 for
// Cancel, not the wx ids.
int CBaseDialog::DoModal() {
  if (!CreateFromTemplate()) return -1;
  return ShowModal();
}

wxWindow* CBaseDialog::CreateControl(const UiControlTemplate& c) { return CreateTemplateControl(this, c); }

// Searches by wx id through all levels of children. A control whose template id is 32767 or more
// was created with wxID_ANY and is not found by that number.
wxWindow* CBaseDialog::GetDlgItem(int id) const { return FindWindow(id); }

void CBaseDialog::BuildSystemMenu() {
  // The system menu of our own: no maximise item.
  m_sysMenu = std::make_unique<wxMenu>();
  m_sysMenu->Append(MenuIdForSysCommand(SC_RESTORE), "&Restore");
  m_sysMenu->Append(MenuIdForSysCommand(SC_MINIMIZE), "Mi&nimize");
  m_sysMenu->AppendSeparator();
  m_sysMenu->Append(MenuIdForSysCommand(SC_CLOSE), "&Close");
  // The flag has to be set before OnInitDialog runs, because the menu is built there and not
  // updated afterwards.
  if (!m_bSysMenuItems) return;
  platform::WString about = FormatPackString(UiEnv().String(kAboutItemString),
                                             UiEnv().SettingText(UiSetting::PrefixName));
  if (!about.empty()) {
    m_sysMenu->AppendSeparator();
    m_sysMenu->Append(kSysCmdAbout, ToWx(about));
  }
  platform::WString help = UiEnv().String(kHelpItemString);
  if (!help.empty()) m_sysMenu->Append(kSysCmdHelp, ToWx(help));
}

// An override that leaves this version out gets no system menu, no icon and no background.
bool CBaseDialog::OnInitDialog() {
  BuildSystemMenu();
  std::string icon = UiEnv().IconPath(kIconId);
  if (!icon.empty() && wxFileExists(wxString::FromUTF8(icon))) {
    wxLogNull quiet;
    EnsureImageHandlers();
    wxImage img(wxString::FromUTF8(icon), wxBITMAP_TYPE_ANY);
    if (img.IsOk()) {
      m_hIcon.CopyFromBitmap(wxBitmap(img));
      SetIcon(m_hIcon);
    }
  }
  // Comes before LoadBackground, which reads the logo path from the settings.
  UiEnv().ReloadSettings();
  LoadBackground();
  // Runs before DoModal shows the window, whatever its name suggests, and its result is not used.
  OnDialogShown();
  return true;
}

// Style 1 uses the same bitmap in both layouts. The other styles share 206 in the compact layout
// and differ only in the full one.
void CBaseDialog::LoadBackground() {
  const bool compact = UiEnv().CompactLayout();
  switch (m_nBackStyle) {
    case 1: m_bmpBack = LoadPackBitmap(205); break;
    case 2: m_bmpBack = LoadPackBitmap(compact ? 206 : 295); break;
    default: m_bmpBack = LoadPackBitmap(compact ? 206 : 294); break;
  }
  if (m_nBackStyle == 2 && m_bmpBack.IsOk()) {
    std::string logo = UiEnv().ResolvePath(UiEnv().SettingText(UiSetting::LogoBmp));
    wxLogNull quiet;
    wxImage img;
    if (!logo.empty() && wxFileExists(wxString::FromUTF8(logo)) &&
        img.LoadFile(wxString::FromUTF8(logo), wxBITMAP_TYPE_ANY)) {
      // The logo is drawn into m_bmpBack itself, with its left edge at 817 - 130 = 687 for the
      // default m_rcPages. As the bitmap was loaded afresh above, an earlier logo does not remain
      // under it.
      wxMemoryDC dc(m_bmpBack);
      dc.DrawBitmap(wxBitmap(img, 24), m_rcPages.Width() - 130, 2, false);
    }
  }
  m_bgCache = wxBitmap();
}

void CBaseDialog::Render(wxDC& dc) {
  wxSize s = GetClientSize();
  // With a loaded skin installed the background fills only the space inside the frame, otherwise
  // the whole client area.
  ui::Rect inner = m_skin.IsInstalled() && m_skin.IsLoaded() ? m_skin.InnerRect()
                                                             : ui::Rect{0, 0, s.x, s.y};
  if (m_bmpBack.IsOk() && !inner.IsEmpty()) {
    wxMemoryDC mem;
    mem.SelectObjectAsSource(m_bmpBack);
    // Only whether m_rcBack is empty counts here. Empty stretches the bitmap over the area.
    // Otherwise it is drawn unscaled from the top left and the brush fills the rest: a bitmap 817
    // wide in an area of 900 leaves 83 pixels of plain colour.
    if (m_rcBack.IsEmpty()) {
      dc.StretchBlit(inner.left, inner.top, inner.Width(), inner.Height(), &mem, 0, 0,
                     m_bmpBack.GetWidth(), m_bmpBack.GetHeight());
    } else {
      dc.SetBrush(m_brBack);
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(ToWx(inner));
      dc.Blit(inner.left, inner.top, std::min(inner.Width(), m_bmpBack.GetWidth()),
              std::min(inner.Height(), m_bmpBack.GetHeight()), &mem, 0, 0);
    }
  } else {
    // No background bitmap: the light background brush.
    dc.SetBrush(m_brBack);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(ToWx(inner));
  }
  // The frame comes last so that it lies over the background.
  if (m_skin.IsInstalled()) m_skin.PaintFrame(dc);
}

// For derived dialogs whose Render draws something new. With the old cache the children would keep
// showing the former picture behind them.
void CBaseDialog::BackgroundChanged() {
  m_bgCache = wxBitmap();
  Refresh();
}

void CBaseDialog::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}

// The rectangle is in client coordinates of the dialog, while the DC starts at the child's own
// corner. A child at (100, 40) gets the cached pixels from (100, 40) drawn at (0, 0). False means
// there is no client area to copy from.
bool CBaseDialog::PaintBackgroundUnder(wxDC& dc, const wxRect& r) {
  wxSize s = GetClientSize();
  if (s.x <= 0 || s.y <= 0) return false;
  if (!m_bgCache.IsOk() || m_bgCache.GetSize() != s) {
    m_bgCache = wxBitmap(s.x, s.y, 24);
    // This DC ends with the block, because a bitmap may be selected into only one memory DC at a
    // time and the next one needs it.
    wxMemoryDC mem(m_bgCache);
    Render(mem);
  }
  wxMemoryDC mem;
  mem.SelectObjectAsSource(m_bgCache);
  dc.Blit(0, 0, r.width, r.height, &mem, r.x, r.y);
  return true;
}

void CBaseDialog::OnRightDown(wxMouseEvent& e) {
  // Without a skinned frame the system menu opens on a right click.
  if (!m_skin.IsInstalled() && m_sysMenu) PopupMenu(m_sysMenu.get(), e.GetPosition());
  else e.Skip();
}

// Styles 0 and 1 take their theme path from the language pack. Other values pass an empty path on.
bool CBaseDialog::SetSkinStyle(int style) {
  platform::WString path;
  if (style == 0) path = UiEnv().String(kThemeStyle0String);
  else if (style == 1) path = UiEnv().String(kThemeStyle1String);
  return SetSkin(path);
}

// Loads both skins on each call, but installs them only when a flag asks for it. Each flag is
// cleared once used, so a later call just changes the theme. The result is true even when a skin
// fails to load.
bool CBaseDialog::SetSkin(const platform::WString& themePath) {
  std::string path = UiEnv().ResolvePath(themePath);
  m_skin.LoadSkin(path);
  m_buttonSkin.LoadSkin(path, "Bitmap");
  if (m_bSkinButtons) {
    m_skin.SkinWindow(this);
    // Every push button of this dialog and of its child dialogs.
    std::vector<wxWindow*> stack(GetChildren().begin(), GetChildren().end());
    // Walks the tree with its own stack, so buttons nested in child forms are reached at any
    // depth.
    while (!stack.empty()) {
      wxWindow* w = stack.back();
      stack.pop_back();
      if (dynamic_cast<CSkinButton*>(w)) SkinChildButton(w);
      for (wxWindow* c : w->GetChildren()) stack.push_back(c);
    }
    m_bSkinButtons = false;
  } else if (m_bSkinFrame) {
    m_skin.SkinWindow(this);
    m_bSkinFrame = false;
  }
  m_bgCache = wxBitmap();
  Raise();
  Refresh();
  // The buttons point at m_buttonSkin, which was reloaded in place, so a repaint is enough to show
  // the new theme.
  for (CSkinButton* b : m_buttons) b->Refresh();
  return true;
}

bool CBaseDialog::SkinChildButton(wxWindow* window) {
  auto* button = dynamic_cast<CSkinButton*>(window);
  if (button == nullptr) return false;
  // A button that already has its skinned object is not skinned again.
  if (std::find(m_buttons.begin(), m_buttons.end(), button) != m_buttons.end()) return false;
  // The list does not own the buttons. A listed button has to live as long as the dialog, because
  // SetSkin refreshes it through this pointer.
  m_buttons.push_back(button);
  button->SetSkin(&m_buttonSkin);
  return true;
}

// Accepts digits, *, #, + and the backspace character in any position, and also an empty text. It
// stops at the first other character, so "12 3-4" shows the message once, for the space.
bool CBaseDialog::IsValidNumber(const platform::WString& text) {
  for (char16_t c : text) {
    bool ok = (c >= u'0' && c <= u'9') || c == 8 || c == u'*' || c == u'#' || c == u'+';
    if (!ok) {
      UiEnv().MessageBox(UiEnv().String(kBadNumberString), wxOK);
      return false;
    }
  }
  return true;
}

void CBaseDialog::OnSysCommand(int command) {
  switch (command) {
    case kSysCmdAbout: UiEnv().ShowAbout(this); break;
    case kSysCmdHelp: UiEnv().ShowHelp(); break;
    // Goes through the close event and so ends in OnCancel, like the window's own close button.
    case SC_CLOSE: Close(); break;
    case SC_MINIMIZE: Iconize(true); break;
    case SC_RESTORE: Iconize(false); Raise(); break;
    default: break;
  }
}

// A dialog that is not modal is only hidden. It still exists, and its owner has to destroy it.
void CBaseDialog::OnOK() {
  if (IsModal()) EndModal(1);
  else Hide();
}

void CBaseDialog::OnCancel() {
  if (IsModal()) EndModal(2);
  else Hide();
}

// The skin gallery: one skinned dialog holding every control of the toolkit
// on the default theme, for looking at the skins by eye. With
// --screenshots <folder> it saves a screen grab and renders of the dialog and
// quits.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <cstdio>
#include <string>

#include "platform/cli/CommandLine.h"
#include <string>

#include "platform/files/FileIo.h"
#include "ui/BaseDialog.h"
#include "ui/BitmapStatic.h"
#include "ui/ColorTabCtrl.h"
#include "ui/HoverButton.h"
#include "ui/ImageButton.h"
#include "ui/LinkStatic.h"
#include "ui/MemoryUiEnvironment.h"
#include "ui/MeterCtrl.h"
#include "ui/NumberEdit.h"
#include "ui/SkinButton.h"
#include "ui/SortListCtrl.h"
#include "ui/TransparentStatic.h"

namespace {

// The program's folder holds skin/ (installed by the build); the pack's
// pictures come from the source tree's English pack.
void FillEnvironment(CMemoryUiEnvironment& env) {
  // Everything the dialog looks up by number (pictures, texts, settings, icons, its template) is
  // entered here in memory, so the gallery needs no resources of the full program. The skin files
  // are named relative to the program's folder.
  std::string dir = platform::ProgramFolder();
  env.programFolder = dir;
  std::string pack = std::string(DASH_GALLERY_PACK);
  // The pictures are files named after their ids: 206, which the status picture uses, is 206.png
  // in the pack.
  for (int id : {180, 205, 206, 294, 295}) env.bitmaps[id] = pack + "/" + std::to_string(id) + ".png";
  env.strings[101] = u"About %s...";
  env.strings[153] = u"Help";
  env.strings[272] = u"Skin gallery";
  env.strings[330] = u"skin\\default.ini";
  env.strings[331] = u"skin\\silver.ini";
  env.settings[UiSetting::PrefixName] = u"Orvo";
  env.settings[UiSetting::MainIcon] = u"skin\\MAINFRAME.ico";
  env.settings[UiSetting::LogoBmp] = u"skin\\logo.bmp";
  env.icons[500] = dir + "/skin/MAINFRAME.ico";
  // The template holds just the three buttons at the bottom. They start at y 350, below the list
  // that OnDialogShown places from 186 to 336, so a control added in either place has to respect
  // the other.
  UiDialogTemplate t;
  t.id = 900;
  t.width = 560;
  t.height = 400;
  t.caption = u"Skin gallery";
  // Captures the template by reference, so each call appends to t. It must be called before t is
  // stored in the environment.
  auto add = [&](int id, const char* cls, int x, int y, int w, int h, const char16_t* text) {
    UiControlTemplate c;
    c.id = id;
    c.cls = cls;
    c.x = x, c.y = y, c.width = w, c.height = h;
    c.text = text;
    t.controls.push_back(c);
  };
  add(1, "DEFPUSHBUTTON", 360, 350, 80, 28, u"OK");
  add(2, "BUTTON", 460, 350, 80, 28, u"Cancel");
  add(1001, "BUTTON", 260, 350, 80, 28, u"Apply");
  env.dialogs[900] = t;
}

// The buttons come from template 900 and the other controls from OnDialogShown. The environment
// must hold that template before CreateFromTemplate is called.
class GalleryDialog : public CBaseDialog {
 public:
  GalleryDialog() : CBaseDialog(900, nullptr) {
    m_nBackStyle = 2;
    m_bSysMenuItems = true;
  }
  // The controls are made with new and never deleted here, because a wxWidgets parent window
  // destroys its children.
  bool OnDialogShown() override {
    new CTransparentStatic(this, wxID_ANY, "Transparent label", wxPoint(20, 20), wxSize(200, 20));
    auto* link = new CLinkStatic(this, wxID_ANY, "https://example.org", wxPoint(20, 44),
                                 wxSize(200, 20));
    link->SetURL(u"https://example.org");
    auto* status = new CBitmapStatic(this, wxID_ANY, wxPoint(240, 20), wxSize(140, 40));
    status->SetBitmap(206);
    status->SetText(u"Signal: good\nWCDMA");
    auto* edit = new CNumberEdit(this, wxID_ANY, "+441234", wxPoint(20, 72), wxSize(200, 26));
    edit->m_bDialMode = true;
    auto* hover = new CHoverButton(this, 1100, "Hover", wxPoint(240, 72), wxSize(90, 48));
    hover->SetIcons(500, 500, 500);
    hover->SetBorderDrawn(true);
    platform::WString tip = u"A flat button";
    hover->SetTipText(&tip, true);
    auto* image = new CImageButton(this, 1101, "Tab", wxPoint(340, 72), wxSize(90, 48));
    // The face is painted in memory at the button's own size of 90 by 48, so this button needs no
    // picture file.
    wxImage face(90, 48);
    face.SetRGB(wxRect(0, 0, 90, 48), 200, 220, 245);
    image->m_normalImage.SetImage(face);
    // The meter and the tabs are made in two steps. Until Create has given them a parent, nothing
    // owns them and they have no window.
    auto* meter = new CMeterCtrl;
    meter->Create(this, wxID_ANY, wxPoint(20, 110), wxSize(200, 22));
    // The range comes first, so that position 62 is taken on a scale from 0 to 100.
    meter->SetRange(0, 100);
    meter->SetText(u"WCDMA");
    meter->SetPos(62);
    auto* tabs = new CColorTabCtrl;
    tabs->SetBkColor(kLightBackground);
    tabs->SetDrawStyle(2);
    // This is a static call: the setting belongs to the class and not to this one tab control.
    CColorTabCtrl::SetOwnerDrawStyle(true, 0x0D);
    tabs->Create(this, wxID_ANY, wxPoint(20, 140), wxSize(520, 40));
    tabs->InsertItem(0, "Inbox");
    tabs->InsertItem(1, "Outbox");
    tabs->InsertItem(2, "Drafts");
    auto* list = new CSortListCtrl(this, wxID_ANY, wxPoint(20, 186), wxSize(520, 150));
    list->AddColumn(0, "Name", CSkinHeaderCtrl::kLeft, 200);
    list->AddColumn(1, "Number", CSkinHeaderCtrl::kLeft, -1);
    list->InsertItemData(0, "Alice", 1);
    // The row must exist before its second column can be filled, and both columns before the row.
    list->List()->SetItem(0, 1, "+44 1234 567");
    list->Header()->DrawBorder();
    list->Header()->SetSortImage(0, true);
    m_bSkinButtons = true;
    // Chosen at the end, when every control exists and the button flag is set.
    SetSkinStyle(0);
    return true;
  }
};

class GalleryApp : public wxApp {
 public:
  bool OnInit() override {
    // The order matters: the environment is filled, then made current, and only then is a dialog
    // built that reads from it.
    FillEnvironment(m_env);
    SetUiEnvironment(&m_env);
    // The first match is not final: when the option is repeated, the last folder wins. An empty
    // folder name means a normal session without pictures.
    for (int i = 1; i < argc; ++i)
      if (wxString(argv[i]) == "--screenshots" && i + 1 < argc) m_shots = argv[i + 1];
    m_dialog = new GalleryDialog;
    // Returning false from OnInit makes wxWidgets end the program without entering the event loop.
    if (!m_dialog->CreateFromTemplate()) return false;
    m_dialog->Move(40, 40);
    m_dialog->Show();
    if (!m_shots.empty()) {
      // Events are handled only after OnInit has returned, so the pictures cannot be taken here.
      // The single shot after 700 ms gives the window time to appear and be painted.
      m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Shoot(); });
      m_timer.StartOnce(700);
    }
    return true;
  }
  int OnExit() override {
    // The current environment is a pointer to a member of this object, so it is cleared before the
    // application object goes away.
    SetUiEnvironment(nullptr);
    return m_status;
  }

 private:
  void Shoot() {
    // With the FULL flag missing parent folders are made too, and a folder that exists already is
    // no error.
    wxFileName::Mkdir(m_shots, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxSize s = m_dialog->GetClientSize();
    // What the X server shows, and the dialog's own rendering.
    wxBitmap screen(s.x, s.y, 24);
    {
      // The block ends the life of the memory DC, which releases the bitmap. A bitmap still
      // selected into a DC must not be saved. The second block is there for the same reason.
      wxScreenDC sdc;
      wxMemoryDC mem(screen);
      // A screen DC counts from the corner of the screen, so the client area's origin has to be
      // converted first.
      wxPoint at = m_dialog->ClientToScreen(wxPoint(0, 0));
      mem.Blit(0, 0, s.x, s.y, &sdc, at.x, at.y);
    }
    wxBitmap render(s.x, s.y, 24);
    {
      wxMemoryDC mem(render);
      // This picture does not depend on what covers the window on the screen, unlike the grab
      // above.
      m_dialog->Render(mem);
    }
    // The second picture is not written when saving the first one fails.
    bool ok = screen.SaveFile(m_shots + "/gallery-screen.png", wxBITMAP_TYPE_PNG) &&
              render.SaveFile(m_shots + "/gallery-frame.png", wxBITMAP_TYPE_PNG);
    m_status = ok ? 0 : 1;
    std::printf("%s\n", ok ? "screenshots saved" : "screenshots failed");
    // The dialog is not to be used after this; wxWidgets deletes it on its own time. The loop is
    // then ended explicitly.
    m_dialog->Destroy();
    ExitMainLoop();
  }
  CMemoryUiEnvironment m_env;
  GalleryDialog* m_dialog = nullptr;
  wxString m_shots;
  wxTimer m_timer;
  int m_status = 0;
};

}  // namespace

// Leaves out the macro's own main, so that the one below can answer --help or refuse arguments
// before the toolkit is started and needs a display.
wxIMPLEMENT_APP_NO_MAIN(GalleryApp);

// GTK, GLib and fontconfig keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by its C name and reads one pattern per line. A leak is
  // passed over when a pattern matches any frame of its allocation stack, so leaks of the
  // gallery's own code made through these libraries are hidden too. A build without the sanitizer
  // never calls it.
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n"
         "leak:libharfbuzz.so\nleak:libX11.so\nleak:libatk\nleak:libdbus\nleak:libgdk_pixbuf\n"
         "leak:libwx_gtk3u_core\nleak:libwx_baseu\nleak:libpixman\nleak:libepoxy\n";
}

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: skin-gallery [--screenshots DIR]\n"
      "Shows a skinned dialog holding every control of the toolkit on the default\n"
      "theme; with --screenshots it saves its pictures in DIR and ends.\n"
      "  --help, --version  show this text or the version and end\n";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (platform::AnswerStandardOption(a, "skin-gallery", kUsage)) return 0;
    if (a != "--screenshots") return platform::UnexpectedArgument("skin-gallery", a);
    // Steps over the folder, so the value is not checked as an option: in "--screenshots --help"
    // the second word is the folder.
    if (++i >= argc) return platform::MissingValue("skin-gallery", a);
  }
  // Registered before wxEntry, since PNG files are used as soon as the dialog is built. wxImage
  // takes ownership of the handler.
  wxImage::AddHandler(new wxPNGHandler);
  return wxEntry(argc, argv);
}

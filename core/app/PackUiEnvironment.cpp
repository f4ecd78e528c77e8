/*
 * Serves the toolkit's requests for text, templates and pictures from the language pack in force,
 * and hands user actions on to the application. Pictures and the user guide share one path: the
 * pack's bytes are written to a file in a private temporary folder, and the file's path is
 * remembered by kind and id. Templates are converted on first use and kept by id. Both caches are
 * guarded by m_cs and emptied at the next request after the pack in force has changed.
 */
#include "core/app/PackUiEnvironment.h"

#include "core/mainwindow/MainWindowLogic.h"

#include <unistd.h>

#include <filesystem>

#include "core/app/DashboardApp.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/ProgramFolders.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "messages/windows/NewSmsDlg.h"
#include "platform/files/FileIo.h"
#include "platform/ipc/LocalChannel.h"

CPackUiEnvironment::CPackUiEnvironment() = default;

CPackUiEnvironment::~CPackUiEnvironment() {
  if (!m_strFolder.empty()) {
    // The error_code form keeps a failed removal from throwing, which inside a destructor would
    // end the program.
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder, ec);
  }
}

platform::WString CPackUiEnvironment::String(int id) const {
  return id < 0 ? platform::WString() : LangString(static_cast<uint32_t>(id));
}

// Call with m_cs held. Clearing m_dialogs ends the life of the template pointers handed out
// before, so none may be kept across a change of pack. For pictures only the remembered paths go;
// the files stay until they are overwritten or the folder is removed.
void CPackUiEnvironment::DropCacheOfOtherPack() const {
  if (m_pCachedPack == LanguagePack()) return;
  m_pCachedPack = LanguagePack();
  m_dialogs.clear();
  m_pictures.clear();
}

std::string CPackUiEnvironment::PicturePath(bool icon, int id) const {
  if (id < 0) return {};
  const platform::PackImage* img = icon ? LangIcon(static_cast<uint32_t>(id)) : LangBitmap(static_cast<uint32_t>(id));
  if (!img) return {};
  return PackFilePath(icon ? Kind::Icon : Kind::Bitmap, id, img->bytes, platform::ImageFormatExtension(img->format));
}

std::string CPackUiEnvironment::PackFilePath(Kind kind, int id, const std::vector<uint8_t>& bytes,
                                             const char* extension) const {
  platform::CsLock lock(m_cs);
  DropCacheOfOtherPack();
  // A file written before is used while it lasts; one removed by a clean-up
  // of the runtime folder is written again.
  if (auto it = m_pictures.find({kind, id}); it != m_pictures.end() && platform::FileExists(it->second)) {
    return it->second;
  }
  std::error_code ec;
  // The folder is made on first need, and again under a new name if it has vanished since. mkdtemp
  // replaces the X characters inside tmpl itself, so tmpl holds the real name afterwards.
  if (m_strFolder.empty() || !std::filesystem::is_directory(m_strFolder, ec)) {
    std::string tmpl = platform::RuntimeFolder() + "/orvo-talvex-nimb-pictures-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return {};
    m_strFolder = tmpl;
  }
  const char* name = kind == Kind::Icon ? "icon-" : kind == Kind::Bitmap ? "bitmap-" : "document-";
  // The kind is part of the name because a bitmap and an icon may share an id; the guide becomes
  // document-153.html.
  const std::string path = m_strFolder + "/" + name + std::to_string(id) + "." + extension;
  if (!platform::ReplaceFileAtomically(path, bytes)) return {};
  // Recorded only after a successful write, so a failed one is tried again at the next request.
  m_pictures[{kind, id}] = path;
  return path;
}

std::string CPackUiEnvironment::HelpFilePath() const {
  // A help file named in the settings wins over the pack's guide.
  if (!SettingText(UiSetting::HelpFile).empty()) return IUiEnvironment::HelpFilePath();
  const std::vector<uint8_t>* guide = LangDocument(kUserGuide);
  return guide ? PackFilePath(Kind::Document, kUserGuide, *guide, "html") : std::string();
}

std::string CPackUiEnvironment::BitmapPath(int id) const { return PicturePath(false, id); }
std::string CPackUiEnvironment::IconPath(int id) const { return PicturePath(true, id); }

const UiDialogTemplate* CPackUiEnvironment::DialogTemplate(int id) const {
  const platform::DialogTemplate* t = id < 0 ? nullptr : LangDialog(static_cast<uint32_t>(id));
  if (!t) return nullptr;
  platform::CsLock lock(m_cs);
  DropCacheOfOtherPack();
  auto it = m_dialogs.find(id);
  // The pointer stays good while other templates are added, since std::map does not move its
  // elements.
  if (it != m_dialogs.end()) return &it->second;
  UiDialogTemplate d;
  d.id = t->id;
  d.x = t->rect.x;
  d.y = t->rect.y;
  d.width = t->rect.width;
  d.height = t->rect.height;
  d.caption = t->caption;
  d.styles = t->styles;
  for (const auto& c : t->controls) {
    UiControlTemplate u;
    u.id = c.id;
    u.cls = c.cls;
    u.x = c.rect.x;
    u.y = c.rect.y;
    u.width = c.rect.width;
    u.height = c.rect.height;
    u.text = c.text;
    u.styles = c.styles;
    d.controls.push_back(std::move(u));
  }
  return &(m_dialogs[id] = std::move(d));
}

platform::WString CPackUiEnvironment::SettingText(UiSetting which) const {
  const char16_t* buf = nullptr;
  size_t size = 0;
  switch (which) {
    case UiSetting::PrefixName:
      // The prefix is plain text, so it leaves before the path handling below.
      return platform::FromBuffer(Main_szPrefixName, std::size(Main_szPrefixName));
    case UiSetting::LogoBmp: buf = Main_szLogoBmp; size = std::size(Main_szLogoBmp); break;
    case UiSetting::HelpFile: buf = Main_szHelpFile; size = std::size(Main_szHelpFile); break;
    case UiSetting::SplashBmp: buf = Main_szSplashBmp; size = std::size(Main_szSplashBmp); break;
    case UiSetting::MainIcon: buf = Main_szMainIcon; size = std::size(Main_szMainIcon); break;
  }
  platform::WString path = platform::FromBuffer(buf, size);
  if (path.empty()) return path;
  for (auto& c : path) {
    if (c == u'\\') c = u'/';
  }
  // Tested after the slashes are turned: "\a.bmp" has become "/a.bmp" and counts as absolute,
  // while "skin\a.bmp" goes on as "skin/a.bmp" to ProgramFilePath.
  if (path[0] != u'/') path = platform::Utf8ToWide(ProgramFilePath(platform::WideToUtf8(path)));
  return path;
}

std::string CPackUiEnvironment::ResolvePath(const platform::WString& path) const {
  if (path.empty()) return {};
  return ProgramFilePath(platform::WideToUtf8(path));
}

void CPackUiEnvironment::ReloadSettings() { LoadSettings(); }

int CPackUiEnvironment::MessageBox(const platform::WString& text, long style) { return AppMessageBox(text, style); }

void CPackUiEnvironment::ShowHelp() { TheApp().WinHelp(); }

void CPackUiEnvironment::ShowAbout(void*) {
  if (g_pMainDlg) RunAboutDialog(nullptr, g_pMainDlg->Status().m_strFirmwareVersion, g_pMainDlg->Status().m_strDeviceId);
  else RunAboutDialog(nullptr, {}, {});
}

void CPackUiEnvironment::OnViewMessageClick() { CloseNewSmsPopupOnClick(); }

// Works on a copy because the global function changes its argument. The leading :: is needed, as
// the bare name would find this member instead.
platform::WString CPackUiEnvironment::AddTitlePrefix(const platform::WString& text) const {
  platform::WString t = text;
  ::AddTitlePrefix(t);
  return t;
}

bool CPackUiEnvironment::CompactLayout() const { return g_bCompactLayout != 0; }

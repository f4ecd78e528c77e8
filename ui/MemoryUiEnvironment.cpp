/*
 * Supplies the current environment and the map-backed implementation of it. UiEnv returns the
 * installed environment or, without one, an empty in-memory fallback, so callers need no null
 * check. The base class's default path, help and message-box behaviour is here too.
 */
#include "ui/MemoryUiEnvironment.h"

#include <wx/msgdlg.h>

#include <algorithm>

#include "platform/files/FileIo.h"

bool UiControlTemplate::HasStyle(const char* word) const {
  return std::find(styles.begin(), styles.end(), word) != styles.end();
}

namespace {

// A missing key yields an empty value and, unlike operator[], adds no entry to the map.
template <typename Map>
typename Map::mapped_type Lookup(const Map& m, typename Map::key_type k) {
  auto it = m.find(k);
  return it == m.end() ? typename Map::mapped_type() : it->second;
}

CMemoryUiEnvironment g_emptyEnv;
IUiEnvironment* g_env = nullptr;

}  // namespace

IUiEnvironment& UiEnv() { return g_env ? *g_env : g_emptyEnv; }
// The pointer is borrowed: it must outlive its use through UiEnv, and null brings the fallback
// back.
void SetUiEnvironment(IUiEnvironment* env) { g_env = env; }

platform::WString CMemoryUiEnvironment::String(int id) const { return Lookup(strings, id); }
std::string CMemoryUiEnvironment::BitmapPath(int id) const { return Lookup(bitmaps, id); }
std::string CMemoryUiEnvironment::IconPath(int id) const { return Lookup(icons, id); }
// The result points into the map, so it is valid only until that entry is erased or the map is
// cleared.
const UiDialogTemplate* CMemoryUiEnvironment::DialogTemplate(int id) const {
  auto it = dialogs.find(id);
  return it == dialogs.end() ? nullptr : &it->second;
}
platform::WString CMemoryUiEnvironment::SettingText(UiSetting which) const {
  return Lookup(settings, which);
}
platform::WString CMemoryUiEnvironment::AddTitlePrefix(const platform::WString& text) const {
  return Lookup(settings, UiSetting::PrefixName) + u" " + text;
}

// With folder "/app", ".\skin\a.bmp" becomes "/app/skin/a.bmp", while "/x/a.bmp" stays as it is.
// An empty path stays empty rather than naming the folder.
std::string ResolveProgramPath(const std::string& folder, const platform::WString& path) {
  std::string p = platform::WideToUtf8(path);
  if (p.empty()) return p;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p[0] == '/') return p;
  if (p.rfind("./", 0) == 0) p = p.substr(2);
  return folder + "/" + p;
}

std::string CMemoryUiEnvironment::ResolvePath(const platform::WString& path) const {
  return ResolveProgramPath(programFolder, path);
}

std::string IUiEnvironment::ResolvePath(const platform::WString& path) const {
  return ResolveProgramPath(platform::ProgramFolder(), path);
}

std::string IUiEnvironment::HelpFilePath() const {
  const platform::WString file = SettingText(UiSetting::HelpFile);
  // An unset help file must stay empty, so that callers can tell it from a real path.
  return file.empty() ? std::string() : ResolvePath(file);
}

int IUiEnvironment::MessageBox(const platform::WString& text, long style) {
  return wxMessageBox(wxString::FromUTF8(platform::WideToUtf8(text)), wxString(), style);
}

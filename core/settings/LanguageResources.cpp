/*
 * Holds one language pack for the whole program: SetLanguagePack takes ownership and destroys the
 * pack before it, and the lookups ask the current one by number, giving empty text or a null
 * pointer while there is none.
 */
#include "core/settings/LanguageResources.h"

#include "core/settings/Settings.h"

namespace {
std::unique_ptr<platform::LangPack> g_pack;
}

void SetLanguagePack(std::unique_ptr<platform::LangPack> pack) { g_pack = std::move(pack); }
const platform::LangPack* LanguagePack() { return g_pack.get(); }

platform::WString LangString(uint32_t id) { return g_pack ? g_pack->Text(id) : platform::WString(); }
const platform::DialogTemplate* LangDialog(uint32_t id) { return g_pack ? g_pack->Dialog(id) : nullptr; }
const platform::PackImage* LangBitmap(uint32_t id) { return g_pack ? g_pack->Bitmap(id) : nullptr; }
const platform::PackImage* LangIcon(uint32_t id) { return g_pack ? g_pack->Icon(id) : nullptr; }
const std::vector<uint8_t>* LangDocument(uint32_t id) { return g_pack ? g_pack->Document(id) : nullptr; }

platform::WString AppTitle() {
  // Without a pack only the prefix and a space remain.
  platform::WString title = LangString(272);
  AddTitlePrefix(title);
  return title;
}

#pragma once
// The language resource pack in force: every string, dialog template,
// bitmap and icon the dashboard shows by number comes from it ("message 379"
// is LangString(379)). Set once by the start-up road.

#include <cstdint>
#include <memory>

#include "platform/langpack/LangPack.h"

// Makes `pack` the resource pack for the whole program (nullptr: none).
void SetLanguagePack(std::unique_ptr<platform::LangPack> pack);
const platform::LangPack* LanguagePack();

// String `id` of the pack; empty text when there is no pack or no such string.
platform::WString LangString(uint32_t id);
const platform::DialogTemplate* LangDialog(uint32_t id);
const platform::PackImage* LangBitmap(uint32_t id);
const platform::PackImage* LangIcon(uint32_t id);
const std::vector<uint8_t>* LangDocument(uint32_t id);

// The application title: message 272 with the title prefix.
platform::WString AppTitle();

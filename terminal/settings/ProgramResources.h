#pragma once
// The program's own resources: the templates a new settings file starts
// from and the string lists of the texts. They are searched after the
// settings file.

#include "terminal/resources/ResourceFile.h"

namespace terminal {

constexpr ResType kPrefsType = MakeResType("qPrf");
constexpr ResType kDialType = MakeResType("Dial");
constexpr ResType kStrListType = MakeResType("STR#");
constexpr ResType kStrType = MakeResType("STR ");

constexpr int16_t kGlobalListId = 256;
constexpr int16_t kDefaultProfileId = 1000;
constexpr int16_t kTextsListId = 300;
constexpr int16_t kFileNamesListId = 310;
constexpr int16_t kSoundsListId = 350;
constexpr int16_t kErrorsListId = 360;
constexpr int16_t kIdentificationId = 510;

// Builds the program's resources in memory.
ResourceFile MakeProgramResources();

}  // namespace terminal

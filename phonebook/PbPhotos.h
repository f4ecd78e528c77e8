#pragma once
// The contacts' photo files: the folder "pic" in the program folder holds
// each contact's own copy of its picture, named by the time it was saved;
// "default.jpg" in the program folder is the default picture and the one in
// "pic" its spare. Only a contact's own copy inside the photo folder is ever
// deleted: a path a record names elsewhere, a link, or a default picture is
// left alone.

#include <ctime>
#include <string>

#include "platform/text/WideText.h"

namespace pbphoto {

// The program folder's photo folder, with a trailing '/'.
std::string PhotoFolder(const std::string& appDir);
// The default picture and its spare.
std::string DefaultPicture(const std::string& appDir);
std::string SparePicture(const std::string& appDir);

// True when `path` is a regular file (not a link) directly inside `folder`
// and is not named "default.jpg" (in any case).
bool IsOwnPhoto(const std::string& folder, const std::string& path);
bool IsOwnPhoto(const std::string& folder, platform::WStringView path);
// Deletes `path` when it is an own photo; true when it deleted it.
bool DeleteOwnPhoto(const std::string& folder, platform::WStringView path);
// Deletes every own photo of the folder (the default pictures stay).
void ClearPhotoFolder(const std::string& folder);

// The 14-digit stamp month, day, year, hours, minutes, seconds of `when`
// (local time) followed by ".jpg".
std::string PictureStamp(std::time_t when);
// Copies `source` to a new file in `folder` named by the stamp of `when`,
// or that stamp with "-2", "-3", ... when the name is taken; the copy is
// created exclusively, so that no other contact's picture is overwritten.
// The new path, or empty when the copy failed (nothing left behind).
std::string CopyPhoto(const std::string& source, const std::string& folder, std::time_t when);

// Makes sure the default picture exists and reads as a picture file
// (`isPicture` tells); otherwise copies the spare over it. False when
// neither is usable.
bool RestoreDefaultPicture(const std::string& appDir, bool (*isPicture)(const std::string& path));

}  // namespace pbphoto

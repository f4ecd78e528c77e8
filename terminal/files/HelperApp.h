#pragma once
// Handing a completely received file to a helper program: the helper
// folders are named by a string list, relative to the Preferences folder
// (the first that is a folder is used; a symbolic link stands for an
// alias); in it, a program named after the file's extension, else after its
// four-character type, is started with the file as its only argument. The
// extension and type come from the far end, so only plain names are looked
// up: one with a '/' (or ".", "..", a NUL) finds nothing. No shell is used.

#include <string>

#include "terminal/resources/StringList.h"

namespace terminal {

// The first of items 1-9 of `folders` that resolves to a folder under
// `prefsFolder` (absolute items are taken as they stand); "" when none.
std::string HelperFolder(const std::string& prefsFolder, const StringList& folders);
// The text after the last '.' of a file name (not when the dot is first).
std::string FileExtension(const std::string& fileName);
// The executable program in `folder` named after the extension, else the
// type; "" when none.
std::string FindHelperProgram(const std::string& folder, const std::string& fileName, const std::string& type);
// Finds and starts the helper for `filePath`: 0 when one was started, -43
// (not found) when there is none, else an errno value with `error` set.
int OpenWithHelperApp(const std::string& prefsFolder, const StringList& folders, const std::string& filePath,
                      const std::string& type, std::string* error = nullptr);

}  // namespace terminal

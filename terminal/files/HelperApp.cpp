/*
 * Picks a program by the name of a received file and starts it detached with the file's path. The
 * first folder of the list that exists supplies the programs, and the extension is tried before
 * the type. The lookups report "nothing found" as an empty string, which passes through to the
 * end, where it becomes -43.
 */
#include "terminal/files/HelperApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shell/Spawn.h"

namespace terminal {

namespace {
// A name is joined to the folder's path, so one that leads out of the folder has to be refused
// first. A NUL would end the path early at c_str(), and stat would see a shorter name than the one
// checked.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}
}  // namespace

std::string HelperFolder(const std::string& prefsFolder, const StringList& folders) {
  for (int i = 1; i <= 9; ++i) {
    const std::string item = GetItem(folders, i);
    if (item.empty()) continue;
    const std::string path = item[0] == '/' ? item : prefsFolder + "/" + item;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
  }
  return {};
}

std::string FileExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return fileName.substr(dot + 1);
}

std::string FindHelperProgram(const std::string& folder, const std::string& fileName, const std::string& type) {
  if (folder.empty()) return {};
  for (const std::string& name : {FileExtension(fileName), type}) {
    if (!PlainName(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    // Folders usually have the execute bit too, so X_OK alone would let one through.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

int OpenWithHelperApp(const std::string& prefsFolder, const StringList& folders, const std::string& filePath,
                      const std::string& type, std::string* error) {
  const size_t slash = filePath.rfind('/');
  const std::string name = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
  const std::string program = FindHelperProgram(HelperFolder(prefsFolder, folders), name, type);
  if (program.empty()) return -43;
  std::string why;
  if (!platform::SpawnDetached(program, {filePath}, &why)) {
    if (error) *error = why;
    return ENOEXEC;
  }
  return 0;
}

}  // namespace terminal

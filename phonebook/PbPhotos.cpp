/*
 * Creates, recognises and deletes the contacts' picture files and repairs the default picture.
 * IsOwnPhoto is the gate in front of both deleting functions, so a rule changed there changes what
 * can be deleted. CopyPhoto takes its file names from PictureStamp and hands back the path of the
 * new copy. Failures come back as false or an empty path.
 */
#include "phonebook/PbPhotos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace pbphoto {

std::string PhotoFolder(const std::string& appDir) { return appDir + "/pic/"; }
std::string DefaultPicture(const std::string& appDir) { return appDir + "/default.jpg"; }
std::string SparePicture(const std::string& appDir) { return appDir + "/pic/default.jpg"; }

namespace {

bool IsDefaultName(const std::string& name) {
  // 11 is the length of "default.jpg"; the loop below folds ASCII letters only, independent of the
  // locale.
  if (name.size() != 11) return false;
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "default.jpg";
}

// Stored paths may use the Windows separator.
std::string Normalise(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace

bool IsOwnPhoto(const std::string& folder, const std::string& rawPath) {
  if (rawPath.empty()) return false;
  const std::string path = Normalise(rawPath);
  std::error_code ec;
  const fs::path file(path);
  if (!file.has_filename() || IsDefaultName(file.filename().string())) return false;
  // symlink_status looks at the path itself, not at a link's target, so a link is not taken for a
  // regular file.
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  // Only the folders are resolved, so different spellings of the same folder compare equal. A bare
  // file name has an empty parent, which stands for the current directory.
  const fs::path parent = fs::canonical(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec);
  if (ec) return false;
  const fs::path photos = fs::canonical(fs::path(folder), ec);
  if (ec) return false;
  return parent == photos;
}

bool IsOwnPhoto(const std::string& folder, platform::WStringView path) {
  return IsOwnPhoto(folder, platform::WideToUtf8(path));
}

bool DeleteOwnPhoto(const std::string& folder, platform::WStringView path) {
  const std::string p = Normalise(platform::WideToUtf8(path));
  if (!IsOwnPhoto(folder, p)) return false;
  return ::unlink(p.c_str()) == 0;
}

void ClearPhotoFolder(const std::string& folder) {
  std::error_code ec;
  // The paths are collected before anything is deleted, so the directory does not change under the
  // iterator.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
  for (const fs::path& f : files)
    if (IsOwnPhoto(folder, f.string())) ::unlink(f.c_str());
}

std::string PictureStamp(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m%d%Y%H%M%S", &tm);
  return std::string(buf) + ".jpg";
}

std::string CopyPhoto(const std::string& rawSource, const std::string& folder, std::time_t when) {
  const std::string source = Normalise(rawSource);
  std::ifstream in(source, std::ios::binary);
  if (!in) return {};
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string stamp = PictureStamp(when);
  // Drops the four characters of ".jpg" so that a number can go before the extension: n = 3 gives
  // the stamp followed by "-3.jpg".
  const std::string base = stamp.substr(0, stamp.size() - 4);
  for (int n = 1; n < 1000; ++n) {
    const std::string name = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + base +
                             (n == 1 ? std::string() : "-" + std::to_string(n)) + ".jpg";
    // O_EXCL makes the test for a free name and the creation one step. Only a taken name leads to
    // the next number; any other error ends the copy.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    char chunk[65536];
    bool ok = true;
    // The last, short read already ends the stream state, but gcount still reports its bytes, so
    // they are written before the loop stops.
    while (ok && in) {
      in.read(chunk, sizeof chunk);
      const std::streamsize got = in.gcount();
      for (std::streamsize done = 0; ok && done < got;) {
        // write may take fewer bytes than offered, so it goes on from `done` until the chunk is
        // out.
        const ssize_t w = ::write(fd, chunk + done, size_t(got - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ok = false;
        else done += w;
      }
    }
    // Reaching the end of the file also sets the fail bit; only bad() tells a real read error.
    if (in.bad()) ok = false;
    // close can report a write error that came late, so it counts before the name is returned.
    if (::close(fd) != 0) ok = false;
    if (!ok) {
      ::unlink(name.c_str());
      return {};
    }
    return name;
  }
  return {};
}

bool RestoreDefaultPicture(const std::string& appDir, bool (*isPicture)(const std::string& path)) {
  const std::string def = DefaultPicture(appDir);
  if (isPicture(def)) return true;
  const std::string spare = SparePicture(appDir);
  if (!isPicture(spare)) return false;
  std::error_code ec;
  fs::copy_file(spare, def, fs::copy_options::overwrite_existing, ec);
  return !ec && isPicture(def);
}

}  // namespace pbphoto

/*
 * Turns bare line feeds into carriage return and line feed before taking the lock, then writes the
 * result at the end of the file while holding it, so threads wait only for the file work.
 */
#include "calls/CallLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/win32/Clock.h"

namespace calllog {

namespace {
std::mutex g_csLog;
}

bool Append(const std::string& path, const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  std::lock_guard<std::mutex> lock(g_csLog);
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  // write may take fewer bytes than asked; the loop goes on from `done`, and the lock keeps other
  // callers' text out of the gap.
  while (done < out.size()) {
    const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return done == out.size();
}

std::string TimeText() {
  const std::time_t t = std::chrono::system_clock::to_time_t(platform::Clock().Now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

}  // namespace calllog

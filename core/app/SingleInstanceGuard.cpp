#include "core/app/SingleInstanceGuard.h"

#include <unistd.h>

#include <cstdio>
#include <wx/defs.h>
#include <wx/string.h>
#include <wx/snglinst.h>

#include "platform/win32/Clock.h"

namespace {
constexpr char kRaise[] = "raise";
}

CSingleInstanceGuard::CSingleInstanceGuard(platform::WStringView name) {
  // A file-name-safe form of the title, per user.
  for (char c : platform::WideToUtf8(name)) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    m_strLockName.push_back(safe ? c : '_');
  }
  m_strLockName = "dashboard-" + m_strLockName + "-" + std::to_string(::getuid());
}

CSingleInstanceGuard::~CSingleInstanceGuard() { m_server.Stop(); }

std::string CSingleInstanceGuard::ChannelPath() const {
  return platform::RuntimeFolder() + "/" + m_strLockName + ".sock";
}

bool CSingleInstanceGuard::Acquire(std::function<void()> onRaise) {
  m_pChecker = std::make_unique<wxSingleInstanceChecker>();
  if (!m_pChecker->Create(wxString::FromUTF8(m_strLockName + ".lock"), wxString::FromUTF8(platform::RuntimeFolder()))) {
    // The lock cannot be made: taken as another copy running, as when a
    // named mutex cannot be created.
    std::fprintf(stderr, "single instance: cannot make the lock in %s\n", platform::RuntimeFolder().c_str());
    return false;
  }
  if (m_pChecker->IsAnotherRunning()) return false;
  std::string error;
  if (!m_server.Start(ChannelPath(),
                     [onRaise = std::move(onRaise)](const std::string& line) {
                       if (line == kRaise && onRaise) onRaise();
                     },
                     &error)) {
    std::fprintf(stderr, "single instance: %s\n", error.c_str());
  }
  return true;
}

bool CSingleInstanceGuard::AskRunningInstanceToRaise() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (platform::SendLocalMessage(ChannelPath(), kRaise)) return true;
    platform::Sleep(100);  // the first copy may still be setting its channel up
  }
  return false;
}

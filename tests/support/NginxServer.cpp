/*
 * Runs a private nginx for tests and supplies the small helpers around it: picking a port, waiting
 * for a listener, making test bytes and reading files. Start makes the temporary folder, writes a
 * configuration naming that folder and a port, spawns nginx and returns once that very process is
 * known to listen. The folder, port and process id are the state the methods share, so AddFile and
 * Url are useful only after Start, and Stop ends the process before it removes the folder.
 */
#include "tests/support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

extern char** environ;

uint16_t FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for any free port; getsockname then reads back which one it gave.
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Tries to connect up to 400 times with 25 ms between tries, so it gives up after about 10
// seconds. With a positive `child` it also stops as soon as that process has ended; with 0 or less
// it only watches the port.
bool WaitForListener(uint16_t port, pid_t child) {
  for (int i = 0; i < 400; ++i) {
    if (child > 0) {
      int status = 0;
      // WNOHANG makes waitpid return 0 while the child still runs, so the comparison holds only
      // once it has ended.
      if (::waitpid(child, &status, WNOHANG) == child) return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

namespace {

// The number read must equal `child`: a missing file, a half-written number, or one left in the
// same folder by an earlier attempt does not match and is tried again, for about 10 seconds.
bool WaitForPidFile(const std::string& path, pid_t child) {
  for (int i = 0; i < 400; ++i) {
    std::ifstream in(path);
    long written = 0;
    if (in >> written && written == static_cast<long>(child)) return true;
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

}  // namespace

// The standard fixes the sequence of mt19937, so one seed gives the same bytes on every run, and a
// shorter result is the beginning of a longer one.
std::vector<uint8_t> TestBytes(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(size);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> out;
  // Opened at its end so that tellg gives the size. A file that cannot be opened gives an empty
  // vector, just as an empty file does.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return out;
  out.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return out;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool NginxServer::Start(const std::string& locations) {
  char tmpl[] = "/tmp/fetchwell-nginx-XXXXXX";
  if (!::mkdtemp(tmpl)) return false;
  dir_ = tmpl;
  std::filesystem::create_directories(dir_ + "/www");
  std::filesystem::create_directories(dir_ + "/logs");
  // The port is released before nginx binds it and may be lost meanwhile, so each attempt takes a
  // new port and rewrites the configuration.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreeLoopbackPort();
    {
      // The inner block closes the stream, which puts the whole configuration on disk before nginx
      // is spawned to read it.
      std::ofstream conf(dir_ + "/nginx.conf");
      // Without daemon and master process, the spawned process is the one that serves, so its id
      // fits the pid file and killing it ends the server. The temp paths keep nginx out of its
      // built-in folders.
      conf << "daemon off;\n"
              "master_process off;\n"
              "worker_processes 1;\n"
              "pid " << dir_ << "/nginx.pid;\n"
              "error_log " << dir_ << "/logs/error.log;\n"
              "events { worker_connections 512; }\n"
              "http {\n"
              "  access_log " << dir_ << "/logs/access.log;\n"
              "  client_body_temp_path " << dir_ << "/tmp_body;\n"
              "  proxy_temp_path " << dir_ << "/tmp_proxy;\n"
              "  fastcgi_temp_path " << dir_ << "/tmp_fastcgi;\n"
              "  uwsgi_temp_path " << dir_ << "/tmp_uwsgi;\n"
              "  scgi_temp_path " << dir_ << "/tmp_scgi;\n"
              "  default_type application/octet-stream;\n"
              "  sendfile on;\n"
              "  server {\n"
              "    listen 127.0.0.1:" << port_ << ";\n"
              "    root " << dir_ << "/www;\n"
           << locations << "\n"
              "  }\n"
              "}\n";
    }
    const std::string errorLog = dir_ + "/logs/error.log";
    const std::string conf = dir_ + "/nginx.conf";
    // -e names the error log for the time before the configuration is read; otherwise nginx would
    // first open its built-in one.
    std::vector<std::string> args = {"nginx", "-e", errorLog, "-p", dir_, "-c", conf};
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/usr/sbin/nginx", nullptr, nullptr, argv.data(), environ) != 0) return false;
    pid_ = pid;
    // A connection alone can reach another program that took the port between
    // FreeLoopbackPort and nginx's bind; nginx writes its pid file only once it
    // holds its listening socket, so the pid file names the listener.
    if (WaitForListener(port_, pid_) && WaitForPidFile(dir_ + "/nginx.pid", pid_)) return true;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  return false;
}

void NginxServer::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    // An empty dir_ and a pid_ of -1 make a second Stop do nothing, as when the destructor follows
    // an explicit call.
    dir_.clear();
  }
}

void NginxServer::AddFile(const std::string& name, const std::vector<uint8_t>& data) const {
  // "a/b.bin" becomes www/a/b.bin in the server's folder; a file already there is replaced.
  const std::filesystem::path p = std::filesystem::path(dir_) / "www" / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string NginxServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

#pragma once
// An nginx started by the test itself on 127.0.0.1: its own configuration,
// logs and document root in a temporary folder, a free high port, stopped by
// its process id.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class NginxServer {
 public:
  ~NginxServer() { Stop(); }
  // `locations`: extra lines for the server block (location blocks).
  bool Start(const std::string& locations);
  void Stop();

  // Writes `data` under the document root (sub-folders made as needed).
  void AddFile(const std::string& name, const std::vector<uint8_t>& data) const;
  std::string Url(const std::string& path) const;
  const std::string& Folder() const { return dir_; }
  uint16_t Port() const { return port_; }

 private:
  std::string dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

// A free TCP port on 127.0.0.1 (bound, read, released).
uint16_t FreeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port.
bool WaitForListener(uint16_t port, pid_t child);
// Deterministic test content.
std::vector<uint8_t> TestBytes(size_t size, uint32_t seed);
std::vector<uint8_t> ReadAll(const std::string& path);
bool Exists(const std::string& path);

#pragma once
// One C stream: opened for writing (mode 0) or reading (mode 1), read in
// whole blocks, closed on every path.

#include <cstdio>
#include <string>

class CPlainFile {
 public:
  ~CPlainFile() { Close(); }
  bool Open(const std::string& path, int mode) {
    Close();
    m_file = std::fopen(path.c_str(), mode == 0 ? "wb" : "rb");
    return m_file != nullptr;
  }
  bool Read(void* buffer, size_t n) { return m_file && std::fread(buffer, 1, n, m_file) == n; }
  long GetLength() {
    if (!m_file) return -1;
    long here = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    long end = std::ftell(m_file);
    std::fseek(m_file, here, SEEK_SET);
    return end;
  }
  void Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
  }

 private:
  FILE* m_file = nullptr;
};

#pragma once
// Splitting of an http URL into what one request needs: the server (host and
// port) and the object (path and query, beginning with "/"). The object is
// canonicalised: bytes that may not stand in a request line (blanks, control
// characters, non-ASCII) are percent-encoded, so no URL can change the shape
// of the request.

#include <cstdint>
#include <string>
#include <string_view>

class CHttpUrl {
 public:
  // Splits `url` (UTF-8). Only "http" URLs split; "user:password@" is dropped
  // (the library never sends credentials) and so is a "#fragment".
  static bool Split(std::string_view url, CHttpUrl& out);

  std::string host;      // name or numeric address, IPv6 without brackets
  uint16_t port = 80;    // 80 unless the URL names another
  std::string object;    // "/path?query"

  // The value of the Host header: the host, with ":port" unless it is 80.
  std::string HostHeader() const;
};

// UTF-32 wide text (wchar_t on Linux) to UTF-8; false for a value that is no
// Unicode character.
bool WideToUtf8Text(std::wstring_view in, std::string& out);

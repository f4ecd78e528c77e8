#include "download/HttpUrl.h"

#include <cctype>

namespace {

bool IsHostChar(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

void AppendEncoded(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
      c == '`' || c == '{' || c == '|' || c == '}') {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  } else {
    out += static_cast<char>(c);
  }
}

}  // namespace

bool CHttpUrl::Split(std::string_view url, CHttpUrl& out) {
  out = CHttpUrl{};
  // Surrounding blanks are not part of a URL.
  while (!url.empty() && (url.front() == ' ' || url.front() == '\t')) url.remove_prefix(1);
  while (!url.empty() && (url.back() == ' ' || url.back() == '\t')) url.remove_suffix(1);

  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != "http"[i]) return false;
  }
  std::string_view rest = url.substr(7);
  const auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host;
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
    }
    if (host.empty()) return false;
    for (unsigned char c : host) {
      if (!std::isxdigit(c) && c != ':' && c != '.') return false;
    }
  } else {
    const auto c = authority.find(':');
    host = authority.substr(0, c);
    if (c != std::string_view::npos) port = authority.substr(c + 1);
    if (host.empty()) return false;
    for (unsigned char ch : host) {
      if (!IsHostChar(ch)) return false;
    }
  }
  if (authority.find(':') != std::string_view::npos && port.empty()) {
    // "host:" means the default port.
  } else if (!port.empty()) {
    if (port.size() > 5) return false;
    uint32_t value = 0;
    for (unsigned char ch : port) {
      if (!std::isdigit(ch)) return false;
      value = value * 10 + (ch - '0');
    }
    if (value == 0 || value > 65535) return false;
    out.port = static_cast<uint16_t>(value);
  }
  out.host.assign(host);

  if (const auto hash = tail.find('#'); hash != std::string_view::npos) tail = tail.substr(0, hash);
  if (tail.empty() || tail.front() != '/') out.object.push_back('/');
  for (unsigned char ch : tail) AppendEncoded(out.object, ch);
  return true;
}

std::string CHttpUrl::HostHeader() const {
  std::string h;
  const bool literal6 = host.find(':') != std::string::npos;
  if (literal6) h.push_back('[');
  h.append(host);
  if (literal6) h.push_back(']');
  if (port != 80) {
    h.push_back(':');
    h.append(std::to_string(port));
  }
  return h;
}

bool WideToUtf8Text(std::wstring_view in, std::string& out) {
  out.clear();
  for (wchar_t wc : in) {
    const uint32_t c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

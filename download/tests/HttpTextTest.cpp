// The text side of an exchange: URL splitting, the request lines, header
// parsing and the progress values. Pure functions, no network.

#include <gtest/gtest.h>

#include "download/DownloadManager.h"
#include "download/HttpConnection.h"
#include "download/HttpHeader.h"
#include "download/HttpUrl.h"

namespace {

struct UrlCase {
  const char* url;
  bool ok;
  const char* host;
  int port;
  const char* object;
};

TEST(HttpUrlTest, SplitsHostPortAndObject) {
  const UrlCase cases[] = {
      {"http://example.org/a/b.exe", true, "example.org", 80, "/a/b.exe"},
      {"HTTP://Example.org", true, "Example.org", 80, "/"},
      {"http://127.0.0.1:8080/x?y=1&z=2#frag", true, "127.0.0.1", 8080, "/x?y=1&z=2"},
      {"http://host:/p", true, "host", 80, "/p"},
      {"http://user:secret@host/p", true, "host", 80, "/p"},
      {"http://[::1]:81/p", true, "::1", 81, "/p"},
      {"http://host?q", true, "host", 80, "/?q"},
      {"http://h/a b\r\nX-Injected: 1", true, "h", 80, "/a%20b%0D%0AX-Injected:%201"},
      {"http://h/\xC3\xA9t\xC3\xA9", true, "h", 80, "/%C3%A9t%C3%A9"},
      {"https://host/p", false, "", 0, ""},
      {"ftp://host/p", false, "", 0, ""},
      {"host/p", false, "", 0, ""},
      {"http:///p", false, "", 0, ""},
      {"http://host:0/p", false, "", 0, ""},
      {"http://host:65536/p", false, "", 0, ""},
      {"http://host:80x/p", false, "", 0, ""},
      {"http://ho st/p", false, "", 0, ""},
      {"http://host\r\nX: y/p", false, "", 0, ""},
      {"http://[::1/p", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    CHttpUrl u;
    ASSERT_EQ(CHttpUrl::Split(c.url, u), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(u.host, c.host);
    EXPECT_EQ(u.port, c.port);
    EXPECT_EQ(u.object, c.object);
  }
}

TEST(HttpUrlTest, HostHeaderNamesPortOnlyWhenNotDefault) {
  CHttpUrl u;
  ASSERT_TRUE(CHttpUrl::Split("http://h/x", u));
  EXPECT_EQ(u.HostHeader(), "h");
  ASSERT_TRUE(CHttpUrl::Split("http://h:8080/x", u));
  EXPECT_EQ(u.HostHeader(), "h:8080");
  ASSERT_TRUE(CHttpUrl::Split("http://[::1]:8080/x", u));
  EXPECT_EQ(u.HostHeader(), "[::1]:8080");
}

TEST(HttpUrlTest, WideTextBecomesUtf8) {
  std::string out;
  ASSERT_TRUE(WideToUtf8Text(L"a\u00e9\u20ac\U0001F600", out));
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_FALSE(WideToUtf8Text(std::wstring(1, static_cast<wchar_t>(0xD800)), out));
  EXPECT_FALSE(WideToUtf8Text(std::wstring(1, static_cast<wchar_t>(0x110000)), out));
}

TEST(HttpRequestTest, ExactRequestLines) {
  CHttpConnection c;
  const std::string head =
      "GET /f.exe HTTP/1.1\r\n"
      "Host:example.org\r\n"
      "Accept:*/*\r\n"
      "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n"
      "Connection:Keep-Alive\r\n";
  ASSERT_EQ(c.BuildGetRequest("example.org", "/f.exe", 0, 204800), static_cast<int>(head.size() + 2));
  EXPECT_EQ(std::string(c.Request()), head + "\r\n");

  ASSERT_GT(c.BuildGetRequest("example.org", "/f.exe", 204800, 409600), 0);
  EXPECT_EQ(std::string(c.Request()), head + "Range: bytes=204800-409599\r\n\r\n");

  // Offsets beyond 4 GiB.
  ASSERT_GT(c.BuildGetRequest("example.org", "/f.exe", 5000000000LL, 5000122880LL), 0);
  EXPECT_EQ(std::string(c.Request()), head + "Range: bytes=5000000000-5000122879\r\n\r\n");
}

TEST(HttpRequestTest, RequestThatDoesNotFitIsRefused) {
  CHttpConnection c;
  const std::string host = "h";
  // Fixed lines take 124 bytes plus the host; find the longest path that fits.
  std::string path = "/" + std::string(2000, 'a');
  EXPECT_EQ(c.BuildGetRequest(host, path, 0, 10), -1);
  EXPECT_EQ(c.Request()[0], '\0');
  while (c.BuildGetRequest(host, path, 0, 10) < 0) path.pop_back();
  EXPECT_EQ(std::string(c.Request()).size(), CHttpConnection::kFieldSize - 1);
  // The same path with a Range line no longer fits.
  EXPECT_EQ(c.BuildGetRequest(host, path, 1000, 2000), -1);
}

struct HeaderCase {
  const char* name;
  std::string_view text;
  bool ok;
  int status;
  int64_t length;  // -1: absent, -2: invalid
};

TEST(HttpHeaderTest, ParsesAsHttpDoes) {
  const HeaderCase cases[] = {
      {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n", true, 200, 5000},
      {"lower case name", "HTTP/1.1 200 OK\r\ncontent-length: 5000\r\n\r\n", true, 200, 5000},
      {"no blank", "HTTP/1.1 200 OK\r\nContent-Length:5000\r\n\r\n", true, 200, 5000},
      {"blanks and tabs", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: \t 5000 \t\r\n\r\n", true, 200, 5000},
      {"bare LF", "HTTP/1.0 206 Partial\nContent-Length: 7\n\n", true, 206, 7},
      {"no reason", "HTTP/1.1 404\r\n\r\n", true, 404, -1},
      {"name only inside a value", "HTTP/1.1 200 OK\r\nX-Note: Content-Length: 9\r\n\r\n", true, 200, -1},
      {"beyond 4 GiB", "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n", true, 200, 5000000000LL},
      {"repeated, same", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\n", true, 200, 3},
      {"repeated, differing", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", true, 200, -2},
      {"negative", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", true, 200, -2},
      {"sign", "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\n", true, 200, -2},
      {"overflow", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", true, 200, -2},
      {"trailing junk", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", true, 200, -2},
      {"empty value", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", true, 200, -2},
      {"garbage status", "FOO 200 OK\r\n\r\n", false, 0, 0},
      {"short status", "HTTP/1.1 20\r\n\r\n", false, 0, 0},
      {"status letters", "HTTP/1.1 2x0 OK\r\n\r\n", false, 0, 0},
      {"line without colon", "HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\n", false, 0, 0},
      {"blank before colon", "HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\n", false, 0, 0},
      {"folded line", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  2\r\n\r\n", false, 0, 0},
      {"control byte", "HTTP/1.1 200 OK\r\nX-A: \x01\r\n\r\n", false, 0, 0},
      {"NUL byte", std::string_view("HTTP/1.1 200 OK\r\nX-A: \0\r\n\r\n", 27), false, 0, 0},
      {"no end", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CHttpHeader h;
    ASSERT_EQ(h.Parse(c.text), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(h.Status(), c.status);
    int64_t len = 0;
    const auto f = h.ContentLength(len);
    if (c.length == -1) {
      EXPECT_EQ(f, CHttpHeader::Field::Absent);
    } else if (c.length == -2) {
      EXPECT_EQ(f, CHttpHeader::Field::Invalid);
    } else {
      ASSERT_EQ(f, CHttpHeader::Field::Valid);
      EXPECT_EQ(len, c.length);
    }
  }
}

TEST(HttpHeaderTest, ContentRange) {
  struct Case {
    const char* value;
    bool valid;
    int64_t first, last, complete;
  } cases[] = {
      {"bytes 100-199/1000", true, 100, 199, 1000},
      {"Bytes  100-199/*", true, 100, 199, -1},
      {"bytes 5000000000-5000000099/6000000000", true, 5000000000LL, 5000000099LL, 6000000000LL},
      {"bytes 200-100/1000", false, 0, 0, 0},
      {"bytes 100-1000/1000", false, 0, 0, 0},
      {"bytes -100-199/1000", false, 0, 0, 0},
      {"items 100-199/1000", false, 0, 0, 0},
      {"bytes 100-199", false, 0, 0, 0},
      {"bytes */1000", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CHttpHeader h;
    ASSERT_TRUE(h.Parse(std::string("HTTP/1.1 206 P\r\nContent-Range: ") + c.value + "\r\n\r\n"));
    int64_t a = 0, b = 0, t = 0;
    const auto f = h.ContentRange(a, b, t);
    EXPECT_EQ(f, c.valid ? CHttpHeader::Field::Valid : CHttpHeader::Field::Invalid);
    if (c.valid) {
      EXPECT_EQ(a, c.first);
      EXPECT_EQ(b, c.last);
      EXPECT_EQ(t, c.complete);
    }
  }
}

TEST(ProgressTest, PercentOfBytesHandedOut) {
  // Ten equal ranges, three thirds, below 2 %, and a file beyond 4 GiB.
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(CDownloadManager::Percent(k * 122880, 1228800), 10 * k - 1);
  EXPECT_EQ(CDownloadManager::Percent(1, 3), 32);
  EXPECT_EQ(CDownloadManager::Percent(2, 3), 65);
  EXPECT_EQ(CDownloadManager::Percent(3, 3), 99);
  EXPECT_EQ(CDownloadManager::Percent(1, 100), 0);
  EXPECT_EQ(CDownloadManager::Percent(1, 1000), 0);
  EXPECT_EQ(CDownloadManager::Percent(3000000000LL, 6000000000LL), 49);
  EXPECT_EQ(CDownloadManager::Percent(6000000000LL, 6000000000LL), 99);
}

}  // namespace

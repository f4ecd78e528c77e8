/*
 * Converts between UTF-8, UTF-16 and 8-bit code pages, and holds small helpers for fixed buffers,
 * ASCII case folding and formatting. UTF-8 is decoded and encoded by hand, while code pages go
 * through iconv. The ANSI and OEM functions look up the page name in force and pass it to the two
 * general code page functions. Bad input does not stop the UTF conversions: it is replaced and the
 * rest is still converted.
 */
#include "platform/text/WideText.h"

#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Guards the two names below. The getters return copies, so a conversion keeps the page it started
// with even if the setting changes meanwhile.
std::mutex g_cpMutex;
std::string g_ansi = "CP1252";
std::string g_oem = "CP437";

// Expects a code point already checked to be at most 0x10FFFF and no surrogate. Above 0xFFFF, the
// 20 bits left after subtracting 0x10000 are split into two halves: U+1F600 leaves 0xF600, giving
// 0xD83D and 0xDE00.
void AppendUtf16(WString& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// The first byte carries the length and the top bits, each later byte six more bits. U+20AC takes
// the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// One iconv descriptor per conversion call keeps the code thread-safe.
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  // iconv_open reports failure as -1 cast to the handle type, not as null. The destructor checks
  // this too, so a failed open is never closed.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

// The lead byte gives the length and the first bits, and the following bytes add six bits each.
// The reserve is enough for the result, since no sequence yields more UTF-16 units than it has
// bytes.
WString Utf8ToWide(std::string_view s) {
  WString out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text is marked bad here, which keeps the loop from
    // reading past the end.
    bool bad = i + len > s.size();
    for (size_t k = 1; !bad && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point that needs each length, indexed by the length. C0 AF decodes to 0x2F,
    // below the 0x80 required for two bytes, and is rejected as overlong.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (bad || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      // Skips only the lead byte, so a good character right after a cut sequence survives: C3 41
      // gives U+FFFD and then "A".
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

std::string WideToUtf8(WStringView w) {
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      // Undoes the split into halves: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // The extra increment steps over the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Each name is tried by opening a converter and is taken only if that works. The two are judged
// separately, so a bad or empty one keeps its old value while the other may still change.
void SetCodePages(const std::string& ansi, const std::string& oem) {
  std::lock_guard<std::mutex> lock(g_cpMutex);
  if (!ansi.empty() && Iconv("UTF-16LE", ansi).ok()) g_ansi = ansi;
  if (!oem.empty() && Iconv("UTF-16LE", oem).ok()) g_oem = oem;
}

std::string AnsiCodePage() {
  std::lock_guard<std::mutex> lock(g_cpMutex);
  return g_ansi;
}

std::string OemCodePage() {
  std::lock_guard<std::mutex> lock(g_cpMutex);
  return g_oem;
}

std::string WideToCodePage(WStringView wide, const std::string& codePage) {
  std::string out;
  Iconv cd(codePage, "UTF-16LE");
  if (!cd.ok()) {
    // Without a converter ASCII is kept and each other unit becomes '?', so a surrogate pair gives
    // two.
    for (char16_t c : wide) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  // Convert one character (one or two UTF-16 units) at a time so a character
  // the code page lacks becomes '?' without losing the rest.
  for (size_t i = 0; i < wide.size();) {
    size_t units = 1;
    if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) units = 2;
    char16_t in[2] = {wide[i], units == 2 ? wide[i + 1] : u'\0'};
    unsigned char inBytes[4];
    for (size_t k = 0; k < units; ++k) {
      // Low byte first, to match the "UTF-16LE" the converter was opened with, whatever the byte
      // order of the machine.
      inBytes[2 * k] = static_cast<unsigned char>(in[k] & 0xFF);
      inBytes[2 * k + 1] = static_cast<unsigned char>(in[k] >> 8);
    }
    char* inPtr = reinterpret_cast<char*>(inBytes);
    size_t inLeft = units * 2;
    char buf[16];
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    // Returns the converter to its initial state, so that a character that failed leaves nothing
    // behind for the next one.
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    if (r == static_cast<size_t>(-1) || inLeft != 0) {
      out.push_back('?');
    } else {
      out.append(buf, outPtr);
    }
    i += units;
  }
  return out;
}

WString CodePageToWide(std::string_view bytes, const std::string& codePage) {
  WString out;
  Iconv cd("UTF-16LE", codePage);
  if (!cd.ok()) {
    // Without a converter each byte becomes the code point of the same value. The cast keeps bytes
    // from 0x80 up from being sign-extended.
    for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
    return out;
  }
  std::vector<char> in(bytes.begin(), bytes.end());
  char* inPtr = in.data();
  size_t inLeft = in.size();
  std::vector<char> buf(4 * in.size() + 8);
  while (inLeft > 0) {
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    const size_t r = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    // Takes the output before looking at the error, because iconv has already written whatever it
    // converted ahead of the offending byte.
    for (char* p = buf.data(); p + 1 < outPtr; p += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                          (static_cast<unsigned char>(p[1]) << 8)));
    }
    if (r == static_cast<size_t>(-1)) {
      if (errno == EILSEQ || errno == EINVAL) {
        // An undefined byte (or a cut double-byte character) stands for itself.
        out.push_back(static_cast<unsigned char>(*inPtr));
        // iconv leaves inPtr at the byte it could not convert. Stepping over it guarantees
        // progress; with CP1252, 0x81 comes out as U+0081 and conversion goes on behind it.
        ++inPtr;
        --inLeft;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
      } else if (errno != E2BIG) {
        // A full buffer (E2BIG) just goes round again with the buffer emptied; any other error
        // ends the conversion and keeps what was done so far.
        break;
      }
    }
  }
  return out;
}

std::string WideToAnsi(WStringView wide) { return WideToCodePage(wide, AnsiCodePage()); }
WString AnsiToWide(std::string_view ansi) { return CodePageToWide(ansi, AnsiCodePage()); }
std::string WideToOem(WStringView wide) { return WideToCodePage(wide, OemCodePage()); }
WString OemToWide(std::string_view oem) { return CodePageToWide(oem, OemCodePage()); }

size_t CopyToBuffer(char16_t* dst, size_t capacity, WStringView src) {
  // Without this check capacity - 1 would wrap round to the largest size_t.
  if (capacity == 0) return 0;
  const size_t n = std::min(src.size(), capacity - 1);
  src.copy(dst, n);
  dst[n] = 0;
  return n;
}

size_t CopyToBuffer(char* dst, size_t capacity, std::string_view src) {
  if (capacity == 0) return 0;
  const size_t n = std::min(src.size(), capacity - 1);
  src.copy(dst, n);
  dst[n] = 0;
  return n;
}

// The capacity is tested before the unit is read, so a buffer with no zero in it gives its full
// capacity and is not read beyond.
size_t BoundedLength(const char16_t* s, size_t capacity) {
  size_t n = 0;
  while (n < capacity && s[n]) ++n;
  return n;
}

size_t BoundedLength(const char* s, size_t capacity) {
  size_t n = 0;
  while (n < capacity && s[n]) ++n;
  return n;
}

// Changes A to Z only; É, for instance, stays as it is and does not match é.
WString ToLowerAscii(WStringView s) {
  WString out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualsNoCase(WStringView a, WStringView b) { return ToLowerAscii(a) == ToLowerAscii(b); }
bool EqualsNoCase(std::string_view a, std::string_view b) { return ToLowerAscii(a) == ToLowerAscii(b); }

WString WFormat(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The measuring pass uses up ap, so the writing pass needs its own copy of the arguments.
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The length n leaves out the terminator, which goes into the string's own final zero; hence
  // size + 1. A format error or an empty result skips this and gives an empty text.
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
  va_end(ap2);
  return Utf8ToWide(s);
}

}  // namespace platform

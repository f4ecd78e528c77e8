// A server's response header as the connection reads it (up to and with
// its empty line), through the header parser and the length and range
// fields the download reads. Invariants: a valid length is not negative,
// and a valid range has first <= last < complete (complete -1 for "*").

#include <string_view>

#include "download/HttpHeader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CHttpHeader header;
  if (!header.Parse(text)) return 0;
  fuzz::Check(header.Status() >= 0, "a negative status");
  header.Find("Location");
  header.Find("content-length");
  int64_t length = -1;
  if (header.ContentLength(length) == CHttpHeader::Field::Valid) {
    fuzz::Check(length >= 0, "a negative content length");
  }
  int64_t first = -1, last = -1, complete = -1;
  if (header.ContentRange(first, last, complete) == CHttpHeader::Field::Valid) {
    fuzz::Check(first >= 0 && first <= last, "a range that ends before it starts");
    fuzz::Check(complete == -1 || last < complete, "a range beyond the complete length");
  }
  int64_t value = 0;
  CHttpHeader::ParseDecimal(text.substr(0, 32), value);
  return 0;
}

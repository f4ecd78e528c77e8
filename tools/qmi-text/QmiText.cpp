/*
 * Turns the text of a QMI message into hex bytes, and hex bytes back into readable text. Both
 * directions let the MessageFactory singleton build the message and give up when it returns null.
 * While they work, an observer on the MessageManager singleton copies the layer's text notices to
 * the caller's report stream, so a null message gets no further report here. The two parsers keep
 * no state and tell bad input by an empty optional.
 */
#include "tools/qmi-text/QmiText.h"

#include <cctype>
#include <cstdio>

#include "qmi/framework/MessageFactory.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/MsgBuf.h"
#include "qmi/framework/NoticeObserver.h"
#include "qmi/framework/RefPtr.h"
#include "qmi/framework/TextNotice.h"
#include "qmi/messages/CatalogueMessage.h"

namespace {

// Writes every report of the QMI layer to a stream while it lives.
class ReportWriter : public NoticeObserver {
 public:
  // The manager is a process-wide singleton, so the destructor has to detach again. The stream is
  // held by reference and must outlive the writer.
  explicit ReportWriter(std::ostream& out) : out_(out) { Attach(MessageManager::Instance()); }
  ~ReportWriter() override { Detach(MessageManager::Instance()); }
  void OnNotice(NoticeSubject&, RefPtr<Notice>& notice) override {
    // The kind is checked before the cast, since notices of other kinds arrive here too; those are
    // dropped.
    if (notice->GetKind() == Notice::kText) out_ << RefPtrCast<TextNotice>(notice)->GetText();
  }

 private:
  std::ostream& out_;
};

}  // namespace

bool QmiText::Pack(const std::string& text, bool showSecrets, std::ostream& out, std::ostream& reports) {
  // It must exist before the factory runs, or the reports about the text would be missed.
  ReportWriter writer(reports);
  RefPtr<QmiMessage> message(MessageFactory::Instance().CreateFromString(text));
  if (!message) return false;
  const MsgBuf* buf = message->GetMsgBuf();
  if (!buf) {
    // The name is the text before the brace. Without a brace, find gives npos and substr takes the
    // whole text.
    reports << "The message " << text.substr(0, text.find('{')) << " is not a request.\n";
    return false;
  }
  std::vector<bool> secret(static_cast<size_t>(buf->GetSize()), false);
  if (auto* catalogued = dynamic_cast<const CatalogueMessage*>(message.Get()); catalogued && !showSecrets) {
    // A range with offset 10 and count 4 marks bytes 10 to 13. Parts beyond the buffer's end are
    // ignored.
    for (const auto& [offset, count] : catalogued->GetSecretRanges())
      for (size_t i = offset; i < offset + count && i < secret.size(); ++i) secret[i] = true;
  }
  char hex[4];
  for (int32_t i = 0; i < buf->GetSize(); ++i) {
    std::snprintf(hex, sizeof hex, "%02X", buf->GetData()[i]);
    out << (i ? " " : "") << (secret[static_cast<size_t>(i)] ? "**" : hex);
  }
  out << '\n';
  return true;
}

bool QmiText::Unpack(uint8_t service, const std::string& hex, std::ostream& out, std::ostream& reports) {
  // Text without any digits gives an empty vector, not an empty optional, so it passes this check
  // and goes to the factory as a message of no bytes.
  auto bytes = ParseHex(hex);
  if (!bytes) {
    reports << "The bytes must be pairs of hexadecimal digits.\n";
    return false;
  }
  ReportWriter writer(reports);
  MsgBuf buf(bytes->data(), static_cast<int32_t>(bytes->size()));
  // QMI message ids are only unique within a service, so the service must be set before the
  // factory reads the buffer.
  buf.SetServiceType(service);
  RefPtr<QmiMessage> message(MessageFactory::Instance().CreateFromMsgBuf(buf));
  if (!message) return false;
  message->Print(out);
  return true;
}

std::optional<uint8_t> QmiText::ParseService(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "ctl") return 0;
  if (lower == "wds") return 1;
  if (lower == "dms") return 2;
  if (lower == "nas") return 3;
  // Three digits at most keep the sum from overflowing. "256" gets past this check and is refused
  // by the range check below; "007" gives 7.
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<uint8_t>(value);
}

std::optional<std::vector<uint8_t>> QmiText::ParseHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  // The first digit of a pair waits here, and -1 means that none does. For "0x1B,02" the prefix is
  // skipped, 1 waits, B completes 0x1B, the comma is allowed because nothing waits, and 02
  // follows.
  int high = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ':' || c == ',') {
      if (high >= 0) return std::nullopt;  // a lone digit
      continue;
    }
    // A prefix counts only between bytes. In "10x2" the 0 completes the byte 0x10, and the x is
    // then refused as no digit.
    if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && high < 0) {
      ++i;
      continue;
    }
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : std::isxdigit(static_cast<unsigned char>(c))
                    ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                    : -1;
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  // An odd digit at the end of the text is refused like one before a separator.
  if (high >= 0) return std::nullopt;
  return bytes;
}

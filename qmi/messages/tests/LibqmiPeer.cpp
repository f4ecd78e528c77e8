/*
 * Feeds raw QMI bytes to libqmi and turns the text it prints back into a list of TLV records.
 * Control runs in two steps: the libqmi objects are created, copied from and released first, then
 * the text is read line by line, each field going to the TLV opened last. If libqmi refuses the
 * bytes, ok stays false and only error is filled in.
 */
#include "qmi/messages/tests/LibqmiPeer.h"

#include <libqmi-glib.h>

#include <sstream>

namespace cattest {

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

// Parses libqmi's printable form: "TLV:" blocks of "type = ... (0xNN)",
// "length = N", "value = hex:hex", "translated = ...".
PeerMessage Peer(uint8_t service, const std::vector<uint8_t>& bytes) {
  PeerMessage out;
  qmi_utils_set_show_personal_info(TRUE);
  GByteArray* data = g_byte_array_new();
  g_byte_array_append(data, bytes.data(), static_cast<guint>(bytes.size()));
  GError* error = nullptr;
  QmiMessage* message = qmi_message_new_from_data(static_cast<QmiService>(service), 1, data, &error);
  g_byte_array_unref(data);
  if (!message) {
    // A null message need not come with a GError, so a fixed text stands in for it.
    out.error = error ? error->message : "incomplete message";
    if (error) g_error_free(error);
    return out;
  }
  QmiMessageContext* context = qmi_message_context_new();
  gchar* printable = qmi_message_get_printable_full(message, context, "");
  out.printable = printable;
  g_free(printable);
  qmi_message_context_unref(context);
  qmi_message_unref(message);
  out.ok = true;

  std::istringstream in(out.printable);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t == "TLV:") {
      out.tlvs.emplace_back();
      continue;
    }
    // Lines before the first "TLV:" belong to no record, and back() on an empty vector is
    // undefined.
    if (out.tlvs.empty()) continue;
    auto eq = t.find(" = ");
    if (eq == std::string::npos) continue;
    std::string key = Trim(t.substr(0, eq));
    std::string value = t.substr(eq + 3);
    PeerTlv& tlv = out.tlvs.back();
    if (key == "type") {
      auto open = value.rfind("(0x");
      // open + 1 steps past the parenthesis: for "(0x10)" stoul reads 0x10 and stops at the
      // closing one.
      tlv.type = static_cast<unsigned>(std::stoul(value.substr(open + 1), nullptr, 16));
    } else if (key == "length") {
      tlv.length = static_cast<unsigned>(std::stoul(value));
    } else if (key == "value") {
      tlv.value = value;
    } else if (key == "translated") {
      tlv.translated = value;
    }
  }
  return out;
}

}  // namespace cattest

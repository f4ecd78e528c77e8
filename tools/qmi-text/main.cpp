// qmi-text: a test and diagnostic tool for the QMI message catalogue.
//   qmi-text pack [--show-secrets] [TEXT]
//                                 the text form (or standard input) to packed bytes in hex;
//                                 a password's bytes show as ** unless --show-secrets
//   qmi-text unpack SERVICE [HEX] hex bytes of a message of SERVICE (wds, dms, nas or a
//                                 number; the bytes from the arguments or standard input)
//                                 to the printed form
#include <iostream>
#include <iterator>
#include <string>

#include "platform/cli/CommandLine.h"
#include "tools/qmi-text/QmiText.h"

namespace {

constexpr const char* kUsage =
    "usage: qmi-text pack [--show-secrets] [TEXT]\n"
    "       qmi-text unpack SERVICE [HEX]\n"
    "A QMI message's text form to packed bytes in hex, and back.\n"
    "SERVICE is wds, dms, nas or a number; TEXT and HEX are read from standard input when absent.\n"
    "  --help, --version  show this text or the version and end\n";

std::string Rest(int argc, char** argv, int from) {
  if (argc <= from) return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::string text;
  for (int i = from; i < argc; ++i) {
    if (i > from) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && platform::AnswerStandardOption(argv[1], "qmi-text", kUsage)) return 0;
  if (argc < 2) return platform::UsageError("qmi-text", "no command (pack or unpack)");
  const std::string command = argv[1];
  if (command == "pack") {
    const bool show = argc > 2 && std::string(argv[2]) == "--show-secrets";
    return QmiText::Pack(Rest(argc, argv, show ? 3 : 2), show, std::cout, std::cerr) ? 0 : 1;
  }
  if (command == "unpack") {
    if (argc < 3) return platform::UsageError("qmi-text", "unpack needs a SERVICE");
    auto service = QmiText::ParseService(argv[2]);
    if (!service) return platform::BadValue("qmi-text", "SERVICE", argv[2], "wds, dms, nas or a number");
    return QmiText::Unpack(*service, Rest(argc, argv, 3), std::cout, std::cerr) ? 0 : 1;
  }
  return platform::UnexpectedArgument("qmi-text", command);
}

// at-probe: a diagnostic tool. Given a modem's AT port (or --find to look
// for it as the dashboard does), it runs the dashboard's modem
// initialisation and prints the transcript of commands and answers and the
// state found: provisioning, operator, signal, network type, identity, MDN,
// software version, voice-mail count. The modem's activation log goes into
// the folder given with --log-dir, or into a new temporary folder that is
// named on stderr; never into the folder the tool was started from.

#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemDetection.h"
#include "core/atchannel/ModemPort.h"
#include "core/atchannel/ModemStatus.h"
#include "core/settings/Settings.h"
#include "platform/cli/CommandLine.h"
#include "platform/text/WideText.h"
#include "tools/at-probe/PhonebookProbe.h"

namespace {

// Given to CModemStatus in place of the dashboard's windows: what would be shown there becomes
// indented lines on stdout, with commands marked ">" and the lines of an answer marked "<". Calls
// that concern only windows, painting or timers do nothing.
class ConsoleSink : public IModemStatusSink {
 public:
  explicit ConsoleSink(bool quiet) : quiet_(quiet) {}
  void PostIndicator(int n, int v) override { Print("  indicator %d = %d\n", n, v); }
  void PostMessageBox(int id) override { Print("  message box: message %d\n", id); }
  void PostTextBox(const std::string& t) override { Print("  message box: %s\n", t.c_str()); }
  void KillWindowTimer(int) override {}
  void PostToConnectionPage(int) override {}
  void ShowMessageBox(int id) override { Print("  message box: message %d\n", id); }
  // Returns the number as text, so a text loaded as 12 reads "message 12" in the transcript and no
  // language pack is needed.
  platform::WString LoadString(int id) override { return platform::WFormat("message %d", id); }
  void EnsureSplash() override {}
  void SplashText(const platform::WString& t) override {
    // Only a repeat of the text just before it is dropped: A, A, B, A prints A, B, A.
    if (t != last_) Print("  splash: %s\n", platform::WideToUtf8(t).c_str());
    last_ = t;
  }
  void DestroySplash() override {}
  void PumpPaint() override {}
  void RestoreWindow() override {}
  // Returns to its caller instead of ending the process, so main still prints the state, stops the
  // threads and closes the port.
  void EndProcess(int code) override {
    Print("  the dashboard would end here (exit code %d)\n", code);
    ended = true;
  }
  void OnCommand(const std::string& c) override { Print("> %s\n", c.c_str()); }
  void OnAnswer(const std::vector<std::string>& lines) override {
    if (lines.empty()) Print("< (no answer)\n");
    for (const auto& l : lines) Print("< %s\n", l.c_str());
  }
  bool ended = false;

 private:
  // The lock keeps a line whole when calls come from different threads. quiet_ is set once in the
  // constructor, so it is read before locking. The format attribute counts the hidden this pointer
  // as argument 1, hence 2 and 3.
  void Print(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (quiet_) return;
    std::lock_guard<std::mutex> lock(m_);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
    std::fflush(stdout);
  }
  bool quiet_;
  std::mutex m_;
  platform::WString last_;
};

constexpr const char* kUsage =
    "usage: at-probe [--quiet] [--net-type WCDMA|CDMA2000] [--log-dir DIR] [--phonebook ME|SM]\n"
    "                (PORT | --find)\n"
    "  PORT       the modem's AT port, e.g. /dev/ttyUSB2\n"
    "  --find     look for the port as the dashboard does (also the simulated devices)\n"
    "  --log-dir  the folder of the activation log (default: a new temporary folder)\n"
    "  --phonebook  after the initialisation, read that phonebook storage and print it\n"
    "  --help, --version  show this text or the version and end\n";

int Usage(const std::string& what) { return platform::UsageError("at-probe", what); }

// A new private folder under the temporary folder; empty when none could be made.
std::string MakeLogFolder() {
  // mkdtemp replaces the six X characters inside this string, so it must be writable and
  // afterwards holds the name of the new folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "at-probe-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port, logDir;
  bool find = false, quiet = false;
  // -1 means that no phonebook was asked for; 0 is ME and 1 is SM, the numbers PrintPhonebook
  // takes.
  int phonebook = -1;
  // A pass of its own, so that --help or --version wins wherever it stands, even behind an option
  // with a bad value.
  for (int i = 1; i < argc; ++i) {
    if (platform::AnswerStandardOption(argv[i], "at-probe", kUsage)) return 0;
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    // Checked before the chain below, so that an option standing last, such as "--log-dir", is
    // reported as lacking its value and not as an unexpected argument.
    if ((a == "--net-type" || a == "--log-dir" || a == "--phonebook") && !hasValue) {
      return platform::MissingValue("at-probe", a);
    }
    if (a == "--find") find = true;
    else if (a == "--quiet") quiet = true;
    else if (a == "--net-type" && i + 1 < argc)
      platform::CopyToBuffer(Setup_sz3GType, std::size(Setup_sz3GType), platform::Utf8ToWide(argv[++i]));
    else if (a == "--log-dir" && i + 1 < argc) logDir = argv[++i];
    else if (a == "--phonebook" && i + 1 < argc) {
      // Stepping i here consumes the value; otherwise the next round would take "SM" for the port.
      const std::string storage = argv[++i];
      if (storage != "ME" && storage != "SM") return platform::BadValue("at-probe", a, storage, "ME or SM");
      phonebook = storage == "ME" ? 0 : 1;
    }
    else if (!a.empty() && a[0] != '-' && port.empty()) port = a;
    else return platform::UnexpectedArgument("at-probe", a);
  }
  if (find) {
    char16_t name[50];
    if (!FindModemPort(name, std::size(name))) {
      std::fprintf(stderr, "at-probe: no modem port found\n");
      return 1;
    }
    // With --find the port found replaces a PORT that was given as well.
    port = platform::WideToUtf8(platform::FromBuffer(name, 50));
  }
  if (port.empty()) return Usage("needs a PORT or --find");
  if (logDir.empty()) {
    // Nothing in main removes this folder again, so its name on stderr tells the user where the
    // log is.
    logDir = MakeLogFolder();
    if (logDir.empty()) {
      std::fprintf(stderr, "at-probe: cannot make a temporary folder for the activation log\n");
      return 1;
    }
    std::fprintf(stderr, "at-probe: activation log folder %s\n", logDir.c_str());
  } else if (!std::filesystem::is_directory(logDir)) {
    std::fprintf(stderr, "at-probe: %s is not a folder\n", logDir.c_str());
    return 1;
  }
  g_strAppDir = logDir;  // the initialisation writes its activation log there

  CModemPort modem;
  if (!modem.Open(platform::Utf8ToWide(port).c_str(), true)) {
    std::fprintf(stderr, "at-probe: cannot open %s\n", port.c_str());
    return 1;
  }
  CAtDispatcher dispatcher;
  // StartThreads gets the address of this counter, so it has to outlive the threads; it does, as
  // StopThreads runs before main returns.
  std::atomic<int> incoming{0};
  // The events exist before the threads start, and the loop below holds main until the parse
  // thread reports ready; handlers and commands come after that.
  dispatcher.CreateAtDispatchEvents();
  dispatcher.StartThreads(&modem, &incoming);
  while (!dispatcher.ParseThreadReady()) platform::Sleep(5);
  ConsoleSink sink(quiet);
  int result;
  {
    // The status object works on modem, dispatcher and sink, which are declared outside this block
    // and so outlive it. The block ends its life before the threads are stopped.
    CModemStatus status(&modem, dispatcher, sink);
    dispatcher.SetAtHandler(6, &CModemStatus::OnSmsStorageNotice, &status);
    dispatcher.SetAtHandler(7, &CModemStatus::OnPbStorageNotice, &status);
    dispatcher.GoEvent()->Set();
    status.BuildInitTable();
    status.ResetNetworkState();
    // A failed initialisation does not end the tool: the state is still printed, as far as it was
    // found, and only the exit status becomes 1.
    result = status.InitModem();

    std::printf("port: %s\n", port.c_str());
    std::printf("initialisation: %s\n", result ? "succeeded" : "failed");
    std::printf("provisioning: %d (count %d)\n", status.m_nHMIN.load(), status.m_nHMINCount.load());
    std::printf("operator: %s\n", status.OperatorName().c_str());
    std::printf("signal: %d\n", status.m_nSignalLevel.load());
    std::printf("network type: %s\n",
                platform::WideToUtf8(platform::FromBuffer(Setup_sz3GType, std::size(Setup_sz3GType))).c_str());
    std::printf("device id: %s\n", platform::WideToUtf8(status.m_strDeviceId).c_str());
    std::printf("mdn: %s\n", platform::WideToUtf8(status.m_strMdn).c_str());
    std::printf("software version: %s\n", platform::WideToUtf8(status.m_strFirmwareVersion).c_str());
    std::printf("voice mail: %s\n", status.m_strVoiceMailCount.c_str());
    std::fflush(stdout);
    // The two conventions are opposite: PrintPhonebook returns 0 for success, while result is
    // nonzero for success. A failed read therefore sets result to 0, which gives exit status 1.
    if (phonebook >= 0 && PrintPhonebook(modem, dispatcher, phonebook) != 0) result = 0;
    // The readiness slots point at `status`: nothing may reach it once it is gone.
    dispatcher.ClearAtHandler(6);
    dispatcher.ClearAtHandler(7);
    // The wait comes after both slots are cleared; the other way round, a handler could still
    // start between the wait and the clearing.
    dispatcher.WaitForSlotHandlers();
  }
  // The threads were given a pointer to modem, so they end before the port is closed.
  dispatcher.StopThreads();
  modem.Close();
  return result ? 0 : 1;
}

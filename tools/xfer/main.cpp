// xfer bplus --line TTY [--folder DIR] [--idle SECONDS] [FILE]
//   answers a CIS B-Plus host as the terminal does: ENQ, the host's '+',
//   a download into DIR, or an upload of FILE (the user's choice, whatever
//   name the host asks for); ends after one transfer or when the line was
//   quiet for SECONDS (default 10).
// xfer send|receive --protocol L --line TTY [--folder DIR]
//      [--settings FILE --entry NAME] [--on-exists new|skip|overwrite]
//      [--log FILE] [FILES]
// Runs one transfer of the terminal's engine on a serial line. Messages go
// to stderr; Ctrl-C cancels; the exit status is the transfer's result.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/cli/CommandLine.h"
#include "terminal/settings/CredentialStore.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/settings/SettingsFile.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/mac/TickClock.h"
#include "terminal/transfer/TransferEngine.h"

using namespace terminal;

namespace {

// A signal handler gets no context of its own, so it finds the engine here. The pointer is set
// before the handlers are installed and cleared before main returns, because the engine is a local
// of main.
TransferEngine* g_engine = nullptr;

void OnInterrupt(int) {
  // Only asks for the end; the transfer has to stop in its own code. Without an engine the signal
  // has no effect.
  if (g_engine) g_engine->RequestCancel();
}

// Stands in for the user. A request for files is answered with the list prepared beforehand,
// whatever the two flags say, and the list is empty unless bplus was given a file. Terminal output
// goes to stderr.
class ToolHost : public ITransferHost {
 public:
  std::vector<std::string> uploads;
  std::vector<std::string> ChooseSendFiles(bool, bool) override { return uploads; }
  void TerminalLine(const std::string& text) override { std::cerr << text << "\n"; }
  void TerminalBytes(const uint8_t* bytes, size_t n) override {
    std::cerr.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  }
};

// Passes the serial line's callbacks on to the engine. The line needs this host when it is built
// and the engine needs the line, so the pointer can only be set afterwards. Opening the port
// happens in between, which is why each use of the pointer checks for null.
class ToolSerialHost : public ISerialHost {
 public:
  TransferEngine* engine = nullptr;
  // Ordinary received text is dropped, as there is no terminal window to show it.
  void ToScreen(const uint8_t*, size_t) override {}
  void ReportError(int err, int) override {
    if (err != 0) std::cerr << "xfer: serial line: " << std::strerror(err) << "\n";
  }
  bool TransferCancelled() override { return engine && engine->transferCancelled(); }
  void PumpTransferEvents(int sleep) override {
    if (engine) engine->PumpForSerial(sleep);
  }
  void ServeProgressRequest() override {
    if (engine) engine->ServeProgressRequest();
  }
  void BplusEnq() override {
    if (engine) engine->bplusEnq();
  }
  // Runs the transfer and keeps its result for main. It counts as a transfer only if a file name
  // turned up on either side; a start that came to nothing leaves the flag unset, and the loop in
  // main goes on waiting for the host.
  void BplusStart() override {
    if (!engine) return;
    lastResult = engine->bplusStart();
    const XferState& st = engine->state();
    if (!st.diskName.empty() || !st.sendName.empty()) transferred = true;
  }
  int lastResult = 0;
  bool transferred = false;
};

constexpr const char* kProgram = "xfer";
constexpr const char* kUsage =
    "usage: xfer bplus --line TTY [--folder DIR] [--idle SECONDS] [FILE]\n"
    "       xfer send|receive --protocol L --line TTY [--folder DIR]\n"
    "            [--settings FILE --entry NAME] [--on-exists new|skip|overwrite]\n"
    "            [--log FILE] [FILES]\n"
    "Runs one file transfer of the serial terminal on a serial line.\n"
    "  receive protocols: x (XModem), y (YModem), G (YModem-G), Z (ZModem),\n"
    "                     z (ZModem started by the sender's header), K (Kermit)\n"
    "  send protocols:    x (XModem), X (XModem-1K), y (YModem), Y (YModem-1K),\n"
    "                     Z (ZModem), K (Kermit)\n"
    "  --help, --version  show this text or the version and end\n"
    "Messages go to stderr; Ctrl-C cancels; the exit status is the transfer's result\n"
    "(0 done), 2 for a command line that cannot be used.\n";

int Usage(const std::string& what) { return platform::UsageError(kProgram, what); }

}  // namespace

int main(int argc, char** argv) {
  // All arguments are looked at before any other check, so --help also works after a command or in
  // an otherwise incomplete line.
  for (int i = 1; i < argc; ++i) {
    if (platform::AnswerStandardOption(argv[i], kProgram, kUsage)) return 0;
  }
  if (argc < 2) return Usage("no command (send, receive or bplus)");
  const std::string command = argv[1];
  if (command != "send" && command != "receive" && command != "bplus") {
    // The search is limited to position 0, so it tests for a leading dash: "-q" is reported as an
    // unknown option, "sned" as an unknown command.
    return command.rfind('-', 0) == 0 ? platform::UnknownOption(kProgram, command)
                                      : Usage("unknown command '" + command + "'");
  }
  std::string protocol, tty, folder = ".", settingsPath, entryName, onExists = "new", logFile, idle = "10";
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves the loop's own index forward, so the value is not read again as an option or a file.
    // It fails when the option is the last argument. A repeated option keeps its last value.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    bool ok = true;
    // A word that starts with a dash and matches no option is refused, but a lone "-" is taken as
    // a file name.
    if (a == "--protocol") ok = value(protocol);
    else if (a == "--line") ok = value(tty);
    else if (a == "--folder") ok = value(folder);
    else if (a == "--settings") ok = value(settingsPath);
    else if (a == "--entry") ok = value(entryName);
    else if (a == "--on-exists") ok = value(onExists);
    else if (a == "--log") ok = value(logFile);
    else if (a == "--idle") ok = value(idle);
    else if (a.size() > 1 && a[0] == '-' && a != "-") return platform::UnknownOption(kProgram, a);
    else files.push_back(a);
    if (!ok) return platform::MissingValue(kProgram, a);
  }
  // Case matters, and the directions differ: G and z exist only for receiving, X and Y only for
  // sending.
  const std::string receiveLetters = "xyGzZK", sendLetters = "xXyYZK";
  if (tty.empty()) return Usage("no line (--line TTY)");
  if (command == "bplus") {
    if (!protocol.empty()) return Usage("bplus takes no --protocol");
    if (files.size() > 1) return Usage("bplus sends at most one file");
    // Gives the checks below a letter that is not empty and that no branch for the other protocols
    // matches.
    protocol = "B";
  }
  if (protocol.empty()) return Usage("no protocol (--protocol L)");
  const std::string& letters = command == "receive" ? receiveLetters : sendLetters;
  // The length is tested as well, since looking at the first letter alone would accept a word such
  // as "xyz".
  if (command != "bplus" && (protocol.size() != 1 || letters.find(protocol[0]) == std::string::npos)) {
    return platform::BadValue(kProgram, "--protocol", protocol,
                              "one of " + std::string(command == "receive" ? "x y G z Z K" : "x X y Y Z K"));
  }
  const char letter = protocol[0];
  if (command == "receive" && !files.empty()) return Usage("receive takes no files");
  if (command == "send" && files.empty()) return Usage("send needs the files to send");
  // The other send protocols (y, Y and Z) take several files.
  if (command == "send" && (letter == 'x' || letter == 'X' || letter == 'K') && files.size() != 1) {
    std::cerr << "xfer: XModem and Kermit send one file\n";
    return 2;
  }
  // The numbers are the engine's codes for a name that is already taken: 1 new, 2 skip, 3
  // overwrite.
  int clash = 1;
  if (onExists == "new") clash = 1;
  else if (onExists == "skip") clash = 2;
  else if (onExists == "overwrite") clash = 3;
  else return platform::BadValue(kProgram, "--on-exists", onExists, "new, skip or overwrite");

  // The entry and global settings: the program's defaults, or a settings file.
  const ResourceFile program = MakeProgramResources();
  MemoryCredentialStore credentials;
  SettingsFile settings(program, credentials);
  PrefsRec prefs;
  DialRec entry;
  // The defaults are copied as raw records of kSize bytes, so a resource must be at least that
  // long. If one is missing, the record stays as constructed.
  if (const Resource* p = program.Get(kPrefsType, 0)) std::copy_n(p->data.begin(), PrefsRec::kSize, prefs.bytes.begin());
  if (const Resource* d = program.Get(kDialType, 128)) std::copy_n(d->data.begin(), DialRec::kSize, entry.bytes.begin());
  if (!settingsPath.empty()) {
    if (settings.loadSettingsFile(settingsPath, false) != 0) {
      std::cerr << "xfer: cannot read the settings file " << settingsPath << "\n";
      return 2;
    }
    // A settings file replaces the preferences as a whole. The dial entry is replaced only when
    // one is named; otherwise the program's entry 128 stays in use.
    prefs = settings.prefs;
    if (!entryName.empty()) {
      const Resource* r = settings.file().GetNamed(kDialType, entryName);
      // The order counts: the name must be found before its id is used, and settings.entry is read
      // only after selectEntry has succeeded.
      if (!r || settings.selectEntry(r->id) != 0) {
        std::cerr << "xfer: no entry named " << entryName << "\n";
        return 2;
      }
      entry = settings.entry;
    }
  }

  ToolSerialHost serialHost;
  SerialLine line(serialHost, entry);
  // The given device becomes the only port in the list, under a made-up name, and is then selected
  // by that name.
  line.setPorts({SerialPortInfo{"line", tty}});
  line.setCurrentPortName("line");
  line.LoadEntrySettings();
  if (line.openPort() != 0) {
    std::cerr << "xfer: cannot open " << tty << "\n";
    return 2;
  }
  line.LoadEntrySettings();

  ToolHost host;
  TransferEngine engine(host, line, entry, prefs);
  if (!settingsPath.empty()) {
    // The function keeps a reference to settings, which is declared before the engine and so
    // outlives it.
    engine.setTexts([&settings](int16_t list, int item) { return GetItem(settings.ReadList(list), item); });
  }
  engine.setEntryName(entryName);
  if (!settingsPath.empty()) engine.setAutoStartText(GetItem(settings.entryList, kAutoStartItem));
  engine.setDownloadFolder(folder);
  engine.setClashDefault(clash);
  if (!logFile.empty()) engine.setLogFile(logFile);
  // From here on the line's callbacks reach the engine, so this must come before any transfer or
  // poll.
  serialHost.engine = &engine;
  g_engine = &engine;
  // The empty braces leave sa_flags at 0, without SA_RESTART, so a signal can interrupt a blocking
  // system call instead of having it resumed.
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  // Kermit has calls of its own. Taking the first file is valid there because a Kermit send was
  // held to exactly one file above.
  int result;
  if (command == "bplus") {
    // The serial poll as the terminal runs it, with B-Plus allowed.
    entry.set_xferFlags(static_cast<uint8_t>(entry.xferFlags() | 8));
    host.uploads = files;
    // Time is counted in ticks, 60 to the second, so the default of 10 gives 600. Zero, a negative
    // number or a word that is no number counts as one second.
    const long quietTicks = std::max(1L, std::atol(idle.c_str())) * 60;
    uint32_t lastData = TickCount();
    // The flag is set in ToolSerialHost::BplusStart, not in this loop. Between polls the loop
    // sleeps for 5 ms to spare the processor.
    while (!serialHost.transferred) {
      if (line.serialPoll()) lastData = TickCount();
      // Takes the later of the two times, so data noted by the line itself also restarts the quiet
      // period.
      if (line.dataArrived()) lastData = std::max(lastData, line.lastDataTick());
      // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
      // it gives 32.
      if (static_cast<long>(TickCount() - lastData) > quietTicks) break;
      ::poll(nullptr, 0, 5);
    }
    // A line that went quiet before any transfer ends with status 1.
    result = serialHost.transferred ? serialHost.lastResult : 1;
  } else if (letter == 'K') result = command == "receive" ? engine.KermitReceive() : engine.kermitSend(files.front());
  else result = command == "receive" ? engine.xferReceive(letter) : engine.xferSend(files, letter);
  // A signal that arrives from now on finds no engine and does nothing.
  g_engine = nullptr;
  return result;
}

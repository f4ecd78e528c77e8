// modem-sim: the simulated modem. Creates the AT port and the data port on
// pseudo-terminals, registers them as simulated devices in the folder named
// by DASHBOARD_SIM_DEVICES (or --sim-folder), answers until SIGTERM/SIGINT
// or an "unplug" on the control socket, then removes its registration.

#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cli/CommandLine.h"
#include "platform/devices/DeviceList.h"
#include "platform/files/FileIo.h"
#include "platform/text/WideText.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/ControlServer.h"
#include "tools/modem-sim/DataModem.h"
#include "tools/modem-sim/DialupSim.h"
#include "tools/modem-sim/PhonebookSim.h"
#include "tools/modem-sim/VoiceSim.h"
#include "tools/modem-sim/SmsStorage.h"
#include "tools/modem-sim/StorageMode.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

namespace {

constexpr const char* kProgram = "modem-sim";
constexpr const char* kUsage =
               "usage: modem-sim [--sim-folder DIR] [--name NAME] [--control SOCKET]\n"
               "                 [--net-type WCDMA|CDMA2000] [--hmin STATE,COUNT] [--announce-ready]\n"
               "                 [--description TEXT] [--pid PID] [--qmi] [--char-echo] [--diagnostics-ids]\n"
               "                 [--pb-entry ME|SM,INDEX,NUMBER,NAME]...\n"
               "                 [--storage-mode [--disk-name NAME] [--scsi-refuse N]]\n"
               "--qmi also starts the modem's QMI device on a socket in the simulated-device\n"
               "folder and registers its network adapter there.\n"
               "--char-echo echoes each character as it arrives, as a modem echoes typing.\n"
               "--diagnostics-ids also registers the ports under the ids the dashboard's\n"
               "diagnostics search (USB\\VID_201E&PID_1001&MI_00 to MI_02).\n"
               "--storage-mode first shows only the modem's disk (storage interface and\n"
               "CD-ROM drive NAME); each SCSI command is printed as \"cdb=..\", the first N\n"
               "are refused, and an eject brings up the modem.\n"
               "--help, --version show this text or the version and end.\n";

}  // namespace

int main(int argc, char** argv) {
  // Signals are taken by sigtimedwait below, never by a handler; they are
  // blocked before any part starts a thread, so no thread takes them.
  sigset_t sigs;
  sigemptyset(&sigs);
  sigaddset(&sigs, SIGTERM);
  sigaddset(&sigs, SIGINT);
  // Threads inherit the mask of the thread that creates them, so this must stay ahead of the modem
  // and its parts.
  pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
  std::string folder = platform::DeviceEnumerator::DefaultSimFolder();
  std::string name = "modem-sim";
  std::string control;
  std::string description = "PCUI Device Interface";
  std::string pid = "0800";
  bool qmi = false;
  bool diagnosticsIds = false;
  bool storageMode = false;
  std::string diskName = "USB Modem Disk";
  int scsiRefuse = 0;
  // The modem is declared before the parts that attach to it, so it is destroyed after them.
  modemsim::AtModem modem;
  modemsim::PhonebookSim phonebook;
  phonebook.Attach(modem);
  modemsim::VoiceSim voice;
  voice.Attach(modem);
  modemsim::SmsStorage sms(modem);
  modemsim::DataModem dataCalls(modem);
  modemsim::DialupSim dialup(modem);
  // A separate first pass answers --help and --version wherever they stand, before another option
  // can take effect or be refused.
  for (int i = 1; i < argc; ++i) {
    if (platform::AnswerStandardOption(argv[i], kProgram, kUsage)) return 0;
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the option's value and moves i past it. A missing value ends the program from here,
    // because the lambda cannot return from main.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) std::exit(platform::MissingValue(kProgram, a));
      return argv[++i];
    };
    if (a == "--sim-folder") folder = next();
    else if (a == "--name") name = next();
    else if (a == "--control") control = next();
    else if (a == "--description") description = next();
    else if (a == "--pid") pid = next();
    else if (a == "--net-type") {
      std::string t = next();
      if (t != "WCDMA" && t != "CDMA2000") return platform::BadValue(kProgram, a, t, "WCDMA or CDMA2000");
      modem.Update([&](modemsim::AtModemState& s) {
        s.netType = t;
        // A network type other than WCDMA also changes the serial that the modem reports.
        if (t != "WCDMA") s.serial = "0x8050A4F2";
      });
    } else if (a == "--hmin") {
      // STATE,COUNT: two whole numbers, nothing else.
      const std::string v = next();
      const size_t comma = v.find(',');
      long st = 0, cnt = 0;
      // The split is at the first comma, so "2,5" gives state 2 and count 5, while "2,5,1" hands
      // "5,1" to the second parse.
      if (comma == std::string::npos || !platform::ParseWholeNumber(std::string_view(v).substr(0, comma), 0, 255, st) ||
          !platform::ParseWholeNumber(std::string_view(v).substr(comma + 1), 0, 255, cnt)) {
        return platform::BadValue(kProgram, a, v, "STATE,COUNT, two numbers 0 to 255");
      }
      modem.Update([&](modemsim::AtModemState& s) { s.hmin = st; s.hminCount = cnt; });
    } else if (a == "--announce-ready") {
      // Both parts start as not ready, and the flag asks the modem to announce when they become
      // so.
      modem.Update([](modemsim::AtModemState& s) {
        s.smsReady = 0;
        s.pbReady = 0;
        s.announceReady = true;
      });
    } else if (a == "--pb-entry") {
      // STORAGE,INDEX,NUMBER,NAME (the name in UTF-8, may hold commas).
      const std::string v = next();
      // Two letters and the terminator; the width in the scan format below has to stay one less
      // than this size, and likewise 63 for number.
      char storage[3] = {};
      int index = 0, used = 0;
      char number[64] = {};
      // %n is not counted in the result, so three conversions are a full match, and used stays 0
      // if the comma after the number is missing. For "ME,3,+15550100,Ann, Bob" used is 15 and the
      // name is "Ann, Bob".
      if (std::sscanf(v.c_str(), "%2[A-Za-z],%d,%63[^,],%n", storage, &index, number, &used) < 3 || used == 0) {
        return platform::BadValue(kProgram, a, v, "ME|SM,INDEX,NUMBER,NAME");
      }
      const std::string num = number;
      // The type follows the number's form: 145 with a leading +, otherwise 129.
      phonebook.Load(storage, index, {num, num.rfind('+', 0) == 0 ? 145 : 129, platform::Utf8ToWide(v.substr(used))});
    } else if (a == "--qmi") qmi = true;
    else if (a == "--diagnostics-ids") diagnosticsIds = true;
    else if (a == "--char-echo") modem.Update([](modemsim::AtModemState& s) { s.charEcho = true; });
    else if (a == "--storage-mode") storageMode = true;
    else if (a == "--disk-name") diskName = next();
    else if (a == "--scsi-refuse") {
      const std::string v = next();
      long n = 0;
      if (!platform::ParseWholeNumber(v, 0, 1000, n)) return platform::BadValue(kProgram, a, v, "a number 0 to 1000");
      scsiRefuse = static_cast<int>(n);
    } else {
      return platform::UnexpectedArgument(kProgram, a);
    }
  }

  if (storageMode) {
    // This runs before the modem starts, so its ports do not exist while only the disk is shown.
    // The blocked signal set is passed on for use during that time. After an eject the normal
    // start below goes ahead with the same folder and name.
    switch (modemsim::RunStorageMode(folder, name, diskName, scsiRefuse, sigs)) {
      case modemsim::StorageModeEnd::Ejected:
        break;
      case modemsim::StorageModeEnd::Stopped:
        return 0;
      case modemsim::StorageModeEnd::Failed:
        return 1;
    }
  }

  // The ports are created before they are registered, so a client that finds the registration can
  // open them.
  if (!modem.Start()) {
    std::fprintf(stderr, "modem-sim: cannot create the pseudo-terminals\n");
    return 1;
  }
  if (folder.empty()) {
    std::fprintf(stderr, "modem-sim: no simulated-device folder (set %s or --sim-folder)\n",
                 platform::kSimDevicesEnv);
    return 1;
  }
  // The diagnostics ids are tried only when asked for and after the ordinary registration
  // succeeded.
  if (!modem.Register(folder, name, description, pid) ||
      (diagnosticsIds && !modem.RegisterDiagnosticsIds(folder, name))) {
    std::fprintf(stderr, "modem-sim: cannot register in %s\n", folder.c_str());
    return 1;
  }
  modemsim::ControlServer server(modem);
  // The command handlers are added before the server starts listening, so the first client already
  // finds them all.
  phonebook.AttachControl(server);
  voice.AttachControl(server);
  sms.AttachControl(server);
  dataCalls.AttachControl(server);
  // Without --control the server is never started, yet it is still asked for an unplug and stopped
  // below.
  if (!control.empty() && !server.Start(control)) {
    std::fprintf(stderr, "modem-sim: cannot listen on %s\n", control.c_str());
    return 1;
  }

  // The modem's QMI device: a socket beside the device registrations, and
  // the network adapter registered under the same name with "-net" added.
  modemsim::QmiSimulator qmiDevice;
  if (qmi) {
    // With the default name this is modem-sim-qmi.sock in the folder, and the adapter is
    // modem-sim-net.
    const std::string socketPath = platform::JoinPath(folder, name + "-qmi.sock");
    if (!qmiDevice.ListenSocket(socketPath) ||
        !qmiDevice.RegisterAdapter(folder, name + "-net", "Mobile Broadband Network Adapter")) {
      std::fprintf(stderr, "modem-sim: cannot start the QMI device at %s\n", socketPath.c_str());
      // The control server and the modem's registration are already up here, so they are taken
      // down before leaving.
      server.Stop();
      modem.Unplug();
      return 1;
    }
  }

  // The paths are printed only once everything is up, so a program that reads them can connect
  // straight away.
  std::printf("at=%s\ndata=%s\n", modem.AtPortPath().c_str(), modem.DataPortPath().c_str());
  if (qmi) std::printf("qmi=%s\n", qmiDevice.DevicePath().c_str());
  // Output to a pipe is buffered in full, so without the flush a waiting reader would see nothing
  // while the loop runs.
  std::fflush(stdout);

  timespec slice{0, 200 * 1000 * 1000};
  for (;;) {
    // On a timeout this returns -1 and the unplug request is checked, so a request is noticed
    // within about 200 ms. A signal ends the wait at once.
    int sig = sigtimedwait(&sigs, nullptr, &slice);
    if (sig == SIGTERM || sig == SIGINT) break;
    if (server.UnplugRequested()) break;
  }
  // The control server goes first, so that no command arrives while the devices are being removed.
  server.Stop();
  if (qmi) qmiDevice.Unplug();
  modem.Unplug();
  return 0;
}

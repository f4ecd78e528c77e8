#pragma once
// What the transfer fuzz targets share: the terminal's serial line opened on
// a pseudo-terminal, with the program's default preferences and dialling
// entry, a transfer engine on it and a manual clock. The target writes its
// input into the far end with Feed, and the protocol reads it as it would
// read the host.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/transfer/TransferEngine.h"

namespace fuzz {

class XferFuzzLine {
 public:
  XferFuzzLine() : line(serialHost_, entry), engine(host_, line, entry, prefs) {
    line.setPorts({terminal::SerialPortInfo{"pty", Far().path}});
    line.setCurrentPortName("pty");
    line.LoadEntrySettings();
    Check(line.openPort() == 0, "cannot open the pseudo-terminal");
  }
  ~XferFuzzLine() {
    line.closePort();
    terminal::SetTickClock(nullptr);
  }
  XferFuzzLine(const XferFuzzLine&) = delete;
  XferFuzzLine& operator=(const XferFuzzLine&) = delete;

  // Writes the bytes into the far end, for the line to read.
  void Feed(const uint8_t* data, size_t size) {
    Check(::write(Far().master, data, size) == static_cast<ssize_t>(size), "short write");
  }
  // Reads and drops whatever the terminal has sent to the far end.
  void Drain() {
    uint8_t junk[4096];
    while (::read(Far().master, junk, sizeof junk) > 0) {
    }
  }

 private:
  class NoSerialHost : public terminal::ISerialHost {
   public:
    void ToScreen(const uint8_t*, size_t) override {}
  };

  // One pseudo-terminal for the whole run; its far end never blocks.
  struct Pty {
    int master = -1;
    std::string path;
    Pty() {
      master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      Check(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0, "no pseudo-terminal");
      path = ptsname(master);
      fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
  };
  static Pty& Far() {
    static Pty pty;
    return pty;
  }

  // Sets the manual clock, first of all members, so the line and the
  // engine never see the real one.
  struct ClockSet {
    ClockSet() {
      static terminal::ManualTickClock clock;
      terminal::SetTickClock(&clock);
    }
  };
  static const terminal::ResourceFile& Program() {
    static const terminal::ResourceFile program = terminal::MakeProgramResources();
    return program;
  }
  static terminal::PrefsRec DefaultPrefs() {
    terminal::PrefsRec prefs;
    std::copy_n(Program().Get(terminal::kPrefsType, 0)->data.begin(), terminal::PrefsRec::kSize, prefs.bytes.begin());
    return prefs;
  }
  static terminal::DialRec DefaultEntry() {
    terminal::DialRec entry;
    std::copy_n(Program().Get(terminal::kDialType, 128)->data.begin(), terminal::DialRec::kSize, entry.bytes.begin());
    return entry;
  }

  ClockSet clockSet_;
  NoSerialHost serialHost_;
  terminal::ITransferHost host_;

 public:
  terminal::PrefsRec prefs = DefaultPrefs();
  terminal::DialRec entry = DefaultEntry();
  terminal::SerialLine line;
  terminal::TransferEngine engine;
};

}  // namespace fuzz

#pragma once
// What the serial layer needs of the rest of the terminal: the screen, the
// transfer starts, character capture, the scroll-back state, sounds, error
// reports, the transfer event pump and the "breakSim" preference.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace terminal {

class ISerialHost {
 public:
  virtual ~ISerialHost() = default;
  virtual void ToScreen(const uint8_t* bytes, size_t n) = 0;
  virtual void StartZmodemReceive() {}
  virtual void BplusStart() {}
  virtual void BplusEnq() {}
  // Character capture: on when true; CaptureChars returns false on a write
  // error, after which the capture is closed by the host.
  virtual bool CaptureByChars() { return false; }
  virtual bool CaptureChars(const uint8_t* /*bytes*/, size_t /*n*/) { return true; }
  virtual void CloseCapture() {}
  virtual bool ViewScrolledBack() { return false; }
  virtual void Beep(int /*length*/) {}
  // An error number with the text of string list 360 item `listItem`.
  virtual void ReportError(int /*err*/, int /*listItem*/) {}
  // An error number with a fixed text ("in tcsendbreak").
  virtual void ReportErrorText(int /*err*/, std::string_view /*text*/) {}
  virtual void StatusChanged() {}
  virtual bool TransferCancelled() { return false; }
  virtual void PumpTransferEvents(int /*sleepTicks*/) {}
  virtual void ServeProgressRequest() {}
  // The "breakSim" preference; 0 when it is not set.
  virtual int BreakSim() { return 0; }
  virtual bool KeyPressed() { return false; }
  // The paced sender waiting for the echo of a control character.
  virtual bool WaitingForControlEcho() { return false; }
  virtual void EndControlEchoWait() {}
};

}  // namespace terminal

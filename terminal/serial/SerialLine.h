#pragma once
// The terminal's serial line: one port at a time through termios, set fully
// raw; non-blocking 400-byte reads, the receive poll with the automatic
// ZModem and CIS B-Plus starts, single-byte and block writes with a pending
// rest, breaks, and the dump and read-statistics diagnostics.

#include <termios.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/serial/PortList.h"
#include "terminal/serial/SerialHost.h"
#include "terminal/settings/DialRec.h"

namespace terminal {

// The speed menu's table: index 0 is 0, then indices 1-12.
extern const std::array<uint32_t, 13> kSpeedTable;

// Builds the line's attributes: raw, receiver on, hang-up on close, modem
// lines ignored, the character format and the entry's flow bits.
void MakeLineAttributes(termios& t, int dataBits, char parity, char stopBits, uint8_t flow);

struct ReadStatistics {
  size_t largestRead = 0, reads = 0, totalBytes = 0, average = 0;
};

class SerialLine {
 public:
  static constexpr size_t kReadSize = 400;
  static constexpr size_t kHistorySize = 256;
  static constexpr size_t kOutBufferSize = 520;

  // `entry`: the current dialing entry, whose line settings the setters keep.
  SerialLine(ISerialHost& host, DialRec& entry, int16_t inputBufferSize = 4096);
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Ports.
  void discoverPorts(const std::string& extraPath);
  const std::vector<SerialPortInfo>& ports() const { return ports_; }
  void setPorts(std::vector<SerialPortInfo> ports);
  // The current port's name and its path ("" when not listed); -1 when not listed.
  int currentPort(std::string& name, std::string& path) const;
  void setCurrentPortName(const std::string& name) { portName_ = name; }
  const std::string& currentPortName() const { return portName_; }

  int openPort();
  void closePort();
  bool isOpen() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }

  // Line settings.
  // Takes speed, data bits, parity and stop bits from the current entry (an
  // entry was selected) and applies them; the entry is not marked changed.
  void LoadEntrySettings();
  void applyLineSettings();
  void setFlowControl(uint8_t bits);
  void setEntryFlow(uint8_t bits);
  void setLineSpeed(uint32_t speed);
  void setDataBits(char bits);
  void setStopBits(char bits);
  void setParity(char parity);
  void setEcho(bool on);
  void forceEightBits(int restore);
  uint32_t lineSpeed() const { return speed_; }
  int speedIndex() const { return speedIndex_; }
  int dataBits() const { return dataBits_; }
  char parity() const { return parity_; }
  char stopBits() const { return stopBits_; }
  bool entryChanged() const { return entryChanged_; }
  void ClearEntryChanged() { entryChanged_ = false; }

  // Reading.
  const uint8_t* serialRead(size_t& count);
  void serialUnread(size_t n);
  bool serialPoll();
  void waitForQuiet(uint32_t ticks);
  uint32_t lastReadCount() const { return lastReadCount_; }
  // Whether data is arriving (cleared after 240 quiet ticks) and the tick
  // of the last read that brought bytes.
  bool dataArrived() const { return dataArrived_; }
  uint32_t lastDataTick() const { return lastDataTick_; }
  // A throughput measurement: started at the next byte, reported when the
  // line has been quiet for a second.
  void RequestThroughput() { throughputRequested_ = true; throughputBytes_ = 0; }

  // Writing. The single-byte and immediate writes wait for the kernel to
  // take every byte (a bounded wait); they return false when it would not.
  bool serialPutByte(uint8_t byte);
  bool sendPstr(std::string_view text);
  void addToHistory(const uint8_t* bytes, size_t n);
  int serialWriteBlock(const uint8_t* bytes, size_t length);
  bool serialWriteWait();
  void serialWriteCancel() { pending_.clear(); }
  bool serialWriteNow(const uint8_t* bytes, size_t length);
  bool serialWritePending() const { return !pending_.empty(); }
  // Offers the pending rest of a block write once more without waiting;
  // true when nothing is left pending.
  bool serialWriteProgress() { return WritePendingOnce(); }
  void putOutByte(uint8_t byte);
  void flushOutBuf();
  void setOutThreshold(size_t next) { nextThreshold_ = next == 0 || next > kOutBufferSize ? kOutBufferSize : next; }

  void sendBreak(int length);
  void dropDtr();
  void raiseDtr();

  // Diagnostics.
  void clearHistory();
  const std::array<uint8_t, kHistorySize>& history() const { return history_; }
  // Writes the dump file into `folder`; returns its path, or "" on failure.
  std::string writeDumpFile(const std::string& folder);
  // The largest single read and the diagnostic buffer's size for alert 129;
  // the statistics are cleared.
  ReadStatistics showReadStatistics();
  const ReadStatistics& readStatistics() const { return stats_; }
  bool forcedEightBits() const { return forced8_; }

 private:
  bool Refill();
  bool WriteAll(const uint8_t* bytes, size_t n);
  bool WritePendingOnce();
  bool SetSpeed(uint32_t speed, bool drain);

  ISerialHost& host_;
  DialRec& entry_;
  std::vector<SerialPortInfo> ports_;
  std::string portName_;
  int fd_ = -1;

  uint32_t speed_ = 9600;
  int speedIndex_ = 5;
  int dataBits_ = 8;
  char parity_ = 'N';
  char stopBits_ = '1';
  bool entryChanged_ = false;
  bool forced8_ = false;
  int savedDataBits_ = 0;
  char savedParity_ = 0;

  std::array<uint8_t, kReadSize> readBuf_{};
  size_t readPos_ = 0, unread_ = 0;
  int lastError_ = 0;
  uint32_t lastReadCount_ = 0;
  uint32_t lastDataTick_ = 0;
  ReadStatistics stats_;
  std::vector<uint8_t> inputBuffer_;

  std::array<uint8_t, kHistorySize> history_{};
  size_t historyPos_ = 0;
  std::vector<uint8_t> outBuf_;  // the block write buffer (520 bytes reserved)
  std::vector<uint8_t> pending_;
  std::vector<uint8_t> accumulator_;
  size_t threshold_ = kOutBufferSize, nextThreshold_ = kOutBufferSize;

  uint8_t lastSeen_ = 0;
  bool dataArrived_ = false;
  bool wasScrolledBack_ = false;
  bool throughputRequested_ = false;
  bool throughputRunning_ = false;
  uint32_t throughputStart_ = 0, throughputLast_ = 0;
  size_t throughputBytes_ = 0;
};

}  // namespace terminal

#pragma once
// Kermit file transfer, one file per send: the classic state machines
// (sending S, F, D, Z, B, C; receiving R, F, D, C, A), packets with block
// checks 1, 2, 3 and B and long packets, control and eighth-bit prefixing
// and repeat counts (decoded only). Packets go out through the serial
// line's output accumulator and are read with the engine's timed reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

class TransferEngine;
struct XferState;
struct KermitState;

// The Kermit block check over `data` of type 1, 2, 3 or 4 ('B').
std::string KermitCheck(const uint8_t* data, size_t n, int type);
uint16_t KermitCrc(const uint8_t* data, size_t n);

class Kermit {
 public:
  explicit Kermit(TransferEngine& engine);

  // Sends one file; 1 when it ended in abort, else 0.
  int kermitSend(const std::string& path);
  // Receives files until the peer's break or an abort; 0 done, 1 abort.
  int recsw();

  void kermitInit();
  void SendPkt(char type, int seq, const uint8_t* data, size_t length);
  void SendPkt(char type, int seq, std::string_view data) {
    SendPkt(type, seq, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  }
  // The packet's type, or 0 (time-out, bad check, a length its buffer
  // cannot hold). `buf` holds `max` bytes, the data and a NUL after it.
  int ReadPkt(int& length, int& seq, uint8_t* buf, size_t max);
  void kermitError(const std::string& text);
  void readPeerParams(const uint8_t* data, int n);
  std::string makeInitParams(bool answer = false);
  // The next data field from the file; -1 when the file is exhausted.
  int encodeData(std::string& field);
  // Decodes a received data field; false when it is malformed (ends in a
  // prefix).
  static bool DecodeField(const KermitState& k, const uint8_t* data, int n, std::vector<uint8_t>& out);
  // Writes a received data field; false on a malformed field or a write
  // error (reported).
  bool decodeData(const uint8_t* data, int n);

 private:
  char sinit();
  char sfile();
  char sdata();
  char seof();
  char sbreak();
  char rinit();
  char rfile();
  char rdata();
  // Sends the packet and reads the answer; the answer's type or 0.
  int Exchange(char type, std::string_view data);
  bool TooMany(const char* text);
  bool Acked(int type, int seq) const;
  int Next(int seq) const { return (seq + 1) & 63; }
  int Prev(int seq) const { return (seq + 63) & 63; }
  void AgreeCheck();

  TransferEngine& e_;
  XferState& st_;
  KermitState& k_;
  std::vector<uint8_t> answer_;  // answers to sent packets (96 bytes)
  std::string field_;
  int answerLen_ = 0, answerSeq_ = 0;
  int agreedCheck_ = 1;
  // The send side's read position and its buffered bytes.
  int64_t readOffset_ = 0;
  std::vector<uint8_t> rbuf_;
  size_t ridx_ = 0;
  bool fileDone_ = false;
  // A refused file: its data is acknowledged and dropped.
  bool refused_ = false;
  bool aborted_ = false;
  int64_t bytesMoved_ = 0;
};

}  // namespace terminal

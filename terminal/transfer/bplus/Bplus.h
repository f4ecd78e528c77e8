#pragma once
// CIS B-Plus: the host drives the transfer. ENQ asks whether we speak it,
// then packets (DLE 'B', a sequence digit, quoted data, ETX and a check)
// ask for transport parameters ('+'), application parameters ('?'), a
// download or an upload ('T'). A send-ahead window of two packets, ACK by
// digit, NAK, ENQ resynchronisation and failure packets ('F').

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace terminal {

class TransferEngine;
struct XferState;
struct BplusState;

// The default quote set: ETX, ENQ, DLE, XON, XOFF, NAK.
extern const std::array<uint8_t, 8> kBplusDefaultQuotes;
// The letter after DLE for each byte value (0 = plain), from a quote set.
std::array<uint8_t, 256> BplusQuoteTable(const std::array<uint8_t, 8>& set);
// One step of the B checksum.
uint8_t BplusChecksumStep(uint8_t c, uint8_t byte);
uint16_t BplusCrcStep(uint16_t crc, uint8_t byte);

class Bplus {
 public:
  explicit Bplus(TransferEngine& engine);

  // After ENQ: -1 when B-Plus answered, else the byte that followed.
  int bplusEnq();
  void bplusReset();
  // After DLE: reads the host's packet and serves it; 0 done, else failed.
  int bplusStart();

  int readPkt(bool afterHeader, bool noNak);
  // Sends the packet in the slot at `slotNext` (`length` = data bytes - 1).
  int send_packet(int length);
  int get_ACK();
  int ReSync();
  void send_failure(const std::string& text);
  void send_nak();
  int readByte();
  void finishSending();

 private:
  void SendAck(int digit);
  void WriteSlot(const BplusState& b, int slot);
  void PutQuoted(uint8_t c);
  int Download(const std::string& name);
  int Upload();
  void TransportParams();
  void EndWindow();
  bool Cancelled();

  TransferEngine& e_;
  XferState& st_;
  BplusState& b_;
  int nakSent_ = 0;
};

}  // namespace terminal

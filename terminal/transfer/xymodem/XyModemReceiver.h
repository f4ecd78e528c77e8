#pragma once
// The receiving side of XModem (128-byte blocks, 1024-byte blocks taken),
// YModem batches and YModem-G over the engine's timed reads; received bytes
// go to the file layer.

#include <cstdint>
#include <span>

namespace terminal {

class TransferEngine;
struct XferState;

class XyModemReceiver {
 public:
  explicit XyModemReceiver(TransferEngine& engine);

  // One XModem file under a dated name: 0 or -1.
  int ReceiveXModem();
  // A YModem batch until block 0 carries no name: 0 done, -1 failed.
  int ReceiveBatch();

  // One block into buf (1024 bytes): its number, -10 for EOT, -1 failed.
  int receiveSector(uint8_t* buf, int firstTimeoutTenths);
  // Block 0 into buf: 0, or -1.
  int receiveBlock0(uint8_t* buf);
  int receiveFileBlocks();

 private:
  void SendStart();
  void Purge();
  bool ReadRun(uint8_t* buf, size_t n);

  TransferEngine& e_;
  XferState& st_;
  bool eotSeen_ = false;
};

}  // namespace terminal

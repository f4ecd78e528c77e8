#pragma once
// The File menu's transfer commands and the serial line's transfer hooks
// over the transfer engine: the receive and send submenus, the File menu's
// Receive and Send with the entry's protocols, the protocol letters, the
// download folder, the ZModem auto-start seen by the serial poll, and what
// the serial writer asks while a transfer runs (cancel, the pump, progress).
// No wx: what a transfer shows goes to the `ITransferHost` it is given.

#include <memory>
#include <string>

#include "terminal/session/TermSession.h"
#include "terminal/transfer/TransferEngine.h"

namespace terminal {

class TransferCommands : public ITransferCommands {
 public:
  TransferCommands(TermSession& session, ITransferHost& host);
  ~TransferCommands() override;

  // ITransferCommands
  bool Available() const override { return true; }
  bool ItemAvailable(int menu, int item) const override;
  void ReceiveCommand(int item) override;
  void SendCommand(int item) override;
  void setReceiveProtocol(char letter, DialRec& entry) override;
  void setSendProtocol(char letter, DialRec& entry) override;
  void ChooseDownloadFolder() override;
  bool Running() const override { return engine_->running(); }
  bool Cancelled() override { return engine_->transferCancelled(); }
  void Pump(int sleepTicks) override { engine_->PumpForSerial(sleepTicks); }
  void ServeProgress() override { engine_->ServeProgressRequest(); }
  void ZmodemAutoStart() override;
  void BplusStart() override;
  void BplusEnq() override;
  void TransferKey(uint8_t character, int modifiers) override;

  // The File menu's Receive and Send texts for the entry's protocols.
  void RefreshMenuTexts();
  // Whether the engine has a protocol of this letter.
  bool ProtocolAvailable(char letter) const;
  // The download folder in use: global list item 8, else the home folder.
  std::string downloadFolder() const;
  // Text capture (receive item 1) goes here until the capture is built.
  std::function<void()> captureCommand;

  TransferEngine& engine() { return *engine_; }
  // The result of the last transfer run (0 done).
  int lastResult() const { return lastResult_; }

 private:
  void Prepare();
  void Finish(int result);

  TermSession& session_;
  std::unique_ptr<TransferEngine> engine_;
  int lastResult_ = 0;
};

}  // namespace terminal

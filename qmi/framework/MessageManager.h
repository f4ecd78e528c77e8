#pragma once
// The QMI layer's one front to the rest of the dashboard. Observers attach,
// the manager is started, connected to the modem's network adapter by name,
// requests are sent as text, and everything that happens below arrives as
// notices: every message received, every request written, every report text
// and every device status. Below it lie four service channels (CTL, WDS,
// DMS, NAS), a queue of received buffers and a receive thread that turns
// each buffer into a message through the factory.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"
#include "qmi/framework/NoticeSubject.h"
#include "qmi/framework/QmiService.h"
#include "qmi/framework/SyncQueue.h"

class MsgBuf;

class MessageManager : public NoticeSubject {
 public:
  static constexpr size_t kServiceCount = 4;
  static MessageManager& Instance();

  // Starts the receive thread and the device monitor; true when both run.
  bool Start();
  // Forwards to the device manager; the outcome arrives as status 1 or 2.
  // False when the adapter named is connected already: then nothing happens
  // and no notice follows.
  bool Connect(const std::string& adapterName);
  // Builds the request from its text form and writes it on its service's
  // channel; the outcome arrives as notices. True when the request was
  // written (its echo has been notified), false when nothing was sent.
  bool Send(const std::string& text);
  // Ends the device connection; status 3 has been notified on return.
  void Disconnect();
  void Stop();

  // Called by the channels' read threads: the queue owns `buf` from here on.
  void Enqueue(MsgBuf* buf);
  // Wraps the text and flag (0 for the user, 1 log only) in a TextNotice and
  // notifies every observer on the calling thread.
  void Report(const std::string& text, uint8_t flag);
  // Wraps them in a StatusNotice and notifies; after a status 2, 3 or 4 all
  // channels are closed.
  void ReportStatus(const std::string& text, uint8_t status, const std::vector<std::string>& adapters);
  void CloseAllServices();

  bool IsChannelOpen(uint8_t serviceType);

 private:
  MessageManager();
  ~MessageManager() override;
  void ReceiveThread();

  std::array<std::unique_ptr<QmiService>, kServiceCount> channels_;
  SyncQueue<MsgBuf*> queue_;
  platform::Thread receiveThread_;
  std::shared_ptr<platform::Event> stopEvent_ = platform::Event::Create(true, false);
  std::shared_ptr<platform::Event> dataEvent_ = platform::Event::Create(true, false);
  platform::CriticalSection channelLock_;
  bool started_ = false;
};

// Many threads at once through the QMI layer: a "user-interface" thread
// connecting, sending and disconnecting, a second sender, the simulator
// pushing indications into the read threads, a thread enqueueing received
// buffers directly, and a consumer dropping the notices on its own thread.
// Run under ThreadSanitizer by scripts/test.d/qmi.sh; here it must simply
// end cleanly with everything released.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/MessageNotice.h"
#include "qmi/framework/MessageRegistrar.h"
#include "qmi/framework/NoticeObserver.h"
#include "qmi/framework/QmiDeviceManager.h"
#include "qmi/framework/SyncQueue.h"
#include "qmi/framework/tests/TestMessages.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

using namespace qmitest;
namespace fs = std::filesystem;

namespace {

MessageRegistrar<PktStatusReq> regReqName(PktStatusReq::kName);
MessageRegistrar<PktStatusRsp> regRspKey(MakeMessageKey(1, 2, 0x0022));

// Queues every notice, as the main window does, for another thread to take.
struct QueueingObserver : NoticeObserver {
  SyncQueue<RefPtr<Notice>> queue;
  std::atomic<int> messages{0}, statuses{0};
  void OnNotice(NoticeSubject&, RefPtr<Notice>& notice) override {
    if (notice->GetKind() == Notice::kMessage) ++messages;
    if (notice->GetKind() == Notice::kStatus) ++statuses;
    queue.Push(notice);
  }
};

}  // namespace

TEST(QmiStress, EnqueueReceiveAndChannelOpenClose) {
  const fs::path dir = testsupport::MakeTempDir("qmi-stress");
  modemsim::QmiSimulator sim;
  ASSERT_TRUE(sim.ListenSocket((dir / "qmi.sock").string()));
  ASSERT_TRUE(sim.RegisterAdapter((dir / "sim").string(), "modem", "Stress Modem"));
  SetAdapterSource("", "/dev", (dir / "sim").string());

  MessageManager& manager = MessageManager::Instance();
  QueueingObserver observer;
  observer.Attach(manager);
  ASSERT_TRUE(manager.Start());

  std::atomic<bool> done{false};
  std::thread consumer([&] {
    while (!done || !observer.queue.IsEmpty()) {
      if (observer.queue.IsEmpty()) {
        std::this_thread::yield();
        continue;
      }
      RefPtr<Notice> n = observer.queue.Front();
      observer.queue.Pop();
      if (n->GetKind() == Notice::kMessage) {
        RefPtr<QmiMessage> m = RefPtrCast<MessageNotice>(n)->GetMessage();
        (void)m->GetTransactionId();
      }
    }
  });
  std::thread indications([&] {
    while (!done) {
      sim.Inject(sim.Modem().PacketStatusIndication(0xFF));
      sim.Inject(sim.Modem().SignalIndication());
      std::this_thread::yield();
    }
  });
  std::thread enqueuer([&] {
    const uint8_t rsp[] = {0x02, 0x05, 0x00, 0x22, 0x00, 0x0B, 0x00, 0x02, 0x04, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x02};
    for (int i = 0; i < 2000 && !done; ++i) {
      auto* buf = new MsgBuf(rsp, sizeof rsp);
      buf->SetServiceType(1);
      manager.Enqueue(buf);
    }
  });
  std::atomic<bool> connected{false};
  std::thread secondSender([&] {
    while (!done) {
      if (connected) manager.Send(std::string(PktStatusReq::kName) + "{}");
      std::this_thread::yield();
    }
  });

  // The user-interface thread.
  for (int cycle = 0; cycle < 20; ++cycle) {
    manager.Connect("Stress Modem");
    connected = QmiDeviceManager::Instance().IsConnected();
    for (int i = 0; i < 5; ++i) manager.Send(std::string(PktStatusReq::kName) + "{}");
    if (cycle % 4 == 3) manager.CloseAllServices();
    connected = false;
    manager.Disconnect();
  }
  done = true;
  secondSender.join();
  enqueuer.join();
  indications.join();
  consumer.join();
  manager.Stop();
  observer.Detach(manager);

  EXPECT_GT(observer.messages.load(), 0);
  EXPECT_GE(observer.statuses.load(), 40);  // a 1 and a 3 per cycle at least
  EXPECT_FALSE(QmiDeviceManager::Instance().IsConnected());
  for (uint8_t service : {1, 2, 3}) EXPECT_EQ(sim.ClientCount(service), 0u);
  sim.Unplug();
  fs::remove_all(dir);
}

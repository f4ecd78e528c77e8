/*
 * Checks reference counting, the delivery of notices from a subject to its observers, and the
 * queue that carries notices between threads. A notice starts with a count of 0, is kept alive by
 * the RefPtr copies that hold it, and is deleted when the last one goes. The tests therefore
 * compare exact counts after each hand-over, which shows that no step keeps or drops a reference
 * too many.
 */
#include <gtest/gtest.h>

#include <thread>

#include "qmi/framework/MessageNotice.h"
#include "qmi/framework/NoticeObserver.h"
#include "qmi/framework/NoticeSubject.h"
#include "qmi/framework/RefCounted.h"
#include "qmi/framework/StatusNotice.h"
#include "qmi/framework/SyncQueue.h"
#include "qmi/framework/TextNotice.h"
#include "qmi/framework/tests/TestMessages.h"

namespace {

// Counts its destruction.
struct Tracked : IRefCounted {
  // The counter lives in the test, because it is read after the object is gone.
  explicit Tracked(int* deaths) : deaths_(deaths) {}
  ~Tracked() override { ++*deaths_; }
  int* deaths_;
};

struct Counter : NoticeObserver {
  int calls = 0;
  void OnNotice(NoticeSubject&, RefPtr<Notice>&) override { ++calls; }
};

}  // namespace

TEST(RefPtr, CountsAndDeletesAtZero) {
  int deaths = 0;
  // The count starts at 0, so the object belongs to nobody until the first RefPtr takes it.
  auto* obj = new RefCounted<Tracked>(&deaths);
  EXPECT_EQ(obj->GetRefCount(), 0);
  {
    RefPtr<Tracked> a(obj);
    EXPECT_EQ(obj->GetRefCount(), 1);
    RefPtr<Tracked> b(a);
    EXPECT_EQ(obj->GetRefCount(), 2);
    b.Reset(obj);  // the pointer it holds already: no change
    EXPECT_EQ(obj->GetRefCount(), 2);
    b.Reset();
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(obj->GetRefCount(), 1);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, CopiesOnManyThreadsDeleteOnce) {
  int deaths = 0;
  {
    RefPtr<Tracked> shared(new RefCounted<Tracked>(&deaths));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([shared] {
        // Each pass takes and drops two references. An update lost between the four threads would
        // leave a wrong final count or delete the object early.
        for (int i = 0; i < 20000; ++i) {
          RefPtr<Tracked> copy(shared);
          RefPtr<Tracked> other = copy;
        }
      });
    for (auto& t : threads) t.join();
    // The copies captured by the threads are gone once they are joined, which leaves just this
    // one.
    EXPECT_EQ(shared->GetRefCount(), 1);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(NoticeSubject, AttachTwiceDetachOnceUnknownIgnored) {
  NoticeSubject subject;
  Counter a, b;
  a.Attach(subject);
  // A second Attach adds a second entry, so one notice makes two calls. Each Detach removes one
  // entry: the calls go from 2 to 3 and then stay there.
  a.Attach(subject);
  RefPtr<Notice> n(new RefCounted<TextNotice>("x", 1));
  subject.Notify(n);
  EXPECT_EQ(a.calls, 2);
  a.Detach(subject);
  b.Detach(subject);  // not attached: nothing changes
  subject.Notify(n);
  EXPECT_EQ(a.calls, 3);
  a.Detach(subject);
  subject.Notify(n);
  EXPECT_EQ(a.calls, 3);
  EXPECT_EQ(n->GetRefCount(), 1);
}

TEST(Notices, CarryTheirFieldsAndOutliveTheNotifyingThread) {
  SyncQueue<RefPtr<Notice>> queue;
  struct Queuer : NoticeObserver {
    SyncQueue<RefPtr<Notice>>* q;
    void OnNotice(NoticeSubject&, RefPtr<Notice>& n) override { q->Push(n); }
  } queuer;
  queuer.q = &queue;
  NoticeSubject subject;
  queuer.Attach(subject);
  // The notices are created as temporaries on a thread that ends, so the references in the queue
  // are all that keeps them alive.
  std::thread([&] {
    subject.Notify(RefPtr<Notice>(new RefCounted<StatusNotice>("Attached Network Adapters.", 0,
                                                               std::vector<std::string>{"A", "B"})));
    RefPtr<QmiMessage> m(new RefCounted<qmitest::PktStatusReq>());
    subject.Notify(RefPtr<Notice>(new RefCounted<MessageNotice>(m)));
  }).join();
  ASSERT_EQ(queue.Size(), 2u);
  // Copy before Pop(), which drops the queue's own reference.
  RefPtr<Notice> first = queue.Front();
  queue.Pop();
  EXPECT_EQ(first->GetKind(), Notice::kStatus);
  EXPECT_EQ(first->GetRefCount(), 1);  // only ours is left
  RefPtr<StatusNotice> status(RefPtrCast<StatusNotice>(first));
  EXPECT_EQ(status->GetStatus(), 0);
  EXPECT_EQ(status->GetAdapters(), (std::vector<std::string>{"A", "B"}));
  RefPtr<Notice> second = queue.Front();
  queue.Pop();
  EXPECT_TRUE(queue.IsEmpty());
  RefPtr<QmiMessage> m = RefPtrCast<MessageNotice>(second)->GetMessage();
  EXPECT_EQ(m->GetMessageId(), 0x0022);
  EXPECT_EQ(m->GetRefCount(), 2);  // the notice's and ours
  queuer.Detach(subject);
}

// The thread that holds the queue's mutex can still call the queue, so several operations can be
// made one step as seen by other threads.
TEST(SyncQueue, MutexCanBeHeldAcrossOperations) {
  SyncQueue<int> q;
  {
    ScopedMutexLock lock(q.GetMutex());
    q.Push(1);
    q.Push(2);
    EXPECT_EQ(q.Front(), 1);
    q.Pop();
    EXPECT_FALSE(q.IsEmpty());
  }
  EXPECT_EQ(q.Front(), 2);
}

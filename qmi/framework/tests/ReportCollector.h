#pragma once
// Test observer of the message manager: keeps every notice it is given and
// lets a test wait (bounded) until a condition over them holds.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "qmi/framework/MessageManager.h"
#include "qmi/framework/MessageNotice.h"
#include "qmi/framework/NoticeObserver.h"
#include "qmi/framework/StatusNotice.h"
#include "qmi/framework/TextNotice.h"

namespace qmitest {

class ReportCollector : public NoticeObserver {
 public:
  ReportCollector() { Attach(MessageManager::Instance()); }
  ~ReportCollector() override { Detach(MessageManager::Instance()); }

  void OnNotice(NoticeSubject&, RefPtr<Notice>& notice) override {
    std::lock_guard<std::mutex> lock(m_);
    notices_.push_back(notice);
    cv_.notify_all();
  }

  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<std::string> out;
    for (auto& n : notices_)
      if (n->GetKind() == Notice::kText) out.push_back(RefPtrCast<TextNotice>(n)->GetText());
    return out;
  }
  std::vector<int> Statuses() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<int> out;
    for (auto& n : notices_)
      if (n->GetKind() == Notice::kStatus) out.push_back(RefPtrCast<StatusNotice>(n)->GetStatus());
    return out;
  }
  std::vector<RefPtr<StatusNotice>> StatusNotices() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<RefPtr<StatusNotice>> out;
    for (auto& n : notices_)
      if (n->GetKind() == Notice::kStatus) out.emplace_back(RefPtrCast<StatusNotice>(n));
    return out;
  }
  std::vector<RefPtr<QmiMessage>> Messages() {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<RefPtr<QmiMessage>> out;
    for (auto& n : notices_)
      if (n->GetKind() == Notice::kMessage) out.push_back(RefPtrCast<MessageNotice>(n)->GetMessage());
    return out;
  }
  std::string AllText() {
    std::string all;
    for (auto& t : Texts()) all += t;
    return all;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_);
    notices_.clear();
  }
  // Waits up to 10 s (a bound for hung tests, never a timing expectation).
  bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (condition()) return true;
      if (std::chrono::steady_clock::now() >= deadline) break;
      // Wake on every notice, and now and then for conditions no notice announces.
      std::unique_lock<std::mutex> lock(m_);
      cv_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return condition();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<RefPtr<Notice>> notices_;
};

}  // namespace qmitest

/*
 * Keeps the observer list and hands each notice to its entries in turn, under one lock.
 */
#include "qmi/framework/NoticeSubject.h"

#include <algorithm>

#include "qmi/framework/Observer.h"

void NoticeSubject::Attach(Observer* observer) {
  platform::CsLock lock(lock_);
  observers_.push_back(observer);
}

void NoticeSubject::Detach(Observer* observer) {
  platform::CsLock lock(lock_);
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it != observers_.end()) observers_.erase(it);
}

void NoticeSubject::Notify(const RefPtr<Notice>& notice) {
  platform::CsLock lock(lock_);
  for (Observer* observer : observers_) {
    // Each observer gets its own reference, so changing it does not affect the next one.
    RefPtr<Notice> copy = notice;
    observer->OnNotice(*this, copy);
  }
}

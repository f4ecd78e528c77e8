#pragma once
// An ordered list of observers (not owned; the same observer may stand
// twice) guarded by a lock of its own, which Notify holds while it calls them.

#include <vector>

#include "platform/win32/CriticalSection.h"
#include "qmi/framework/Notice.h"
#include "qmi/framework/RefPtr.h"

class Observer;

class NoticeSubject {
 public:
  virtual ~NoticeSubject() = default;
  void Attach(Observer* observer);
  // Removes the first entry equal to `observer`; unknown observers are ignored.
  void Detach(Observer* observer);
  // Calls every observer in list order on the calling thread.
  void Notify(const RefPtr<Notice>& notice);

 private:
  platform::CriticalSection lock_;
  std::vector<Observer*> observers_;
};

#pragma once
// An observer of a NoticeSubject. OnNotice runs on the thread that made the
// notice, possibly while the layer holds a lock of its own: it returns
// quickly, never waits for the user-interface thread and calls nothing of the
// QMI layer. An observer detaches before it is destroyed.

#include "qmi/framework/Notice.h"
#include "qmi/framework/RefPtr.h"

class NoticeSubject;

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void Attach(NoticeSubject& subject);
  virtual void Detach(NoticeSubject& subject);
  virtual void OnNotice(NoticeSubject& subject, RefPtr<Notice>& notice) = 0;
};

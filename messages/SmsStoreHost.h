#pragma once
// What the message store asks of the main window: its inbox-full-waiting
// flag and the modem's host-memory-full state ("AT$HMFULL=" 1 or 0). The main
// window implements it; tests record the calls. Called outside the store's lock.

class ISmsStoreHost {
 public:
  virtual ~ISmsStoreHost() = default;
  virtual void SetHostMemoryFull(bool full) = 0;
  virtual void SetInboxFullWaiting(bool waiting) = 0;
};

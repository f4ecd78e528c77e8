#pragma once
// The data file of one store. Reads the whole file, writes it through an
// atomic replace, and moves a file that could not be read (or was damaged)
// aside so that the store never writes over it. When a file cannot be moved
// aside, every later write is refused, so the unreadable file stays as it is.
//
// Messages for the user are queued while the store holds its lock and handed
// to the notifier by Flush(), which the store runs after releasing the lock
// (a message box must not block the other threads that use the store).

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/store/StoreNotifier.h"
#include "platform/files/FileIo.h"
#include "platform/win32/CriticalSection.h"

class CStoreFile {
 public:
  // `mode`: the permission bits of the file. A file that holds a secret
  // passes 0600; such a private file found with wider rights is narrowed
  // when it is read.
  CStoreFile(std::string path, IStoreNotifier& notifier, unsigned mode = 0644);

  const std::string& Path() const { return m_strPath; }
  IStoreNotifier& Notifier() { return m_notifier; }

  // Reads the whole file. An unreadable one is moved aside (the user is
  // told) and Unreadable is returned; Missing means there is no such file.
  // Temporary files that writers killed during a save left beside it are
  // removed first.
  platform::ReadStatus Read(std::vector<uint8_t>& bytes);
  // The same in two steps, for a store that reads a whole file in parts
  // straight into its records: Open (the clean-up, the rights, an
  // unreadable file moved aside), then, where the parts do not fit, ReadAll
  // for the whole file as Read gives it.
  platform::ReadStatus Open(platform::FileReader& file);
  platform::ReadStatus ReadAll(platform::FileReader& file, std::vector<uint8_t>& bytes);
  // Moves a damaged file aside and tells the user why.
  void SetAside(const std::string& reason);
  // Replaces the file with `bytes`. False (and the user told) when it
  // cannot be written or an unreadable file must be kept.
  bool Write(std::span<const uint8_t> bytes);
  bool WriteBlocked() const { return m_bWriteBlocked; }

  // Queues work for after the store's lock is released.
  void Post(std::function<void()> fn);
  // Runs the queued work, in order. When another thread is running queued
  // work already, that thread runs this work too and Flush returns at once.
  void Flush();

  // Declared before the store's lock guard: flushes once the lock is gone.
  class FlushOnExit {
   public:
    explicit FlushOnExit(CStoreFile& file) : m_file(file) {}
    ~FlushOnExit() { m_file.Flush(); }
    FlushOnExit(const FlushOnExit&) = delete;
    FlushOnExit& operator=(const FlushOnExit&) = delete;

   private:
    CStoreFile& m_file;
  };

 private:
  std::string m_strPath;
  IStoreNotifier& m_notifier;
  unsigned m_mode;
  bool m_bWriteBlocked = false;
  platform::CriticalSection m_csPending;
  std::vector<std::function<void()>> m_pending;
  bool m_bDelivering = false;  // a thread is running queued work
};

#pragma once
// A source of contact folders, as a desktop mail program's automation would
// offer them: folders with items and subfolders, items with a class and
// named properties read as text. No such program exists on Linux, so the
// dashboard has no source (CreateContactSource gives null); tests build
// folder trees in memory.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/text/WideText.h"

class IContactItem {
 public:
  virtual ~IContactItem() = default;
  static constexpr int kContactClass = 40;
  virtual int Class() = 0;
  // A property by its dispatch id; empty when the item has none.
  virtual platform::WString Property(uint32_t dispid) = 0;
};

class IContactFolder {
 public:
  virtual ~IContactFolder() = default;
  virtual platform::WString Name() = 0;
  virtual platform::WString FolderPath() = 0;
  // Null when the folder has no Items / Folders collection.
  virtual bool HasItems() = 0;
  virtual size_t ItemCount() = 0;
  virtual IContactItem* Item(size_t index) = 0;
  virtual bool HasFolders() = 0;
  virtual size_t FolderCount() = 0;
  virtual IContactFolder* Folder(size_t index) = 0;
};

class IContactSource {
 public:
  virtual ~IContactSource() = default;
  // Starts or attaches to the program and logs on; false when it cannot.
  virtual bool Connect() = 0;
  virtual void Logoff() = 0;
  virtual platform::WString Version() = 0;
  // The user's folder choice; null when none was chosen.
  virtual IContactFolder* PickFolder() = 0;
};

// The contact source of this platform: none.
std::unique_ptr<IContactSource> CreateContactSource();

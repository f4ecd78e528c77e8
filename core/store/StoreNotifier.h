#pragma once
// The sink through which the data stores tell the user something: a message
// box with a fixed text or a language string, a data file that could not be
// read and was moved aside, a save that failed. The application object
// implements it with message boxes; tests record the calls. Every function
// has a do-nothing default, so a store can run without a user interface.
// Stores call it only after they have released their own lock.

#include <string>

#include "platform/text/WideText.h"

enum class StoreBox {
  SystemModal,  // system-modal box through the application's message box
  MessagePage,  // plain box owned by the message page, empty caption, OK
};

class IStoreNotifier {
 public:
  virtual ~IStoreNotifier() = default;
  // A fixed text of the program.
  virtual void ShowText(const platform::WString& text, StoreBox box) {
    (void)text;
    (void)box;
  }
  // Message `id` of the language resources.
  virtual void ShowLangMessage(int id) { (void)id; }
  // `path` could not be read whole (`reason`); it was moved to `keptAs`
  // (empty when it could not be moved, in which case the store will not
  // write over it). The store starts with what it could read.
  virtual void FileKeptAside(const std::string& path, const std::string& keptAs,
                             const std::string& reason) {
    (void)path;
    (void)keptAs;
    (void)reason;
  }
  // Writing `path` failed; the file keeps its previous content and the
  // store keeps its change in memory unless its operation says otherwise.
  virtual void SaveFailed(const std::string& path, const std::string& error) {
    (void)path;
    (void)error;
  }
};

// A sink that shows nothing (stores built without one use it).
IStoreNotifier& NoStoreNotifier();

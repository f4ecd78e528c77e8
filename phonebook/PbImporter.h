#pragma once
// The import into the phonebook store: comma-separated text with a header
// row naming the columns, or the cards the vCard reader parsed. Both check
// names and numbers, skip entries without a name or a number, and stop at
// the first entry that fails a check; what was added before stays. The store
// is written once per import, when it ends.

#include <cstddef>
#include <functional>
#include <string_view>

#include "phonebook/ImportFile.h"
#include "phonebook/PbData.h"
#include "phonebook/PbUi.h"

class CPbImporter {
 public:
  // Language strings.
  static constexpr int kMsgMobile = 113, kMsgHome = 124, kMsgGroup = 429, kMsgOffice = 125, kMsgEmail = 126,
                       kMsgNote = 127, kMsgBadFile = 275, kMsgSkipped = 276, kMsgNameTooWide = 277,
                       kMsgLonePlus = 282, kMsgBadNumber = 195, kMsgNoEntries = 273;
  // Header rows longer than this (before the line feed) are refused.
  static constexpr size_t kMaxHeaderLine = 824;

  // `refill` refills the page's contact list (every ending of an import but
  // a rejected or empty vCard file).
  CPbImporter(CPbData& store, IPbUi& ui, std::function<void()> refill = {});

  // Both return the number of contacts added.
  int ImportCsv(std::string_view buffer, CImportFile& file);
  int ImportVCardEntries(std::string_view buffer, CImportFile& file);

  bool CheckNameLength(std::string_view ansiName);
  bool CheckLonePlus(platform::WStringView number);
  // Every character a digit, '*', '#', '+' (or backspace); message 195 otherwise.
  bool IsValidNumber(platform::WStringView number);
  static bool IsDoubleByteChar(const char* p);

 private:
  void Refill() {
    if (m_refill) m_refill();
  }
  bool CheckNumber(platform::WStringView number);
  // Every ending of an import once the store's import began: refills the
  // list; the number of contacts kept (none when the one save failed).
  int Finish(bool saved, int added);

  CPbData& m_store;
  IPbUi& m_ui;
  std::function<void()> m_refill;
};

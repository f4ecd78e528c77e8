#pragma once
// The import of a contact folder and all folders below it into the phonebook
// store, through a contact source. Each contact item's 27 properties are
// read, the name, three numbers and first e-mail address become a contact,
// which is checked and added.

#include <array>
#include <cstdint>

#include "phonebook/ContactSource.h"
#include "phonebook/PbData.h"
#include "phonebook/PbUi.h"

class COutlookImport {
 public:
  static constexpr int kSlots = 27;
  // Property slots feeding the record.
  static constexpr int kSlotName = 2, kSlotMobile = 8, kSlotHome = 6, kSlotOffice = 4, kSlotEmail = 21;
  // Language strings.
  static constexpr int kMsgNoSource = 419, kMsgFull = 194, kMsgNotAdded = 192, kMsgNameTooWide = 277,
                       kMsgLonePlus = 282, kMsgBadNumber = 195;

  COutlookImport(CPbData& store, IPbUi& ui, IContactSource* source);
  ~COutlookImport();

  // TRUE when the source runs and is logged on; message 419 when there is none.
  bool ConnectOutlook();
  // The folder choice: the text to show (empty and null folder when none was picked).
  IContactFolder* OnChooseFolder(platform::WString& folderText);
  IContactFolder* Folder() const { return m_folder; }

  int ImportFolder(IContactFolder* folder);
  bool ImportContactItem(IContactItem& item);
  void ReadContactProperties(IContactItem& item);
  bool CheckContact(PbContactRecord& record);
  bool CheckNameWidth(platform::WStringView name);
  bool CheckNumber(platform::WStringView number);

  const std::array<platform::WString, kSlots>& Values() const { return m_values; }

 private:
  CPbData& m_store;
  IPbUi& m_ui;
  IContactSource* m_source;
  bool m_bConnected = false;
  IContactFolder* m_folder = nullptr;
  std::array<platform::WString, kSlots> m_values;
};

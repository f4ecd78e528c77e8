#pragma once
// The export files of the phonebook and the message page: comma-separated
// text or vCard 3.0. The user picks the file with the save dialog; the whole
// file is collected in memory while the caller adds fields and records, and
// written in one piece in the ANSI code page of the settings.

#include <string>

#include "phonebook/PbContactRecord.h"
#include "phonebook/PbUi.h"
#include "platform/text/WideText.h"

class CExportFile {
 public:
  // Export kinds.
  enum Kind { kPhonebook = 0, kMessages = 1, kKind2 = 2, kKind3 = 3, kVCard = 4 };
  // Language strings.
  static constexpr int kMsgPbFilters = 316, kMsgExt1 = 317, kMsgExt2 = 318, kMsgSmsFilters = 319,
                       kMsgPbTitle = 320, kMsgSmsTitle = 321, kMsgReplace = 164, kMsgPbHeader = 406,
                       kMsgSmsHeader = 407, kMsgKind2Header = 408, kMsgCannotCreate = 313;

  CExportFile(IPbUi& ui, IPbFileChooser& chooser);
  CExportFile(const CExportFile&) = delete;
  CExportFile& operator=(const CExportFile&) = delete;

  // The save dialog; TRUE when a file was chosen (and, when it exists, the
  // user agreed to replace it). A comma-separated file gets its header line.
  bool ChooseFile(int kind);
  int GetFormat() const { return m_nFormat; }
  const std::string& GetPath() const { return m_strPath; }
  const platform::WString& GetText() const { return m_strText; }

  void BeginRecord(int kind);
  // Comma-separated format only: one field, quoted (inner quotes doubled in
  // `value` itself) when it holds a comma, a quote, CR or LF.
  void AddField(platform::WString& value);
  void EndRecord();
  void WriteContactVCard(const PbContactRecord& record);
  // Writes the text to the chosen path; message 313 when it cannot be written.
  bool Save();
  // Makes the folder that was current before the dialog current again.
  void RestoreDirectory();

 private:
  IPbUi& m_ui;
  IPbFileChooser& m_chooser;
  std::string m_strSavedDir;
  int m_nFormat = -1;
  std::string m_strPath;
  platform::WString m_strText;
};

// One contact of the phonebook export: a card in vCard format, otherwise the
// seven columns Name, Mobile, Home, Group, Office, Email, Note.
void ExportContact(CExportFile& file, const PbContactRecord& record);

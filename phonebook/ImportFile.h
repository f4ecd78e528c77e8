#pragma once
// The reader behind the phonebook's file import: the user picks a
// comma-separated or vCard file, the whole file is read (CR LF read as LF),
// and vCard text is cut into cards of the layout the export writes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "phonebook/PbImportCard.h"
#include "phonebook/PbUi.h"

class CImportFile {
 public:
  static constexpr int kMaxCards = 500;
  // Language strings.
  static constexpr int kMsgFilters = 316, kMsgExtCsv = 317, kMsgExtVCard = 318, kMsgTitle = 322,
                       kMsgUnknownType = 314, kMsgBadVCard = 275, kMsgNoMemory = 315;

  CImportFile(IPbUi& ui, IPbFileChooser& chooser);
  ~CImportFile();
  CImportFile(const CImportFile&) = delete;
  CImportFile& operator=(const CImportFile&) = delete;

  // The open dialog; TRUE when a file whose extension is one of the two
  // (compared case-sensitively) was chosen.
  bool ChooseFile();
  void RestoreDirectory();
  const std::string& GetPath() const { return m_strPath; }
  // Tests and callers that already know the file.
  void SetPath(const std::string& path, int format) {
    m_strPath = path;
    m_nFormat = format;
  }
  int GetFormat() const { return m_nFormat; }

  // Opens the file for reading; its length in bytes, 0 when it cannot be opened.
  uint32_t OpenFile();
  // Reads at most the opened length into `buffer` (which holds at least that
  // many bytes plus one), CR LF pairs becoming LF; returns the bytes stored
  // and terminates them.
  uint32_t ReadAll(char* buffer);

  // Parses vCard text (up to its first zero byte) into cards; TRUE on
  // success, message 275 and FALSE otherwise.
  bool ParseText(std::string_view text);
  int GetCardCount() const { return m_nCards; }
  void GetCard(int index, PbImportCard& out) const;

  // Quick search (Sunday): the first position of `pattern` in `text`.
  static bool FindBytes(const char* pattern, size_t patternLength, const char* text, size_t textLength,
                        size_t& position);

 private:
  bool ParseCard(std::string_view card, int number);
  bool ParseField(const platform::WString& card, int number, int field);

  IPbUi& m_ui;
  IPbFileChooser& m_chooser;
  uint32_t m_nFileLength = 0;
  int m_nFormat = -1;
  std::string m_strPath;
  std::string m_strSavedDir;
  int m_nCards = 0;
  std::unique_ptr<PbImportCard[]> m_aCards;
  int m_fd = -1;
};

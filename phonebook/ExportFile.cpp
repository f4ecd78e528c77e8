/*
 * Collects phonebook or message records as text in memory and writes them to a file the user
 * picked. `ChooseFile` comes first, since it sets the path and the format that the adding methods
 * test: 0 is comma-separated, and other values take the vCard branch. Records are then appended to
 * `m_strText`, for contacts through `ExportContact`, and `Save` converts and writes the whole
 * text. `RestoreDirectory` can bring back the working folder noted before the dialog.
 */
#include "phonebook/ExportFile.h"

#include <unistd.h>

#include <climits>
#include <string_view>

#include "platform/files/FileIo.h"

using platform::WString;

namespace {

std::string CurrentFolder() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

template <size_t N>
WString Field(const char16_t (&field)[N]) {
  return platform::FromBuffer(field, N);
}

bool EndsWithAnyWhere(const std::string& path, const std::string& ext) {
  // The extension is looked for in the path's last five characters.
  if (ext.empty()) return true;
  // A path of 13 characters such as "/tmp/list.csv" is searched from position 8, where ".csv" is
  // found at 9. A path of five characters or fewer is searched whole.
  const size_t from = path.size() > 5 ? path.size() - 5 : 0;
  return path.find(ext, from) != std::string::npos;
}

}  // namespace

CExportFile::CExportFile(IPbUi& ui, IPbFileChooser& chooser) : m_ui(ui), m_chooser(chooser) {}

bool CExportFile::ChooseFile(int kind) {
  WString filters, title;
  WString defaultExt[2];
  if (kind == kPhonebook) {
    filters = m_ui.LangString(kMsgPbFilters);
    defaultExt[0] = m_ui.LangString(kMsgExt1);
    defaultExt[1] = m_ui.LangString(kMsgExt2);
    title = m_ui.LangString(kMsgPbTitle);
  } else if (kind >= kMessages && kind <= kVCard) {
    filters = m_ui.LangString(kMsgSmsFilters);
    // Both entries are the same here, so the chosen filter does not change the extension added to
    // a message file.
    defaultExt[0] = defaultExt[1] = m_ui.LangString(kMsgExt1);
    title = m_ui.LangString(kMsgSmsTitle);
  }
  m_strSavedDir = CurrentFolder();
  const PbFileChoice choice = m_chooser.ChooseSaveFile(filters, title);
  if (!choice.chosen) return false;
  m_strPath = choice.path;
  // Filter numbers start at 1: the first filter gives format 0, the second format 1.
  m_nFormat = choice.filterIndex - 1;
  const std::string ext = platform::WideToUtf8(defaultExt[m_nFormat == 0 ? 0 : 1]);
  if (!EndsWithAnyWhere(m_strPath, ext)) m_strPath += ext;
  // Tested only after the extension was added, so the question concerns the file that will really
  // be written.
  if (platform::FileExists(m_strPath) &&
      !m_ui.AskOkCancel(platform::Utf8ToWide(m_strPath) + m_ui.LangString(kMsgReplace)))
    return false;
  // The header belongs once at the top of a comma-separated file. A vCard file has none, as each
  // card writes its own opening lines.
  if (m_nFormat == 0) BeginRecord(kind);
  return true;
}

void CExportFile::BeginRecord(int kind) {
  switch (kind) {
    case kPhonebook: m_strText += m_ui.LangString(kMsgPbHeader); break;
    case kMessages: m_strText += m_ui.LangString(kMsgSmsHeader); break;
    case kKind2: m_strText += m_ui.LangString(kMsgKind2Header); break;
    // No line break at the end, because each following card line brings its own in front.
    case kVCard: m_strText += u"BEGIN:VCARD\nVERSION:3.0"; break;
    default: break;
  }
}

void CExportFile::AddField(WString& value) {
  if (m_nFormat != 0) return;
  if (value.find_first_of(u",\"\r\n") == WString::npos) {
    m_strText += value;
    m_strText += u',';
    return;
  }
  // For example, a"b becomes "a""b" followed by the separating comma.
  WString quoted;
  quoted.reserve(value.size() + 4);
  for (char16_t c : value) {
    quoted += c;
    if (c == u'"') quoted += u'"';
  }
  value = quoted;
  m_strText += u'"';
  m_strText += value;
  m_strText += u"\",";
}

void CExportFile::EndRecord() {
  if (m_nFormat == 0) {
    // Drops the comma that `AddField` left after the last field, so at least one field must have
    // been added to this record.
    if (!m_strText.empty()) m_strText.pop_back();
    m_strText += u"\r\n";
  } else {
    m_strText += u"\nEND:VCARD";
  }
}

// Writes a complete card including its end line, so `EndRecord` must not follow it.
void CExportFile::WriteContactVCard(const PbContactRecord& r) {
  BeginRecord(kVCard);
  m_strText += u"\nFN:" + Field(r.Name);
  m_strText += u"\nTEL;TYPE=CELL,VOICE,PREF:" + Field(r.Mobile);
  m_strText += u"\nTEL;TYPE=HOME,VOICE:" + Field(r.Home);
  m_strText += u"\nGroup:" + Field(r.Group);
  m_strText += u"\nTEL;TYPE=WORK,VOICE:" + Field(r.Office);
  m_strText += u"\nEMAIL;TYPE=INTERNET,PREF:" + Field(r.Email);
  m_strText += u"\nNOTE:" + Field(r.Note);
  m_strText += u"\nEND:VCARD";
  m_strText += u"\r\n";
}

bool CExportFile::Save() {
  // Characters the code page lacks become its replacement character.
  const std::string bytes = platform::WideToAnsi(m_strText);
  // An empty path fails before any write is tried and gives the same message as a failed write.
  if (m_strPath.empty() || !platform::ReplaceFileAtomically(m_strPath, std::string_view(bytes))) {
    m_ui.ShowMessage(kMsgCannotCreate);
    return false;
  }
  return true;
}

void CExportFile::RestoreDirectory() {
  if (!m_strSavedDir.empty()) [[maybe_unused]] int rc = ::chdir(m_strSavedDir.c_str());
}

void ExportContact(CExportFile& file, const PbContactRecord& r) {
  if (file.GetFormat() != 0) {
    file.WriteContactVCard(r);
    return;
  }
  // Elements of a braced list are constant, so the loop takes copies: `AddField` may rewrite the
  // value it is given.
  for (WString value : {Field(r.Name), Field(r.Mobile), Field(r.Home), Field(r.Group), Field(r.Office),
                        Field(r.Email), Field(r.Note)})
    file.AddField(value);
  file.EndRecord();
}

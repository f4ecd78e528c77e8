/*
 * Reads a file the user picked and turns vCard text into an array of at most 500 cards. The calls
 * build on each other: `ChooseFile` or `SetPath` gives the path, `OpenFile` the descriptor and
 * length, and `ReadAll` fills a buffer of the caller, whose text then goes to `ParseText`. That
 * method cuts out one card at a time with `FindBytes` and passes it to `ParseCard`, which stores
 * the fields through `ParseField`. Comma-separated files are recognised but not parsed here.
 */
#include "phonebook/ImportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "phonebook/PbText.h"

using platform::WString;

namespace {

std::string CurrentFolder() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

struct FieldSpec {
  const char16_t* label;
  // The most characters kept of a value; the rest is cut off without a message.
  size_t limit;
};
// Fields 2 to 8, in the order each card is parsed.
constexpr FieldSpec kFields[] = {
    {u"FN:", 32},
    {u"TEL;TYPE=CELL,VOICE,PREF:", 32},
    {u"TEL;TYPE=WORK,VOICE:", 32},
    {u"TEL;TYPE=HOME,VOICE:", 32},
    {u"Group:", 20},
    {u"EMAIL;TYPE=INTERNET,PREF:", 64},
    {u"NOTE:", 128},
};

// Kept as arrays so that `sizeof` minus one gives the length without the terminator.
constexpr char kBegin[] = "BEGIN:VCARD";
constexpr char kEnd[] = "END:VCARD";

void StoreNumber(char (&field)[66], const WString& value) {
  // As many bytes as the value has characters (a number's characters are
  // single bytes in every code page).
  std::string ansi = platform::WideToAnsi(value);
  if (ansi.size() > value.size()) ansi.resize(value.size());
  platform::CopyToBuffer(field, sizeof field, ansi);
}

}  // namespace

CImportFile::CImportFile(IPbUi& ui, IPbFileChooser& chooser)
    : m_ui(ui), m_chooser(chooser), m_aCards(std::make_unique<PbImportCard[]>(kMaxCards)) {}

CImportFile::~CImportFile() {
  if (m_fd >= 0) ::close(m_fd);
}

bool CImportFile::ChooseFile() {
  m_strSavedDir = CurrentFolder();
  const PbFileChoice choice = m_chooser.ChooseOpenFile(m_ui.LangString(kMsgFilters), m_ui.LangString(kMsgTitle));
  if (!choice.chosen) return false;
  m_strPath = choice.path;
  const WString path = platform::Utf8ToWide(m_strPath);
  // The last four characters, dot included, are compared with the language strings; a shorter path
  // is compared whole.
  const WString tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  if (tail == m_ui.LangString(kMsgExtCsv)) {
    m_nFormat = 0;
  } else if (tail == m_ui.LangString(kMsgExtVCard)) {
    m_nFormat = 1;
  } else {
    m_ui.ShowMessage(kMsgUnknownType);
    return false;
  }
  return true;
}

void CImportFile::RestoreDirectory() {
  if (!m_strSavedDir.empty()) [[maybe_unused]] int rc = ::chdir(m_strSavedDir.c_str());
}

uint32_t CImportFile::OpenFile() {
  // Opening again first releases the earlier descriptor, so the method can be called repeatedly.
  if (m_fd >= 0) ::close(m_fd);
  m_nFileLength = 0;
  m_fd = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) return 0;
  struct stat st {};
  // Only regular files have a size to rely on here. The upper limit leaves room for the length
  // plus the terminator in 32 bits.
  if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > UINT32_MAX - 2) {
    ::close(m_fd);
    m_fd = -1;
    return 0;
  }
  m_nFileLength = static_cast<uint32_t>(st.st_size);
  return m_nFileLength;
}

uint32_t CImportFile::ReadAll(char* buffer) {
  if (m_fd < 0 || !buffer) return 0;
  uint32_t got = 0;
  // A read may deliver less than asked, so it is repeated up to the length noted at opening. End
  // of file or an error stops it, and what has arrived so far is still used. The file position is
  // not reset, so reading again needs `OpenFile` first.
  while (got < m_nFileLength) {
    const ssize_t n = ::read(m_fd, buffer + got, m_nFileLength - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  // Text mode: a carriage return before a line feed is not delivered.
  uint32_t out = 0;
  // Compacts in place: `out` never passes `i`, so no unread byte is overwritten. The four bytes a,
  // CR, LF, b become three, while a lone CR stays.
  for (uint32_t i = 0; i < got; ++i) {
    if (buffer[i] == '\r' && i + 1 < got && buffer[i + 1] == '\n') continue;
    buffer[out++] = buffer[i];
  }
  buffer[out] = 0;
  return out;
}

bool CImportFile::FindBytes(const char* pattern, size_t patternLength, const char* text, size_t textLength,
                            size_t& position) {
  if (!pattern || !text || patternLength == 0 || textLength == 0 || textLength < patternLength) return false;
  size_t shift[256];
  // A byte that does not occur in the pattern lets the window jump past it entirely.
  std::fill(std::begin(shift), std::end(shift), patternLength + 1);
  // Later positions overwrite earlier ones, so the rightmost occurrence counts. In the
  // nine-character "END:VCARD" the D stands at 2 and 8 and gets shift 1, the E at 0 gets 9, and
  // absent bytes get 10.
  for (size_t j = 0; j < patternLength; ++j) shift[static_cast<uint8_t>(pattern[j])] = patternLength - j;
  size_t at = 0;
  while (at + patternLength <= textLength) {
    if (std::memcmp(text + at, pattern, patternLength) == 0) {
      position = at;
      return true;
    }
    // The shift is looked up by the byte just behind the window; at the end of the text there is
    // none to read.
    if (at + patternLength >= textLength) break;
    at += shift[static_cast<uint8_t>(text[at + patternLength])];
  }
  return false;
}

bool CImportFile::ParseText(std::string_view text) {
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  // Without trimming, line feeds after the last card would look like the start of another one and
  // the import would fail.
  text = pbtext::TrimBytes(text, "\n ");
  m_nCards = 0;
  // Cards from an earlier call must not show through, because `ParseField` leaves a field alone
  // when its value is empty.
  std::fill(m_aCards.get(), m_aCards.get() + kMaxCards, PbImportCard{});
  if (text.empty()) {
    m_ui.ShowMessage(kMsgBadVCard);
    return false;
  }
  for (int k = 0; k < kMaxCards; ++k) {
    size_t begin = 0, end = 0;
    // Both marks must be present and in order. Text in front of the opening mark is skipped.
    if (!FindBytes(kBegin, sizeof kBegin - 1, text.data(), text.size(), begin) ||
        !FindBytes(kEnd, sizeof kEnd - 1, text.data(), text.size(), end) || end < begin) {
      m_ui.ShowMessage(kMsgBadVCard);
      return false;
    }
    const size_t cardEnd = end + sizeof kEnd - 1;
    // One bad card ends the parse, but the cards before it stay counted and readable.
    if (!ParseCard(text.substr(begin, cardEnd - begin), k)) return false;
    if (cardEnd >= text.size()) return true;
    // The rest starts after the line feed that ends "END:VCARD".
    text.remove_prefix(std::min(text.size(), cardEnd + 1));
    if (text.empty()) return true;
  }
  // Reached after 500 cards; further text is ignored and still counts as success.
  return true;
}

bool CImportFile::ParseCard(std::string_view card, int number) {
  const WString wide = platform::AnsiToWide(card);
  for (int field = 2; field <= 8; ++field)
    if (!ParseField(wide, number, field)) return false;
  ++m_nCards;
  return true;
}

bool CImportFile::ParseField(const WString& card, int number, int field) {
  const FieldSpec& spec = kFields[field - 2];
  const std::u16string_view label(spec.label);
  // The label starts a line of the card.
  size_t at = WString::npos;
  // A label inside a value does not count: "FN:" in the middle of a note is passed over because no
  // line feed stands before it.
  for (size_t from = 0; (from = card.find(label, from)) != WString::npos; ++from) {
    if (from > 0 && card[from - 1] == u'\n') {
      at = from;
      break;
    }
  }
  const size_t lineEnd = at == WString::npos ? WString::npos : card.find(u'\n', at);
  // Each of the seven labels is required, even with nothing behind it, and its line must end in a
  // line feed.
  if (lineEnd == WString::npos) {
    m_ui.ShowMessage(kMsgBadVCard);
    return false;
  }
  // The value is everything after the label, colons included.
  const size_t valueStart = at + label.size();
  // Trimmed before cutting, so surrounding blanks do not use up the limit. The CR covers text that
  // did not come through `ReadAll`.
  const WString value = pbtext::CutUnits(pbtext::Trim(card.substr(valueStart, lineEnd - valueStart), u" \t\r"),
                                         spec.limit);
  if (value.empty()) return true;
  PbImportCard& c = m_aCards[static_cast<size_t>(number)];
  switch (field) {
    case 2: pbtext::CopyField(c.Name, value); break;
    case 3: StoreNumber(c.Mobile, value); break;
    case 4: StoreNumber(c.Office, value); break;
    case 5: StoreNumber(c.Home, value); break;
    case 6: pbtext::CopyField(c.Group, value); break;
    case 7: pbtext::CopyField(c.Email, value); break;
    case 8: pbtext::CopyField(c.Note, value); break;
    default: break;
  }
  return true;
}

void CImportFile::GetCard(int index, PbImportCard& out) const {
  // An index out of range leaves `out` as the caller had it.
  if (index >= 0 && index < m_nCards) out = m_aCards[static_cast<size_t>(index)];
}

/*
 * Classifies characters against the 7-bit alphabet and cuts a text into the parts in which it is
 * sent. SplitMessage does the cutting on a state given by the caller; the two wrappers bind it to
 * the send and the copy state, so neither use disturbs the other's parts or reference counter. The
 * alphabet table is built at compile time and backs both the character test and the choice between
 * the 7-bit and UCS-2 lengths.
 */
#include "messages/SmsLimits.h"

#include <algorithm>
#include <cstring>

SmsSplitState g_SendSplit;
SmsSplitState g_CopySplit;

namespace {

// Row 0: the default alphabet in code order, position 27 (the escape) a
// space. Row 1: row 0 with the extension characters at their positions.
struct GsmTable {
  char16_t units[256];
  constexpr GsmTable() : units{} {
    constexpr char16_t kDefault[128] = {
        u'@',    u'\u00A3', u'$',     u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
        u'\u00F2', u'\u00C7', u'\n',   u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5',
        u'\u0394', u'_',     u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
        u'\u03A3', u'\u0398', u'\u039E', u' ',     u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
        u' ',    u'!',     u'"',     u'#',     u'\u00A4', u'%',     u'&',     u'\'',
        u'(',    u')',     u'*',     u'+',     u',',     u'-',     u'.',     u'/',
        u'0',    u'1',     u'2',     u'3',     u'4',     u'5',     u'6',     u'7',
        u'8',    u'9',     u':',     u';',     u'<',     u'=',     u'>',     u'?',
        u'\u00A1', u'A',   u'B',     u'C',     u'D',     u'E',     u'F',     u'G',
        u'H',    u'I',     u'J',     u'K',     u'L',     u'M',     u'N',     u'O',
        u'P',    u'Q',     u'R',     u'S',     u'T',     u'U',     u'V',     u'W',
        u'X',    u'Y',     u'Z',     u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',
        u'\u00BF', u'a',   u'b',     u'c',     u'd',     u'e',     u'f',     u'g',
        u'h',    u'i',     u'j',     u'k',     u'l',     u'm',     u'n',     u'o',
        u'p',    u'q',     u'r',     u's',     u't',     u'u',     u'v',     u'w',
        u'x',    u'y',     u'z',     u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
    };
    for (int i = 0; i < 128; ++i) {
      units[i] = kDefault[i];
      units[128 + i] = kDefault[i];
    }
    // Each offset is the code that follows the escape in the extension table, so the euro sign
    // sits at 128 + 101, over the "e" of the copied row.
    units[128 + 20] = u'^';
    units[128 + 40] = u'{';
    units[128 + 41] = u'}';
    units[128 + 47] = u'\\';
    units[128 + 60] = u'[';
    units[128 + 61] = u'~';
    units[128 + 62] = u']';
    units[128 + 64] = u'|';
    units[128 + 101] = u'\u20AC';
  }
};

constexpr GsmTable kGsm;

// Leaves m_byRefCounter alone: it must run on from one text to the next so that successive
// multipart messages get different references.
void ResetSplit(SmsSplitState& s) {
  s.m_bMultipart = 0;
  s.m_b7Bit = 1;
  s.m_byPartIndex = 0;
  s.m_byPartCount = 0;
  std::memset(s.m_szParts, 0, sizeof s.m_szParts);
}

}  // namespace

const char16_t* GsmAlphabetTable() { return kGsm.units; }

bool IsGsmChar(char16_t unit) {
  // Searches both rows; the characters they share do no harm to a membership test.
  return std::find(std::begin(kGsm.units), std::end(kGsm.units), unit) != std::end(kGsm.units);
}

bool IsGsmText(platform::WStringView text) {
  return std::all_of(text.begin(), text.end(), IsGsmChar);
}

bool HasCharAbove255(platform::WStringView text) {
  return std::any_of(text.begin(), text.end(), [](char16_t u) { return u > 0xFF; });
}

int CountGsmChars(platform::WStringView text) { return static_cast<int>(text.size()); }

bool IsDialChar(char16_t u) {
  return (u >= u'0' && u <= u'9') || u == 8 || u == u'*' || u == u'#' || u == u'+';
}

bool IsNumberListChar(char16_t u) {
  return (u >= u'0' && u <= u'9') || u == 3 || u == 8 || u == 22 || u == u'+' || u == u';';
}

bool SplitMessage(SmsSplitState& s, platform::WStringView text) {
  // The reset comes before the length checks, so a refused text leaves no parts of an earlier one
  // behind.
  ResetSplit(s);
  if (text.size() > static_cast<size_t>(kSms7BitLimit)) return false;
  s.m_b7Bit = IsGsmText(text) ? 1 : 0;
  // Five parts of 65 hold 325 characters: a longer text that is not 7-bit
  // would lose its end, so it is refused like any text over the limit.
  if (!s.m_b7Bit && text.size() > static_cast<size_t>(kSmsUcs2Limit)) return false;
  const size_t single = s.m_b7Bit ? kSms7BitSingle : kSmsUcs2Single;
  // Part count stays 0 here, for an empty text too.
  if (text.size() <= single) return true;
  s.m_bMultipart = 1;
  // Counts only texts that really are split; the 8-bit value wraps from 255 to 0.
  ++s.m_byRefCounter;
  const size_t chunk = s.m_b7Bit ? kSms7BitPart : kSmsUcs2Part;
  int parts = 0;
  // 400 7-bit characters give parts of 155, 155 and 90; 71 UCS-2 characters give 65 and 6. No part
  // fills its 156 units, so the zeros from ResetSplit end each one.
  for (size_t pos = 0; pos < text.size() && parts < kSmsMaxParts; pos += chunk, ++parts) {
    const platform::WStringView piece = text.substr(pos, chunk);
    std::copy(piece.begin(), piece.end(), s.m_szParts[parts]);
  }
  s.m_byPartCount = static_cast<uint8_t>(parts);
  return true;
}

bool SplitMessageForSend(platform::WStringView text) { return SplitMessage(g_SendSplit, text); }

bool SplitMessageForCopy(platform::WStringView text) {
  if (text.empty()) {
    // Clears the old parts although the text is refused, so a caller cannot pick up the previous
    // copy.
    ResetSplit(g_CopySplit);
    return false;
  }
  return SplitMessage(g_CopySplit, text);
}

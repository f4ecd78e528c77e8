#pragma once
// The 7-bit alphabet, the character filters and the length rules that decide
// how a text is sent: one message, or up to five numbered parts of 155
// (7-bit) or 65 (UCS-2) characters, each later prefixed with "(n/m)".

#include <cstdint>

#include "platform/text/WideText.h"

constexpr int kSmsMaxParts = 5;
constexpr int kSmsPartUnits = 156;           // 155 characters and a terminator
constexpr int kSms7BitSingle = 160;          // one 7-bit message
constexpr int kSmsUcs2Single = 70;           // one UCS-2 message
constexpr int kSms7BitPart = 155;            // one 7-bit part (5 more for the prefix)
constexpr int kSmsUcs2Part = 65;             // one UCS-2 part
constexpr int kSms7BitLimit = kSmsMaxParts * kSms7BitPart;  // 775
constexpr int kSmsUcs2Limit = kSmsMaxParts * kSmsUcs2Part;  // 325

// The split of one text into parts. Each user (the compose and the copy
// dialogs) keeps its own state and reference counter. Used on one thread.
struct SmsSplitState {
  int32_t m_bMultipart = 0;
  int32_t m_b7Bit = 1;
  uint8_t m_byRefCounter = 255;  // the first multipart text gets 0
  uint8_t m_byPartIndex = 0;     // the part being sent or written (caller's)
  uint8_t m_byPartCount = 0;
  char16_t m_szParts[kSmsMaxParts][kSmsPartUnits] = {};

  platform::WString Part(int i) const {
    return platform::FromBuffer(m_szParts[i], kSmsPartUnits);
  }
};

extern SmsSplitState g_SendSplit;
extern SmsSplitState g_CopySplit;

// The 7-bit alphabet: the default alphabet (its escape position holds a
// space) and the characters of the extension table (no form feed).
bool IsGsmChar(char16_t unit);
// True when every unit is in the 7-bit alphabet (an empty text is).
bool IsGsmText(platform::WStringView text);
bool HasCharAbove255(platform::WStringView text);
// The number of characters (UTF-16 units); extension characters count one.
int CountGsmChars(platform::WStringView text);
// "0"-"9", backspace, "*", "#", "+".
bool IsDialChar(char16_t unit);
// "0"-"9", Ctrl+C, backspace, Ctrl+V, "+", ";".
bool IsNumberListChar(char16_t unit);

// Fills `state` for `text`. False (and nothing to send) for a text over the
// limit: 775 units, or 325 units when it is not 7-bit (five parts of 65 hold
// no more). Part count 0 means one message: the caller sends the text whole.
bool SplitMessage(SmsSplitState& state, platform::WStringView text);
bool SplitMessageForSend(platform::WStringView text);
// As above on the copy's state; an empty text is refused too.
bool SplitMessageForCopy(platform::WStringView text);
// The 256 entries of the alphabet table (both rows), for checks.
const char16_t* GsmAlphabetTable();

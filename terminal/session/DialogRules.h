#pragma once
// The settings dialogs' rules over their items' values, without windows:
// caret notation for bytes to send, and what OK stores for each dialog.

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/settings/DialRec.h"
#include "terminal/settings/PrefsRec.h"

namespace terminal {

// A byte below 32 as '^' and the character + 64, '^' as "^^"; at most 255
// characters shown. Byte 30 is shown as "^~" (its '^' + 64 form would read
// back as '^').
std::string ToCaretText(std::string_view bytes);
// '^' and a character: that character AND 0x1F; "^^": '^'; a final lone
// '^' stays.
std::string FromCaretText(std::string_view text);
// A number typed in a text item (an empty or non-numeric item reads as 0).
long ItemNumber(std::string_view text);

// Pacing (dialog 417).
struct PacingValues {
  bool waitEcho = false;
  std::string charDelay, lineDelay, prompt;  // the items' texts
};
PacingValues PacingFromEntry(const DialRec& entry);
// Stores the values; true when the entry changed.
bool PacingOk(const PacingValues& v, DialRec& entry);

// Protocols (dialog 412): popup items are 1-based.
struct ProtocolValues {
  int blockCheck = 1;   // item 4: 1 normal, 2 CRC-16 after 'C', 3 checksum only
  int kermitOption = 1; // item 6
  int sendProtocol = 1; // item 8: position in "kxXyYZ"
  int receiveProtocol = 1;  // item 10: position in "kXYGZ"
  bool bplusOnEnq = false;  // item 12
  int kermitCheck = 1;  // item 14
  std::string kermitPacket;  // item 17
};
ProtocolValues ProtocolFromEntry(const DialRec& entry);
// The Kermit packet length is kept within 32-9024. Returns the letters to
// apply through the transfer layer's setters.
bool ProtocolOk(const ProtocolValues& v, DialRec& entry, char& sendLetter, char& receiveLetter);

// ZModem window (dialog 400, item 11).
int16_t ZmodemWindowValue(long typed);
// Dial time-out (dialog 416, item 6): 15-255 seconds.
uint8_t DialTimeoutValue(long typed);
// Display (dialog 425): font sizes 5-48 are accepted.
bool FontSizeAccepted(long typed);

// Print margins (dialog 420): sixteenths of a point from inches or
// millimetres, and back as text with one decimal (left out when 0).
uint16_t MarginFromText(std::string_view text, bool metric, bool& ok);
std::string MarginToText(uint16_t value, bool metric);

}  // namespace terminal

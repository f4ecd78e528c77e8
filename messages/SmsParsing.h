#pragma once
// Parsers of what the modem says about messages (time stamps, multipart
// information, "+CMGR: " replies) and small formatters. No shared state
// apart from the tables named below; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/atchannel/AtFramer.h"
#include "platform/files/OleDateTime.h"
#include "messages/SmsRecord.h"
#include "platform/text/WideText.h"

// The service-centre number the message settings accepted last (34 units).
extern char16_t g_szSmsCenter[34];

// Numbers found in a text (5 to 32 digits each), at most 10.
struct ExtractedNumbers {
  char m_szNumbers[10][34] = {};
  uint8_t m_byCount = 0;
};
extern ExtractedNumbers g_ExtractedNumbers;

// "yy/MM/dd,hh:mm:ss" with an optional zone "+zz" (ignored). False for a
// stamp without a time part or with a field out of range.
bool ParseSmsTimeStamp(std::string_view stamp, OleDateTime& time);
// "reference/sequence/total": true when all three are there, sequence and
// total (8 bits each) non-zero and sequence <= total; otherwise false and
// all three 0.
bool ParseConcatInfo(std::string_view text, uint16_t& ref, uint8_t& seq, uint8_t& total);

constexpr int kCmgrReceivedOnly = 0;
constexpr int kCmgrAll = 2;
// A "+CMGR: " reply: the header line first, the UCS-2 hexadecimal text line
// second, the final result third. The positions of the time, multipart and
// service-centre fields depend on the status and on the network type.
// `record` is filled (over what it holds) and true returned when the status
// is known and allowed by `mode`. Stored messages come back as read (1).
bool ParseCmgrResponse(const char (*lines)[kAtLineSize], uint16_t count, SmsRecord& record,
                       int mode, bool cdma2000);
// True when the network type setting names "CDMA2000" (any case).
bool IsCdma2000Type(platform::WStringView type);

// The quoted fields of a reply: a quote outside quotes starts a field, a
// comma outside quotes ends one; quotes stripped; at most `maxFields`.
std::vector<std::string> SplitQuotedFields(std::string_view text, size_t maxFields);

// The fields of a delivered notice ("+CMT: ", "+CDS: " after the colon): a
// quote outside quotes starts a field, a comma outside quotes ends one;
// with `unquotedFourth`, after the third such comma a field may also start
// unquoted. Quotes are stripped; at most four fields.
std::vector<std::string> SplitNoticeFields(std::string_view text, bool unquotedFourth);
// The figures of a "+CPMS: " answer (the text after "+CPMS: "): up to five
// comma-separated numbers (used and total of each storage named), each held
// to 0..kMaxCpmsFigure; missing ones stay 0. Returns the count read.
constexpr long kMaxCpmsFigure = 65535;
int ParseCpmsFigures(std::string_view text, long (&figures)[5]);

// "(part/total)" into `buffer`; false and nothing written unless
// 1 <= part <= total (or when it does not fit).
bool FormatPartLabel(char* buffer, size_t capacity, int part, int total);
bool FormatPartPrefix(char* buffer, size_t capacity, int ref, int part, int total);
// True for a record marked as a part with valid numbering; otherwise the
// part mark and the numbering are cleared.
bool CheckConcatInfo(SmsRecord& record);
// Fills g_ExtractedNumbers from an 8-bit text; returns the count.
int ExtractNumbers(std::string_view text);

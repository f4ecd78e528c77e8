#pragma once
// The phonebook page's rules without windows: tree captions with their
// counts, the list's columns and sort comparison, the find's prefix match,
// the numbers of a contact and the send command's recipient text.

#include <string>
#include <vector>

#include "phonebook/PbContactRecord.h"
#include "platform/text/WideText.h"

class CPbData;

namespace pbpage {

// The caption without its count: the text before its first "(" when that
// "(" stands after the first character, else the whole text.
platform::WString CaptionName(platform::WStringView caption);
// The caption's name followed by "(count)".
platform::WString CaptionWithCount(platform::WStringView caption, int count);
// The count suffix of a caption (from its "(" on, or nothing).
platform::WString CaptionSuffix(platform::WStringView caption);

// Contacts of the store whose Id is not -1; those of one group (exact,
// case-sensitive); entries of a device list whose Id is not -1.
int CountContacts(const CPbData& store);
int CountGroup(const CPbData& store, platform::WStringView group);
int CountDevice(const PbContactRecord* list, int count);

// The record field shown in list column 0..6 (Name, Mobile, Office, Home,
// Group, Email, Note); empty for any other column.
platform::WString ColumnText(const PbContactRecord& record, int column);
// The sort comparison of two records by a column: two empty fields are
// equal, otherwise an ordinal comparison of the UTF-16 texts, the operands
// swapped when descending; any other column gives -1.
int CompareItems(const PbContactRecord& a, const PbContactRecord& b, int column, bool ascending);
// True when the pattern is empty or the text begins with it (case-sensitive).
bool MatchPrefix(platform::WStringView text, platform::WStringView pattern);

// The non-empty numbers of a PC contact among Mobile, Home, Office, in order.
std::vector<platform::WString> ContactNumbers(const PbContactRecord& record);
// Appends `number` to a recipient text, with ";" before it unless the text
// is empty or already ends with ";".
void AppendRecipient(platform::WString& text, platform::WStringView number);

}  // namespace pbpage

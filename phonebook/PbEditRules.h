#pragma once
// The checks of the contact edit dialog and the group dialogs, without
// windows: name and note widths, numbers, e-mail addresses, duplicates, the
// typed '+' that is put back, and the group changes over the store (rename,
// delete, membership), where a contact belongs to a group when its Group
// field equals the group's name exactly.

#include <string>
#include <vector>

#include "phonebook/PbContactRecord.h"
#include "platform/text/WideText.h"

class CPbData;

namespace pbedit {

// Language strings of the checks.
constexpr int kMsgNameWide = 281, kMsgLonePlus = 282, kMsgLatePlus = 309, kMsgNoAt = 381, kMsgBadEmail = 383,
              kMsgSameName = 25442, kMsgSameNumber = 25443;
constexpr const char16_t* kNoteWideText = u"Chinese characters cannot be more than 32!";

// A name holding a character above U+0080 may have at most 16 characters.
bool CheckNameLength(platform::WStringView name);
// A note holding a character above U+0080 may have at most 32 characters.
bool CheckNoteLength(platform::WStringView note);
bool IsLonePlus(platform::WStringView number);
// A '+' anywhere after the first character.
bool HasLatePlus(platform::WStringView number);
// 0 for a good (or empty) address, else the message: 381 without "@", 383
// for the other faults.
int CheckEmail(platform::WStringView email);

// The last ten characters of a number (all of a shorter one).
platform::WString Last10(platform::WStringView number);
// Another used contact (slot `skipSlot` skipped) of that exact name.
bool HasSameName(const CPbData& store, platform::WStringView name, int skipSlot);
// A non-empty number of `numbers` whose last ten characters equal those of
// any number of another used contact.
bool HasSameNumber(const CPbData& store, const std::vector<platform::WString>& numbers, int skipSlot);
bool DeviceHasSameName(const PbContactRecord* list, int count, platform::WStringView name);
bool DeviceHasSameNumber(const PbContactRecord* list, int count, platform::WStringView number);

// A number edit's change: true when `typed` must be refused (it holds a '+'
// after its first character and is longer than one); `caret` then gets where
// the '+' was typed, at most the length of `previous`.
bool RefusePlus(platform::WStringView previous, platform::WStringView typed, long& caret);

}  // namespace pbedit

namespace pbgroups {

// Group names of the used slots, the last slot first.
std::vector<platform::WString> NamesReversed(const CPbData& store);
bool NameExists(const CPbData& store, platform::WStringView name);
// Slots of the used contacts of a group (an empty name: those without one).
std::vector<int> Members(const CPbData& store, platform::WStringView group);
// Renames the group's slots and its contacts' Group fields in memory (the
// caller saves).
void RenameInMemory(CPbData& store, platform::WStringView oldName, platform::WStringView newName);
// Deletes the group's slot and empties its contacts' Group; saves both.
void Delete(CPbData& store, platform::WStringView name);
// The contacts of `members` join `group`, those of `others` leave any group;
// true when the contacts were saved.
bool SetMembers(CPbData& store, platform::WStringView group, const std::vector<int>& members,
                const std::vector<int>& others);

}  // namespace pbgroups

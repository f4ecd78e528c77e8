/*
 * Answers what the contact and group dialogs must know before they save, and carries out group
 * changes on the store. The checks change no record and show no message: they return a verdict or
 * a message number and leave the rest to the caller. Contacts refer to their group by name, not by
 * slot, so a rename or a deletion has to touch the group slots and the contacts alike. Members
 * yields slot indexes of the kind SetMembers takes.
 */
#include "phonebook/PbEditRules.h"

#include <algorithm>

#include "phonebook/PbData.h"
#include "phonebook/PbText.h"

using platform::WString;
using platform::WStringView;

namespace pbedit {

namespace {
// U+0080 itself does not count as wide. One wide character puts the limit on the whole text: 17
// plain letters pass CheckNameLength, but 16 letters and one U+4E2D are refused.
bool HasWide(WStringView text) {
  for (char16_t c : text)
    if (c > 0x80) return true;
  return false;
}
}  // namespace

bool CheckNameLength(WStringView name) { return !HasWide(name) || name.size() <= 16; }
bool CheckNoteLength(WStringView note) { return !HasWide(note) || note.size() <= 32; }
bool IsLonePlus(WStringView number) { return number == u"+"; }
// The search starts at index 1, so a leading '+' is allowed: "+49" passes and "4+9" is caught.
bool HasLatePlus(WStringView number) { return number.size() > 1 && number.find(u'+', 1) != WStringView::npos; }

int CheckEmail(WStringView email) {
  if (email.empty()) return 0;
  const size_t at = email.find(u'@');
  if (at == WStringView::npos) return kMsgNoAt;
  // Refusing an '@' at either end comes first because the next line reads the characters on both
  // sides of it.
  if (at == 0 || at == email.size() - 1 || email.find(u'@', at + 1) != WStringView::npos) return kMsgBadEmail;
  if (email[at - 1] == u'.' || email[at + 1] == u'.') return kMsgBadEmail;
  if (email.find(u'.', at + 2) == WStringView::npos) return kMsgBadEmail;
  if (email.find(u'.') == email.size() - 1) return kMsgBadEmail;
  return 0;
}

// Lets numbers match with or without a country prefix: "+491701234567" and "01701234567" both give
// "1701234567".
WString Last10(WStringView number) { return WString(number.size() > 10 ? number.substr(number.size() - 10) : number); }

bool HasSameName(const CPbData& store, WStringView name, int skipSlot) {
  for (size_t i = 0; i < store.m_Contacts.size(); ++i) {
    const PbContactRecord& c = store.m_Contacts[i];
    // skipSlot is an index into m_Contacts, so a contact being edited does not clash with itself;
    // -1 skips no slot.
    if (int(i) == skipSlot || c.IsEmpty()) continue;
    if (pbtext::Field(c.Name) == name) return true;
  }
  return false;
}

bool HasSameNumber(const CPbData& store, const std::vector<WString>& numbers, int skipSlot) {
  for (size_t i = 0; i < store.m_Contacts.size(); ++i) {
    const PbContactRecord& c = store.m_Contacts[i];
    if (int(i) == skipSlot || c.IsEmpty()) continue;
    for (const WString& theirs : {pbtext::Field(c.Mobile), pbtext::Field(c.Home), pbtext::Field(c.Office)}) {
      // Empty numbers are left out on both sides, or two contacts that each lack a number would
      // count as duplicates.
      if (theirs.empty()) continue;
      for (const WString& mine : numbers)
        if (!mine.empty() && Last10(mine) == Last10(theirs)) return true;
    }
  }
  return false;
}

bool DeviceHasSameName(const PbContactRecord* list, int count, WStringView name) {
  for (int i = 0; list && i < count; ++i)
    if (!list[i].IsEmpty() && pbtext::Field(list[i].Name) == name) return true;
  return false;
}

bool DeviceHasSameNumber(const PbContactRecord* list, int count, WStringView number) {
  if (number.empty()) return false;
  for (int i = 0; list && i < count; ++i)
    if (!list[i].IsEmpty() && !pbtext::Field(list[i].Mobile).empty() &&
        Last10(pbtext::Field(list[i].Mobile)) == Last10(number))
      return true;
  return false;
}

// With "123" before and "12+3" typed, the texts first differ at index 2, so the caret goes back to
// 2 once the old text is restored.
bool RefusePlus(WStringView previous, WStringView typed, long& caret) {
  if (!HasLatePlus(typed)) return false;
  // Where the new '+' went: the first place the texts differ.
  size_t at = 0;
  while (at < previous.size() && at < typed.size() && previous[at] == typed[at]) ++at;
  caret = long(std::min(at, previous.size()));
  return true;
}

}  // namespace pbedit

namespace pbgroups {

std::vector<WString> NamesReversed(const CPbData& store) {
  std::vector<WString> out;
  for (auto it = store.m_Groups.rbegin(); it != store.m_Groups.rend(); ++it)
    if (!it->IsEmpty()) out.push_back(pbtext::Field(it->Name));
  return out;
}

bool NameExists(const CPbData& store, WStringView name) {
  for (const PbGroupRecord& g : store.m_Groups)
    if (!g.IsEmpty() && pbtext::Field(g.Name) == name) return true;
  return false;
}

std::vector<int> Members(const CPbData& store, WStringView group) {
  std::vector<int> out;
  for (size_t i = 0; i < store.m_Contacts.size(); ++i)
    if (!store.m_Contacts[i].IsEmpty() && pbtext::Field(store.m_Contacts[i].Group) == group) out.push_back(int(i));
  return out;
}

// A newName already in use is not refused here, and afterwards the members of the two groups could
// no longer be told apart, so check with NameExists first.
void RenameInMemory(CPbData& store, WStringView oldName, WStringView newName) {
  for (PbContactRecord& c : store.m_Contacts)
    if (!c.IsEmpty() && pbtext::Field(c.Group) == oldName) pbtext::CopyField(c.Group, newName);
  for (PbGroupRecord& g : store.m_Groups)
    if (!g.IsEmpty() && pbtext::Field(g.Name) == oldName) pbtext::CopyField(g.Name, newName);
}

void Delete(CPbData& store, WStringView name) {
  store.DeleteGroup(name);
  // The contacts themselves stay; the whole field is zeroed, so nothing of the old name remains to
  // be saved.
  for (PbContactRecord& c : store.m_Contacts)
    if (!c.IsEmpty() && pbtext::Field(c.Group) == name) std::fill(std::begin(c.Group), std::end(c.Group), 0);
  store.SaveContacts();
}

bool SetMembers(CPbData& store, WStringView group, const std::vector<int>& members, const std::vector<int>& others) {
  for (int slot : members)
    if (slot >= 0 && slot < PB_CONTACT_SLOTS && !store.m_Contacts[size_t(slot)].IsEmpty())
      pbtext::CopyField(store.m_Contacts[size_t(slot)].Group, group);
  // Runs after the members loop, so a slot named in both lists ends up without a group.
  for (int slot : others)
    if (slot >= 0 && slot < PB_CONTACT_SLOTS)
      std::fill(std::begin(store.m_Contacts[size_t(slot)].Group), std::end(store.m_Contacts[size_t(slot)].Group), 0);
  return store.SaveContacts();
}

}  // namespace pbgroups

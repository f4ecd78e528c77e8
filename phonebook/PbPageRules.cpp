/*
 * Turns caption strings and contact records into the values the phonebook page shows, sorts by and
 * sends, keeping no state between calls. The caption functions share one rule for where a count
 * begins, so a name and its suffix joined give the caption back. The counts pass over empty
 * records, and sorting reads its texts through the same column mapping as display.
 */
#include "phonebook/PbPageRules.h"

#include "phonebook/PbData.h"
#include "phonebook/PbText.h"

using platform::WString;
using platform::WStringView;

namespace pbpage {

WString CaptionName(WStringView caption) {
  // "Friends(12)" is cut at index 7 into "Friends" and "(12)"; CaptionWithCount with 5 then gives
  // "Friends(5)", replacing the old count instead of adding a second.
  const size_t open = caption.find(u'(');
  if (open == WStringView::npos || open == 0) return WString(caption);
  return WString(caption.substr(0, open));
}

WString CaptionSuffix(WStringView caption) {
  const size_t open = caption.find(u'(');
  if (open == WStringView::npos || open == 0) return {};
  return WString(caption.substr(open));
}

WString CaptionWithCount(WStringView caption, int count) {
  return CaptionName(caption) + u"(" + platform::AnsiToWide(std::to_string(count)) + u")";
}

int CountContacts(const CPbData& store) {
  int n = 0;
  for (const PbContactRecord& c : store.m_Contacts)
    if (!c.IsEmpty()) ++n;
  return n;
}

int CountGroup(const CPbData& store, WStringView group) {
  int n = 0;
  for (const PbContactRecord& c : store.m_Contacts)
    if (!c.IsEmpty() && pbtext::Field(c.Group) == group) ++n;
  return n;
}

int CountDevice(const PbContactRecord* list, int count) {
  int n = 0;
  // A null list counts as 0, whatever `count` says.
  for (int i = 0; list && i < count; ++i)
    if (!list[i].IsEmpty()) ++n;
  return n;
}

WString ColumnText(const PbContactRecord& r, int column) {
  switch (column) {
    case 0: return pbtext::Field(r.Name);
    case 1: return pbtext::Field(r.Mobile);
    case 2: return pbtext::Field(r.Office);
    case 3: return pbtext::Field(r.Home);
    case 4: return pbtext::Field(r.Group);
    case 5: return pbtext::Field(r.Email);
    case 6: return pbtext::Field(r.Note);
    default: return {};
  }
}

int CompareItems(const PbContactRecord& a, const PbContactRecord& b, int column, bool ascending) {
  if (column < 0 || column > 6) return -1;
  const WString x = ColumnText(a, column), y = ColumnText(b, column);
  if (x.empty() && y.empty()) return 0;
  // An empty text sorts first when ascending and last when descending: "" against "Bob" gives -1,
  // then 1.
  const int c = ascending ? x.compare(y) : y.compare(x);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool MatchPrefix(WStringView text, WStringView pattern) {
  // substr stops at the end of the text, so a text shorter than the pattern just compares unequal.
  return pattern.empty() || text.substr(0, pattern.size()) == pattern;
}

std::vector<WString> ContactNumbers(const PbContactRecord& r) {
  std::vector<WString> out;
  for (const WString& n : {pbtext::Field(r.Mobile), pbtext::Field(r.Home), pbtext::Field(r.Office)})
    if (!n.empty()) out.push_back(n);
  return out;
}

void AppendRecipient(WString& text, WStringView number) {
  if (number.empty()) return;
  if (!text.empty() && text.back() != u';') text += u';';
  text += number;
}

}  // namespace pbpage

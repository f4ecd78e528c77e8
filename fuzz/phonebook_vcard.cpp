// A vCard file's bytes through the import: the file read as the page reads
// it (CR LF as LF), cut into cards and added to a store. Invariants: at
// most 500 cards; every stored contact has a name or a number, fields
// within their limits and numbers of dial characters only.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "phonebook/ImportFile.h"
#include "phonebook/PbImporter.h"

namespace {

struct Ui : IPbUi {
  platform::WString LangString(int id) override { return id == 113 ? u"Mobile" : u""; }
  void ShowMessage(int) override {}
  bool AskOkCancel(const platform::WString&) override { return false; }
};

struct NoChooser : IPbFileChooser {
  PbFileChoice ChooseSaveFile(const platform::WString&, const platform::WString&) override { return {}; }
  PbFileChoice ChooseOpenFile(const platform::WString&, const platform::WString&) override { return {}; }
};

bool DialOnly(const char16_t* number) {
  for (; *number; ++number)
    if (!((*number >= u'0' && *number <= u'9') || *number == 8 || *number == u'*' || *number == u'#' ||
          *number == u'+'))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder folder;
  folder.Write("in.vcf", data, size);
  Ui ui;
  NoChooser chooser;
  CImportFile file(ui, chooser);
  file.SetPath(folder.File("in.vcf"), 1);
  const uint32_t length = file.OpenFile();
  std::string buffer(length + 2, '\0');
  const uint32_t got = file.ReadAll(buffer.data());
  // One store for the process, emptied after a run that added contacts.
  static CPbData store(folder.Path());
  static const bool loaded = store.LoadContacts();
  fuzz::Check(loaded, "cannot make the store");
  CPbImporter importer(store, ui);
  const int added = importer.ImportVCardEntries(std::string_view(buffer.data(), got), file);
  fuzz::Check(file.GetCardCount() <= CImportFile::kMaxCards, "more than 500 cards");
  fuzz::Check(added >= 0 && added <= file.GetCardCount(), "more contacts than cards");
  for (const auto& c : store.m_Contacts) {
    if (c.IsEmpty()) continue;
    fuzz::Check(c.Name[0] || c.Mobile[0] || c.Home[0] || c.Office[0], "a contact without name and number");
    fuzz::Check(c.Name[32] == 0 && c.Group[20] == 0 && c.Email[64] == 0 && c.Note[128] == 0, "a field too long");
    fuzz::Check(DialOnly(c.Mobile) && DialOnly(c.Home) && DialOnly(c.Office), "a number with other characters");
  }
  if (added > 0) store.ClearAllContacts();
  return 0;
}

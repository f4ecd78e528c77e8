#pragma once
// Helpers of the phonebook exchange tests: the English pack's strings, a
// user interface that records the messages it would show, a file chooser
// that answers as the user would, and contacts made from UTF-8 texts.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "phonebook/PbContactRecord.h"
#include "phonebook/PbText.h"
#include "phonebook/PbUi.h"
#include "platform/langpack/PackSourceCompiler.h"

namespace pbtest {

// The strings of the English pack, compiled from its sources.
inline const std::map<int, platform::WString>& EnglishStrings() {
  // The pack is compiled on the first call and kept for the rest of the program. A compile error
  // is therefore reported only in the test that happens to ask first.
  static const std::map<int, platform::WString> strings = [] {
    platform::PackSourceCompiler c;
    platform::LangPackData d;
    std::string error;
    if (!c.Compile(std::string(DASH_SOURCE_DIR) + "/lang/en", d, error)) ADD_FAILURE() << error;
    return std::map<int, platform::WString>(d.strings.begin(), d.strings.end());
  }();
  return strings;
}

// Messages and questions are kept in the order they came, and nothing is cleared automatically. An
// id missing from the pack gives an empty text.
struct RecordingUi : IPbUi {
  std::vector<int> messages;
  std::vector<platform::WString> questions;
  bool answerOk = true;

  platform::WString LangString(int id) override {
    const auto& s = EnglishStrings();
    auto it = s.find(id);
    return it == s.end() ? platform::WString() : it->second;
  }
  void ShowMessage(int id) override { messages.push_back(id); }
  bool AskOkCancel(const platform::WString& text) override {
    questions.push_back(text);
    return answerOk;
  }
};

// The same answer is returned for saving and opening, as often as asked, until the test changes
// next.
struct ScriptedChooser : IPbFileChooser {
  PbFileChoice next;
  platform::WString lastFilters, lastTitle;
  PbFileChoice ChooseSaveFile(const platform::WString& f, const platform::WString& t) override {
    lastFilters = f;
    lastTitle = t;
    return next;
  }
  PbFileChoice ChooseOpenFile(const platform::WString& f, const platform::WString& t) override {
    lastFilters = f;
    lastTitle = t;
    return next;
  }
};

// The order of the members is the order of the values in a braced list, so {"Ann", "111", "", "",
// "333"} puts 333 into office. Values left out stay empty strings, never null.
struct ContactText {
  const char* name = "";
  const char* mobile = "";
  const char* home = "";
  const char* group = "";
  const char* office = "";
  const char* email = "";
  const char* note = "";
};

inline PbContactRecord Contact(const ContactText& t) {
  PbContactRecord c;
  c.Id = 0;
  pbtext::CopyField(c.Name, platform::W(t.name));
  pbtext::CopyField(c.Mobile, platform::W(t.mobile));
  pbtext::CopyField(c.Home, platform::W(t.home));
  pbtext::CopyField(c.Group, platform::W(t.group));
  pbtext::CopyField(c.Office, platform::W(t.office));
  pbtext::CopyField(c.Email, platform::W(t.email));
  pbtext::CopyField(c.Note, platform::W(t.note));
  return c;
}

inline std::string U8(const platform::WString& w) { return platform::WideToUtf8(w); }
// Takes the record's fixed character arrays and passes on their size N. A plain pointer would not
// match this overload.
template <size_t N>
std::string U8(const char16_t (&f)[N]) {
  return platform::WideToUtf8(platform::FromBuffer(f, N));
}

}  // namespace pbtest

#pragma once
// The phonebook logic's windows on wx: language strings of the pack in
// force, the application's message box, OK/Cancel questions, and the
// standard open and save dialogs. Tests answer the file dialogs through
// FileChoiceHook, as a person choosing a path would.

#include <functional>

#include "phonebook/PbUi.h"

class wxWindow;

class CPbWxUi : public IPbUi, public IPbFileChooser {
 public:
  explicit CPbWxUi(wxWindow* parent = nullptr) : m_pParent(parent) {}

  platform::WString LangString(int id) override;
  void ShowMessage(int id) override;
  bool AskOkCancel(const platform::WString& text) override;
  PbFileChoice ChooseSaveFile(const platform::WString& filters, const platform::WString& title) override;
  PbFileChoice ChooseOpenFile(const platform::WString& filters, const platform::WString& title) override;

  // Message `id` in a box whose caption is string 272 with the title prefix.
  static void ShowCaptioned(int id);
  // The application's message box with a language string; its answer.
  static int Message(int id, long style);

  // Set: the file dialogs are not shown and this answers them (save: true).
  using FileHook = std::function<PbFileChoice(bool save, const platform::WString& filters)>;
  static FileHook& FileChoiceHook();

 private:
  PbFileChoice Choose(bool save, const platform::WString& filters, const platform::WString& title);
  wxWindow* m_pParent;
};

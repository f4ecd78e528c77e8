/*
 * Answers the phonebook's prompts with the application's message box and its file choices with a
 * wx dialog. Both choosers end in Choose, which asks the static hook first and builds a dialog
 * only when no hook is set, so a hook set once answers for each CPbWxUi object.
 */
#include "phonebook/windows/PbWxUi.h"

#include <wx/filedlg.h>

#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

platform::WString CPbWxUi::LangString(int id) { return UiEnv().String(id); }

void CPbWxUi::ShowMessage(int id) { UiEnv().MessageBox(UiEnv().String(id), wxOK); }

void CPbWxUi::ShowCaptioned(int id) { UiEnv().MessageBox(UiEnv().String(id), wxOK | wxCENTRE); }

int CPbWxUi::Message(int id, long style) { return UiEnv().MessageBox(UiEnv().String(id), style); }

bool CPbWxUi::AskOkCancel(const platform::WString& text) {
  return UiEnv().MessageBox(text, wxOK | wxCANCEL) == wxOK;
}

CPbWxUi::FileHook& CPbWxUi::FileChoiceHook() {
  static FileHook hook;
  return hook;
}

PbFileChoice CPbWxUi::ChooseSaveFile(const platform::WString& filters, const platform::WString& title) {
  return Choose(true, filters, title);
}

PbFileChoice CPbWxUi::ChooseOpenFile(const platform::WString& filters, const platform::WString& title) {
  return Choose(false, filters, title);
}

PbFileChoice CPbWxUi::Choose(bool save, const platform::WString& filters, const platform::WString& title) {
  if (FileChoiceHook()) return FileChoiceHook()(save, filters);
  // The pack's filters end with "||"; wx wants them without the empty pair.
  platform::WString wild = filters;
  while (!wild.empty() && wild.back() == u'|') wild.pop_back();
  // Only opening demands an existing file; wxFD_SAVE stands without wxFD_OVERWRITE_PROMPT, so wx
  // asks nothing before a file is replaced.
  wxFileDialog dlg(m_pParent, ToWx(title), wxString(), wxString(), ToWx(wild),
                   save ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST));
  PbFileChoice choice;
  if (dlg.ShowModal() != wxID_OK) return choice;
  choice.chosen = true;
  choice.path = dlg.GetPath().ToStdString(wxConvUTF8);
  // wx counts filters from 0 and the result counts from 1: the second filter, wx index 1, is
  // returned as 2.
  choice.filterIndex = dlg.GetFilterIndex() + 1;
  return choice;
}

#pragma once
// A page of the main window's tab container: a child form of a template that
// knows its tab button and may refuse to be left. Enter and Esc never close
// a page.

#include <wx/window.h>

#include "platform/text/WideText.h"
#include "ui/ChildDialog.h"

class CTabedDialog : public CChildDialog {
 public:
  CTabedDialog(int templateId, wxWindow* parent);

  wxWindow* GetTabButton() const { return m_pTabButton; }
  void SetTabButton(wxWindow* button) { m_pTabButton = button; }
  // False keeps the current page (the call page during a call, the options
  // page with unsaved changes).
  virtual bool CanLeavePage() { return true; }

 protected:
  virtual void OnOK() {}
  virtual void OnCancel() {}

 private:
  wxWindow* m_pTabButton = nullptr;
};

// The page a part that is not built yet stands in with: its template (or an
// empty panel) and a line that says what is missing.
class CPlaceholderPage : public CTabedDialog {
 public:
  CPlaceholderPage(int templateId, wxWindow* parent, platform::WString what);
  bool OnInitDialog() override;
  const platform::WString& What() const { return m_strWhat; }

 private:
  platform::WString m_strWhat;
};

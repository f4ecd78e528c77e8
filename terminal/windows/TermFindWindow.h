#pragma once
// The find window (dialog 350): a modeless window with the search text
// (item 2) and the Find button (item 1, dimmed while the text is empty);
// Return or Enter is a click on Find; nothing found beeps. It searches the
// scroll-back through `FindText`.

#include <wx/frame.h>

#include "terminal/session/FindText.h"

class wxButton;
class wxTextCtrl;

namespace terminal {

class TermSession;

class TermFindWindow : public wxFrame {
 public:
  TermFindWindow(wxWindow* parent, TermSession& session, FindText& find);
  // Item 1: the next hit; false (and a beep) when there is none.
  bool findNext();
  wxTextCtrl& text() { return *text_; }
  wxButton& findButton() { return *button_; }

 private:
  TermSession& session_;
  FindText& find_;
  wxTextCtrl* text_;
  wxButton* button_;
};

}  // namespace terminal

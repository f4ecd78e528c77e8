#pragma once
// Text dragged into the terminal window goes to the send queue (with the
// entry's echo setting); the selection can be dragged out as text. A drop
// of the window's own drag onto its own selection is refused.

#include <wx/dnd.h>

namespace terminal {

class TermCanvas;
class TermSession;

class TermDropTarget : public wxTextDropTarget {
 public:
  TermDropTarget(TermCanvas& canvas, TermSession& session) : canvas_(canvas), session_(session) {}
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
  bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override;

 private:
  bool Refused(wxCoord x, wxCoord y) const;
  TermCanvas& canvas_;
  TermSession& session_;
};

// Drags the selection out of `canvas` as text (from a press on it that
// moved); returns when the drag has ended.
void DragSelectionOut(TermCanvas& canvas, TermSession& session);

}  // namespace terminal

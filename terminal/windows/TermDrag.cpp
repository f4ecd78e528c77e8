/*
 * Carries text over the window's edge both ways: DragSelectionOut raises the canvas's draggingOut
 * flag around its drag, and the drop target reads it to tell that drag from others.
 */
#include "terminal/windows/TermDrag.h"

#include <wx/dataobj.h>

#include "terminal/session/TermSession.h"
#include "terminal/windows/TermCanvas.h"

namespace terminal {

bool TermDropTarget::Refused(wxCoord x, wxCoord y) const {
  return canvas_.draggingOut() && canvas_.pointOverSelection(wxPoint(x, y));
}

wxDragResult TermDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult def) {
  if (Refused(x, y)) return wxDragNone;
  return def == wxDragMove ? wxDragCopy : def;
}

bool TermDropTarget::OnDropText(wxCoord x, wxCoord y, const wxString& text) {
  if (Refused(x, y)) return false;
  session_.PasteText(text.utf8_string());
  if (canvas_.draggingOut()) canvas_.GetParent()->Raise();
  return true;
}

void DragSelectionOut(TermCanvas& canvas, TermSession& session) {
  wxTextDataObject data(wxString::FromUTF8(session.SelectionText()));
  wxDropSource source(data, &canvas);
  // DoDragDrop blocks until the drag ends, so the flag covers the drop-target calls it causes
  // here.
  canvas.setDraggingOut(true);
  source.DoDragDrop(wxDrag_CopyOnly);
  canvas.setDraggingOut(false);
}

}  // namespace terminal

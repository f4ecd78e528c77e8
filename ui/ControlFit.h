#pragma once
// Controls sized to their texts. A template gives every control a place in
// pixels; the text a pack puts there, in the desktop's font, may need more.
// MeasureTextNeed says how much a control needs to show its text whole:
// GTK's own size for its native controls (labels unwrapped, check boxes and
// radio buttons with their mark), the drawing's size for ours (skinned and
// hover buttons, transparent labels), the longest item for combo boxes and
// choices, the wrapped height for labels of several lines. FitFormToTexts
// gives a form's controls that room (ui/FitLayout.h).

#include <wx/window.h>

namespace ui {

struct TextNeed {
  int width = 0;   // 0: nothing to fit across
  int height = 0;  // 0: nothing to fit downwards
};

// What `w` needs at its present width to show its text whole.
TextNeed MeasureTextNeed(wxWindow* w);

// The height `text` takes when wrapped at word boundaries into `width`, in
// the font of `w` (explicit line feeds kept).
int WrappedTextHeight(wxWindow* w, const wxString& text, int width);

// True for a label laid out over several lines (its box holds two lines).
bool IsMultiLineLabel(wxWindow* w);

// Grows the children of `form` that need more room, moving their
// neighbours, and the form's client area with them (a page's owner then
// makes room for the page). Returns true when something moved.
bool FitFormToTexts(wxWindow* form);

// Keeps the columns of the form's report lists sized to their rows
// (ui/ListColumns.h).
void KeepListsFitted(wxWindow* form);

}  // namespace ui

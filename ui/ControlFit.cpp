/*
 * Measures how much room controls need for their texts and enlarges a form to give it.
 * FitFormToTexts works in two passes over the form's direct children: widths are measured, fitted
 * and applied first, then heights are measured at those new widths, because a wrapped label gets
 * shorter as it gets wider. The fitting itself is done by FitWidths and FitHeights on plain boxes,
 * whose rectangles are then copied back to the windows. A need of 0 means the control asks for
 * nothing in that direction.
 */
#include "ui/ControlFit.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <vector>

#include "ui/BitmapStatic.h"
#include "ui/FitLayout.h"
#include "ui/HoverButton.h"
#include "ui/ListColumns.h"
#include "ui/SkinDraw.h"
#include "ui/SkinButton.h"
#include "ui/SortListCtrl.h"
#include "ui/TransparentStatic.h"

namespace ui {

namespace {

// A group box's label sits inside its frame's corner.
constexpr int kGroupLabelPad = 16;
// What an editable combo box's entry adds inside once it is shown.
constexpr int kEntryMarginsUntilShown = 8;

int LineHeight(wxWindow* w) { return std::max(1, w->GetCharHeight()); }

int BestWidth(wxWindow* w) {
  // GetBestSize answers from a cache, which may predate the present text or font.
  w->InvalidateBestSize();
  return w->GetBestSize().x;
}

// The widest of the texts a combo box or choice can show.
int WidestItem(wxWindow* w, const wxArrayString& items, const wxString& value) {
  int widest = value.empty() ? 0 : w->GetTextExtent(value).x;
  for (const wxString& s : items) widest = std::max(widest, w->GetTextExtent(s).x);
  return widest;
}

// Decides the stretches mark of a box. The test for a plain wxWindow compares class info, so a
// derived class that declares none of its own passes as well.
bool Stretches(wxWindow* w) {
  return dynamic_cast<wxListCtrl*>(w) || dynamic_cast<CSortListCtrl*>(w) || dynamic_cast<wxTreeCtrl*>(w) ||
         dynamic_cast<wxTextCtrl*>(w) || dynamic_cast<wxComboBox*>(w) || dynamic_cast<wxChoice*>(w) ||
         dynamic_cast<wxStaticBox*>(w) || dynamic_cast<wxGauge*>(w) || dynamic_cast<wxSlider*>(w) ||
         dynamic_cast<wxListBox*>(w) || dynamic_cast<wxNotebook*>(w) || IsMultiLineLabel(w) ||
         w->GetClassInfo() == wxCLASSINFO(wxWindow) || dynamic_cast<wxPanel*>(w);
}

}  // namespace

bool IsMultiLineLabel(wxWindow* w) {
  auto* label = dynamic_cast<wxStaticText*>(w);
  if (!label) return false;
  // The second test depends on the present size: with a line height of 17, a box 34 high counts as
  // multi-line and one 33 high does not.
  return label->GetLabel().Contains('\n') || w->GetSize().y >= 2 * LineHeight(w);
}

// Fills each line with as many words as fit. With a width of 100, words of 60, 30 and 50 and a
// space of 4, the first two take 94 and share a line, and the third starts another, so the result
// is two line heights.
int WrappedTextHeight(wxWindow* w, const wxString& text, int width) {
  int lines = 0;
  // Empty tokens are kept so that a blank line between two paragraphs still counts as a line.
  wxStringTokenizer paragraphs(text, "\n", wxTOKEN_RET_EMPTY_ALL);
  while (paragraphs.HasMoreTokens()) {
    const wxString paragraph = paragraphs.GetNextToken();
    ++lines;
    wxString line;
    wxStringTokenizer words(paragraph, " ", wxTOKEN_STRTOK);
    while (words.HasMoreTokens()) {
      const wxString word = words.GetNextToken();
      const wxString candidate = line.empty() ? word : line + " " + word;
      // The test for an empty line leaves a word wider than the whole width on a line of its own
      // instead of counting an extra empty one.
      if (!line.empty() && w->GetTextExtent(candidate).x > width) {
        ++lines;
        line = word;
      } else {
        line = candidate;
      }
    }
  }
  return std::max(1, lines) * LineHeight(w);
}

TextNeed MeasureTextNeed(wxWindow* w) {
  TextNeed need;
  if (auto* label = dynamic_cast<wxStaticText*>(w)) {
    const wxString text = label->GetLabel();
    if (text.empty()) return need;
    if (IsMultiLineLabel(w)) {
      // Wrapped at the box's width; only a word longer than the box widens it.
      int word = 0;
      wxStringTokenizer words(text, " \n", wxTOKEN_STRTOK);
      while (words.HasMoreTokens()) word = std::max(word, w->GetTextExtent(words.GetNextToken()).x);
      need.width = std::max(word, 0);
      // Wrapping uses the wider of the box and its longest word, the width the label will ask for.
      // A box of 80 with a word of 95 is wrapped at 95.
      need.height = WrappedTextHeight(w, text, std::max(w->GetSize().x, word));
    } else {
      need.width = BestWidth(w);
    }
    return need;
  }
  if (auto* box = dynamic_cast<wxStaticBox*>(w)) {
    if (!box->GetLabel().empty()) need.width = box->GetTextExtent(box->GetLabel()).x + kGroupLabelPad;
    return need;
  }
  if (dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w)) {
    // A box or button without a label keeps its template size, since its best size would only
    // measure the mark.
    if (!w->GetLabel().empty()) need.width = BestWidth(w);
    return need;
  }
  if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
    const int widest = WidestItem(w, combo->GetStrings(), combo->GetValue());
    if (widest > 0) need.width = combo->GetSizeFromTextSize(widest).x;
    // GTK counts the entry's inner margins only once it has placed the entry
    // on the screen; before that, allow for them.
    if (widest > 0 && !combo->IsShownOnScreen()) need.width += kEntryMarginsUntilShown;
    return need;
  }
  if (auto* choice = dynamic_cast<wxChoice*>(w)) {
    // A choice has no typed text, so its items alone decide the width.
    const int widest = WidestItem(w, choice->GetStrings(), wxString());
    if (widest > 0) need.width = choice->GetSizeFromTextSize(widest).x;
    return need;
  }
  if (dynamic_cast<wxSlider*>(w)) {
    // GTK draws no scale in less than its own height.
    w->InvalidateBestSize();
    need.height = w->GetBestSize().y;
    return need;
  }
  if (dynamic_cast<CSkinButton*>(w) || dynamic_cast<CHoverButton*>(w) || dynamic_cast<CTransparentStatic*>(w)) {
    if (!w->GetLabel().empty()) need.width = BestWidth(w);
    return need;
  }
  if (auto* status = dynamic_cast<CBitmapStatic*>(w)) {
    const wxString text = ToWx(status->Text());
    // The text is not wrapped here: its widest line sets the width, and no height is asked for.
    wxStringTokenizer parts(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens()) need.width = std::max(need.width, w->GetTextExtent(parts.GetNextToken()).x);
    return need;
  }
  return need;
}

bool FitFormToTexts(wxWindow* form) {
  std::vector<wxWindow*> windows;
  std::vector<FitBox> boxes;
  for (wxWindow* child : form->GetChildren()) {
    // Dialogs and other top-level children have their own place on the screen and take no part in
    // the form's layout.
    if (child->IsTopLevel()) continue;
    const wxRect r = child->GetRect();
    FitBox box;
    // wxRect gives the last pixel inside, Rect the first one outside: x 10 and width 50 give
    // GetRight 59 and a right edge of 60.
    box.rect = Rect{r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1};
    box.need = MeasureTextNeed(child).width;
    box.stretches = Stretches(child);
    box.shown = child->IsShown();
    windows.push_back(child);
    boxes.push_back(box);
  }
  if (boxes.empty()) return false;
  const wxSize client = form->GetClientSize();
  bool moved = false;
  auto apply = [&] {
    for (size_t i = 0; i < windows.size(); ++i) {
      const Rect& b = boxes[i].rect;
      // Windows already in place are left alone, which avoids needless size events and keeps the
      // result true only for real changes.
      if (windows[i]->GetRect() != wxRect(b.left, b.top, b.Width(), b.Height())) {
        windows[i]->SetSize(b.left, b.top, b.Width(), b.Height());
        moved = true;
      }
    }
  };
  const Size across = FitWidths(boxes, Size{client.x, client.y});
  // The new widths must be on the windows before the heights are measured, because MeasureTextNeed
  // reads the window's current size.
  apply();
  // Heights at the widths the texts have now.
  for (size_t i = 0; i < windows.size(); ++i) boxes[i].need = MeasureTextNeed(windows[i]).height;
  const Size fitted = FitHeights(boxes, across);
  apply();
  if (fitted.width != client.x || fitted.height != client.y) {
    // A child form has its outer size grown by the difference, which keeps its border: a client
    // width of 300 fitted to 340 adds 40 to the whole window.
    if (form->IsTopLevel()) form->SetClientSize(fitted.width, fitted.height);
    else form->SetSize(form->GetSize() + wxSize(fitted.width - client.x, fitted.height - client.y));
    moved = true;
  }
  return moved;
}

// Looks at direct children only, and skips lists in other views because they have no columns to
// size.
void KeepListsFitted(wxWindow* form) {
  for (wxWindow* child : form->GetChildren())
    if (auto* list = dynamic_cast<wxListCtrl*>(child); list && list->InReportView()) KeepColumnsFitted(list);
}

}  // namespace ui

/*
 * Draws a running transfer from a model it reads but never changes, and collects the user's wishes
 * for the host to poll. ShowModel pulls the title and the item texts from the model and repaints
 * the bar, so the owner changes the model first and then calls it. Cancel and digit input is just
 * noted in cancel_ and digit_; TakeCancel and TakeDigit hand it over and reset it. Moves are
 * passed on at once through the moved callback.
 */
#include "terminal/transfer/windows/TransferWindow.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace terminal {

namespace {

// Item 6: a framed bar filled up to the fraction done, with tick marks at
// each tenth; light grey not yet done, dark grey done.
class BarPanel : public wxPanel {
 public:
  BarPanel(wxWindow* parent, const TransferWindowModel& model)
      : wxPanel(parent, xferitem::kBar, wxDefaultPosition, wxSize(300, 16)), model_(model) {
    // wxAutoBufferedPaintDC needs this style: the system then leaves the background alone and
    // Paint must cover the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
  }

 private:
  void Paint() {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const BarGeometry g = model_.barGeometry(size.x, size.y);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(204, 255, 204)));  // 52428, 65535, 52428
    dc.DrawRectangle(0, 0, size.x, size.y);
    if (g.filled > 0) {
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
      // Starts one pixel in and is two pixels less high than the panel, so the black frame stays
      // visible: 14 pixels of fill in a bar 16 high.
      dc.DrawRectangle(1, 1, g.filled, size.y - 2);
    }
    dc.SetPen(*wxBLACK_PEN);
    for (const auto& t : g.ticks) dc.DrawLine(t.x, t.top, t.x, size.y - 1);
  }
  // A reference, not a copy: the model must outlive the panel.
  const TransferWindowModel& model_;
};

}  // namespace

TransferWindow::TransferWindow(wxWindow* parent, const TransferWindowModel& model,
                               std::function<void(wxPoint)> moved)
    : wxDialog(parent, 240, wxString::FromUTF8(model.title()), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU),
      model_(model),
      moved_(std::move(moved)) {
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Scaled(0.9f));
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 2));
  grid->AddGrowableCol(1);
  const std::pair<int, const char*> rows[] = {
      {xferitem::kName, "File:"},     {xferitem::kFolder, "Folder:"}, {xferitem::kKind, "Kind:"},
      {xferitem::kTotal, "Size:"},    {xferitem::kBytes, "Bytes:"},   {xferitem::kTime, "Time:"},
      {xferitem::kCps, "Speed:"},     {xferitem::kErrors, "Errors:"}, {xferitem::kCheck, "Check:"},
      {xferitem::kMessage, "Status:"},
  };
  for (const auto& [item, label] : rows) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_RIGHT);
    auto* text = new wxStaticText(this, item, wxEmptyString, wxDefaultPosition, wxSize(280, -1),
                                  wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    // Keyed by item number so that ShowModel can ask the model for the matching text; the dialog
    // owns the controls as their parent.
    items_[item] = text;
    grid->Add(text, 1, wxEXPAND);
  }
  column->Add(grid, 0, wxEXPAND | wxALL, 10);
  bar_ = new BarPanel(this, model_);
  column->Add(bar_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* note = new wxStaticText(this, xferitem::kSendNote, wxEmptyString);
  items_[xferitem::kSendNote] = note;
  column->Add(note, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* cancel = new wxButton(this, xferitem::kCancel, "Cancel");
  column->Add(cancel, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(column);
  Bind(wxEVT_BUTTON, &TransferWindow::OnCancel, this, xferitem::kCancel);
  Bind(wxEVT_CHAR_HOOK, &TransferWindow::OnCharHook, this);
  Bind(wxEVT_MOVE, &TransferWindow::OnMove, this);
  // Without Skip or Destroy the window stays up after a close request. It goes away when its owner
  // destroys it.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { cancel_ = true; });
  ShowModel();
}

void TransferWindow::ShowModel() {
  SetTitle(wxString::FromUTF8(model_.title()));
  for (auto& [item, text] : items_) {
    const wxString value = wxString::FromUTF8(model_.item(item));
    // Progress calls come often; leaving equal labels alone spares needless redrawing.
    if (text->GetLabel() != value) text->SetLabel(value);
  }
  bar_->Refresh();
}

bool TransferWindow::TakeCancel() {
  const bool c = cancel_;
  cancel_ = false;
  return c;
}

// Keeps just the latest key: 3 then 7 between two calls gives 7, and the next call gives -1.
int TransferWindow::TakeDigit() {
  const int d = digit_;
  digit_ = -1;
  return d;
}

void TransferWindow::OnCancel(wxCommandEvent&) { cancel_ = true; }

// The hook sees keys before the focused control does. Returning without Skip consumes the key, so
// Escape does not also reach the dialog's default handling.
void TransferWindow::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (event.ControlDown() && key == '.') {
    cancel_ = true;
    return;
  }
  if (key == WXK_ESCAPE) {
    cancel_ = true;
    return;
  }
  // Shift counts as a modifier here, so a shifted digit key is passed on instead.
  if (!event.HasAnyModifiers() && key >= '0' && key <= '9') {
    digit_ = key - '0';
    return;
  }
  event.Skip();
}

void TransferWindow::OnMove(wxMoveEvent& event) {
  // The first move is the window being placed; later ones are the user's.
  if (placed_ && moved_) moved_(GetPosition());
  placed_ = true;
  event.Skip();
}

}  // namespace terminal
